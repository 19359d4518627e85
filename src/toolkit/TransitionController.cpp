// The transition controller's rules: settled, running, turned round, queued or
// snapped.
#include "toolkit/TransitionController.h"

#include <utility>

namespace qf::app {

namespace {

// A default Symbol stands for an empty queue: it is what OnTransitionAnimFinished and Snap write
// to clear m_QueuedState.
bool TransitionStateIsSet(const Symbol& state)
{
    return static_cast<int>(state) != 0;
}

} // namespace

TransitionController::TransitionController(const Symbol& initialState)
    : m_TargetState(initialState)
    , m_SourceState(initialState)
{
}

TransitionController::~TransitionController() = default;

void TransitionController::SetupDefaultTransitions()
{
}

void TransitionController::OnTransitionAnimFinished()
{
    // The source moves first, so that the callback and the queued request both find a settled
    // controller instead of the old change still running.
    m_SourceState = m_TargetState;
    if (m_OnFinished) {
        // Emptied before the call, so that a callback that sets a new one
        // keeps it.
        std::function<void()> finished = std::move(m_OnFinished);
        // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
        m_OnFinished = nullptr;
        finished();
    }
    // Read after the callback, which may itself have snapped or asked for another state. The queue
    // is emptied before the request, because TransitionToState may fill it again.
    if (TransitionStateIsSet(m_QueuedState)) {
        const Symbol queued = m_QueuedState;
        m_QueuedState = Symbol();
        TransitionToState(queued);
    }
}

bool TransitionController::DoSnap(const Transition& /*transition*/)
{
    return true;
}

float TransitionController::GetCurrentTransitionRatio(const Transition& /*transition*/) const
{
    // Counts as past half way, so by default a request with routes from both ends waits for the
    // clip's end.
    return 1.0f;
}

void TransitionController::AddTransition(const Symbol& from, const Symbol& to, const Symbol& animation,
                                         TransitionType type)
{
    m_Transitions.push_back({ from, to, animation, type });
}

void TransitionController::AddReversibleTransition(const Symbol& from, const Symbol& to, const Symbol& animation)
{
    AddTransition(from, to, animation, kTransitionNormal);
    // This row also lets a snap to `from` find the clip through FindTransitionTo.
    AddTransition(to, from, animation, kTransitionReverse);
}

void TransitionController::SnapToState(const Symbol& state)
{
    Snap(state);
}

bool TransitionController::TransitionToState(const Symbol& state)
{
    // Copies, because starting, reversing and snapping all overwrite the members.
    const Symbol from = m_SourceState;
    const Symbol to = m_TargetState;
    if (to == state && from == state) {
        // Settled there already: a pending callback fires now.
        OnTransitionAnimFinished();
        return false;
    }
    // Already on its way there: the clip runs on and a queued state stays queued.
    if (to == state)
        return false;
    if (from == to)
        return StartTransition(from, state, state);

    // A change from `from` to `to` runs. Without a row for it (a one-way
    // change being played backwards), a request that needs its type snaps.
    const Transition* running = FindTransition(from, to);
    // Back to where the change came from, such as HIDDEN asked for between HIDDEN and SHOWN. A
    // queued state survives the turn, but not the snap.
    if (state == from) {
        if (!running || (running->m_Type & kTransitionNotReversible) != 0)
            return Snap(state);
        return ReverseTransition(*running, state);
    }
    // Waiting and turning round both rely on OnTransitionAnimFinished to pick this up. It
    // overwrites an earlier queued state, and Snap empties it.
    m_QueuedState = state;
    const Transition* viaSource = FindTransition(from, state);
    const Transition* viaTarget = FindTransition(to, state);
    if (!viaSource && !viaTarget)
        return Snap(state);
    if (!viaSource)
        return false;
    // Reachable from the source alone: turn round, settle there, and let the queue go on.
    if (!viaTarget) {
        if (!running || (running->m_Type & kTransitionNotReversible) != 0)
            return Snap(state);
        return ReverseTransition(*running, state);
    }
    if (!running)
        return StartTransition(from, state, state);
    // With routes from both ends the nearer end wins: at 0.25 the clip turns round, at 0.5 it runs
    // on.
    if ((running->m_Type & kTransitionNotReversible) != 0 || GetCurrentTransitionRatio(*running) >= 0.5f)
        return false;
    return ReverseTransition(*running, state);
}

const TransitionController::Transition* TransitionController::FindTransition(const Symbol& from,
                                                                             const Symbol& to) const
{
    for (const Transition& transition : m_Transitions) {
        // The first of duplicate rows wins. The pointer leads into m_Transitions, so adding a row
        // can invalidate it.
        if (transition.m_From == from && transition.m_To == to)
            return &transition;
    }
    return nullptr;
}

const TransitionController::Transition* TransitionController::FindTransitionTo(const Symbol& to) const
{
    for (const Transition& transition : m_Transitions) {
        if (transition.m_To == to)
            return &transition;
    }
    return nullptr;
}

bool TransitionController::StartTransition(const Symbol& from, const Symbol& to, const Symbol& requested)
{
    m_TargetState = to;
    m_SourceState = from;
    const Transition* transition = FindTransition(from, to);
    if (!transition || (transition->m_Type & kTransitionSnap) != 0)
        return Snap(requested);
    // A copy: the row table may change while the clip starts.
    const Transition row = *transition;
    if (DoTransition(row, false))
        return true;
    return Snap(requested);
}

bool TransitionController::ReverseTransition(const Transition& running, const Symbol& requested)
{
    const Transition row = running;
    // Swapped before the clip turns, so its end settles in the state it came from.
    std::swap(m_TargetState, m_SourceState);
    if (DoTransition(row, true))
        return true;
    return Snap(requested);
}

bool TransitionController::Snap(const Symbol& state)
{
    m_TargetState = state;
    m_SourceState = state;
    m_QueuedState = Symbol();
    // Any row into the state will do, whatever its source, and without one the state still moves.
    // DoSnap's result is ignored.
    if (const Transition* transition = FindTransitionTo(state)) {
        const Transition row = *transition;
        DoSnap(row);
    }
    OnTransitionAnimFinished();
    return false;
}

} // namespace qf::app
