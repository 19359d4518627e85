// The phases that coordinate two people (meeting, waking, waiting for a turn,
// support ends, injected and swapped actions), pass arguments between actions
// and steer the phase sequence itself: loops on the UTC loop timer, labelled
// jumps and the end of the action.
#pragma once

namespace qf::app {

class Phase;
class ZebObject;

class ZebFlowPhases {
public:
    explicit ZebFlowPhases(ZebObject& person) : m_Person(person) {}

    // The partner of these phases is the action's target when it is a
    // person, else the person its fourth argument names. Each set-up ends
    // its phase at once, fails it or leaves it running, as the kind says.
    // Meets the partner's sync phase of the same label, or waits for it.
    void PerformPhaseSync(const Phase& phase);
    // Ends the partner's phase and this one, the supporting side's first.
    void PerformPhaseWakeZeb();
    // Waits while the partner still turns.
    void PerformPhaseWaitForFacing();
    void PerformPhaseInterrupt();
    // Ends the phase of a target person held in its support state.
    void PerformPhaseEndSupportAnim();
    // Queues the phase's action on the target person unless it has one.
    void PerformPhaseInjectAction();
    // Exchanges the current actions and loop timers with the target person.
    void PerformPhaseSwapActions();
    void PerformPhaseClearArgs();
    // Exchanges the target with the object or person the arguments keep.
    void PerformPhaseSwapArg4();
    // Sits down beside a seated target, or jumps to the phase of the same
    // label while the two sit in conversation.
    void PerformPhaseJumpIfSeatedConversation(const Phase& phase);
    void PerformPhaseEndAction();
    // The loop head and end on the phase-loop timer (UTC seconds).
    void PerformPhaseDoLoop(const Phase& phase);
    void PerformPhaseEndLoop();

private:
    ZebObject& m_Person;
};

} // namespace qf::app
