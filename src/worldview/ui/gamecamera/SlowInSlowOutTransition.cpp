// The eased blend of position, orientation, projection and frustum.
#include "worldview/ui/gamecamera/SlowInSlowOutTransition.h"

#include "worldview/ui/gamecamera/CameraData.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qf::app::gamecamera {

using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

float SlowInSlowOutTransition::Ease(float t)
{
    const float pi = std::numbers::pi_v<float>;
    const float angle = pi * t;
    // Two forms of (1 - cos(pi t)) / 2, each exact at its own end.
    if (angle < pi * 0.5f)
        return 0.5f + -0.5f * std::cos(angle);
    return 0.5f * (std::cos(angle - pi) + 1.0f);
}

int SlowInSlowOutTransition::Update(const CameraData& from, const CameraData& to, CameraData& out, float dt)
{
    m_Elapsed = std::min(m_Elapsed + dt, m_Duration);
    // A duration of 0 or less has nothing to blend over: the new profile's
    // output at once.
    const float s = m_Duration > 0.0f ? Ease(m_Elapsed / m_Duration) : 1.0f;

    out.m_Position = from.m_Position + (to.m_Position - from.m_Position) * s;

    // Along the shorter arc; nearly equal orientations blend straight.
    out.m_Orientation = CameraSlerp(from.m_Orientation, to.m_Orientation, s);

    out.m_Projection = to.m_Projection;

    for (int i = 0; i < Frustum::kPlaneCount; ++i) {
        const Vector4& a = from.m_Frustum.GetPlane(i);
        const Vector4& b = to.m_Frustum.GetPlane(i);
        const Vector3 blended = slerp(s, a.getXYZ(), b.getXYZ());
        const float blendedLength = length(blended);
        // Planes that were never set up stay zero instead of dividing by it.
        const Vector3 normal = blendedLength > 0.0f ? blended / blendedLength : blended;
        out.m_Frustum.SetPlane(i, Vector4(normal, a.getW() + s * (b.getW() - a.getW())));
    }

    if (m_Elapsed < m_Duration)
        return 0;
    if (m_OnEnd) {
        // Cleared first, so that a callback may set the next one.
        std::function<void()> callback = std::move(m_OnEnd);
        m_OnEnd = nullptr;
        callback();
    }
    return 1;
}

} // namespace qf::app::gamecamera
