// Test support for plan geometry: a polygon written as its corners in tiles,
// all on the plan (z 0).
#pragma once

#include "house/gen/Poly2.h"

#include "vectormath/Vector3.h"

#include <initializer_list>
#include <utility>

namespace qf::app::test {

inline Poly2 PlanPolygon(std::initializer_list<std::pair<float, float>> corners)
{
    Poly2 polygon;
    for (const auto& [x, y] : corners)
        polygon.push_back(Vectormath::Aos::Vector3(x, y, 0.0f));
    return polygon;
}

} // namespace qf::app::test
