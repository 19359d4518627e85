// The owner of the player's goals, one per game scene: it offers main goals
// from the waiting list and parallel goals from their queue, runs the
// achievements, completes goals and pays them, and pays the goal bribe. Every
// persistent part of its state lives in the save's goal data; the keeper
// keeps only the two waiting lists, written back by Save.
#pragma once

#include "goals/Goal.h"
#include "goals/GoalType.h"
#include "goals/IGoalKeeper.h"
#include "savegame/GoalIdArray.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {

class Action;
class GoalList;
class IMapObject;
class IZebObject;
class MapObject;
class ObjectType;
class Phase;
class SaveGame;
class SimpleGoalList;
class ZebObject;
struct Watcher;

class GoalKeeper : public IGoalKeeper {
public:
    // ---- life cycle ----
    // Over the save's goal data; a keeper without a save answers every query
    // neutrally and changes nothing.
    explicit GoalKeeper(std::shared_ptr<SaveGame> saveGame);
    // Releases the lists and the save; writes nothing.
    virtual ~GoalKeeper();
    GoalKeeper(const GoalKeeper&) = delete;
    GoalKeeper& operator=(const GoalKeeper&) = delete;

    const std::shared_ptr<SaveGame>& GetSaveGame() const { return m_SaveGame; }

    // The game tick (whole seconds, in milliseconds; 0 from a completion).
    void UpdateGoals(int elapsedMs) override;
    void UpdateNextGoalTimer(int elapsedMs);
    // Starts the named main goal, or with the empty symbol the first suitable
    // waiting one.
    void NewGoal(const Symbol& goal, bool show) override;
    // Starts the named parallel goal, or with the empty symbol the front of
    // the parallel queue.
    void NewParallelGoal(const Symbol& goal, bool show) override;
    // Puts a goal that has a definition into a slot of `list` and runs its
    // start steps.
    void AddActiveGoal(const Symbol& goal, bool show, SimpleGoalList& list);
    // The per-goal start actions and the watcher; the slot state.
    int NewGoalTriggers(const Symbol& goal);
    // Moves or drops the goal in the main waiting list once it was
    // considered.
    void GoalTriggered(const Symbol& goal, bool force);
    // Not in the main waiting list.
    bool IsTriggered(const Symbol& goal) const override;
    // In no active main or parallel slot and not waiting.
    bool IsCompleted(const Symbol& goal) const override;
    // In an active main or parallel slot.
    bool HasGoal(const Symbol& goal) const override;
    Symbol GetMainGoal() const override;
    Symbol GetParallelGoal() const override;
    Symbol GetFirstPendingParallelGoal() const override;
    // Clears the goal from every main and parallel slot without completing it.
    void RemoveGoal(const Symbol& goal);
    bool IsParallelGoalButtonAvailable() const override;
    // The goal-check notification of an active goal.
    void ShowActiveGoal(const Symbol& goal) override;
    int GetStartBuildingLPReward() const override;
    bool IsForceSpendLPGoalActive() const override;
    // The goal's amount, or the higher price a BetterObject goal asks for.
    virtual int GetGoalPrice(const Goal& goal) const;
    bool IsNewGoalAlreadyCompleted(const Goal& goal) const;
    // Writes both waiting lists into the save.
    virtual void Save();
    // The next tick refreshes help hints, prompts and the HUD.
    void SetRefreshPending() override { m_RefreshPending = true; }
    bool IsRefreshPending() const { return m_RefreshPending; }
    // Re-announcing goals to the help is the refresh.
    void SetReannounceGoals(bool reannounce) override { m_RefreshPending = m_RefreshPending || reannounce; }
    // The waiting lists as the keeper holds them.
    const GoalIdList& GetMainWaitingList() const { return m_MainWaitingList; }
    const GoalIdList& GetParallelQueue() const { return m_ParallelQueue; }

    // Telemetry and reason texts: an identifier cut to its last 20
    // characters, the bonus's "Bonus" and the last 15.
    static std::wstring GoalReasonText(const Symbol& goal);
    static std::wstring BonusReasonText(const Symbol& goal);
    // Logs the event with the identifier and the player's level.
    void LogGoalTelemetry(int32_t event, const Symbol& id) const;
    // ---- end life cycle ----

    // ---- completion, achievements and bribe ----
    // Completes the goal; true when a goal (an achievement too) was completed.
    virtual bool GoalCompleted(const Symbol& goal, ZebObject* zeb, bool show);
    // Drops the goal's watchers once its finished notice is dismissed.
    void GoalCompleteTriggers(const Symbol& goal) override;
    // Whether an active goal is won by the state of the town.
    bool CheckWinCondition(const Symbol& goal) const;
    void QueueParallelGoals(const Symbol& goalSet);
    void ClearParallelGoals();
    virtual void TriggerNewAchievements();
    void UpdateGoalBribe();
    // Nested updates (a goal that completes itself as it starts, with a
    // follow-up timer of 0) stop at this depth; the next tick goes on.
    static constexpr int kMaxUpdateDepth = 8;
    // ---- end completion, achievements and bribe ----

    // ---- completion checks ----
    // (the completion checks' work declares its members here)
    void CheckGoalComplete(const Symbol& symbol, GoalType type) override;
    void CheckGoalComplete(const ObjectType* objectType, GoalType type) override;
    void CheckGoalComplete(const Symbol& first, const Symbol& second, GoalType type) override;
    void CheckTimedActionGoalComplete(const Action* action, const Symbol& objectType) override;
    void CheckGoalCompleteOnActionEnd(const Action* action, IZebObject* zeb, IMapObject* object,
                                      const Phase& phase) override;
    void CheckGoalTypeAutoComplete(GoalType type) override;
    void CheckSpecialGoalTypeComplete(GoalType type) override;
    virtual void CheckBuyHouseQualityComplete(const Symbol& houseTemplate);
    bool IsWithinFocusTime(const Goal& goal) const override;
    // Whether a goal of the types counted from the town's state is done.
    bool IsGoalCompleteSpecialType(const Goal& goal) const;
    // The controllable people whose mood is platinum.
    int GetPlatinumMoodZebCount() const;
    // Appends the active goals of the type (main, parallel, achievements).
    virtual void ActiveGoalsWithType(GoalType type, std::vector<const Goal*>& goals) const;
    // ---- end completion checks ----

    // ---- suitability, triggers, watchers ----
    // (the suitability and watcher work declares its members here)
    bool GoalSuitable(const Goal& goal) const;
    void RepairMissingWatchers();
    int GetWatcherSetupValue(const Watcher& watcher) const override;
    void ReloadGoalUseObjectPrompt() override;
    void CheckGoalUseObjectPrompt(const Goal& goal);
    bool HasGoalWithFocusObject(GoalType type, const Symbol& objectType) const override;
    void BuyObjectTriggers(const Symbol& objectType) override;
    void PlaceObjectTriggers(const Symbol& objectType) override;
    void SellObjectTriggers(const Symbol& objectType) override;
    int GetHigherPrice(const Symbol& objectType) const;
    virtual void TrySyncAchievements();
    // Logs the achievement's completion and queues its sync.
    void AchievementCompleted(const Symbol& achievement);
    // ---- end suitability, triggers, watchers ----

private:
    // The save's goal lists; null without a save.
    GoalList* Lists() const;
    // The definition of the goal; null for the empty symbol or an unknown id.
    static const Goal* Definition(const Symbol& goal);
    // Hands the GoalChanged event to the HUD layer.
    static void SendGoalChanged();

    std::shared_ptr<SaveGame> m_SaveGame;
    bool m_RefreshPending = true;
    bool m_WatcherRepairPending = true;
    GoalIdList m_MainWaitingList;
    GoalIdList m_ParallelQueue;
    int m_UpdateDepth = 0;
};

} // namespace qf::app
