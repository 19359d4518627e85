// The goal keeper's completion checks: what the game's actions, purchases,
// placements, relationships and levels complete. Until the checks are built
// the entry points complete nothing and every time is within focus.
#include "goals/live/GoalKeeper.h"

#include "savegame/GoalFactory.h"
#include "savegame/GoalList.h"
#include "savegame/SaveGame.h"

namespace qf::app {

void GoalKeeper::CheckGoalComplete(const Symbol& symbol, GoalType type)
{
    (void)symbol;
    (void)type;
}

void GoalKeeper::CheckGoalComplete(const ObjectType* objectType, GoalType type)
{
    (void)objectType;
    (void)type;
}

void GoalKeeper::CheckGoalComplete(const Symbol& first, const Symbol& second, GoalType type)
{
    (void)first;
    (void)second;
    (void)type;
}

void GoalKeeper::CheckTimedActionGoalComplete(const Action* action, const Symbol& objectType)
{
    (void)action;
    (void)objectType;
}

void GoalKeeper::CheckGoalCompleteOnActionEnd(const Action* action, IZebObject* zeb, IMapObject* object,
                                              const Phase& phase)
{
    (void)action;
    (void)zeb;
    (void)object;
    (void)phase;
}

void GoalKeeper::CheckGoalTypeAutoComplete(GoalType type)
{
    (void)type;
}

void GoalKeeper::CheckSpecialGoalTypeComplete(GoalType type)
{
    (void)type;
}

void GoalKeeper::CheckBuyHouseQualityComplete(const Symbol& houseTemplate)
{
    (void)houseTemplate;
}

bool GoalKeeper::IsWithinFocusTime(const Goal& goal) const
{
    (void)goal;
    return true;
}

bool GoalKeeper::IsGoalCompleteSpecialType(const Goal& goal) const
{
    (void)goal;
    return false;
}

int GoalKeeper::GetPlatinumMoodZebCount() const
{
    return 0;
}

void GoalKeeper::ActiveGoalsWithType(GoalType type, std::vector<const Goal*>& goals) const
{
    GoalList* lists = Lists();
    if (!lists)
        return;
    GoalIdList active;
    lists->GetMainGoalList().ForEach([&active](const Symbol& goal) { active.push_back(goal); });
    lists->GetParallelGoalList().ForEach([&active](const Symbol& goal) { active.push_back(goal); });
    lists->GetAchievementGoalList().GetActiveAchievementList(active);
    for (const Symbol& id : active) {
        const Goal* goal = Definition(id);
        if (goal && goal->IsType(type))
            goals.push_back(goal);
    }
}

} // namespace qf::app
