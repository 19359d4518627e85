// The camera's zoom: the camera sits on a spline segment from P1 (closest,
// spline time 0) to P2 (farthest, spline time 1) and looks back at the pivot.
#pragma once

#include "worldview/ui/gamecamera/CameraController.h"

#include "vectormath/Quat.h"

namespace qf::app::gamecamera {

class BoomSplineController : public CameraController {
public:
    void Load(const serialization::Object& object) override;
    void Unload() override;
    void Reset() override;
    // Moves the frame to the boom point and turns it to look at the pivot; 48.
    int Update(CameraData& data, float dt) override;

    // The boom point at the spline time `t`.
    Vectormath::Aos::Vector3 Evaluate(float t) const;

    // Live values. The spline time is the zoom in [0, 1]; the world keeps
    // P1's height as the mode's base value and restores it every frame.
    Vectormath::Aos::Vector3 m_Points[4];
    float m_SplineTime = 0.0f;
    float m_MaxVelocity = 0.0f;
    float m_Deceleration = 0.0f;
    Vectormath::Aos::Vector3 m_BoomPoint{0.0f, 0.0f, 0.0f};
    // The rotation that looks back from the boom point at the pivot, kept
    // for a frame whose boom point lies on the pivot.
    Vectormath::Aos::Quat m_LookBack = Vectormath::Aos::Quat::identity();

private:
    Vectormath::Aos::Vector3 m_FilePoints[4];
    float m_FileSplineTime = 0.0f;
    float m_FileMaxVelocity = 0.0f;
    float m_FileDeceleration = 0.0f;
};

} // namespace qf::app::gamecamera
