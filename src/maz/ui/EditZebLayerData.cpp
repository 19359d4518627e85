// The appearance shop's camera transitions: none yet, so the camera snaps
// between its shots.
#include "maz/ui/EditZebLayerData.h"

namespace qf::app {

void EditZebLayerData::LoadCameraTransitions(ICameraTransitionController& controller) const
{
    (void)controller;
}

} // namespace qf::app
