// A person's catch-up after a resume: it runs the queued actions through
// their phases without animation for the time the game was away, and then
// hands the person back to live play. It holds the action it set aside (a
// celebration not yet begun) until the finishing step; the rest of the state
// it moves is the person's, reached through its public members.
#pragma once

#include "qf/RefCounted.h"
#include "symbols/ZebSymbol.h"
#include "vectormath/Point3.h"

#include <cstdint>
#include <memory>

namespace qf::app {

class Action;
class ActionData;
class MapObject;
class Phase;
class ZebObject;

class ZebCatchUp {
public:
    using Point3 = Vectormath::Aos::Point3;

    // Who runs actions without animation: the catch-up after a resume, the
    // interface completing an action, or cancelling one.
    enum AbstractUpdateType : int32_t {
        kAbstractUpdateCatchUp = 0,
        kAbstractUpdateComplete = 1,
        kAbstractUpdateCancel = 2,
    };
    // Runtime flag the posture stepping watches between its rounds.
    static constexpr uint32_t kRuntimeFlagPostureStepPending = 0x20000;
    // Rounds of posture stepping without progress before the target
    // posture is taken at once.
    static constexpr int kMaxIdlePostureRounds = 64;
    // The longest catch-up: seven days.
    static constexpr int32_t kMaxCatchUpMS = 604800000;
    // Passes over the queue in one catch-up call.
    static constexpr int kMaxCatchUpActions = 50;
    // The largest budget one phase is simulated with.
    static constexpr int32_t kMaxPhaseBudgetMS = 0x3FFFFFFF;

    explicit ZebCatchUp(ZebObject& person);
    ~ZebCatchUp();
    ZebCatchUp(const ZebCatchUp&) = delete;
    ZebCatchUp& operator=(const ZebCatchUp&) = delete;

    // Catches up that many seconds of real time (at most seven days, at
    // most 50 passes over the queue). True when it stopped to wait for a
    // partner with time left: the scene calls it again in a later pass.
    bool RestoreRealTimeActionState(float seconds);
    // The finishing step after all passes: the needs for the time left, the
    // time stamp, the set-aside action or an idle one, and the footprint.
    void PostRestoreRealTimeActionState(float seconds);
    // Runs the phases of the action for at most remainingMS; returns the
    // milliseconds left. stopped: it waits for its partner.
    int AbstractExecuteAction(const std::shared_ptr<ActionData>& data, int remainingMS, bool& stopped,
                              AbstractUpdateType type);
    // After an action ended, puts its shell action back at the front.
    void AbstractExecuteEndShellAction(const std::shared_ptr<ActionData>& data, AbstractUpdateType type,
                                       int actionMS);
    // Undresses a person in a pool, dresses one out of it after a walk.
    void UpdateNakedState(const Action* action);
    // Poses the model (and its attached model) where the animation would
    // be after ms; returns the time posed.
    int AbstractExecuteAnimation(int ms, const Symbol& animation);

    // The action set aside until the finishing step, and its target.
    const Symbol& GetPendingAction() const { return m_PendingAction; }
    MapObject* GetPendingActionTarget() const { return m_PendingActionTarget.get(); }

private:
    // Runs one phase; budgetMS is its elapsed time plus the time still
    // available. Returns the phase's elapsed time when it stops.
    int AbstractExecutePhase(const Phase& phase, int budgetMS, bool& stopped);
    // The simulated forms of walking, loop, random and feedback animations.
    void SimulateWalk(const Phase& phase, bool& stopped);
    bool SimulateWalkToObject(bool& stopped, Point3& point, int& facing);
    int SimulateLoopAnim(int ms, const Phase& phase);
    int SimulateRandomAnim(int ms);
    int SimulateFeedback(int ms);

    ZebObject& m_Person;
    Symbol m_PendingAction;
    qf::Ref<MapObject> m_PendingActionTarget;
};

} // namespace qf::app
