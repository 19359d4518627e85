// The save's goal and tutorial records: the goal lists built at
// initialisation, goals completed while no game scene existed, the disabled
// tutorials and the goal-bribe times. (The trigger records are the base
// save's, ISaveGame.)
#pragma once

#include "savegame/GoalList.h"
#include "savegame/SaveFieldPlace.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>

namespace qf::serialization {
class Database;
} // namespace qf::serialization

namespace qf::app {

class SaveGameGoals {
public:
    // `database` and `playerData` are the save game's own, so the view
    // follows them when the save takes them anew.
    SaveGameGoals(const std::shared_ptr<serialization::Database>& database, serialization::Object& playerData)
        : m_Database(database), m_PlayerData(playerData)
    {
    }

    // Takes root "disabled_tutorials" (absent until a tutorial is disabled)
    // and builds the goal lists over "goal_data", "achievement_data" and
    // "parallel_goal_data", each made when missing so that whatever the goal
    // keeper records later has a place to go.
    void TakeDisabledTutorials(const serialization::Object& root);
    void MakeGoalList(serialization::Object root);

    // The main, parallel and achievement lists and the watcher entries.
    GoalList& GetGoalList() { return m_GoalList; }
    const GoalList& GetGoalList() const { return m_GoalList; }
    // Writes the main-goal order of a new game to the log.
    void LogNewGoalOrder() const;

    // "player_data"."completed_goals": goals completed while no game scene
    // existed. With `create`, a missing array is made (of symbols) and stored.
    serialization::Array GetPendingCompletedGoals(bool create);
    // Appends the goal, making the array when absent.
    void AddPendingCompletedGoal(const Symbol& goal);
    // "player_data"."goal_associated_zeb".
    void SetGoalAssociatedZeb(const Symbol& zeb);

    // Appends the tutorial to "disabled_tutorials" (made when absent), even
    // when it is there already.
    void DisableTutorial(const Symbol& tutorial);
    bool IsTutorialDisabled(const Symbol& tutorial) const;
    // The array the disabled tutorials are read from (an empty handle until
    // there is one): a caller that keeps an answer keeps it for this array.
    const serialization::Array& GetDisabledTutorials() const { return m_DisabledTutorials; }
    // Removes the tutorial's first entry only.
    void EnableTutorial_DEBUG(const Symbol& tutorial);
    // Every entry's tutorial in order; the empty symbol for an entry without one.
    vnstl::vector<Symbol> GetAllDisabledTutorials() const;
    // Removes every entry of a hobby-panel or career-panel tutorial, so they
    // show again.
    void ClearHUDPanelTutorials();

    // The goal-bribe times of "player_data", UTC seconds; 0 when absent.
    int64_t GetGoalBribeTime() const;
    void SetGoalBribeTime(int64_t time);
    int64_t GetGoalTriggerTime() const;
    void SetGoalTriggerTime(int64_t time);
    // Since when the lifestyle points have been below the goal
    // autocompletion cost; a save without that time takes now as it.
    int64_t GetLPBelowGoalAutocompleteCostTime();
    void ResetLPBelowGoalAutocompleteCostTime();

    // Whether the tutorial goal has left the main goals' order (a goal the
    // goal factory does not know has).
    bool IsTutorialGoalCompleted(const Symbol& goal) const;

private:
    const std::shared_ptr<serialization::Database>& m_Database;
    serialization::Object& m_PlayerData;
    GoalList m_GoalList;
    serialization::Array m_DisabledTutorials;
    // The goal bribe reads its times on every game second: their places in
    // "player_data" are kept (reads stay const to callers).
    static constexpr const char kGoalsBribeTimeKey[] = "goalBribeTime";
    static constexpr const char kGoalsTriggerTimeKey[] = "goalTriggerTime";
    static constexpr const char kGoalsLPBelowCostKey[] = "lpBelowGoalAutocompleteCostTime";
    mutable SaveFieldPlace m_BribeTimePlace { kGoalsBribeTimeKey };
    mutable SaveFieldPlace m_TriggerTimePlace { kGoalsTriggerTimeKey };
    SaveFieldPlace m_LPBelowCostPlace { kGoalsLPBelowCostKey };
};

} // namespace qf::app
