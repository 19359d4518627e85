// The goal keeper's suitability rules, object triggers, watchers, use-object
// prompts and achievement sync. Until they are built every enabled goal is
// suitable, watchers start at 0 and triggers, prompts and sync do nothing.
#include "goals/live/GoalKeeper.h"

#include "savegame/GoalFactory.h"
#include "savegame/GoalList.h"
#include "savegame/SaveGame.h"

namespace qf::app {

bool GoalKeeper::GoalSuitable(const Goal& goal) const
{
    return !goal.HasFlags(GoalFactory::Disabled);
}

void GoalKeeper::RepairMissingWatchers() {}

int GoalKeeper::GetWatcherSetupValue(const Watcher& watcher) const
{
    (void)watcher;
    return 0;
}

void GoalKeeper::ReloadGoalUseObjectPrompt() {}

void GoalKeeper::CheckGoalUseObjectPrompt(const Goal& goal)
{
    (void)goal;
}

bool GoalKeeper::HasGoalWithFocusObject(GoalType type, const Symbol& objectType) const
{
    std::vector<const Goal*> goals;
    ActiveGoalsWithType(type, goals);
    for (const Goal* goal : goals) {
        if (goal->m_FocusObject == objectType)
            return true;
    }
    return false;
}

void GoalKeeper::BuyObjectTriggers(const Symbol& objectType)
{
    (void)objectType;
}

void GoalKeeper::PlaceObjectTriggers(const Symbol& objectType)
{
    (void)objectType;
}

void GoalKeeper::SellObjectTriggers(const Symbol& objectType)
{
    (void)objectType;
}

int GoalKeeper::GetHigherPrice(const Symbol& objectType) const
{
    (void)objectType;
    return 0;
}

void GoalKeeper::TrySyncAchievements() {}

void GoalKeeper::AchievementCompleted(const Symbol& achievement)
{
    LogGoalTelemetry(1872, achievement);
}

} // namespace qf::app
