// The save game's goal keeper as the scene drives it: goal updates, saving,
// completions by event, achievements and the goal queries. It keeps the goals
// it is given and answers the queries from them; what the scene asks it to do
// does nothing yet. The goals subsystem's own keeper derives from it.
#pragma once

#include "goals/Goal.h"
#include "goals/GoalType.h"
#include "goals/IGoalKeeper.h"
#include "symbols/ZebSymbol.h"

#include <vector>

namespace qf::app {

class ISaveGame;
class IZebObject;

class GoalKeeper : public IGoalKeeper {
public:
    explicit GoalKeeper(ISaveGame* saveGame) : m_SaveGame(saveGame) {}
    virtual ~GoalKeeper() = default;
    GoalKeeper(const GoalKeeper&) = delete;
    GoalKeeper& operator=(const GoalKeeper&) = delete;

    ISaveGame* GetSaveGame() const { return m_SaveGame; }

    // The goals work builds the goal updates, saving, completions and
    // achievements; until then an update only counts and clears the
    // re-announce flag, and the others do nothing.
    void UpdateGoals(int ms) override;
    virtual void Save() {}
    // Completes the goals waiting for the event done by the person.
    virtual void GoalCompleted(const Symbol& event, IZebObject* zeb, bool notify);
    virtual void TriggerNewAchievements() {}
    virtual void TrySyncAchievements() {}

    // The goal list: goals the keeper holds, triggered, completed.
    void AddGoal(const Goal& goal) { m_Goals.push_back(goal); }
    void SetTriggered(const Symbol& goal) { m_Triggered.push_back(goal); }
    void SetCompleted(const Symbol& goal) { m_Completed.push_back(goal); }
    // Whether the goal is in the save's goal list.
    bool HasGoal(const Symbol& goal) const override;
    bool IsTriggered(const Symbol& goal) const override;
    bool IsCompleted(const Symbol& goal) const override;
    bool IsForceSpendLPGoalActive() const override { return m_ForceSpendLPGoalActive; }
    void SetForceSpendLPGoalActive(bool active) { m_ForceSpendLPGoalActive = active; }
    // The goals work builds this.
    virtual void CheckBuyHouseQualityComplete(const Symbol& houseTemplate) { (void)houseTemplate; }
    // Appends the held goals of the type that are triggered and not completed.
    virtual void ActiveGoalsWithType(GoalType type, std::vector<const Goal*>& goals) const;
    // The goals work builds this.
    void CheckGoalComplete(const Symbol& symbol, GoalType type) override
    {
        (void)symbol;
        (void)type;
    }
    // The lifestyle points a new building starts with, as set.
    int GetStartBuildingLPReward() const override { return m_StartBuildingLPReward; }
    void SetStartBuildingLPReward(int reward) { m_StartBuildingLPReward = reward; }
    // The goals work builds this.
    void CheckGoalComplete(const ObjectType* objectType, GoalType type) override
    {
        (void)objectType;
        (void)type;
    }
    // The goal's price in the keeper's currency: its Zebcoin reward here.
    virtual int GetGoalPrice(const Goal& goal) const { return goal.m_ZebcoinReward; }
    bool IsWithinFocusTime(const Goal& goal) const override { (void)goal; return true; }
    int GetWatcherSetupValue(const Watcher& watcher) const override { (void)watcher; return 0; }

    // ---- build mode's goal checks, recorded until the goals work builds
    // them; its queries answer from the held goals ----
    void CheckGoalTypeAutoComplete(GoalType type) override { m_AutoCompleteChecks.push_back(type); }
    // A held goal of the type, triggered and not completed, focuses on the
    // object type.
    bool HasGoalWithFocusObject(GoalType type, const Symbol& objectType) const override;
    void BuyObjectTriggers(const Symbol& objectType) override { m_ObjectTriggers.push_back({kBought, objectType}); }
    void PlaceObjectTriggers(const Symbol& objectType) override { m_ObjectTriggers.push_back({kPlaced, objectType}); }
    void SellObjectTriggers(const Symbol& objectType) override { m_ObjectTriggers.push_back({kSold, objectType}); }
    Symbol GetMainGoal() const override { return m_MainGoal; }
    void SetMainGoal(const Symbol& goal) { m_MainGoal = goal; }
    void SetReannounceGoals(bool reannounce) override { m_ReannounceGoals = reannounce; }
    bool GetReannounceGoals() const { return m_ReannounceGoals; }
    enum ObjectTrigger { kBought, kPlaced, kSold };
    struct ObjectTriggerCheck {
        ObjectTrigger m_Kind = kBought;
        Symbol m_ObjectType;
    };
    std::vector<GoalType> m_AutoCompleteChecks;
    std::vector<ObjectTriggerCheck> m_ObjectTriggers;
    // The updates that found the re-announce flag set.
    int m_Reannouncements = 0;

    // ---- queue: the goal checks of a person's actions, recorded until the
    // goals work builds them ----
    struct ActionCheck {
        Symbol m_Action;
        Symbol m_ObjectType;
        IZebObject* m_Zeb = nullptr;
        Symbol m_Phase;
    };
    void ReloadGoalUseObjectPrompt() override { ++m_UseObjectPromptReloads; }
    void CheckGoalComplete(const Symbol& first, const Symbol& second, GoalType type) override
    {
        m_PairChecks.push_back(PairCheck{first, second, type});
    }
    void CheckTimedActionGoalComplete(const Action* action, const Symbol& objectType) override;
    void CheckGoalCompleteOnActionEnd(const Action* action, IZebObject* zeb, IMapObject* object,
                                      const Phase& phase) override;
    struct PairCheck {
        Symbol m_First;
        Symbol m_Second;
        GoalType m_Type = GoalTypeNone;
    };
    int m_UseObjectPromptReloads = 0;
    std::vector<PairCheck> m_PairChecks;
    std::vector<ActionCheck> m_TimedActionChecks;
    std::vector<ActionCheck> m_ActionEndChecks;

private:
    static bool Contains(const std::vector<Symbol>& list, const Symbol& goal);

    ISaveGame* m_SaveGame;
    std::vector<Goal> m_Goals;
    std::vector<Symbol> m_Triggered;
    std::vector<Symbol> m_Completed;
    bool m_ForceSpendLPGoalActive = false;
    bool m_ReannounceGoals = false;
    Symbol m_MainGoal;
    int m_StartBuildingLPReward = 0;
};

} // namespace qf::app
