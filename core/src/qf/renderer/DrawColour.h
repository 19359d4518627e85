// The constant colour of one draw, shared by the plain draw and the colour
// baked into a merged batch's vertices.
#pragma once

#include <cstdint>

namespace m3g {

class Appearance;
struct MeshExtensions;

// Writes RGBA: the appearance's colour with its alpha times `alpha` and the
// appearance's alpha gain (white with `alpha` without an appearance), times
// the extension factors when given and, unless it is opaque white, the
// default colour `defaultArgb`'s channels / 255.
void ComputeDrawColour(const Appearance* appearance, const MeshExtensions* extensions, uint32_t defaultArgb,
                       float alpha, float rgba[4]);

} // namespace m3g
