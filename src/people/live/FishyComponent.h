// The fishing game's leaping fish: three taps inside a leap's tap window
// land it.
#pragma once

#include "people/live/MinigameComponent.h"

#include <string>

namespace qf::app {

class FishyComponent : public MinigameComponent {
public:
    FishyComponent();

    void OnActorCaught(ZebObject* actor) override;
    void OnActorEscape(ZebObject* actor) override;
    bool IsTappable(ZebObject* actor) override;
    void RemoveActor(ZebObject* actor) override;
    void WhenTapped(ZebObject* actor) override;
    void StartCaughtAction(ZebObject* actor) override;
    void StartTappedAction(ZebObject* actor) override;

    // The "mesh" of the object type, the prop of a caught fish; empty
    // without the type or its mesh.
    static std::string GetSupportModelFor(const Symbol& objectType);
};

} // namespace qf::app
