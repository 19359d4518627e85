// The goal lists' shared questions, and the pre-completed tutorial goals and
// goal timers of "goal_data".
#include "savegame/GoalList.h"

#include "savegame/SaveArrayElement.h"

namespace qf::app {

namespace {

// Answers the goal questions that span the main and parallel lists, and keeps two arrays of its
// own in the goal data: tutorial goals completed ahead of time and per-goal timers. The main list,
// the watcher list and m_GoalData are built from the same goalData handle.
constexpr const char kGoalListPrecompleteKey[] = "goal_precomplete";
constexpr const char kGoalListTimersKey[] = "goal_timers";
constexpr const char kGoalListTimerKey[] = "timer";

} // namespace

// The three parameters share one type, so swapped arguments would still compile; achievement data
// comes before parallel data.
GoalList::GoalList(const serialization::Object& goalData, const serialization::Object& achievementData,
                   const serialization::Object& parallelGoalData)
    : m_MainList(goalData), m_ParallelList(parallelGoalData), m_AchievementList(achievementData),
      m_GoalData(goalData), m_WatcherList(goalData)
{
}

bool GoalList::HasGoal(const Symbol& goal) const
{
    bool found = false;
    // The visit runs on after a match, so a later slot must not reset the result.
    const auto visit = [&found, &goal](const Symbol& held) { found = found || held == goal; };
    m_MainList.ForEach(visit);
    m_ParallelList.ForEach(visit);
    return found;
}

int32_t GoalList::GetStateForActiveGoal(const Symbol& goal) const
{
    const int32_t state = m_MainList.GetStateForActiveGoal(goal);
    // A main slot with a stored 0 counts as no answer: 0 there and 5 in the parallel list gives 5.
    return state != 0 ? state : m_ParallelList.GetStateForActiveGoal(goal);
}

bool GoalList::IsTuteGoalAlreadyCompleted(const Symbol& goal) const
{
    return GoalIdArray::Contains(m_GoalData.GetArray(kGoalListPrecompleteKey), goal);
}

void GoalList::MarkTuteGoalAlreadyComplete(const Symbol& goal)
{
    GoalIdArray::AppendOnce(m_GoalData, kGoalListPrecompleteKey, goal);
}

int32_t GoalList::GetGoalTimer(const Symbol& goal) const
{
    const serialization::Array timers = m_GoalData.GetArray(kGoalListTimersKey);
    const int index = FindSaveArrayElement(timers, GoalIdArray::kIdKey, goal);
    return index < 0 ? -1 : timers.GetObject(index).Get<int32_t>(kGoalListTimerKey, 0);
}

void GoalList::SetGoalTimer(const Symbol& goal, int32_t value)
{
    serialization::Array timers = GetOrCreateSaveArray(m_GoalData, kGoalListTimersKey, nullptr);
    const int index = FindSaveArrayElement(timers, GoalIdArray::kIdKey, goal);
    serialization::Object entry = index < 0 ? AppendSaveArrayElement(timers) : timers.GetObject(index);
    // An appended entry has no id yet; without this the next lookup would miss it and append
    // another.
    entry.Set(GoalIdArray::kIdKey, goal);
    entry.Set<int32_t>(kGoalListTimerKey, value);
}

} // namespace qf::app
