// An axis-aligned plane: the points whose coordinate on one axis equals a
// value.
#pragma once

#include "qf/math/Axis.h"

namespace qf::math {

struct AAPlane3D {
    AAPlane3D(Axis::AxisFlag axis, float value) : m_Axis(axis), m_Value(value) {}

    // One axis; when several bits are set, the first of x, y, z counts.
    Axis::AxisFlag m_Axis;
    float m_Value;
};

} // namespace qf::math
