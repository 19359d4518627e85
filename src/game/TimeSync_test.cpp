// The server-synchronised clock: its corrections, the connecting steps that
// wait for the back-end's time behind the waiting screen, the clock-jump
// check and the calendar helpers; with answers given in memory, and against
// the dev services program.
#include "DevServicesProcess.h"
#include "TestAppEngine.h"
#include "game/IGameApplication.h"
#include "game/ITimeLayer.h"
#include "game/Time.h"
#include "ruckus/RuckusRequestGetTime.h"
#include "ruckus/RuckusSession.h"
#include "save/TestSaveGame.h"
#include "zorb/Network.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using qf::Ref;
using qf::app::ITimeLayer;
using qf::app::Time;
using qf::ruckus::RuckusRequestGetTime;
using qf::ruckus::RuckusSession;
using qf::ruckus::RuckusSettings;

// Records what the clock tells it, in order.
class RecordingTimeLayer : public ITimeLayer {
public:
    // Calls pile up over successive waits, so a test that compares the whole list for a second
    // wait has to clear m_Calls first.
    void ShowWaiting() override { m_Calls.push_back("show"); }
    void OnTimeUpdateSuccess() override { m_Calls.push_back("success"); }
    void OnTimeUpdateFailure() override { m_Calls.push_back("failure"); }
    void UpdateNow() override { m_Calls.push_back("update"); }
    std::vector<std::string> m_Calls;
};

// A back-end client whose time requests the test settles.
class ManualTimeSession : public RuckusSession {
public:
    // The settings stay empty because GetTime is overridden below and the test itself supplies
    // each answer.
    ManualTimeSession() : RuckusSession(RuckusSettings {}) {}
    Ref<RuckusRequestGetTime> GetTime() override
    {
        // Each call replaces m_Last, so Answer and Fail settle the newest request. A retry is
        // therefore answered by calling Answer again after the clock has asked anew.
        m_Last = new RuckusRequestGetTime();
        ++m_Requests;
        return m_Last;
    }
    void Answer(const std::string& body)
    {
        // The body goes in before Settle, so that it is complete by the time the clock sees a
        // finished request.
        m_Last->GetBufferForTransfer().Append(body.data(), body.size());
        m_Last->Settle(true, 200, std::string());
    }
    void Fail() { m_Last->Settle(false, 500, "HTTP status 500"); }

    Ref<RuckusRequestGetTime> m_Last;
    int m_Requests = 0;
};

// Stands in for the game around the clock: it hands out the session and the recording layer, and
// counts what the clock asks of the content update. Tests swap m_Session or change
// m_UpdaterFinished to steer the wait.
class TimeTestApplication : public qf::app::IGameApplication {
public:
    qf::app::MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    std::shared_ptr<RuckusSession> GetRuckusSession() override { return m_Session; }
    ITimeLayer* GetTimeLayer() override { return &m_Layer; }
    void BeginContentUpdate(const std::shared_ptr<RuckusSession>&) override { ++m_UpdaterRuns; }
    bool IsContentUpdateFinished() override { return m_UpdaterFinished; }
    void TryParseContentManifest() override { ++m_ManifestTries; }

    std::shared_ptr<RuckusSession> m_Session;
    RecordingTimeLayer m_Layer;
    // True by default, so a wait depends on the time request alone unless a test holds the updater
    // back.
    bool m_UpdaterFinished = true;
    int m_UpdaterRuns = 0;
    int m_ManifestTries = 0;
};

// Builds the body a time answer carries. The back-end counts in milliseconds while the clock works
// in seconds, so callers multiply by 1000.
std::string TimeAnswerBody(int64_t milliseconds)
{
    return "<Time><epochMilliseconds>" + std::to_string(milliseconds) + "</epochMilliseconds></Time>";
}

// 2026-12-16 10:00:00 UTC, a Wednesday.
constexpr int64_t kTimeTestNow = 1797415200;

// The process-wide clock with a registered application around each test,
// and the clock's state restored after it.
class TimeSyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture keeps the session under its derived type to reach Answer and Fail, while the
        // application hands the same object to the clock as a plain RuckusSession.
        m_Session = std::make_shared<ManualTimeSession>();
        m_App.m_Session = m_Session;
        qf::app::RegisterApplication(&m_App);
        // With both device clocks fixed, offsets can be compared exactly, and wall time and
        // monotonic time drift apart only where a test moves one of them.
        Clock().SetFixedNowUTC(kTimeTestNow);
        Clock().SetFixedMonotonicSeconds(5000);
    }
    void TearDown() override
    {
        qf::app::DeregisterApplication(&m_App);
        qf::zorb::SetConnectedToNetwork(true);
        // The clock outlives the fixture and can hold a pointer to the layer inside m_App, so it
        // has to let go here, before the fixture's members are destroyed.
        Clock().Release();
        Clock().SetWaitingForServer(false);
        // The save's skip offset is not put back here. A test that changes it has to bring it back
        // to 0 itself, as CorrectionsAndTheSavesSkip does.
        Clock().SetServerOffset(0);
        Clock().ClearFixedNowUTC();
        Clock().ClearFixedMonotonic();
    }
    static Time& Clock() { return Time::Get(); }
    void Step(int milliseconds = 16)
    {
        // The callback runs only when a wait ends well, so m_Callbacks counts successful ends. The
        // milliseconds feed the clock's count of time waited, which only the cut-off test depends
        // on.
        Clock().ShowConnectingLayer([this] { ++m_Callbacks; }, milliseconds);
    }

    TimeTestApplication m_App;
    std::shared_ptr<ManualTimeSession> m_Session;
    int m_Callbacks = 0;
};

TEST_F(TimeSyncTest, AnAnswerLookedAtLateCountsTheSecondsItWaited)
{
    Clock().UpdateFromServerRequired();
    // The back-end's clock agrees with the device's when it answers...
    m_Session->Answer(TimeAnswerBody(kTimeTestNow * 1000));
    // The device is now one second past the answer. Offset 0 is expected because the answer has
    // aged by one second too; taken as it stood, it would give an offset of 1.
    Clock().SetFixedNowUTC(kTimeTestNow + 1);
    // ...and the game thread looks at the answer over a second later, both
    // clocks having run on meanwhile.
    const auto start = std::chrono::steady_clock::now();
    // Real time has to pass here, since the fixed monotonic clock stays at 5000 throughout. 1100
    // ms is enough for one whole second and well short of two.
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1100))
        std::this_thread::yield();
    Step();
    EXPECT_FALSE(Clock().IsWaitingForServer());
    EXPECT_EQ(Clock().GetServerOffset(), 0);
}

TEST_F(TimeSyncTest, AnAnswerSetsTheOffsetAndEndsTheWait)
{
    Clock().UpdateFromServerRequired();
    EXPECT_TRUE(Clock().IsWaitingForServer());
    EXPECT_TRUE(Clock().IsLoadPending());
    EXPECT_EQ(m_App.m_UpdaterRuns, 1);
    Step();
    // A second step with the request still out must leave the list at a single "show".
    Step();
    EXPECT_EQ(m_App.m_Layer.m_Calls, (std::vector<std::string> {"show"})) << "shown once while waiting";
    // While waiting the device clock is taken as it stands.
    EXPECT_EQ(Clock().NowUTC(), kTimeTestNow);

    // The back-end runs an hour ahead.
    m_Session->Answer(TimeAnswerBody((kTimeTestNow + 3600) * 1000 + 999));
    // The answer carries 999 ms beyond the whole second. They are dropped, giving an offset of
    // -3600; rounding up would give -3601.
    Step();
    EXPECT_FALSE(Clock().IsWaitingForServer());
    EXPECT_EQ(Clock().GetServerOffset(), -3600);
    // The offset is device time minus back-end time, and NowUTC subtracts it: now - (-3600) is an
    // hour later.
    EXPECT_EQ(Clock().NowUTC(), kTimeTestNow + 3600);
    EXPECT_EQ(m_Callbacks, 1);
    EXPECT_EQ(m_App.m_Layer.m_Calls, (std::vector<std::string> {"show", "success"}));
    EXPECT_FALSE(Clock().HasOutstandingRequest());
    Step();
    EXPECT_EQ(m_Callbacks, 1) << "no request, no step";
}

TEST_F(TimeSyncTest, FailuresKeepTheGameBlockedBehindTheRetryScreen)
{
    // In the offline case the screen hears of failure twice within one step: once as it is shown,
    // because there is no network, and again after "update", when the failed request itself is
    // looked at.
    struct Case {
        const char* name;
        bool online;
        int64_t deviceNow;
        bool answerWithoutNumber;
        std::vector<std::string> expected;
    };
    // 2013-01-15: inside the window in which a failure once counted as a
    // success for an online device.
    constexpr int64_t kInsideOldWindow = 1358208000;
    const Case cases[] = {
        {"status 500", true, kTimeTestNow, false, {"show", "failure"}},
        {"no number", true, kTimeTestNow, true, {"show", "failure"}},
        {"2012-2013 date", true, kInsideOldWindow, false, {"show", "failure"}},
        {"offline", false, kTimeTestNow, false, {"show", "failure", "update", "failure"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_App.m_Layer.m_Calls.clear();
        qf::zorb::SetConnectedToNetwork(c.online);
        Clock().SetFixedNowUTC(c.deviceNow);
        // 77 is a marker: finding it again after the step shows that a failure leaves the earlier
        // offset alone.
        Clock().SetServerOffset(77);
        Clock().UpdateFromServerRequired();
        // This answer arrives as a successful transfer with status 200, yet without a number in it
        // the clock must treat it like a failed request.
        if (c.answerWithoutNumber)
            m_Session->Answer("<Time><epochMilliseconds></epochMilliseconds></Time>");
        else
            m_Session->Fail();
        Step();
        EXPECT_TRUE(Clock().IsWaitingForServer());
        EXPECT_EQ(Clock().GetServerOffset(), 77);
        EXPECT_EQ(m_Callbacks, 0);
        EXPECT_EQ(m_App.m_Layer.m_Calls, c.expected);
        // A failure uses up the request while the wait goes on, so further steps do nothing until
        // a new request is made.
        EXPECT_FALSE(Clock().HasOutstandingRequest());
        // Drops the waiting screen still held from this case. Otherwise the next case would find a
        // screen in place and record no "show".
        Clock().Release();
    }
}

TEST_F(TimeSyncTest, AnAnswerFarFromTheDeviceClockAndFromTheLastSaveIsNoAnswer)
{
    constexpr int64_t kDay = 86400;
    // The limit is 366 days and includes its end: exactly that distance is believed, one second
    // more is not.
    constexpr int64_t kYear = 366 * kDay;
    // 2031-12-16, as a save written on a device whose clock ran five years
    // ahead may hold.
    constexpr int64_t kAheadSave = kTimeTestNow + 5 * 365 * kDay;
    struct Case {
        const char* name;
        int64_t lastSave;
        int64_t answer;
        bool believed;
    };
    // A last save of 0 does not count as a time. The "1970" case shows it: its answer, 86400, lies
    // only one day from 0 and is still refused.
    const Case cases[] = {
        {"two hours ahead", 0, kTimeTestNow + 7200, true},
        {"a year ahead", 0, kTimeTestNow + kYear, true},
        {"a year and a second ahead", 0, kTimeTestNow + kYear + 1, false},
        {"a year behind", 0, kTimeTestNow - kYear, true},
        {"a year and a second behind", 0, kTimeTestNow - kYear - 1, false},
        {"1970", 0, 86400, false},
        {"3000 years ahead", 0, kTimeTestNow + 3000 * 365 * kDay, false},
        // The device clock may be the wrong one: near the save's last time
        // the answer counts; far from both it does not.
        {"near the last save", kAheadSave, kAheadSave + 3600, true},
        {"a year past the last save", kAheadSave, kAheadSave + kYear, true},
        {"far from both", kAheadSave, kAheadSave + 2 * kYear, false},
        {"1970 with a save", kAheadSave, 86400, false},
    };
    qf::app::TestAppEngine engine;
    // Lets each case choose the last save time. The engine holds the same object, so setting
    // m_LastSave below takes effect without loading the save again.
    struct SavedSave : qf::app::TestSaveGame {
        int64_t GetLastSaveTime() const override { return m_LastSave; }
        int64_t m_LastSave = 0;
    };
    auto save = std::make_shared<SavedSave>();
    engine.SetSaveGame(save);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_App.m_Layer.m_Calls.clear();
        m_Callbacks = 0;
        save->m_LastSave = c.lastSave;
        Clock().SetServerOffset(77);
        Clock().UpdateFromServerRequired();
        m_Session->Answer(TimeAnswerBody(c.answer * 1000));
        // Capture starts just before the step and is read right after it, so the log holds what
        // this one step wrote to stderr.
        testing::internal::CaptureStderr();
        Step();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(Clock().HasOutstandingRequest());
        if (c.believed) {
            EXPECT_FALSE(Clock().IsWaitingForServer());
            // For the answer two hours ahead this is now - (now + 7200) = -7200.
            EXPECT_EQ(Clock().GetServerOffset(), kTimeTestNow - c.answer);
            EXPECT_EQ(m_Callbacks, 1);
            EXPECT_EQ(m_App.m_Layer.m_Calls, (std::vector<std::string> {})) << "answered at the first step";
            // No screen was ever held for an answer found at the first step, so there was none to
            // tell of the success either. The rest of the loop is for refused answers.
            continue;
        }
        // No answer: the game stays blocked behind the retry screen with the
        // offset it had, and the log says why.
        EXPECT_TRUE(Clock().IsWaitingForServer());
        EXPECT_EQ(Clock().GetServerOffset(), 77);
        EXPECT_EQ(m_Callbacks, 0);
        EXPECT_EQ(m_App.m_Layer.m_Calls, (std::vector<std::string> {"show", "failure"}));
        EXPECT_NE(log.find("Time: the back-end's time " + std::to_string(c.answer) +
                           " lies more than 366 days from the device clock and from the save's last time"),
                  std::string::npos)
            << log;
        // The retry asks again; a believable answer ends the wait.
        Clock().RequestUpdateFromServer();
        // The request just made replaced m_Last, so this settles the new one. The waiting flag is
        // still set from the refused answer, which is why the retry can end the same wait.
        m_Session->Answer(TimeAnswerBody(kTimeTestNow * 1000));
        Step();
        EXPECT_FALSE(Clock().IsWaitingForServer());
        EXPECT_EQ(Clock().GetServerOffset(), 0);
        EXPECT_EQ(m_Callbacks, 1);
    }
}

// Without a network the player need not wait for the request to fail: the failure is reported as
// soon as the screen is shown. The closing "update" comes from the same step, with the request
// still out.
TEST_F(TimeSyncTest, OfflineTheRetryScreenShowsAtTheFirstStep)
{
    qf::zorb::SetConnectedToNetwork(false);
    Clock().UpdateFromServerRequired();
    Step();
    EXPECT_EQ(m_App.m_Layer.m_Calls, (std::vector<std::string> {"show", "failure", "update"}));
    // The request stays out; an answer still ends the wait.
    m_Session->Answer(TimeAnswerBody(kTimeTestNow * 1000));
    Step();
    EXPECT_FALSE(Clock().IsWaitingForServer());
    EXPECT_EQ(m_Callbacks, 1);
}

TEST_F(TimeSyncTest, AFinishedRequestWaitsForTheContentUpdateUpToTheCutOff)
{
    m_App.m_UpdaterFinished = false;
    Clock().UpdateFromServerRequired();
    m_Session->Answer(TimeAnswerBody(kTimeTestNow * 1000));
    // The steps' milliseconds add up: 179999 + 1 = 180000 still waits, and the next one makes
    // 180001, which is past the cut-off and ends the wait without the content update.
    Step(179999);
    Step(1);
    EXPECT_TRUE(Clock().IsWaitingForServer()) << "180000 ms still waits";
    // One try for each of the two steps that found the answer in but the content update
    // unfinished.
    EXPECT_EQ(m_App.m_ManifestTries, 2);
    Step(1);
    EXPECT_FALSE(Clock().IsWaitingForServer());

    // Once the updater finishes the wait ends at the next step.
    Clock().UpdateFromServerRequired();
    m_Session->Answer(TimeAnswerBody(kTimeTestNow * 1000));
    // The new wait counts from zero again. Had the earlier 180001 ms been kept, this step would
    // already be past the cut-off.
    Step();
    EXPECT_TRUE(Clock().IsWaitingForServer());
    m_App.m_UpdaterFinished = true;
    Step();
    EXPECT_FALSE(Clock().IsWaitingForServer());
}

TEST_F(TimeSyncTest, TheSkipEndsTheWaitOnlyWithARequestOut)
{
    Clock().SetWaitingForServer(true);
    // The skip is remembered rather than lost when there is no request, and the first step after
    // the next request uses it.
    Clock().SkipTimeLayer();
    Step();
    EXPECT_TRUE(Clock().IsWaitingForServer()) << "no request: nothing happens";
    Clock().UpdateFromServerRequired();
    Step();
    // The first of these steps ended the wait and dropped the request, so this one does nothing
    // and the callback count stays at 1.
    Step();
    EXPECT_FALSE(Clock().IsWaitingForServer());
    EXPECT_EQ(m_Callbacks, 1);
    // The skip is looked at before the screen is shown, so the layer hears nothing at all.
    EXPECT_EQ(m_App.m_Layer.m_Calls, (std::vector<std::string> {}));
    // The skip was used up.
    Clock().UpdateFromServerRequired();
    Step();
    EXPECT_TRUE(Clock().IsWaitingForServer());
}

TEST_F(TimeSyncTest, AClockJumpOfMoreThanTenSecondsAsksTheBackEnd)
{
    // This has to come before the first TakeSnapshot below, and it needs a clock on which no
    // earlier test in the process has taken a snapshot.
    Clock().CheckSnapshot();
    EXPECT_EQ(m_Session->m_Requests, 0) << "no snapshot yet";
    struct Case {
        int64_t wallMoved;
        int64_t reallyPassed;
        bool requests;
    };
    // What counts is the size of the difference in either direction, with 10 itself allowed: 100 -
    // 90 = 10 asks nothing, while 100 - 89 = 11 and 100 - 111 = -11 both ask.
    const Case cases[] = {
        {100, 90, false}, {100, 110, false}, {100, 89, true}, {100, 111, true}, {0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wallMoved - c.reallyPassed);
        // A case that asked leaves a request out and the waiting flag set. Both have to go,
        // because TakeSnapshot does nothing while waiting.
        Clock().Release();
        Clock().SetWaitingForServer(false);
        Clock().SetFixedNowUTC(kTimeTestNow);
        Clock().SetFixedMonotonicSeconds(5000);
        Clock().TakeSnapshot();
        Clock().SetFixedNowUTC(kTimeTestNow + c.wallMoved);
        Clock().SetFixedMonotonicSeconds(5000 + c.reallyPassed);
        // The session counts requests over the whole test, so each case compares with the count
        // just before its check.
        const int before = m_Session->m_Requests;
        Clock().CheckSnapshot();
        EXPECT_EQ(m_Session->m_Requests - before, c.requests ? 1 : 0);
        EXPECT_EQ(Clock().IsWaitingForServer(), c.requests);
    }
    // While waiting a snapshot is not taken: the earlier one stays.
    Clock().SetWaitingForServer(true);
    // The last case left its snapshot at kTimeTestNow. If the call below did replace it, no
    // seconds would have elapsed at the end; because it is ignored, the full 5000 have, and
    // reaching the number exactly is enough.
    Clock().SetFixedNowUTC(kTimeTestNow + 5000);
    Clock().TakeSnapshot();
    Clock().SetWaitingForServer(false);
    EXPECT_TRUE(Clock().HasSecondsElapsedSinceLastSnapshot(5000));
}

TEST_F(TimeSyncTest, CorrectionsAndTheSavesSkip)
{
    qf::app::TestAppEngine engine;
    // A save whose skip is in minutes, with a pending increment that moves into the skip once: 10
    // + 30 = 40, after which the increment is 0.
    struct SkippingSave : qf::app::TestSaveGame {
        int GetServerTimeOffset() const override { return m_Skip; }
        void ApplyServerTimeOffsetIncrement() override
        {
            m_Skip += m_Increment;
            m_Increment = 0;
        }
        int m_Skip = 10;
        int m_Increment = 30;
    };
    auto save = std::make_shared<SkippingSave>();
    const int64_t local = Clock().DeviceLocal();
    EXPECT_EQ(Clock().NowLocal(), local) << "no save: plain local time";
    engine.SetSaveGame(save);
    // NowLocal takes the 10 minutes straight from the save, before ApplyOffsetIncrement has
    // brought the clock's own skip offset up to date.
    EXPECT_EQ(Clock().NowLocal(), local + 600);
    Clock().ApplyOffsetIncrement();
    // The offset is negative because the clock subtracts it: taking away -2400 moves the time 40
    // minutes forward.
    EXPECT_EQ(Clock().GetSkipOffset(), -60 * 40);
    Clock().SetServerOffset(100);
    // NowLocal ignores the server offset; NowUnix subtracts both, waiting
    // or not; NowUTC only while not waiting.
    EXPECT_EQ(Clock().NowLocal(), local + 2400);
    EXPECT_EQ(Clock().NowUnix(), kTimeTestNow - 100 + 2400);
    EXPECT_EQ(Clock().NowUTC(), kTimeTestNow - 100 + 2400);
    Clock().SetWaitingForServer(true);
    EXPECT_EQ(Clock().NowUnix(), kTimeTestNow - 100 + 2400);
    // While waiting, NowUTC drops both corrections, the save's skip as well as the server offset,
    // and gives the bare device time.
    EXPECT_EQ(Clock().NowUTC(), kTimeTestNow);
    // The skip offset goes back to 0 for the tests after this one.
    save->m_Skip = 0;
    // The pending increment was used up by the first call, so this one leaves the skip at the 0
    // just set and the clock's offset follows it.
    Clock().ApplyOffsetIncrement();
    EXPECT_EQ(Clock().GetSkipOffset(), 0);
}

// The function is static and depends on its argument alone, so no fixture is needed. The case
// before 1970 checks rounding down: ten seconds into Monday 1969-12-29 must go back to that
// midnight, not toward zero into a later day.
TEST(TimeCalendar, StartOfWeekBeforeSetsMondayWithinTheSundayWeek)
{
    // Monday 2026-12-14 00:00:00.
    constexpr int64_t kMonday = 1797206400;
    struct Case {
        const char* name;
        int64_t t;
        int64_t expected;
    };
    const Case cases[] = {
        {"Sunday 15:00 gives the next day", kMonday - 86400 + 15 * 3600, kMonday},
        {"Monday 00:00 stays", kMonday, kMonday},
        {"Monday 23:59", kMonday + 86399, kMonday},
        {"Saturday gives five days before", kMonday + 5 * 86400 + 3600, kMonday},
        {"Sunday after that Saturday", kMonday + 6 * 86400, kMonday + 7 * 86400},
        {"before 1970", -86400 * 3 + 10, -86400 * 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Time::GetStartOfWeekBefore(c.t), c.expected) << c.name;
}

// Sends the dev services a control request; true on its 204.
bool TimeControl(uint16_t port, const std::string& body)
{
    // Plain blocking sockets are used, so the control request does not pass through the session
    // under test.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        // "Connection: close" makes the server end the connection after its answer, which is what
        // lets the read loop below finish. Content-Length is taken from the body, so any body can
        // be passed.
        const std::string request = "POST /_control/time HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                    "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        // A short write counts as a failure: nothing is read, the answer stays empty and the
        // function returns false. A failed connect ends the same way.
        if (write(fd, request.data(), request.size()) == ssize_t(request.size())) {
            char buffer[512];
            ssize_t got;
            while ((got = read(fd, buffer, sizeof(buffer))) > 0)
                answer.append(buffer, size_t(got));
        }
    }
    close(fd);
    return answer.find(" 204") != std::string::npos;
}

// Steps until the wait is decided one way or the other.
void StepUntilDecided(Time& clock, RecordingTimeLayer& layer)
{
    // The limit turns a back-end that never answers into failed expectations in the caller instead
    // of a test that hangs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Success and failure both drop the request, so its absence marks the decision. Callers then
    // read the waiting flag to learn which of the two it was.
    while (clock.HasOutstandingRequest() && std::chrono::steady_clock::now() < deadline) {
        clock.ShowConnectingLayer({}, 16);
        // Sleeps only while undecided, giving the real transfer time to proceed between steps.
        if (clock.HasOutstandingRequest())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    (void)layer;
}

// Runs the same clock against a real session and a separate server program. The application, its
// recording layer and its finished content update stay as in the base fixture; the manual session
// is simply no longer handed out.
class TimeDevServicesTest : public TimeSyncTest {
protected:
    void UseServices(const zt::DevServicesProcess& services)
    {
        auto session = std::make_shared<RuckusSession>(RuckusSettings {});
        session->SetBaseURL(services.GetBaseURL() + "/rux");
        m_App.m_Session = session;
        // The clock may hold on to the client it already has, so it must drop it before it can
        // take up the session just installed.
        Clock().Release();
        // SetUp fixed the device clock at a date of its own. The services run on real time, so the
        // device has to as well for the offsets to mean anything.
        Clock().ClearFixedNowUTC();
    }
};

TEST_F(TimeDevServicesTest, AnHourAheadBackEndShiftsTheClock)
{
    zt::DevServicesProcess services(ZDEVSERVICES_BINARY, {"--time-offset-ms", "3600000"});
    ASSERT_FALSE(services.GetAddress().empty());
    UseServices(services);
    Clock().UpdateFromServerRequired();
    StepUntilDecided(Clock(), m_App.m_Layer);
    EXPECT_FALSE(Clock().IsWaitingForServer());
    // Two seconds of slack cover the transfer and the cutting to whole seconds on both sides.
    EXPECT_NEAR(double(Clock().GetServerOffset()), -3600.0, 2.0);
    // Reads the system clock directly, so the check on NowUTC does not rest on the clock under
    // test.
    const int64_t device = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_NEAR(double(Clock().NowUTC() - device), 3600.0, 2.0);
}

TEST_F(TimeDevServicesTest, EachFailingAnswerBlocksUntilARetrySucceeds)
{
    for (const char* answer : {"no-number", "status-500", "close"}) {
        SCOPED_TRACE(answer);
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY, {"--time-answer", answer});
        ASSERT_FALSE(services.GetAddress().empty());
        // Each round starts its own server process, so the session has to be pointed at the new
        // address every time.
        UseServices(services);
        m_App.m_Layer.m_Calls.clear();
        Clock().UpdateFromServerRequired();
        StepUntilDecided(Clock(), m_App.m_Layer);
        EXPECT_TRUE(Clock().IsWaitingForServer());
        // Stops the test here if nothing was recorded, since back() on an empty vector is
        // undefined.
        ASSERT_FALSE(m_App.m_Layer.m_Calls.empty());
        EXPECT_EQ(m_App.m_Layer.m_Calls.back(), "failure");

        // What the retry button does, once the back-end answers again.
        ASSERT_TRUE(TimeControl(services.GetPort(), "answer=ok"));
        Clock().RequestUpdateFromServer();
        EXPECT_TRUE(Clock().IsWaitingForServer()) << "the retry leaves the flag as it was";
        StepUntilDecided(Clock(), m_App.m_Layer);
        EXPECT_FALSE(Clock().IsWaitingForServer());
        // This time success is reported to a screen, because the one shown for the failure was
        // still held when the retry's answer came.
        EXPECT_EQ(m_App.m_Layer.m_Calls.back(), "success");
    }
}

TEST_F(TimeDevServicesTest, ABackEndDecadesOrMillenniaOffIsNoAnswerUntilItsClockIsRight)
{
    // Fifty years back (1976, were the device in 2026) and 3000 ahead.
    for (const char* offset : {"-1577880000000", "94670856000000"}) {
        SCOPED_TRACE(offset);
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY, {"--time-offset-ms", offset});
        ASSERT_FALSE(services.GetAddress().empty());
        UseServices(services);
        m_App.m_Layer.m_Calls.clear();
        // The round before ends with an offset that may be up to two seconds from 0. Starting from
        // exactly 0 lets the check after the refused answer be exact.
        Clock().SetServerOffset(0);
        Clock().UpdateFromServerRequired();
        StepUntilDecided(Clock(), m_App.m_Layer);
        EXPECT_TRUE(Clock().IsWaitingForServer());
        EXPECT_EQ(Clock().GetServerOffset(), 0);
        ASSERT_FALSE(m_App.m_Layer.m_Calls.empty());
        EXPECT_EQ(m_App.m_Layer.m_Calls.back(), "failure");

        // Also sets the server's own time shift to 0, so the retry receives a time close to the
        // device's and is believed.
        ASSERT_TRUE(TimeControl(services.GetPort(), "answer=ok&offset-ms=0"));
        Clock().RequestUpdateFromServer();
        StepUntilDecided(Clock(), m_App.m_Layer);
        EXPECT_FALSE(Clock().IsWaitingForServer());
        EXPECT_NEAR(double(Clock().GetServerOffset()), 0.0, 2.0);
    }
}

TEST_F(TimeDevServicesTest, WithoutABackEndAddressTheRetryScreenShows)
{
    // A real session with no base URL set, so the failure comes from the session itself and not
    // from a server.
    m_App.m_Session = std::make_shared<RuckusSession>(RuckusSettings {});
    Clock().Release();
    Clock().UpdateFromServerRequired();
    // The worker refuses the placeholder address without a transfer.
    StepUntilDecided(Clock(), m_App.m_Layer);
    EXPECT_TRUE(Clock().IsWaitingForServer());
    // The list is exact however many steps the failure takes to arrive: online, a step that finds
    // the request still out adds nothing after the first "show".
    EXPECT_EQ(m_App.m_Layer.m_Calls, (std::vector<std::string> {"show", "failure"}));
}

} // namespace
