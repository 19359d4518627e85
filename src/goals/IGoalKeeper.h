// The goal keeper as the game definitions and the save game reach it,
// through the game scene that owns it; the goals subsystem implements it.
#pragma once

#include "goals/GoalType.h"
#include "symbols/ZebSymbol.h"

#include <vector>

namespace qf::app {

class Action;
class Goal;
class IMapObject;
class IZebObject;
class ObjectType;
struct Watcher;

class IGoalKeeper {
public:
    // Completes the goals of that type that wait for the symbol (a motive
    // for MaxMotive).
    virtual void CheckGoalComplete(const Symbol& symbol, GoalType type) = 0;
    // Whether the goal has been triggered (it stopped waiting).
    virtual bool IsTriggered(const Symbol& goal) const = 0;
    // True when the goal has no timed focus or the game's time lies in its
    // focus window.
    virtual bool IsWithinFocusTime(const Goal& goal) const = 0;
    // The starting "current_count" of a watcher entry the keeper adds.
    virtual int GetWatcherSetupValue(const Watcher& watcher) const = 0;

    // ---- What the placed objects, town-map buildings and the HUD's tutorial
    // gating ask (neutral in a keeper that does not answer) ----
    // Whether the goal is completed.
    virtual bool IsCompleted(const Symbol& goal) const { (void)goal; return false; }
    // Whether a goal that makes the player spend lifestyle points is active.
    virtual bool IsForceSpendLPGoalActive() const { return false; }
    // The lifestyle points a new building's construction starts with.
    virtual int GetStartBuildingLPReward() const { return 0; }
    // Completes the goals of the type that wait for the object type
    // (BuildBuilding for a finished building).
    virtual void CheckGoalComplete(const ObjectType* objectType, GoalType type)
    {
        (void)objectType;
        (void)type;
    }

    // ---- queue: what a person's actions ask of the goals (neutral in a
    // keeper that does not answer) ----
    // Refreshes the use-object prompts of the active goals.
    virtual void ReloadGoalUseObjectPrompt() {}
    // Completes the active goals of the type whose two focus symbols match
    // (a relationship state and a person's id).
    virtual void CheckGoalComplete(const Symbol& first, const Symbol& second, GoalType type)
    {
        (void)first;
        (void)second;
        (void)type;
    }
    // Tests the goals that count begun actions against the action and the
    // target's object type (empty for none).
    virtual void CheckTimedActionGoalComplete(const Action* action, const Symbol& objectType)
    {
        (void)action;
        (void)objectType;
    }
    // Tests the goals that wait for the person's action to end well;
    // `argument` is the action's argument symbol (the seed planted, the meal
    // cooked).
    virtual void CheckGoalCompleteOnActionEnd(const Action* action, IZebObject* zeb, IMapObject* object,
                                              const Symbol& argument)
    {
        (void)action;
        (void)zeb;
        (void)object;
        (void)argument;
    }
    // Completes the goals of the type that wait for that many of the
    // symbol (a collection's items found).
    virtual void CheckGoalCompleteWithAmount(const Symbol& symbol, GoalType type, int amount)
    {
        (void)symbol;
        (void)type;
        (void)amount;
    }

    // ---- money, experience and rewards ----
    // Tests the active goals of a type whose completion the keeper works
    // out itself (CareerOrHobbyLevel after a promotion).
    virtual void CheckSpecialGoalTypeComplete(GoalType type) { (void)type; }
    // ---- end money, experience and rewards ----

    // ---- build mode: the goals of building, buying, placing and selling
    // (neutral in a keeper that does not answer) ----
    // Tests the active goals of the type for completion (ChangeFloor after a
    // storey change).
    virtual void CheckGoalTypeAutoComplete(GoalType type) { (void)type; }
    // Whether the goal is in the keeper's list.
    virtual bool HasGoal(const Symbol& goal) const
    {
        (void)goal;
        return false;
    }
    // Appends the active tutorial main goals of the type; true when `out`
    // is not empty.
    virtual bool ActiveTutorialGoalsWithType(GoalType type, std::vector<const Goal*>& out) const
    {
        (void)type;
        return !out.empty();
    }
    // Whether an active goal of the type focuses on the object type.
    virtual bool HasGoalWithFocusObject(GoalType type, const Symbol& objectType) const
    {
        (void)type;
        (void)objectType;
        return false;
    }
    // The goal checks of buying, placing and selling an object of the type.
    virtual void BuyObjectTriggers(const Symbol& objectType) { (void)objectType; }
    virtual void PlaceObjectTriggers(const Symbol& objectType) { (void)objectType; }
    virtual void SellObjectTriggers(const Symbol& objectType) { (void)objectType; }
    // The active main goal; empty when there is none.
    virtual Symbol GetMainGoal() const { return Symbol(); }
    // The keeper's periodic update: with the re-announce flag set it tells
    // the help every active goal's start event again, then clears the flag.
    virtual void UpdateGoals(int ms) { (void)ms; }
    virtual void SetReannounceGoals(bool reannounce) { (void)reannounce; }
    // ---- end build mode ----

    // ---- the goals' life cycle as the HUD, menus, notifications and
    // cheats reach it (neutral in a keeper that does not answer) ----
    // The goal in parallel slot 0 and the front of the parallel queue; empty
    // when there is none.
    virtual Symbol GetParallelGoal() const { return Symbol(); }
    virtual Symbol GetFirstPendingParallelGoal() const { return Symbol(); }
    // Starts the named main or parallel goal, or with the empty symbol the
    // next one.
    virtual void NewGoal(const Symbol& goal, bool show)
    {
        (void)goal;
        (void)show;
    }
    virtual void NewParallelGoal(const Symbol& goal, bool show)
    {
        (void)goal;
        (void)show;
    }
    // The goal-check notification of an active goal.
    virtual void ShowActiveGoal(const Symbol& goal) { (void)goal; }
    // Whether the HUD may show the parallel-goal button.
    virtual bool IsParallelGoalButtonAvailable() const { return false; }
    // Asks the next tick to refresh help hints, use-object prompts and the
    // HUD (the character editor, a scene reload, build mode's screen).
    virtual void SetRefreshPending() {}
    // The goal-finished notice was dismissed: drop the goal's watchers.
    virtual void GoalCompleteTriggers(const Symbol& goal) { (void)goal; }
    // ---- end life cycle ----

    // The current game scene's keeper; null without a scene or keeper.
    static IGoalKeeper* GetCurrent();

protected:
    ~IGoalKeeper() = default;
};

} // namespace qf::app
