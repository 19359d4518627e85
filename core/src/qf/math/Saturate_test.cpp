// Tests of the saturating narrowing to 32 bits.
#include "qf/math/Saturate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// Feeds a table of 64-bit values through the narrowing at run time and repeats one case beyond the
// upper end at compile time.
TEST(Saturate, ValuesWithinTheRangeStayAndOthersStopAtItsEnds)
{
    // The limits are kept in 64 bits so that one step beyond them can be formed without overflow.
    constexpr int64_t kLowest = std::numeric_limits<int32_t>::min();
    constexpr int64_t kHighest = std::numeric_limits<int32_t>::max();
    struct Case {
        int64_t value;
        int32_t expected;
    };
    // The low 32 bits of 2^32 are zero, so a plain cast would give 0 where the upper end is
    // expected.
    const Case cases[] = {
        {0, 0},
        {1, 1},
        {-1, -1},
        {123456789, 123456789},
        {-123456789, -123456789},
        {kHighest, int32_t(kHighest)},
        {kLowest, int32_t(kLowest)},
        {kHighest + 1, int32_t(kHighest)},
        {kLowest - 1, int32_t(kLowest)},
        {int64_t(1) << 32, int32_t(kHighest)},
        {-(int64_t(1) << 32), int32_t(kLowest)},
        {std::numeric_limits<int64_t>::max(), int32_t(kHighest)},
        {std::numeric_limits<int64_t>::min(), int32_t(kLowest)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qf::SaturateToInt32(c.value), c.expected) << c.value;
    // Fails the build if the function stops being usable in constant expressions.
    static_assert(qf::SaturateToInt32(kHighest + 1) == int32_t(kHighest));
}

} // namespace
