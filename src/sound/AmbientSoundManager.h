// The background sounds of the world from a table: each entry belongs to a
// place (the town map, the lake or any home lot), a window of the day in game
// minutes and a range of town population, and is either a loop that plays
// while it applies or a sound repeated at random intervals.
#pragma once

#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

namespace qf {
class Timestep;
}

namespace qf::sound {
class Sound;
}

namespace qf::app::sound {

// One entry of the table.
struct AmbientSound {
    // "soundid": the effect's symbol.
    Symbol m_Sound;
    // "location": TOWN, LAKE or HOME.
    Symbol m_Location;
    // "start_time", "end_time": minutes of the day, both exclusive; a window
    // whose end comes before its start runs across midnight.
    int32_t m_StartTime = 0;
    int32_t m_EndTime = 0;
    // "frequency_min_time", "frequency_max_time": seconds between repeats,
    // the maximum excluded.
    int32_t m_MinInterval = 0;
    int32_t m_MaxInterval = 0;
    // "zebs_min", "zebs_max": town population, both inclusive.
    int32_t m_MinPeople = 0;
    int32_t m_MaxPeople = 0;

    // Both intervals 0: a loop; anything else repeats.
    bool IsLoop() const { return m_MinInterval == 0 && m_MaxInterval == 0; }
    // Whether the entry applies at that minute, population and place.
    bool AppliesTo(int minute, int population, const Symbol& location) const;
};

class AmbientSoundManager {
public:
    virtual ~AmbientSoundManager();
    AmbientSoundManager(const AmbientSoundManager&) = delete;
    AmbientSoundManager& operator=(const AmbientSoundManager&) = delete;

    // The installed manager, else the game's own.
    static AmbientSoundManager& GetInstance();
    // Puts `manager` in the game's place (a test installs one that records);
    // null restores the game's own. The caller keeps it alive while installed.
    static void Install(AmbientSoundManager* manager);

    // Appends the entries of the table at `path`; one that does not load
    // adds nothing.
    virtual void Load(const char* path);
    // The frame's update: the scene's place, minute and population, the
    // repeats' countdowns, and on any change the loops and what newly applies.
    virtual void Update(const Timestep& timestep);

    // The entries that apply, in table order.
    std::vector<const AmbientSound*> FindMatchingSounds(int minute, int population, const Symbol& location) const;
    // Starts what applies and is not in force yet.
    void OnGameTimeChange();
    // Counts the repeats down, plays those due, drops those that no longer apply.
    void UpdateSoundTimers(const Timestep& timestep);
    // Stops the loops that no longer apply and drops those that stopped.
    void CleanUpLoopingSounds();

    const std::deque<AmbientSound>& GetSounds() const { return m_Sounds; }
    const Symbol& GetLocation() const { return m_Location; }
    // The repeats in force and when, on the timers' clock, they play next.
    struct Timer {
        const AmbientSound* m_Sound = nullptr;
        double m_Due = 0.0;
    };
    const std::vector<Timer>& GetTimers() const { return m_Timers; }
    // Seconds to the timer's next play.
    double GetSecondsLeft(const Timer& timer) const { return timer.m_Due - m_TimerClock; }
    const std::unordered_map<const AmbientSound*, std::shared_ptr<qf::sound::Sound>>& GetLoops() const
    {
        return m_Loops;
    }

protected:
    AmbientSoundManager();

private:
    bool Applies(const AmbientSound& entry) const;
    // Plays the timers that are due on their clock; drops those that no
    // longer apply when `recheck` is set (what applies changes only with the
    // place, minute or population).
    void RunTimers(bool recheck);

    // A deque, so that the timers' and loops' keys stay valid when a later
    // table is appended.
    std::deque<AmbientSound> m_Sounds;
    Symbol m_Location;
    int m_GameTime = 0;
    int m_Population = 0;
    // Few at a time: a list is quicker to walk than a map. Their countdowns
    // are kept as due times on a clock of the seconds counted, so that a
    // frame with nothing due looks at the earliest only.
    std::vector<Timer> m_Timers;
    double m_TimerClock = 0.0;
    double m_NextDue = 0.0;
    // The scene's house id last seen, so that an unchanged one is not
    // mapped to its place again.
    Symbol m_HouseID;
    bool m_HouseSeen = false;
    std::unordered_map<const AmbientSound*, std::shared_ptr<qf::sound::Sound>> m_Loops;
};

} // namespace qf::app::sound
