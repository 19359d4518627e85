// The save game's goal keeper as the scene drives it: goal updates, saving,
// completions by event, achievements and the goal queries. It keeps the goals
// it is given and records every call, so the scene's use of it can be
// checked; the goals subsystem's own keeper derives from it.
#pragma once

#include "goals/Goal.h"
#include "goals/GoalType.h"
#include "goals/IGoalKeeper.h"
#include "symbols/ZebSymbol.h"

#include <utility>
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

    virtual void UpdateGoals(int ms) { m_UpdatedMs.push_back(ms); }
    virtual void Save() { ++m_SaveCount; }
    // Completes the goals waiting for the event done by the person.
    virtual void GoalCompleted(const Symbol& event, IZebObject* zeb, bool notify);
    virtual void TriggerNewAchievements() { ++m_TriggerAchievementsCount; }
    virtual void TrySyncAchievements() { ++m_SyncAchievementsCount; }

    // The goal list: goals the keeper holds, triggered, completed.
    void AddGoal(const Goal& goal) { m_Goals.push_back(goal); }
    void SetTriggered(const Symbol& goal) { m_Triggered.push_back(goal); }
    void SetCompleted(const Symbol& goal) { m_Completed.push_back(goal); }
    // Whether the goal is in the save's goal list.
    virtual bool HasGoal(const Symbol& goal) const;
    bool IsTriggered(const Symbol& goal) const override;
    virtual bool IsCompleted(const Symbol& goal) const;
    virtual bool IsForceSpendLPGoalActive() const { return m_ForceSpendLPGoalActive; }
    void SetForceSpendLPGoalActive(bool active) { m_ForceSpendLPGoalActive = active; }
    virtual void CheckBuyHouseQualityComplete(const Symbol& houseTemplate) { m_BuyHouseChecks.push_back(houseTemplate); }
    // Appends the held goals of the type that are triggered and not completed.
    virtual void ActiveGoalsWithType(GoalType type, std::vector<const Goal*>& goals) const;
    void CheckGoalComplete(const Symbol& symbol, GoalType type) override { m_GoalChecks.emplace_back(symbol, type); }
    // The goal's price in the keeper's currency: its Zebcoin reward here.
    virtual int GetGoalPrice(const Goal& goal) const { return goal.m_ZebcoinReward; }
    bool IsWithinFocusTime(const Goal& goal) const override { (void)goal; return true; }
    int GetWatcherSetupValue(const Watcher& watcher) const override { (void)watcher; return 0; }

    // What the keeper was asked.
    struct Completion {
        Symbol m_Event;
        IZebObject* m_Zeb = nullptr;
        bool m_Notify = false;
    };
    const std::vector<int>& GetUpdatedMs() const { return m_UpdatedMs; }
    int GetSaveCount() const { return m_SaveCount; }
    const std::vector<Completion>& GetCompletions() const { return m_Completions; }
    int GetTriggerAchievementsCount() const { return m_TriggerAchievementsCount; }
    int GetSyncAchievementsCount() const { return m_SyncAchievementsCount; }
    const std::vector<Symbol>& GetBuyHouseChecks() const { return m_BuyHouseChecks; }
    const std::vector<std::pair<Symbol, GoalType>>& GetGoalChecks() const { return m_GoalChecks; }

private:
    static bool Contains(const std::vector<Symbol>& list, const Symbol& goal);

    ISaveGame* m_SaveGame;
    std::vector<Goal> m_Goals;
    std::vector<Symbol> m_Triggered;
    std::vector<Symbol> m_Completed;
    bool m_ForceSpendLPGoalActive = false;
    std::vector<int> m_UpdatedMs;
    int m_SaveCount = 0;
    std::vector<Completion> m_Completions;
    int m_TriggerAchievementsCount = 0;
    int m_SyncAchievementsCount = 0;
    std::vector<Symbol> m_BuyHouseChecks;
    std::vector<std::pair<Symbol, GoalType>> m_GoalChecks;
};

} // namespace qf::app
