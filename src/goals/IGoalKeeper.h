// The goal keeper as the game definitions and the save game reach it,
// through the game scene that owns it; the goals subsystem implements it.
#pragma once

#include "goals/GoalType.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

class Goal;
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

    // ---- What the town map's buildings ask (also built by the goals stand-ins) ----
    virtual bool IsForceSpendLPGoalActive() const { return false; }
    virtual int GetStartBuildingLPReward() const { return 0; }
    // Completes the goals of that type that wait for the object type.
    virtual void CheckGoalComplete(const ObjectType* type, GoalType goalType)
    {
        (void)type;
        (void)goalType;
    }

    // The current game scene's keeper; null without a scene or keeper.
    static IGoalKeeper* GetCurrent();

protected:
    ~IGoalKeeper() = default;
};

} // namespace qf::app
