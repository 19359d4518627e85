// An axis-aligned bounding box given by its minimum and maximum corners.
#pragma once

#include "vectormath/Vector3.h"

#include <cfloat>

namespace qf::math {

struct AABB {
    // The empty box: its minimum is the largest float and its maximum the
    // most negative, so that growing it by any point makes it that point.
    AABB() : m_Min(FLT_MAX), m_Max(-FLT_MAX) {}
    AABB(const Vectormath::Aos::Vector3& min, const Vectormath::Aos::Vector3& max) : m_Min(min), m_Max(max) {}

    Vectormath::Aos::Vector3 GetCenter() const;
    // Maximum minus minimum per axis; for the empty box minus infinity.
    Vectormath::Aos::Vector3 GetDimensions() const;

    Vectormath::Aos::Vector3 m_Min;
    Vectormath::Aos::Vector3 m_Max;
};

} // namespace qf::math
