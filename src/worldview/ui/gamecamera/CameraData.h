// The camera state that flows through a profile's controllers each frame:
// projection, orientation, position and the view frustum built from them.
#pragma once

#include "worldview/ui/gamecamera/Frustum.h"

#include "vectormath/Matrix4.h"
#include "vectormath/Point3.h"
#include "vectormath/Quat.h"

#include <cmath>

namespace qf::app::gamecamera {

struct CameraData {
    // Column-major; written by the projection controller.
    Vectormath::Aos::Matrix4 m_Projection = Vectormath::Aos::Matrix4::identity();
    // Camera to world; the camera looks along its local -Z with +Y up.
    Vectormath::Aos::Quat m_Orientation = Vectormath::Aos::Quat::identity();
    Vectormath::Aos::Point3 m_Position{0.0f, 0.0f, 0.0f};
    // The planes of the last projection update.
    Frustum m_Frustum;

    // Identity orientation and zero position: where every frame starts.
    void ResetPose()
    {
        m_Orientation = Vectormath::Aos::Quat::identity();
        m_Position = Vectormath::Aos::Point3(0.0f, 0.0f, 0.0f);
    }

    // Radians, from the orientation.
    float GetYaw() const
    {
        const float x = m_Orientation.getX(), y = m_Orientation.getY(), z = m_Orientation.getZ();
        const float w = m_Orientation.getW();
        return std::atan2(2.0f * (y * w - z * x), 1.0f - 2.0f * (y * y + z * z));
    }
    float GetPitch() const
    {
        const float x = m_Orientation.getX(), y = m_Orientation.getY(), z = m_Orientation.getZ();
        const float w = m_Orientation.getW();
        return std::atan2(2.0f * (x * w + y * z), w * w - x * x - y * y + z * z);
    }

    // Camera to world: the orientation's rotation with the position as translation.
    Vectormath::Aos::Matrix4 GetWorldMatrix() const
    {
        return Vectormath::Aos::Matrix4(Vectormath::Aos::Matrix3(m_Orientation), Vectormath::Aos::Vector3(m_Position));
    }
};

// The camera's spherical blend of two orientations by `s`, along the shorter
// arc: when the two point apart, `from` is turned round (all four
// components), so the result has the sign of `to`'s side. Orientations
// closer than the 0.999 threshold blend linearly; nothing is renormalised.
inline Vectormath::Aos::Quat CameraSlerp(const Vectormath::Aos::Quat& from, const Vectormath::Aos::Quat& to, float s)
{
    Vectormath::Aos::Quat start = from;
    float cosine = dot(from, to);
    if (cosine < 0.0f) {
        start = -start;
        cosine = -cosine;
    }
    float weightFrom = 1.0f - s;
    float weightTo = s;
    if (cosine < 0.999f) {
        const float angle = std::acos(cosine);
        const float inverseSine = 1.0f / std::sin(angle);
        weightFrom = std::sin((1.0f - s) * angle) * inverseSine;
        weightTo = std::sin(s * angle) * inverseSine;
    }
    return start * weightFrom + to * weightTo;
}

} // namespace qf::app::gamecamera
