// A transition controller that plays its changes as layout clips on one
// widget (or on an override node), and hears their end through the widget's
// end-of-clip handler.
#pragma once

#include "toolkit/TransitionController.h"

#include <memory>
#include <utility>

namespace qf::app {

class LayoutWidget;

class WidgetTransitionController : public TransitionController {
public:
    explicit WidgetTransitionController(const Symbol& initialState);
    ~WidgetTransitionController() override;

    // HIDDEN to SHOWN and back with TRANSITION_IN.
    void SetupDefaultTransitions() override;
    bool DoTransition(const Transition& transition, bool reverse) override;
    // The clip's last frame (its first for a backwards row), held there
    // through the node's later layouts; true even when the clip is missing.
    bool DoSnap(const Transition& transition) override;

    // The locked widget, kept alive while it is used, and the node the clips
    // play on: the override when set, else the widget.
    std::pair<std::shared_ptr<LayoutWidget>, LayoutWidget*> GetNode() const;

    std::weak_ptr<LayoutWidget> m_Widget;
    LayoutWidget* m_NodeOverride = nullptr;
};

} // namespace qf::app
