// The house speaks ARGB words (tints, facing shades), while vertex colours
// are engine colours with red in the low byte; the two differ by the red
// and blue bytes, so one swap converts either way.
#pragma once

#include "qf/math/Color.h"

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

// An ARGB word as an engine colour, for the blends.
constexpr qf::Color ColourFromARGB(uint32_t argb)
{
    return qf::Color(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24));
}

} // namespace qf::app
