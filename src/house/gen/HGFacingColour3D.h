// The grey that shades an outside wall by the way it faces: walls facing the
// viewer's side darker, walls facing away lighter.
#pragma once

#include "qf/math/Color.h"
#include "vectormath/Vector3.h"

namespace qf::app {

// With the horizontal normal turned by minus `angle` degrees, f its z and h
// its x: grey level 0.95 when f < -0.5, 0.5 when f > 0.5, else 0.85 when
// h > 0.5 and 0.6 otherwise; black interpolated towards white by it.
qf::Color HGFacingColour3D(const Vectormath::Aos::Vector3& normal, float angle);

} // namespace qf::app
