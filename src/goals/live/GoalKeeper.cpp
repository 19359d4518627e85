// The keeper's goal list.
#include "goals/live/GoalKeeper.h"

#include "definitions/Action.h"
#include "definitions/Phase.h"
#include "definitions/IObjectType.h"
#include "world/IMapObject.h"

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

void GoalKeeper::UpdateGoals(int ms)
{
    (void)ms;
    if (m_ReannounceGoals) {
        m_ReannounceGoals = false;
        ++m_Reannouncements;
    }
}

bool GoalKeeper::HasGoalWithFocusObject(GoalType type, const Symbol& objectType) const
{
    return std::any_of(m_Goals.begin(), m_Goals.end(), [&](const Goal& goal) {
        return goal.m_GoalType == type && goal.m_FocusObject == objectType && IsTriggered(goal.m_ID) &&
               !IsCompleted(goal.m_ID);
    });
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

// ---- queue: the goal checks of a person's actions, recorded ----

void GoalKeeper::CheckTimedActionGoalComplete(const Action* action, const Symbol& objectType)
{
    m_TimedActionChecks.push_back(ActionCheck{action ? action->GetID() : Symbol(), objectType, nullptr, Symbol()});
}

void GoalKeeper::CheckGoalCompleteOnActionEnd(const Action* action, IZebObject* zeb, IMapObject* object,
                                              const Phase& phase)
{
    const IObjectType* type = object ? object->GetObjectType() : nullptr;
    const Symbol objectType = type ? type->GetID() : Symbol();
    m_ActionEndChecks.push_back(ActionCheck{action ? action->GetID() : Symbol(), objectType, zeb, phase.GetID()});
}

} // namespace qf::app
