// The widget controller's clips: started, turned round where they stand, or
// shown at their end.
#include "toolkit/WidgetTransitionController.h"

#include "toolkit/LayoutWidget.h"

namespace qf::app {

namespace {

// Where the clip stands on the node: the time of the first direct child that
// plays it.
float WidgetTransitionClipTime(LayoutWidget& node, const Symbol& clip)
{
    for (const scene2d_new::NodePtr& child : node.GetChildren()) {
        if (child && child->GetClip() && child->GetClip()->GetName() == clip.GetSymbol())
            return child->GetClipTime();
    }
    return 0.0f;
}

} // namespace

WidgetTransitionController::WidgetTransitionController(const Symbol& initialState)
    : TransitionController(initialState)
{
}

WidgetTransitionController::~WidgetTransitionController() = default;

void WidgetTransitionController::SetupDefaultTransitions()
{
    AddReversibleTransition(Symbol("HIDDEN"), Symbol("SHOWN"), Symbol("TRANSITION_IN"));
}

std::pair<std::shared_ptr<LayoutWidget>, LayoutWidget*> WidgetTransitionController::GetNode() const
{
    std::shared_ptr<LayoutWidget> widget = m_Widget.lock();
    LayoutWidget* node = m_NodeOverride ? m_NodeOverride : widget.get();
    return { std::move(widget), node };
}

bool WidgetTransitionController::DoTransition(const Transition& transition, bool reverse)
{
    const auto [keep, node] = GetNode();
    if (node == nullptr)
        return false;
    const qf::Symbol clip = transition.m_Animation.GetSymbol();
    const bool backwardsRow = (transition.m_Type & kTransitionReverse) != 0;
    // The handler of a change being turned round would take the clip's start
    // signal for its end.
    if (node->GetAnimEndClip() == clip)
        node->ClearAnimEndHandler();
    bool started = false;
    if (reverse)
        started = node->SetAnimation(clip, WidgetTransitionClipTime(*node, transition.m_Animation), !backwardsRow,
                                     1.0f);
    else if (backwardsRow)
        started = node->SetAnimationReversed(clip);
    else
        started = node->SetAnimation(clip, 0.0f, false, 1.0f);
    if (!started)
        return false;
    node->SetAnimEndHandler(clip, [this] { OnTransitionAnimFinished(); });
    return true;
}

bool WidgetTransitionController::DoSnap(const Transition& transition)
{
    const auto [keep, node] = GetNode();
    if (node == nullptr)
        return false;
    const qf::Symbol clip = transition.m_Animation.GetSymbol();
    // The clip is held at its end, finishing there, rather than stopped: a
    // stopped clip's pose gives way to the layout's own boxes at the node's
    // next layout (its first, or the one after it is shown again), and a
    // node snapped away would come back where its layout puts it.
    if ((transition.m_Type & kTransitionReverse) != 0) {
        node->SetAnimation(clip, 0.0f, true, 1.0f);
    } else {
        float time = 0.0f;
        if (!node->GetAnimationTime(clip, time))
            time = 0.0f;
        node->SetAnimation(clip, time, false, 1.0f);
    }
    return true;
}

} // namespace qf::app
