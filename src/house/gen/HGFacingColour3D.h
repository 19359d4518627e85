// The grey that shades a face of the house by the way it faces, for a house
// turned by some angle: faces turned away from the viewer light, faces
// towards the viewer dark, the sides between.
#pragma once

#include "vectormath/Vector3.h"

#include <cstdint>

namespace qf::app {

// For a face lying flat in the plan with outward normal (x, y): the normal
// turned by minus `angle` degrees gives grey level 0.95 when its y is below
// -0.5, else 0.5 when above 0.5, else 0.85 when its x is above 0.5, else
// 0.6; the colour is black blended towards white by that level, opaque, as
// an engine colour (red in the low byte).
uint32_t HGFacingColour(const Vectormath::Aos::Vector3& normal, int angle);
// The same for a face standing in the x-z plane: z stands in for y.
uint32_t HGFacingColour3D(const Vectormath::Aos::Vector3& normal, int angle);

} // namespace qf::app
