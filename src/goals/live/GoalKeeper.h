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

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::serialization {
class Array;
class Database;
} // namespace qf::serialization

namespace qf::app {

class Action;
class GoalFactory;
class GoalList;
class IMapObject;
class IPlacedObjectScene;
class IObjectType;
class IZebObject;
class MapObject;
class ObjectType;
class SaveGame;
class SimpleGoalList;
class ZebObject;
struct Watcher;

class GoalKeeper : public IGoalKeeper {
public:
    // A developer switch: NewGoal then refuses a named goal that is not
    // suitable now.
    bool m_CheckSuitability = false;

    // ---- life cycle ----
    // Over the save's goal data; a keeper without a save answers every query
    // neutrally and changes nothing. `scene` is the scene that owns the
    // keeper, whose placed objects and people its goals look at; without
    // one, the registered scene's.
    explicit GoalKeeper(std::shared_ptr<SaveGame> saveGame, IPlacedObjectScene* scene = nullptr);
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
    void CheckGoalUseObjectPrompt(const Goal& goal);
    void ReloadGoalUseObjectPrompt() override;
    // Append the active goals of the type (GoalTypeNone: any), and the
    // tutorial main goals of the type; true when `out` is not empty.
    virtual bool ActiveGoalsWithType(GoalType type, std::vector<const Goal*>& out) const;
    bool ActiveTutorialGoalsWithType(GoalType type, std::vector<const Goal*>& out) const override;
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
    // Logs the achievement's completion and queues its sync.
    void AchievementCompleted(const Symbol& achievement);
    // ---- end suitability, triggers, watchers ----

private:
    // The owning scene as placed objects reach it, else the registered
    // scene; null while no scene is registered (an owner that has ended
    // answers no more).
    IPlacedObjectScene* PlacedScene() const;

    // ---- completion checks ----
    // Calls `visit` with each controllable Zeb's record (and, in the second,
    // its person present in the scene) until it returns false.
    template <class Visit>
    void ForEachControllableZeb(const Visit& visit) const;
    template <class Visit>
    void ForEachControllableZebInScene(const Visit& visit) const;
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
    // What the keeper's kept readings of the save depend on: the save and
    // its write count, the goal definitions and their update count. Equal
    // stamps mean that nothing a reading saw has changed since.
    struct SaveStamp {
        const serialization::Database* m_Database = nullptr;
        const GoalFactory* m_Factory = nullptr;
        uint64_t m_WriteCount = 0;
        uint64_t m_FactoryCount = 0;
        bool operator==(const SaveStamp&) const = default;
    };
    // The stamp now; its pointers are null without a save or definitions.
    SaveStamp CurrentStamp() const;
    struct CandidateCache {
        SaveStamp m_Stamp;
        std::vector<Candidate> m_Candidates;
    };
    mutable CandidateCache m_CandidateCache;
    // ---- end completion checks ----

    // ---- the tick's win conditions ----
    // The active goals (main slots, parallel slots, started achievements, in
    // that order) whose win condition held when the save was last read, and
    // those whose condition counts something in the town and is asked on
    // every tick. Read again only after the definitions changed or a write
    // reached what the list was made from: the lists' arrays and elements and
    // the watchers (whose write stamps it keeps), so an idle tick, or one
    // that writes only elsewhere in the save, reads no goal.
    const GoalIdList& GetGoalsToTestForWin() const;
    // Whether the goal's win condition reads a count of the town (people in
    // the scene, moods, money, levels) besides the save's watchers.
    static bool WinConditionCountsTheTown(const Goal& goal);
    struct WinCache {
        SaveStamp m_Stamp;
        GoalIdList m_Goals;
        // The arrays of the main, parallel, achievement and watcher lists,
        // every object the making of the list read (with -1, whose stamp is
        // the whole database's), and the highest write stamp among them then.
        std::array<int, 4> m_Arrays{};
        std::vector<int> m_Objects;
        uint64_t m_HighestStamp = 0;
    };
    // Whether the cache's goals still hold after writes to the save (its
    // stamp differing from the current one in the write count alone): the
    // lists read the same arrays and no object the making read was written.
    bool WinCacheHoldsAfterWrites(const WinCache& cache, GoalList& lists) const;
    // The arrays the goal lists read now.
    static std::array<int, 4> WinListArrays(GoalList& lists);
    mutable WinCache m_WinCache;
    // ---- end the tick's win conditions ----

    // ---- the goal bribe's readings ----
    // What the bribe read from the save and the definitions on a tick, kept
    // under the stamp taken once it had read them: an idle tick, whose save
    // is unchanged, compares the clock with them without reading again. The
    // times are read in the bribe's own order, each the first time a tick
    // reaches it.
    struct BribeReadings {
        SaveStamp m_Stamp;
        bool m_Valid = false;
        // Whether the main goal has a definition that is not a tutorial's.
        bool m_MainBribable = false;
        bool m_HasTriggerTime = false;
        bool m_HasLPBelowCostTime = false;
        bool m_HasBribeTime = false;
        bool m_HasLifestylePoints = false;
        int64_t m_TriggerTime = 0;
        int64_t m_LPBelowCostTime = 0;
        int64_t m_BribeTime = 0;
        int m_LifestylePoints = 0;
    };
    BribeReadings m_BribeReadings;
    // ---- end the goal bribe's readings ----

    // The save's goal lists; null without a save.
    GoalList* Lists() const;
    // The definition of the goal; null for the empty symbol or an unknown id.
    static const Goal* Definition(const Symbol& goal);
    // A next-goal timer of that many seconds in milliseconds, worked out in
    // 64 bits and held to the 32-bit range the goal list keeps: downloaded
    // data and tuning values may name any number of seconds.
    static int32_t TimerMilliseconds(int32_t seconds);
    // Hands the GoalChanged event to the HUD layer.
    static void SendGoalChanged();

    std::shared_ptr<SaveGame> m_SaveGame;
    IPlacedObjectScene* m_Scene = nullptr;
    bool m_RefreshPending = true;
    bool m_WatcherRepairPending = true;
    GoalIdList m_MainWaitingList;
    GoalIdList m_ParallelQueue;
    int m_UpdateDepth = 0;
    // Whether the main list's next-goal timer counted down on the last tick
    // (a shown notice or a full list stops it); its changes are logged.
    bool m_NextGoalTimerRunning = false;
};

} // namespace qf::app
