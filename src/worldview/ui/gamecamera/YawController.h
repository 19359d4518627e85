// The camera's turn about the vertical axis, with inertia: a turn the player
// lets go of goes on, shrinking each frame by the deceleration, until it stops.
#pragma once

#include "worldview/ui/gamecamera/CameraController.h"

#include "vectormath/Quat.h"

namespace qf::app::gamecamera {

class YawController : public CameraController {
public:
    void Load(const serialization::Object& object) override;
    void Reset() override;
    // Continues the last turn (unless told not to), then turns the frame by
    // the rotation; 32.
    int Update(CameraData& data, float dt) override;

    // Turns by `radians` about the vertical axis. With `noInertia` the turn
    // is applied as it is and nothing coasts afterwards; otherwise it joins
    // the turn that the following frames continue.
    void IncrementYaw(float radians, bool noInertia);

    // Live values. The rotation is the current orientation the camera is
    // turned by; the previous rotation is the one of the frame before, so
    // that the step between them is the turn that continues. Setting the
    // previous rotation to the rotation stops the camera turning.
    float m_Yaw = 0.0f;
    float m_Deceleration = 0.0f;
    Vectormath::Aos::Quat m_Rotation = Vectormath::Aos::Quat::identity();
    Vectormath::Aos::Quat m_PreviousRotation = Vectormath::Aos::Quat::identity();
    bool m_NoInertia = false;
    float m_LastFrameTime = 0.0f;
    // Whether the camera turns by itself; a touch switches it off.
    bool m_AutoRotate = false;

private:
    float m_FileYaw = 0.0f;
    float m_FileDeceleration = 0.0f;
};

} // namespace qf::app::gamecamera
