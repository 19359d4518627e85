// The slab test of a picking ray against an axis-aligned box.
#include "house/CameraRay.h"

#include <algorithm>
#include <cmath>

namespace qf::app {

bool CameraRay::HitsBox(const Vectormath::Aos::Point3& minimum, const Vectormath::Aos::Point3& maximum,
                        float& distance, float epsilon) const
{
    float enter = -INFINITY;
    float leave = INFINITY;
    for (int axis = 0; axis < 3; ++axis) {
        const float start = m_Start[axis];
        const float direction = m_Direction[axis];
        const float low = minimum[axis] - epsilon;
        const float high = maximum[axis] + epsilon;
        if (direction == 0.0f) {
            // Parallel to this pair of faces: inside the slab the axis
            // decides nothing, outside it the ray misses.
            if (start < low || start > high)
                return false;
            continue;
        }
        const float inverse = 1.0f / direction;
        float t0 = (low - start) * inverse;
        float t1 = (high - start) * inverse;
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    // The first point of the box along the ray, or the ray's own start when
    // it begins inside; a hit at exactly the distance an earlier hit
    // lowered m_Far to still counts.
    const float hit = enter > m_Near ? enter : leave;
    if (!(hit > m_Near && hit <= m_Far))
        return false;
    distance = hit;
    return true;
}

} // namespace qf::app
