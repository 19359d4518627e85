// The save game's goal keeper as the scene drives it: goal updates, saving,
// completions by event, achievements and the goal queries. It keeps the goals
// it is given and answers the queries from them; what the scene asks it to do
// does nothing yet. The goals subsystem's own keeper derives from it.
#pragma once

#include "goals/Goal.h"
#include "goals/GoalType.h"
#include "goals/IGoalKeeper.h"
#include "qf/serialization/Array.h"
#include "savegame/GoalIdArray.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qf::serialization {
class Database;
} // namespace qf::serialization

namespace qf::app {

class Action;
class GoalFactory;
class IMapObject;
class IObjectType;
class ISaveGame;
class IZebObject;
class ObjectType;
class SaveGame;

class GoalKeeper : public IGoalKeeper {
public:
    explicit GoalKeeper(ISaveGame* saveGame) : m_BaseSave(saveGame) {}
    // Over the save game's goal lists; the main waiting list is read from
    // its "goal_order".
    explicit GoalKeeper(std::shared_ptr<SaveGame> saveGame);
    virtual ~GoalKeeper() = default;
    GoalKeeper(const GoalKeeper&) = delete;
    GoalKeeper& operator=(const GoalKeeper&) = delete;

    ISaveGame* GetSaveGame() const { return m_BaseSave; }

    // The goals work builds the goal updates, saving, completions and
    // achievements; until then an update only counts and clears the
    // re-announce flag, and the others do nothing.
    void UpdateGoals(int ms) override;
    virtual void Save() {}
    // Completes the goals waiting for the event done by the person.
    virtual void GoalCompleted(const Symbol& event, IZebObject* zeb, bool notify);
    virtual void TriggerNewAchievements() {}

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
    // The lifestyle points a new building starts with, as set.
    int GetStartBuildingLPReward() const override { return m_StartBuildingLPReward; }
    void SetStartBuildingLPReward(int reward) { m_StartBuildingLPReward = reward; }
    // The goal's price in the keeper's currency: its Zebcoin reward here.
    virtual int GetGoalPrice(const Goal& goal) const { return goal.m_ZebcoinReward; }
    Symbol GetMainGoal() const override { return m_MainGoal; }
    void SetMainGoal(const Symbol& goal) { m_MainGoal = goal; }
    void SetReannounceGoals(bool reannounce) override { m_ReannounceGoals = reannounce; }
    bool GetReannounceGoals() const { return m_ReannounceGoals; }
    // The updates that found the re-announce flag set.
    int m_Reannouncements = 0;

    // ---- completion checks ----
    // A per-goal test: whether the goal passes what happened.
    using GoalTest = std::function<bool(const Goal&)>;
    // Runs the test over every goal that can be completed now (main slots,
    // parallel slots, active achievements, then the waiting tutorial goals
    // at the front of the main list) and completes each that passes.
    void CheckGoalCompleteWith(const GoalTest& test);
    // Completes a goal that passed: through its completion watcher when it
    // has one that counts, else as an event of the scene.
    void CheckGoalComplete(const Goal* goal);
    // The entry points the code that made something happen calls.
    void CheckGoalComplete(const ObjectType* objectType, GoalType type) override;
    void CheckGoalComplete(const Symbol& symbol, GoalType type) override;
    void CheckGoalComplete(const Symbol& first, const Symbol& second, GoalType type) override;
    void CheckGoalCompleteWithAmount(const Symbol& symbol, GoalType type, int amount) override;
    void CheckTimedActionGoalComplete(const Action* action, const Symbol& targetType) override;
    void CheckGoalCompleteOnActionEnd(const Action* action, IZebObject* zeb, IMapObject* target,
                                      const Symbol& argument) override;
    virtual void CheckBuyHouseQualityComplete(const Symbol& quality);
    void CheckGoalTypeAutoComplete(GoalType type) override;
    void CheckSpecialGoalTypeComplete(GoalType type) override;
    // The object triggers' star-rating and better-object checks.
    void CheckStarRatingGoalComplete(const ObjectType* objectType, GoalType type);
    void CheckBetterObjectGoalComplete(const ObjectType* objectType);
    // The per-goal tests the entry points bind.
    bool CheckGoalCompleteFocusObject(const Goal& goal, GoalType type, const IObjectType* objectType) const;
    bool CheckGoalCompleteFocusAction(const Goal& goal, const Symbol& symbol, GoalType type) const;
    bool CheckGoalCompleteFocusRelationship(const Goal& goal, const Symbol& first, const Symbol& second,
                                            GoalType type) const;
    bool CheckGoalCompleteWithAmount(const Goal& goal, GoalType type, const Symbol& symbol, int amount) const;
    bool CheckGoalCompleteTimedAction(const Goal& goal, const Action* action, const IObjectType* target) const;
    bool CheckGoalCompleteWithAction(const Goal& goal, const Action* action, const IObjectType* target,
                                     const Symbol& home, const Symbol& zebType) const;
    bool CheckGoalCompleteHouseQuality(const Goal& goal, const Symbol& quality) const;
    bool CheckGoalCompleteGoalTypeAuto(const Goal& goal, GoalType type) const;
    bool CheckGoalCompleteSpecialType(const Goal& goal, GoalType type) const;
    bool CheckGoalCompleteStarRating(const Goal& goal, GoalType type, const IObjectType* objectType) const;
    bool CheckGoalCompleteBetterObject(const Goal& goal, const ObjectType* objectType) const;
    // Whether the goal has a focus-time window, and whether the clock is in
    // it (always for a goal without one).
    bool IsTimedComplete(const Goal& goal) const;
    bool IsWithinFocusTime(const Goal& goal) const override;
    // Whether a goal of the types judged from the town's state is met.
    bool IsGoalCompleteSpecialType(const Goal& goal) const;
    // The town-state queries over the controllable Zebs.
    bool HasCareerOrHobbyLevel(Symbol id, int level) const;
    bool HasZebWithRelationships(int count, const serialization::Array& states) const;
    int GetPlatinumMoodZebCount() const;
    bool CanStartPlatinumMoodGoal() const;
    bool CanStartMaxMotiveGoal(const Symbol& motive) const;
    bool ZebHasJob() const;
    bool ZebIsUnemployed() const;
    bool ZebIsDoingAction(const Symbol& actionType) const;
    int GetZebCountDoingAction(const Symbol& actionType) const;
    int GetZebCountRelationships(const Symbol& state) const;
    int ZebCountWithCareerHighestLevel(const Symbol& career) const;
    int ZebCountReachedCareerHighestLevel(const Symbol& career) const;
    bool ObjectTypeIsUnlocked(const ObjectType* objectType) const;
    // The scene clock's range test (both ends inclusive, a range whose end
    // is not after its start runs past midnight) and the day of the week of
    // an absolute game minute (day 0 a Monday); empty before the epoch.
    static bool IsTimeInRange(int32_t now, int32_t from, int32_t to);
    static Symbol GetDayOfWeek(int32_t absoluteMinutes);
    // ---- end completion checks ----

    // ---- suitability, triggers, watchers ----
    // Whether a waiting main goal may be offered now.
    bool GoalSuitable(const Symbol& goal) const;
    // What build mode calls when an object from the catalogue is bought and
    // placed, placed, or sold.
    void BuyObjectTriggers(const ObjectType* objectType);
    void PlaceObjectTriggers(const ObjectType* objectType);
    void SellObjectTriggers(const ObjectType* objectType);
    void BuyObjectTriggers(const Symbol& objectType) override;
    void PlaceObjectTriggers(const Symbol& objectType) override;
    void SellObjectTriggers(const Symbol& objectType) override;
    // The starting "current_count" of a new watcher.
    int GetWatcherSetupValue(const Watcher& watcher) const override;
    // Drops watchers without a goal and adds the missing ones of the active
    // goals (the first tick).
    void RepairMissingWatchers();
    // The use-object prompt of one tutorial goal, and all of them anew.
    void CheckGoalUseObjectPrompt(const Goal* goal);
    void ReloadGoalUseObjectPrompt() override;
    // Append the active goals of the type (GoalTypeNone: any), and the
    // tutorial main goals of the type; true when `out` is not empty.
    bool ActiveGoalsWithType(GoalType type, std::vector<const Goal*>& out) const;
    bool ActiveTutorialGoalsWithType(GoalType type, std::vector<const Goal*>& out) const;
    // Whether an active goal of the type focuses on the object type or one
    // above it.
    bool HasGoalWithFocusObject(GoalType type, const ObjectType* objectType) const;
    bool HasGoalWithFocusObject(GoalType type, const Symbol& objectType) const override;
    // The price a better object of the type must reach.
    int GetHigherPrice(const Symbol& objectType) const;
    // Queue the report of one or all completed achievements to the online
    // service; nothing waits for it.
    void TrySyncAchievement(const Symbol& goal);
    virtual void TrySyncAchievements();
    void LogAchievementCompleteTelemetry(const Symbol& goal) const;
    // ---- end suitability, triggers, watchers ----

private:
    // ---- completion checks ----
    // Calls `visit` with each controllable Zeb's record (and, in the second,
    // its person present in the scene) until it returns false.
    template <class Visit>
    void ForEachControllableZeb(const Visit& visit) const;
    template <class Visit>
    void ForEachControllableZebInScene(const Visit& visit) const;
    // The ids of the started achievements, in stored order.
    void GetActiveAchievements(GoalIdList& out) const;
    // A goal that can be completed now: where it is active and its
    // definition.
    struct Candidate {
        enum Kind { kMainSlot, kParallelSlot, kAchievement };
        Kind m_Kind = kMainSlot;
        int m_Slot = -1;
        const Goal* m_Goal = nullptr;
    };
    // The main slots', parallel slots' and started achievements' goals with
    // definitions, in that order; read again only after the save or the
    // goal definitions changed.
    const std::vector<Candidate>& GetActiveCandidates() const;
    // Whether the candidate is still where it was found.
    bool IsStillActive(const Candidate& candidate) const;
    struct CandidateCache {
        const serialization::Database* m_Database = nullptr;
        const GoalFactory* m_Factory = nullptr;
        uint64_t m_WriteCount = 0;
        uint64_t m_FactoryCount = 0;
        std::vector<Candidate> m_Candidates;
    };
    mutable CandidateCache m_CandidateCache;
    // ---- end completion checks ----
    // ---- suitability, triggers, watchers ----
    // Takes down the guide that leads from the house to build mode.
    void RemoveGardenGuide();
    // ---- end suitability, triggers, watchers ----

    static bool Contains(const std::vector<Symbol>& list, const Symbol& goal);

    ISaveGame* m_BaseSave = nullptr;
    std::shared_ptr<SaveGame> m_SaveGame;
    GoalIdList m_MainWaitingList;
    std::vector<Goal> m_Goals;
    std::vector<Symbol> m_Triggered;
    std::vector<Symbol> m_Completed;
    bool m_ForceSpendLPGoalActive = false;
    bool m_ReannounceGoals = false;
    Symbol m_MainGoal;
    int m_StartBuildingLPReward = 0;
};

} // namespace qf::app
