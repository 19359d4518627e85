// The woodworking doll: it runs around the community centre until a tap
// sends it to the exit, where the woodworker catches it or it escapes
// through the window.
#pragma once

#include "people/live/MinigameComponent.h"

namespace qf::app {

class DollComponent : public MinigameComponent {
public:
    explicit DollComponent(ZebObject* actor);

    // No tap limit: every tap while it runs counts.
    bool ExceededTapLimit() const override { return false; }
    void OnActorCaught(ZebObject* actor) override;
    void OnActorEscape(ZebObject* actor) override;
    bool IsTappable(ZebObject* actor) override;
    void RemoveActor(ZebObject* actor) override;
    void WhenTapped(ZebObject* actor) override;
    void StartCaughtAction(ZebObject* actor) override { (void)actor; }
    void StartTappedAction(ZebObject* actor) override { (void)actor; }

    Symbol GetRunaroundAction(ZebObject* actor) const;
    // The run-around ended: caught by the woodworker in front of it, else
    // off to the window.
    void StartDollFinishAction(ZebObject* doll);
};

} // namespace qf::app
