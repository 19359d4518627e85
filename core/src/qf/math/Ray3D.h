// A ray (start point and a direction of any length) and where it meets an
// axis-aligned plane, for picking and placement on floors and walls.
#pragma once

#include "qf/math/AAPlane3D.h"
#include "vectormath/Vector3.h"

namespace qf::math {

struct Ray3D {
    Ray3D(const Vectormath::Aos::Vector3& start, const Vectormath::Aos::Vector3& direction)
        : m_Start(start), m_Direction(direction)
    {
    }

    // Finds the point start + t * direction on `plane` with t >= 0, its
    // coordinate on the plane's axis set exactly to the plane's value. On
    // success writes t and the point and returns true. When the plane lies
    // behind the start, or the ray runs parallel to it without starting on
    // it, or the point would not be finite, writes -1 to t, leaves `point`
    // alone and returns false.
    bool IntersectionPoint(const AAPlane3D& plane, float& t, Vectormath::Aos::Vector3& point) const;
    bool IntersectionPoint(const AAPlane3D& plane, Vectormath::Aos::Vector3& point) const;

    Vectormath::Aos::Vector3 m_Start;
    Vectormath::Aos::Vector3 m_Direction;
};

} // namespace qf::math
