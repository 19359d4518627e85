// The yaw controller's turn with inertia.
#include "worldview/ui/gamecamera/YawController.h"

#include "worldview/ui/gamecamera/CameraData.h"

#include <cmath>

namespace qf::app::gamecamera {

using Vectormath::Aos::Quat;

namespace {

// Turns the camera about the vertical axis and lets the turn coast. The current and previous
// rotations carry the inertia: IncrementYaw moves them apart, and Update continues the step
// between them at a reduced size until they meet. Reset makes them equal, so a loaded camera
// starts at rest.
constexpr float kYawDegreesToHalfRadians = 0.008726645f;
constexpr float kYawRadiansToDegrees = 57.29578f;

} // namespace

void YawController::Load(const serialization::Object& object)
{
    CameraController::Load(object);
    m_FileYaw = ReadFloat(object, "yaw");
    m_FileDeceleration = ReadFloat(object, "decellerationFactor");
    Reset();
}

void YawController::Reset()
{
    m_Yaw = m_FileYaw;
    m_Deceleration = m_FileDeceleration;
    // rotY of the yaw: half the angle in radians.
    const float half = m_Yaw * kYawDegreesToHalfRadians;
    m_Rotation = m_PreviousRotation = Quat(0.0f, std::sin(half), 0.0f, std::cos(half));
    m_NoInertia = false;
    m_LastFrameTime = 0.0f;
}

int YawController::Update(CameraData& data, float dt)
{
    // Equal unit rotations have a dot product of 1, which means that no turn is left to continue.
    if (!m_NoInertia && dot(m_Rotation, m_PreviousRotation) < 1.0f) {
        const Quat step = normalize(conj(m_PreviousRotation) / length(m_PreviousRotation) * m_Rotation);
        const Quat predicted = normalize(m_Rotation * step);
        // A deceleration of 0 or less would not slow the turn down: the
        // camera then keeps the rotation it has.
        const float fraction = m_Deceleration > 0.0f ? 1.0f / m_Deceleration : 0.0f;
        m_PreviousRotation = m_Rotation;
        // With a deceleration of 4, a last step of 8 degrees is followed by one of 2.
        m_Rotation = CameraSlerp(m_Rotation, predicted, fraction);
    }
    m_NoInertia = false;
    m_LastFrameTime = dt;
    data.m_Orientation = data.m_Orientation * m_Rotation;
    return 32;
}

void YawController::IncrementYaw(float radians, bool noInertia)
{
    m_Yaw += radians * kYawRadiansToDegrees;
    // Wraps once: 170 plus 20 becomes -170.
    if (m_Yaw > 180.0f)
        m_Yaw -= 360.0f;
    else if (m_Yaw < -180.0f)
        m_Yaw += 360.0f;
    m_NoInertia = noInertia;
    if (noInertia)
        m_PreviousRotation = m_Rotation;
    m_Rotation = m_Rotation * Quat::rotationY(radians);
    // Equal rotations leave Update no step to continue.
    if (noInertia)
        m_PreviousRotation = m_Rotation;
}

} // namespace qf::app::gamecamera
