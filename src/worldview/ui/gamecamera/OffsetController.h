// A displacement of the camera along a configured vector, expressed in the
// orientation built so far and scaled by a weight: the point the camera
// follows, and build mode's zoom distance.
#pragma once

#include "worldview/ui/gamecamera/CameraController.h"

namespace qf::app::gamecamera {

class OffsetController : public CameraController {
public:
    void Load(const serialization::Object& object) override;
    void Reset() override;
    // Moves the frame by the rotated, weighted offset; 17.
    int Update(CameraData& data, float dt) override;

    // Live values. The offset is the controller's position; the weight, with
    // its limits, is the value build mode zooms by.
    Vectormath::Aos::Vector3 m_Offset{0.0f, 0.0f, 0.0f};
    float m_Weight = 1.0f;
    float m_MinWeight = 0.0f;
    float m_MaxWeight = 0.0f;

    // What Reset restores; the world sets the build offset's limits here.
    Vectormath::Aos::Vector3 m_FileOffset{0.0f, 0.0f, 0.0f};
    float m_FileWeight = 1.0f;
    float m_FileMinWeight = 0.0f;
    float m_FileMaxWeight = 0.0f;
};

} // namespace qf::app::gamecamera
