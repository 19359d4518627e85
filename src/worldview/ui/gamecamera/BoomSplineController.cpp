// The boom's spline and look-back rotation.
#include "worldview/ui/gamecamera/BoomSplineController.h"

#include "worldview/ui/gamecamera/CameraData.h"

#include "qf/serialization/Array.h"

#include <cmath>

namespace qf::app::gamecamera {

using Vectormath::Aos::Matrix3;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

void BoomSplineController::Load(const serialization::Object& object)
{
    Unload();
    CameraController::Load(object);
    m_FileSplineTime = ReadFloat(object, "splineTime");
    m_FileMaxVelocity = ReadFloat(object, "maxVelocity");
    m_FileDeceleration = ReadFloat(object, "decellerationFactor");
    // Exactly four control points, or none: the points then stay at zero.
    const serialization::Array spline = object.GetArray("spline");
    if (spline.IsValid() && spline.Size() == 4) {
        for (int i = 0; i < 4; ++i) {
            const serialization::Object point = spline.GetObject(i);
            m_FilePoints[i] = Vector3(ReadFloat(point, "x"), ReadFloat(point, "y"), ReadFloat(point, "z"));
        }
    }
    Reset();
}

void BoomSplineController::Unload()
{
    CameraController::Unload();
    for (Vector3& point : m_FilePoints)
        point = Vector3(0.0f, 0.0f, 0.0f);
    m_FileSplineTime = m_FileMaxVelocity = m_FileDeceleration = 0.0f;
}

void BoomSplineController::Reset()
{
    for (int i = 0; i < 4; ++i)
        m_Points[i] = m_FilePoints[i];
    m_SplineTime = m_FileSplineTime;
    m_MaxVelocity = m_FileMaxVelocity;
    m_Deceleration = m_FileDeceleration;
    m_LookBack = Quat::identity();
}

Vector3 BoomSplineController::Evaluate(float t) const
{
    const Vector3& p0 = m_Points[0];
    const Vector3& p1 = m_Points[1];
    const Vector3& p2 = m_Points[2];
    const Vector3& p3 = m_Points[3];
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * (t * t) +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * (t * t * t)) *
           0.5f;
}

int BoomSplineController::Update(CameraData& data, float)
{
    m_BoomPoint = Evaluate(m_SplineTime);
    data.m_Position += rotate(data.m_Orientation, m_BoomPoint);
    // Look back along the boom without roll. A boom point at the pivot gives
    // no direction: the camera keeps the look-back of the last frame that
    // had one. Straight above or below the pivot there is no horizontal
    // perpendicular: the side axis is then the world's x axis.
    const float boomLength = length(m_BoomPoint);
    if (boomLength > 0.0f) {
        const Vector3 f = m_BoomPoint / boomLength;
        const float horizontal = std::sqrt(f.getX() * f.getX() + f.getZ() * f.getZ());
        const Vector3 r = horizontal > 0.0f ? Vector3(f.getZ(), 0.0f, -f.getX()) / horizontal : Vector3::xAxis();
        const Vector3 u = cross(f, r);
        m_LookBack = Quat(Matrix3(r, u, f));
    }
    data.m_Orientation = data.m_Orientation * m_LookBack;
    return 48;
}

} // namespace qf::app::gamecamera
