// The game scene's clock: game minutes since the save's epoch following the
// local wall clock, the calendar arithmetic on them, the next working day of
// a career, and the developer's skip to the next morning.
#include "app/SceneClock.h"

#include "qf/math/Saturate.h"
#include "savegame/Career.h"
#include "savegame/CareerLevel.h"
#include "savegame/DayData.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "game/Time.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"

namespace qf::app {

namespace {

constexpr int64_t kClockSecondsPerWeek = 604800;
constexpr int64_t kClockSecondsPerMinute = 60;
// 06:01 and 17:59, the first and last minutes of day time.
constexpr int32_t kClockFirstDayMinute = 361;
constexpr int32_t kClockLastDayMinute = 1079;
// 09:00, the morning the developer's skip goes to.
constexpr int32_t kClockMorningMinute = 540;

} // namespace

int32_t SceneClock::GetGameTimeAbs() const
{
    const std::shared_ptr<SaveGame> save = m_Save();
    return save ? save->GetGameTimeAbsolute() : 0;
}

int32_t SceneClock::GetGameTime(int32_t t)
{
    return ((t % kMinutesPerDay) + kMinutesPerDay) % kMinutesPerDay;
}

int32_t SceneClock::GetGameMidnight(int32_t t)
{
    return t / kMinutesPerDay * kMinutesPerDay;
}

Symbol SceneClock::GetGameDay(int32_t t) const
{
    return DayData::GetDayFromGameTime(t == -1 ? GetGameTimeAbs() : t);
}

bool SceneClock::IsDay() const
{
    const int32_t minute = GetGameTime();
    return minute >= kClockFirstDayMinute && minute <= kClockLastDayMinute;
}

bool SceneClock::IsTimeInRange(int32_t t, int32_t start, int32_t end)
{
    start = (start + kMinutesPerDay) % kMinutesPerDay;
    end = (end + kMinutesPerDay) % kMinutesPerDay;
    if (start < end)
        return start <= t && t <= end;
    return t >= start || t <= end;
}

void SceneClock::SetGameTimeAbsFromRealClock()
{
    if (Tweaks::DISABLE_REAL_TIME)
        return;
    const std::shared_ptr<SaveGame> save = m_Save();
    if (!save)
        return;
    int64_t epoch = save->GetOriginTime();
    const int64_t now = Time::Get().NowLocal();
    if (epoch > now) {
        // The device clock went back before the epoch: the epoch moves to
        // the Monday of the week that lies the game time's worth before now.
        const int64_t gameSeconds = int64_t(save->GetGameTimeAbsolute()) * kClockSecondsPerMinute;
        const int64_t reference = gameSeconds > 0 ? now - gameSeconds : now;
        epoch = Time::GetStartOfWeekBefore(reference);
        // A Sunday counts to the week after it, whose Monday lies after the
        // reference; the game time would then go back, below 0 when the
        // Monday is still ahead. The Monday before the reference serves.
        if (epoch > reference)
            epoch -= kClockSecondsPerWeek;
        save->SetOriginTime(epoch);
    }
    const int64_t elapsed = now - epoch;
    const int64_t minutes =
        elapsed / kClockSecondsPerWeek * kMinutesPerWeek + elapsed % kClockSecondsPerWeek / kClockSecondsPerMinute;
    save->SetGameTimeAbsolute(SaturateToInt32(minutes));
}

int32_t SceneClock::GetNextWorkStartTime(const ZebRecord& record) const
{
    const Career* career = record.GetCareer();
    if (!career)
        return -1;
    const CareerLevel level = career->GetLevel(record.GetCareerLevel());
    const int32_t workDays = level.GetFlags();
    const int32_t startMinute = level.GetHoursStart(record.GetOptionalStartTimeIndex());
    const int32_t now = GetGameTimeAbs();
    const Symbol today = GetGameDay(-1);
    const DayData* days = DayData::m_Instance;
    int32_t offset = 7;
    for (int32_t candidate = 0; candidate < 7; ++candidate) {
        const Symbol day = GetGameDay(now + candidate * kMinutesPerDay);
        if (day != today && days && (days->GetFlagFromDay(day) & workDays) != 0) {
            offset = candidate;
            break;
        }
    }
    return GetGameMidnight(now) + offset * kMinutesPerDay + startMinute;
}

int32_t SceneClock::GetUpdateMsToNextMorning() const
{
    const int32_t now = GetGameTimeAbs();
    const int32_t midnight = GetGameMidnight(now);
    const double hour = double(now - midnight) / 60.0;
    const int32_t target = hour < 9.0 ? midnight + kClockMorningMinute : midnight + kMinutesPerDay + kClockMorningMinute;
    return SaturateToInt32(int64_t(target - now) * Tweaks::GAME_TIME_RATIO);
}

int32_t SceneClock::StepGameTime()
{
    int32_t consumed = 0;
    if (!Tweaks::DISABLE_REAL_TIME) {
        SetGameTimeAbsFromRealClock();
        consumed = kStepMs;
    } else if (m_Accumulator >= kMsPerGameMinute) {
        const int32_t minutes = m_Accumulator / kMsPerGameMinute;
        if (const std::shared_ptr<SaveGame> save = m_Save())
            save->SetGameTimeAbsolute(save->GetGameTimeAbsolute() + minutes);
        consumed = minutes * kMsPerGameMinute;
    }
    m_Accumulator -= consumed;
    return consumed;
}

} // namespace qf::app
