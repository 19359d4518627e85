// Test support: the blending table as the renderer's tests expect it, one
// case per blending value of the table and a few outside it, so that the
// recorder test and the pixel test check the same table.
#pragma once

#include "platform/opengles/GLTypes.h"

#include <cstdint>

namespace m3g::test {

struct BlendingCase {
    int blending;
    // The BlendFunc factors; 0, 0 for blending off.
    uint32_t source;
    uint32_t destination;

    bool Blends() const { return source != 0 || destination != 0; }
};

inline constexpr BlendingCase kBlendingCases[] = {
    {64, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {65, GL_SRC_ALPHA, GL_ONE},
    {66, GL_DST_COLOR, GL_ZERO},
    {67, GL_DST_COLOR, GL_SRC_COLOR},
    {68, 0, 0},
    {69, GL_ONE, GL_ONE},
    {70, GL_ZERO, GL_SRC_ALPHA},
    {71, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
    {72, 0, 0},
    {75, 0, 0},
    {79, 0, 0},
    {80, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA},
    {81, GL_DST_COLOR, GL_ONE},
    {82, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR},
    {83, GL_SRC_COLOR, GL_ONE},
    {84, GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR},
    {85, GL_ONE, GL_ONE_MINUS_SRC_COLOR},
    {86, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA},
    {87, GL_ONE_MINUS_SRC_ALPHA, GL_ONE},
    {63, 0, 0},
    {1000, 0, 0},
};

} // namespace m3g::test
