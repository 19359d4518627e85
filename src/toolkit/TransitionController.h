// A small state machine of named interface states: its owner declares which
// state changes exist and which clip plays each; a request then plays the
// change, turns a running change round, waits for it to end, or jumps straight
// to the state when nothing can play. How a change plays is left to derived
// controllers.
#pragma once

#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace qf::app {

class TransitionController {
public:
    using TransitionType = uint32_t;
    static constexpr TransitionType kTransitionNormal = 0;
    // Never animated: taking it always snaps.
    static constexpr TransitionType kTransitionSnap = 2;
    // The clip plays from its end backwards: the way back of a reversible
    // pair.
    static constexpr TransitionType kTransitionReverse = 4;
    // While it runs, it is never turned round for a new request.
    static constexpr TransitionType kTransitionNotReversible = 8;

    struct Transition {
        Symbol m_From;
        Symbol m_To;
        Symbol m_Animation;
        TransitionType m_Type = kTransitionNormal;
    };

    explicit TransitionController(const Symbol& initialState);
    TransitionController(const TransitionController&) = default;
    TransitionController& operator=(const TransitionController&) = default;
    virtual ~TransitionController();

    // Adds the rows a kind of controller starts with; none here.
    virtual void SetupDefaultTransitions();
    // The end of a running change (or of a snap): the source becomes the
    // target, the finished callback runs once, then a queued state is asked
    // for.
    virtual void OnTransitionAnimFinished();
    // Starts playing `transition`, or turns the running one round (reverse);
    // true when something plays and will end in OnTransitionAnimFinished.
    virtual bool DoTransition(const Transition& transition, bool reverse) = 0;
    // Shows the end of `transition` at once.
    virtual bool DoSnap(const Transition& transition);
    // How far the running `transition` has come, 0 to 1.
    virtual float GetCurrentTransitionRatio(const Transition& transition) const;

    void AddTransition(const Symbol& from, const Symbol& to, const Symbol& animation, TransitionType type);
    // The clip plays forwards from `from` to `to` and backwards on the way
    // back.
    void AddReversibleTransition(const Symbol& from, const Symbol& to, const Symbol& animation);
    // Settles in `state` at once.
    void SnapToState(const Symbol& state);
    // True only when this request started an animation.
    bool TransitionToState(const Symbol& state);

    const Symbol& GetTargetState() const { return m_TargetState; }
    const Symbol& GetSourceState() const { return m_SourceState; }
    const Symbol& GetQueuedState() const { return m_QueuedState; }
    bool IsTransitioning() const { return m_TargetState != m_SourceState; }
    const std::vector<Transition>& GetTransitions() const { return m_Transitions; }

    Symbol m_TargetState;
    Symbol m_SourceState;
    Symbol m_QueuedState;
    // Called once at the next end of a change or snap, then emptied.
    std::function<void()> m_OnFinished;
    std::vector<Transition> m_Transitions;

protected:
    // The first row from `from` to `to`, or null.
    const Transition* FindTransition(const Symbol& from, const Symbol& to) const;
    // The first row into `to` from anywhere, or null.
    const Transition* FindTransitionTo(const Symbol& to) const;

private:
    bool StartTransition(const Symbol& from, const Symbol& to, const Symbol& requested);
    bool ReverseTransition(const Transition& running, const Symbol& requested);
    bool Snap(const Symbol& state);
};

} // namespace qf::app
