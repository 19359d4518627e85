// The dolly's easing, coasting and limits.
#include "worldview/ui/gamecamera/DollyController.h"

#include "worldview/ui/gamecamera/CameraData.h"

namespace qf::app::gamecamera {

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

void DollyController::Load(const serialization::Object& object)
{
    Unload();
    CameraController::Load(object);
    m_FileDeceleration = ReadFloat(object, "decellerationFactor");
    m_FileMaxVelocity = ReadVector(object, "maxVelocity");
    const Vector3 centre = ReadVector(object, "centre");
    const Vector3 halfSize = ReadVector(object, "hardLimit");
    m_FileBoundsMin = Point3(centre - halfSize);
    m_FileBoundsMax = Point3(centre + halfSize);
    Reset();
    // A freshly loaded dolly starts at the origin as far as its box allows,
    // without easing there.
    m_Target = m_Position = ClampToBounds(Point3(0.0f, 0.0f, 0.0f));
    m_Snap = true;
}

void DollyController::Unload()
{
    CameraController::Unload();
    m_FileDeceleration = 0.0f;
    m_FileMaxVelocity = Vector3(0.0f, 0.0f, 0.0f);
    m_FileBoundsMin = m_FileBoundsMax = Point3(0.0f, 0.0f, 0.0f);
}

void DollyController::Reset()
{
    m_Deceleration = m_FileDeceleration;
    m_MaxVelocity = m_FileMaxVelocity;
    m_BoundsMin = m_FileBoundsMin;
    m_BoundsMax = m_FileBoundsMax;
    m_Target = m_Position = m_PreviousPosition = Point3(0.0f, 0.0f, 0.0f);
    m_LastFrameTime = 0.0f;
    m_Snap = false;
}

int DollyController::Update(CameraData& data, float dt)
{
    if (!m_Snap) {
        m_PreviousPosition = m_Position;
        // A deceleration of 0 or less would ease away from the target: the
        // dolly then does not ease and does not coast (the target is where
        // it stands).
        if (m_Deceleration > 0.0f)
            m_Position += (m_Target - m_Position) * (m_Deceleration * dt);
        else
            m_Target = m_Position;
    }
    // The limit sphere: centred in the box, with half the box's width as radius.
    const Point3 centre = Point3((Vector3(m_BoundsMin) + Vector3(m_BoundsMax)) * 0.5f);
    const float radius = (m_BoundsMax.getX() - m_BoundsMin.getX()) * 0.5f;
    const Vector3 away = m_Position - centre;
    const float distance = length(away);
    if (distance > radius)
        m_Position = centre + away * (radius / distance);
    data.m_Position += Vector3(m_Position);
    m_LastFrameTime = dt;
    m_Snap = false;
    return 17;
}

void DollyController::ResetTargetPosition(const Point3& point, bool jump, bool clearVelocity)
{
    m_Target = ClampToBounds(point);
    if (!jump)
        return;
    m_PreviousPosition = clearVelocity ? m_Target : m_Position;
    m_Position = m_Target;
    m_Snap = true;
}

void DollyController::CalculateTargetFromVelocity()
{
    if (m_LastFrameTime <= 0.000001f)
        return;
    const Vector3 velocity = (m_Position - m_PreviousPosition) / m_LastFrameTime;
    // A deceleration of 0 or less would send the camera without end: it
    // then stops where it is.
    const Vector3 glide = m_Deceleration > 0.0f ? velocity / m_Deceleration : Vector3(0.0f, 0.0f, 0.0f);
    m_Target = ClampToBounds(m_Position + glide);
}

void DollyController::SetBounds(const Point3& minimum, const Point3& maximum)
{
    m_BoundsMin = minimum;
    m_BoundsMax = maximum;
}

Point3 DollyController::ClampToBounds(const Point3& point) const
{
    return minPerElem(maxPerElem(point, m_BoundsMin), m_BoundsMax);
}

} // namespace qf::app::gamecamera
