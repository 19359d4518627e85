// The keeper's goal list.
#include "goals/live/GoalKeeper.h"

#include <algorithm>

namespace qf::app {

void GoalKeeper::GoalCompleted(const Symbol& event, IZebObject* zeb, bool notify)
{
    // The goals work builds this.
    (void)event;
    (void)zeb;
    (void)notify;
}

bool GoalKeeper::Contains(const std::vector<Symbol>& list, const Symbol& goal)
{
    return std::find(list.begin(), list.end(), goal) != list.end();
}

bool GoalKeeper::HasGoal(const Symbol& goal) const
{
    return std::any_of(m_Goals.begin(), m_Goals.end(), [&](const Goal& held) { return held.m_ID == goal; });
}

bool GoalKeeper::IsTriggered(const Symbol& goal) const
{
    return Contains(m_Triggered, goal);
}

bool GoalKeeper::IsCompleted(const Symbol& goal) const
{
    return Contains(m_Completed, goal);
}

void GoalKeeper::ActiveGoalsWithType(GoalType type, std::vector<const Goal*>& goals) const
{
    for (const Goal& goal : m_Goals) {
        if (goal.m_GoalType == type && IsTriggered(goal.m_ID) && !IsCompleted(goal.m_ID))
            goals.push_back(&goal);
    }
}

} // namespace qf::app
