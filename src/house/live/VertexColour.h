// The house speaks ARGB words (tints, facing shades), while vertex colours
// are engine colours with red in the low byte; the two differ by the red
// and blue bytes, so one swap converts either way.
#pragma once

#include <cstdint>

namespace qf::app {

constexpr uint32_t VertexColourFromARGB(uint32_t argb)
{
    return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}

constexpr uint32_t ARGBFromVertexColour(uint32_t colour)
{
    return VertexColourFromARGB(colour);
}

} // namespace qf::app
