// Narrowing of 64-bit values to 32 bits that holds a value beyond the
// narrower range at its nearest end instead of wrapping: sums, products and
// differences of times, counts, amounts and tiles are formed wide and come
// back within reach this way.
#pragma once

#include <cstdint>
#include <limits>

namespace qf {

// `value` when int32_t holds it; otherwise the end of int32_t's range on its
// side.
constexpr int32_t SaturateToInt32(int64_t value)
{
    constexpr int64_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int64_t highest = std::numeric_limits<int32_t>::max();
    return value < lowest ? int32_t(lowest) : value > highest ? int32_t(highest) : int32_t(value);
}

} // namespace qf
