// The save's goal bookkeeping in one place: the main, parallel and
// achievement lists, the tutorial goals completed ahead of time, the per-goal
// timers and the watcher entries. Every call reads or writes the save.
#pragma once

#include "savegame/AchievementGoalList.h"
#include "savegame/SimpleGoalList.h"
#include "savegame/WatcherList.h"
#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>

namespace qf::app {

class GoalList {
public:
    // Lists over nothing, until a save's goal data is handed over.
    GoalList() = default;
    // Takes the handles on the save's "goal_data", "achievement_data" and
    // "parallel_goal_data" (in this order).
    GoalList(const serialization::Object& goalData, const serialization::Object& achievementData,
             const serialization::Object& parallelGoalData);

    SimpleGoalList& GetMainGoalList() { return m_MainList; }
    const SimpleGoalList& GetMainGoalList() const { return m_MainList; }
    SimpleGoalList& GetParallelGoalList() { return m_ParallelList; }
    AchievementGoalList& GetAchievementGoalList() { return m_AchievementList; }
    WatcherList& GetWatcherList() { return m_WatcherList; }

    // Whether a main or parallel slot holds the goal (achievements are not
    // searched).
    bool HasGoal(const Symbol& goal) const;
    // The main list's state of the goal when it is not 0, else the parallel
    // list's.
    int32_t GetStateForActiveGoal(const Symbol& goal) const;

    // Tutorial goals completed before they were given ("goal_precomplete").
    bool IsTuteGoalAlreadyCompleted(const Symbol& goal) const;
    // Records the goal once (the array is made when the save has none).
    void MarkTuteGoalAlreadyComplete(const Symbol& goal);

    // The "timer" of the goal's first "goal_timers" entry: 0 for an entry
    // without one, -1 without an entry.
    int32_t GetGoalTimer(const Symbol& goal) const;
    // Sets the timer of the goal's first entry, or appends an entry (the
    // array is made when the save has none).
    void SetGoalTimer(const Symbol& goal, int32_t value);

private:
    SimpleGoalList m_MainList;
    SimpleGoalList m_ParallelList;
    AchievementGoalList m_AchievementList;
    serialization::Object m_GoalData;
    WatcherList m_WatcherList;
};

} // namespace qf::app
