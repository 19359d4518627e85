// Intersection of a ray with an axis-aligned plane.
#include "qf/math/Ray3D.h"

#include <cmath>

namespace qf::math {

using Vectormath::Aos::Vector3;

bool Ray3D::IntersectionPoint(const AAPlane3D& plane, float& t, Vector3& point) const
{
    const int axis = Axis::AxisToIndex(plane.m_Axis);
    const float start = m_Start[axis];
    float hit = 0.0f;
    if (start != plane.m_Value) {
        // A ray parallel to the plane and off it never meets it: there is no
        // t to divide out, and it fails like a plane behind the start.
        if (m_Direction[axis] == 0.0f) {
            t = -1.0f;
            return false;
        }
        hit = (plane.m_Value - start) / m_Direction[axis];
    }
    Vector3 found = m_Start + m_Direction * hit;
    found[axis] = plane.m_Value;
    // Behind the start, or so far (or from such inputs) that t or the point
    // is not finite: no usable point.
    if (!(hit >= 0.0f) || !std::isfinite(hit) || !std::isfinite(found.getX()) || !std::isfinite(found.getY()) ||
        !std::isfinite(found.getZ())) {
        t = -1.0f;
        return false;
    }
    t = hit;
    point = found;
    return true;
}

bool Ray3D::IntersectionPoint(const AAPlane3D& plane, Vector3& point) const
{
    float t;
    return IntersectionPoint(plane, t, point);
}

} // namespace qf::math
