// The keeper's goal list.
#include "goals/live/GoalKeeper.h"

#include "savegame/SaveGame.h"

#include <algorithm>

namespace qf::app {

GoalKeeper::GoalKeeper(std::shared_ptr<SaveGame> saveGame) : m_BaseSave(saveGame.get()), m_SaveGame(std::move(saveGame))
{
    if (m_SaveGame)
        m_SaveGame->GetGoalList().GetMainGoalList().GetGoalOrderList(m_MainWaitingList);
}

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

bool GoalKeeper::IsTriggered(const Symbol& goal) const
{
    return Contains(m_Triggered, goal);
}

bool GoalKeeper::IsCompleted(const Symbol& goal) const
{
    return Contains(m_Completed, goal);
}

} // namespace qf::app
