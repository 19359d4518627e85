// What the character-creation and edit screens ask of their camera: a table
// of animated changes between named camera states, a request for a state,
// and the event data of the camera scene.
#pragma once

#include "symbols/ZebSymbol.h"

#include <string>

namespace qf::app {

class ICameraTransitionController {
public:
    // The change from `from` to `to` plays `animation`, backwards when
    // `reversed`.
    virtual void AddTransition(const Symbol& from, const Symbol& to, const Symbol& animation, bool reversed) = 0;
    // Moves the camera to `state`, animated where the table allows.
    virtual void SetCameraAnimation(const Symbol& state) = 0;
    // Loads the event channels that belong to the camera scene at `path`.
    virtual void LoadAnimData3DForCameraScene(const std::string& path) { (void)path; }
    virtual ~ICameraTransitionController() = default;
};

} // namespace qf::app
