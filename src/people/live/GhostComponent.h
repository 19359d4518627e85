// The ghost hunter's ghost: it runs faster with each tap and is caught at
// its last one.
#pragma once

#include "people/live/MinigameComponent.h"

namespace qf::app {

class GhostComponent : public MinigameComponent {
public:
    explicit GhostComponent(ZebObject* actor);

    void OnActorCaught(ZebObject* actor) override;
    void OnActorEscape(ZebObject* actor) override;
    bool IsTappable(ZebObject* actor) override;
    void RemoveActor(ZebObject* actor) override;
    void WhenTapped(ZebObject* actor) override;
    void StartCaughtAction(ZebObject* actor) override;
    void StartTappedAction(ZebObject* actor) override;

    Symbol GetRunaroundAction(ZebObject* actor) const;
    // The ghost's speed with the tuned ghost pace already applied.
    float GetMovementSpeed() const;
    Symbol GetGhostDeathEffect(ZebObject* actor) const;
    // The ghost of a haunting fraction f: each unlocked ghost weighs
    // f + (1 - f) x its tickets' share; empty when none qualifies.
    static Symbol GetGhostTypeToSpawn(float hauntingFraction);

private:
    void ApplySpeed(ZebObject* actor, int tapIndex);

    float m_Speed = 1.0f;
};

} // namespace qf::app
