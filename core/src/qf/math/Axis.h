// Axis flags: a set of the three coordinate axes as bits, and the index of
// the axis a single flag names.
#pragma once

#include <cstdint>

namespace qf::math::Axis {

enum AxisFlag : uint32_t {
    X = 1,
    Y = 2,
    Z = 4,
};

// The number of axes set in `flags`; other bits are ignored.
int Count(uint32_t flags);
// 0, 1 or 2 for the first of x, y, z set in `flag`; 0 when none is.
int AxisToIndex(uint32_t flag);

} // namespace qf::math::Axis
