// Frames two talking people; it acts only once it has both subjects, which
// nothing in the game gives it, so it leaves the camera as it is.
#pragma once

#include "worldview/ui/gamecamera/CameraController.h"

namespace qf::app::gamecamera {

class FramingController : public CameraController {
public:
    void Load(const serialization::Object& object) override;

    // Live values from the file, degrees and world units.
    float m_Yaw = 0.0f;
    float m_Pitch = 0.0f;
    float m_Distance = 0.0f;
};

} // namespace qf::app::gamecamera
