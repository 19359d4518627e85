// A projection controller that the camera file may name but that changes
// nothing: the game draws its world in perspective only.
#pragma once

#include "worldview/ui/gamecamera/CameraController.h"

namespace qf::app::gamecamera {

class OrthographicController : public CameraController {
};

} // namespace qf::app::gamecamera
