// A ray from the camera into the world, as picking tests it against floors,
// walls and meshes: start point, direction (not normalised) and the range of
// distances along it in which a hit counts.
#pragma once

#include "vectormath/Point3.h"
#include "vectormath/Vector3.h"

#include <cfloat>

namespace qf::app {

struct CameraRay {
    Vectormath::Aos::Point3 m_Start{0.0f, 0.0f, 0.0f};
    Vectormath::Aos::Vector3 m_Direction{0.0f, 0.0f, -1.0f};
    // A hit at distance d counts when m_Near < d and d does not pass m_Far;
    // a caller lowers m_Far to each hit it accepts.
    float m_Near = 0.0f;
    float m_Far = FLT_MAX;

    Vectormath::Aos::Point3 GetPoint(float distance) const { return m_Start + m_Direction * distance; }

    // The slab test against the axis-aligned box of the two corners: true
    // when the ray's first point in the box (its start, when it begins
    // inside) lies at a distance d with m_Near < d <= m_Far; `distance` is
    // then d. A ray that only grazes the box along a face counts. The box
    // is first grown by `epsilon` on every side, so that a hit on an edge
    // is not lost to rounding. This is the one ray-box test of the game.
    bool HitsBox(const Vectormath::Aos::Point3& minimum, const Vectormath::Aos::Point3& maximum,
                 float& distance, float epsilon = 0.0f) const;
};

} // namespace qf::app
