// The game scene's clock: game minutes since the save's epoch following the
// local wall clock (or the frame time while real time is disabled), and the
// calendar arithmetic on them.
#pragma once

#include "symbols/Tweaks.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace qf::app {

class SaveGame;
class ZebRecord;

// The clock counts game minutes since the save's epoch, a Monday 00:00 of
// local time; one game minute is one real minute and day 0 of each week is
// Monday. Minutes of day run 0 to 1439. The time itself lives in the save;
// the clock keeps only the frame time not yet turned into game time.
class SceneClock {
public:
    static constexpr int32_t kMinutesPerDay = 1440;
    static constexpr int32_t kMinutesPerWeek = 10080;
    // Frame time a clock step waits for.
    static constexpr int32_t kStepMs = 1000;
    // Frame time of one game minute while real time is disabled.
    static constexpr int32_t kMsPerGameMinute = 60000;

    // The save the clock reads and sets; it may answer null (no save).
    using SaveGameSource = std::function<std::shared_ptr<SaveGame>()>;
    explicit SceneClock(SaveGameSource save) : m_Save(std::move(save)) {}

    // The save's absolute game time; 0 without a save.
    int32_t GetGameTimeAbs() const;
    // The current minute of day.
    int32_t GetGameTime() const { return GetGameTime(GetGameTimeAbs()); }
    // The minute of day of `t`, negative `t` included.
    static int32_t GetGameTime(int32_t t);
    // The start of `t`'s day for non-negative `t` (truncating).
    static int32_t GetGameMidnight(int32_t t);
    // The day symbol (DAY_MON to DAY_SUN) of `t`, -1 meaning now; empty for
    // a time before the epoch's week.
    Symbol GetGameDay(int32_t t) const;
    // Day is 06:01 to 17:59; night the rest, 18:00 to 06:00 inclusive.
    bool IsDay() const;
    bool IsNight() const { return !IsDay(); }
    // Whether minute of day `t` lies in [start, end]; the ends are taken
    // modulo a day and a range with end not after start runs across
    // midnight.
    static bool IsTimeInRange(int32_t t, int32_t start, int32_t end);
    // Sets the absolute game time from the local wall clock, moving the
    // epoch back when the device clock went back before it. Does nothing
    // while real time is disabled by tuning.
    void SetGameTimeAbsFromRealClock();
    // The absolute game minute at which the person's next working day
    // starts (never today), or -1 without a career.
    int32_t GetNextWorkStartTime(const ZebRecord& record) const;
    // The game update (ms, by the game-time ratio) from now to the next
    // 09:00.
    int32_t GetUpdateMsToNextMorning() const;

    // The frame's part: frame time gathers until a step is due (true); the
    // step then sets the game time (from the wall clock, or by the whole
    // game minutes gathered while real time is disabled) and returns the
    // frame time it used up.
    bool AddFrameTime(int32_t ms)
    {
        m_Accumulator += ms;
        return m_Accumulator >= kStepMs;
    }
    int32_t Step()
    {
        // While real time is disabled most steps find no whole game minute
        // and use nothing up, inline.
        if (Tweaks::DISABLE_REAL_TIME && m_Accumulator < kMsPerGameMinute)
            return 0;
        return StepGameTime();
    }
    int32_t GetAccumulator() const { return m_Accumulator; }

private:
    // Step's work when it sets the game time.
    int32_t StepGameTime();

    SaveGameSource m_Save;
    int32_t m_Accumulator = 0;
};

} // namespace qf::app
