// The server-synchronised clock and its wait for the back-end's time. What it
// needs from above (the back-end client, the content updater, the waiting
// screen) it reaches through the registered application.
#include "game/Time.h"

#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "game/ITimeLayer.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "ruckus/RuckusRequestGetTime.h"
#include "ruckus/RuckusSession.h"
#include "save/ISaveGame.h"
#include "zorb/Network.h"

#include <chrono>
#include <climits>
#include <ctime>

namespace qf::app {

namespace {

constexpr int64_t kTimeSecondsPerDay = 86400;
// How long a finished time request waits for the content update.
constexpr int32_t kTimeUpdaterCutOffMs = 180000;
// A clock jump up to this many seconds either way is not a desync.
constexpr int64_t kTimeDesyncToleranceSeconds = 10;
// How far the back-end's time may lie from the device clock, or from the
// time the save was last written, and still be believed. A device clock set
// wrong by up to a year, or a save left that long on a device whose clock is
// wrong, still takes the back-end's time; an answer decades or millennia
// off (a back-end whose clock lost its date) is taken as no answer, since
// every timer, catch-up and reward of the save would run to it.
constexpr int64_t kTimeBelievableSeconds = 366 * kTimeSecondsPerDay;

int64_t TimeFloorDiv(int64_t value, int64_t divisor)
{
    int64_t quotient = value / divisor;
    if (value % divisor < 0)
        --quotient;
    return quotient;
}

// Whether `seconds` lies within `window` of `reference`, in either
// direction; the difference is taken without overflow.
bool TimeWithin(int64_t seconds, int64_t reference, int64_t window)
{
    const int64_t low = reference > INT64_MIN + window ? reference - window : INT64_MIN;
    const int64_t high = reference < INT64_MAX - window ? reference + window : INT64_MAX;
    return seconds >= low && seconds <= high;
}

} // namespace

Time Time::m_Time;

Time::Time() = default;

Time::~Time() = default;

int64_t Time::DeviceUTC() const
{
    if (m_HasFixedNow.load())
        return m_FixedNow.load();
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(now).count();
}

int64_t Time::MonotonicSeconds() const
{
    if (m_HasFixedMonotonic)
        return m_FixedMonotonic;
    return int64_t(Platform::GetMachAbsoluteTime() / 1000);
}

int64_t Time::Correction() const
{
    if (m_WaitingForServer.load())
        return 0;
    return m_ServerOffset.load() + m_SkipOffset.load();
}

int64_t Time::NowUTC() const
{
    return DeviceUTC() - Correction();
}

int64_t Time::NowLocal() const
{
    int64_t local = DeviceLocal();
    if (IAppEngine* engine = IAppEngine::GetCanvas()) {
        if (std::shared_ptr<ISaveGame> save = engine->GetSaveGame())
            local += int64_t(60) * save->GetServerTimeOffset();
    }
    return local;
}

int32_t Time::NowUnix() const
{
    return static_cast<int32_t>(DeviceUTC() - m_ServerOffset.load() - m_SkipOffset.load());
}

void Time::SetFixedNowUTC(int64_t seconds)
{
    m_FixedNow.store(seconds);
    m_HasFixedNow.store(true);
}

void Time::SetFixedMonotonicSeconds(int64_t seconds)
{
    m_FixedMonotonic = seconds;
    m_HasFixedMonotonic = true;
}

int64_t Time::GetTzOffset()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    std::tm utc {};
    localtime_r(&now, &local);
    gmtime_r(&now, &utc);
    // Both broken-down times read as UTC: their difference is the offset,
    // daylight saving included.
    return int64_t(timegm(&local)) - int64_t(timegm(&utc));
}

int64_t Time::GetStartOfDayLocal() const
{
    return TimeFloorDiv(NowLocal(), kTimeSecondsPerDay) * kTimeSecondsPerDay;
}

int64_t Time::GetStartOfWeekLocal() const
{
    const int64_t days = TimeFloorDiv(NowUTC() + GetTzOffset(), kTimeSecondsPerDay);
    // Day 0 (1 January 1970) was a Thursday: Monday is 3 days before it.
    int64_t sinceMonday = (days + 3) % 7;
    if (sinceMonday < 0)
        sinceMonday += 7;
    // In local seconds, as NowLocal counts them: the game clock's minutes
    // are local time less this epoch, so an instant of the UTC clock here
    // put the game's hour off by the time zone's offset.
    return (days - sinceMonday) * kTimeSecondsPerDay;
}

int64_t Time::GetStartOfWeekBefore(int64_t t)
{
    const int64_t days = TimeFloorDiv(t, kTimeSecondsPerDay);
    // Day 0 was a Thursday; counted from Sunday (0) it is day 4.
    int64_t sinceSunday = (days + 4) % 7;
    if (sinceSunday < 0)
        sinceSunday += 7;
    // Monday of the week that starts on the Sunday at or before `t`.
    return (days - sinceSunday + 1) * kTimeSecondsPerDay;
}

void Time::RequestUpdateFromServer()
{
    m_LoadPending.store(true);
    IGameApplication* application = GetApplication();
    if (!m_Client && application)
        m_Client = application->GetRuckusSession();
    m_Request = m_Client ? m_Client->GetTime() : Ref<ruckus::RuckusRequestGetTime>();
    if (!m_Request) {
        // Without a client the request fails at once, as an unreachable
        // back-end would.
        m_Request = new ruckus::RuckusRequestGetTime();
        m_Request->Settle(false, 0, "the application has no back-end client");
    }
    if (application)
        application->BeginContentUpdate(m_Client);
    m_WaitedMilliseconds = 0;
}

void Time::UpdateFromServerRequired()
{
    m_WaitingForServer.store(true);
    RequestUpdateFromServer();
}

void Time::HoldAndShowLayer()
{
    if (m_Layer)
        return;
    IGameApplication* application = GetApplication();
    m_Layer = application ? application->GetTimeLayer() : nullptr;
    if (!m_Layer)
        return;
    m_Layer->ShowWaiting();
    if (!zorb::IsConnectedToNetwork()) {
        m_Layer->OnTimeUpdateFailure();
        m_Layer->UpdateNow();
    }
}

void Time::ReleaseLayer()
{
    if (m_Layer)
        m_Layer->OnTimeUpdateSuccess();
    m_Layer = nullptr;
}

void Time::EndWaitWithSuccess(const std::function<void()>& callback)
{
    m_WaitingForServer.store(false);
    if (callback)
        callback();
    ReleaseLayer();
    m_Request.reset();
}

void Time::ShowConnectingLayer(const std::function<void()>& callback, int frameMilliseconds)
{
    if (!m_Request)
        return;
    IGameApplication* application = GetApplication();
    if (m_Skip) {
        if (callback)
            callback();
        ReleaseLayer();
        m_WaitingForServer.store(false);
        m_Request.reset();
        m_Skip = false;
        return;
    }
    const bool updaterFinished = !application || application->IsContentUpdateFinished();
    if (!updaterFinished)
        application->TryParseContentManifest();
    m_WaitedMilliseconds += frameMilliseconds;

    const bool requestFinished = m_Request->GetMonitor().Get() == ruckus::RuckusRequestGetTime::kMonitorDone;
    const bool waitForUpdater = !updaterFinished && m_WaitedMilliseconds <= kTimeUpdaterCutOffMs;
    if (!requestFinished || waitForUpdater) {
        HoldAndShowLayer();
        return;
    }

    if (m_Request->GetStatus() == ruckus::RuckusRequestGetTime::kStatusSucceeded) {
        // The answer may have waited for this step (behind the loading
        // screen, or for the content update) while both clocks ran on: its
        // whole seconds of age are not a difference between the clocks.
        const int64_t backEnd = int64_t(m_Request->GetEpochMilliseconds() / 1000);
        const int64_t answerAge = m_Request->GetAnswerAgeMilliseconds() / 1000;
        const int64_t answered = backEnd + answerAge;
        if (IsBelievableAnswer(answered)) {
            m_ServerOffset.store(DeviceUTC() - answered);
            log::info.GetStream() << "Time: synchronised with the back-end, offset " << m_ServerOffset.load()
                                  << " s\n";
            EndWaitWithSuccess(callback);
            return;
        }
        log::warn.GetStream() << "Time: the back-end's time " << answered << " lies more than "
                              << kTimeBelievableSeconds / kTimeSecondsPerDay
                              << " days from the device clock and from the save's last time; taken as no "
                                 "answer, waiting for a retry\n";
    } else {
        // A failed request is a failure, whatever the device's date: the
        // wait goes on behind the retry screen.
        log::info.GetStream() << "Time: the back-end's time did not come; waiting for a retry\n";
    }
    HoldAndShowLayer();
    if (m_Layer)
        m_Layer->OnTimeUpdateFailure();
    m_Request.reset();
}

bool Time::IsBelievableAnswer(int64_t backEndSeconds) const
{
    if (TimeWithin(backEndSeconds, DeviceUTC(), kTimeBelievableSeconds))
        return true;
    IAppEngine* engine = IAppEngine::GetCanvas();
    const std::shared_ptr<ISaveGame> save = engine ? engine->GetSaveGame() : nullptr;
    const int64_t lastSave = save ? save->GetLastSaveTime() : 0;
    return lastSave > 0 && TimeWithin(backEndSeconds, lastSave, kTimeBelievableSeconds);
}

void Time::ApplyOffsetIncrement()
{
    IAppEngine* engine = IAppEngine::GetCanvas();
    std::shared_ptr<ISaveGame> save = engine ? engine->GetSaveGame() : nullptr;
    if (!save)
        return;
    save->ApplyServerTimeOffsetIncrement();
    m_SkipOffset.store(int64_t(-60) * save->GetServerTimeOffset());
}

void Time::TakeSnapshot()
{
    if (m_WaitingForServer.load())
        return;
    m_SnapshotTime = DeviceUTC() - Correction();
    m_SnapshotMonotonic = MonotonicSeconds();
}

void Time::CheckSnapshot()
{
    if (m_SnapshotTime == 0)
        return;
    const int64_t wallMoved = DeviceUTC() - Correction() - m_SnapshotTime;
    const int64_t reallyPassed = MonotonicSeconds() - m_SnapshotMonotonic;
    const int64_t jump = wallMoved - reallyPassed;
    if (jump >= -kTimeDesyncToleranceSeconds && jump <= kTimeDesyncToleranceSeconds)
        return;
    // The debug menu keeps no entries here, so the count is only kept.
    ++m_DesyncCount;
    m_WaitingForServer.store(true);
    RequestUpdateFromServer();
}

bool Time::HasSecondsElapsedSinceLastSnapshot(int seconds) const
{
    return DeviceUTC() - Correction() - m_SnapshotTime >= int64_t(seconds);
}

void Time::RefreshDataUpdateCheats()
{
    if (IGameApplication* application = GetApplication())
        application->RefreshContentUpdateCheats();
}

void Time::Release()
{
    m_Layer = nullptr;
    m_Request.reset();
    m_Client.reset();
}

bool CheckDateForValidCertificate_HACK()
{
    const int64_t date = Time::Get().DeviceLocal();
    // 2012-09-20 00:00:00 and 2013-09-01 00:00:00, read as local dates.
    constexpr int64_t kCertificateWindowStart = 1348099200;
    constexpr int64_t kCertificateWindowEnd = 1377993600;
    return date > kCertificateWindowStart && date < kCertificateWindowEnd;
}

} // namespace qf::app
