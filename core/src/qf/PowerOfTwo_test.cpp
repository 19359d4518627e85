// The two power-of-two helpers of the system unit.
#include "qf/System.h"

#include <gtest/gtest.h>

namespace {

// Checks two 32-bit helpers against tables: one rounds up to a power of two, the other gives the
// exponent after rounding down.
TEST(PowerOfTwo, NextPowerOfTwo)
{
    struct Case {
        uint32_t x;
        uint32_t expected;
    };
    // Above 0x80000000 the next power would be 2^32, which does not fit, so the result is 0.
    const Case cases[] = {
        {0, 0}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {64, 64}, {1024, 1024}, {1025, 2048},
        {0x80000000u, 0x80000000u}, {0x80000001u, 0}, {0xFFFFFFFFu, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qf::NextPowerOfTwo(c.x), c.expected) << c.x;
}

TEST(PowerOfTwo, LogNextPowerOfTwo)
{
    struct Case {
        uint32_t x;
        uint32_t expected;
    };
    // 9 lies between 8 and 16 and gives 3; 0 has no logarithm and gives 0.
    const Case cases[] = {
        {0, 0}, {1, 0}, {2, 1}, {3, 1}, {8, 3}, {9, 3}, {255, 7}, {256, 8},
        {1024, 10}, {65535, 15}, {65536, 16}, {0x80000000u, 31}, {0xFFFFFFFFu, 31},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qf::LogNextPowerOfTwo(c.x), c.expected) << c.x;
}

} // namespace
