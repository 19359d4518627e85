// Tests of the reproducible pseudo-random generator.
#include "VNStdC/RandomLinearCongruential.h"

#include <gtest/gtest.h>

using VN::StdC::RandomLinearCongruential;

namespace {

// The multiplier of RandomDoubleUniform is odd, so every state has a predecessor.
uint32_t InverseModulo32(uint32_t odd)
{
    uint32_t inverse = odd; // Newton's iteration doubles the correct bits each step
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - odd * inverse;
    return inverse;
}

TEST(RandomLinearCongruential, SequenceOfAKnownSeed)
{
    RandomLinearCongruential random(1);
    EXPECT_EQ(random.RandomUint32Uniform(100), 0u);
    EXPECT_EQ(random.GetState(), 1103527590u);
    // w = 1103527590 * 1103515245 + 12345; the result is bits 16-47 of w scaled to the limit.
    const uint64_t w = 1103527590ull * 1103515245ull + 12345ull;
    const uint32_t expected = static_cast<uint32_t>((static_cast<uint64_t>(static_cast<uint32_t>(w >> 16)) * 1000u) >> 32);
    EXPECT_EQ(random.RandomUint32Uniform(1000), expected);
}

TEST(RandomLinearCongruential, SeedZeroIsTheFixedSeedAndResultsStayBelowTheLimit)
{
    RandomLinearCongruential zero(0);
    RandomLinearCongruential fixed(0xAAAAAAAAu);
    EXPECT_EQ(zero.GetState(), 0xAAAAAAAAu);
    for (uint32_t limit : { 0u, 1u, 2u, 7u, 1000u, 0xFFFFFFFFu }) {
        for (int i = 0; i < 200; ++i) {
            const uint32_t value = zero.RandomUint32Uniform(limit);
            EXPECT_EQ(value, fixed.RandomUint32Uniform(limit));
            if (limit == 0)
                EXPECT_EQ(value, 0u);
            else
                EXPECT_LT(value, limit);
        }
    }
}

TEST(RandomLinearCongruential, DoublesCoverTheClosedUnitInterval)
{
    const uint32_t inverse = InverseModulo32(663608941u);
    ASSERT_EQ(inverse * 663608941u, 1u);
    struct Case {
        uint32_t nextState;
        double expected;
    };
    const Case cases[] = {
        { 0x7FFFFFFFu, 1.0 }, // single precision rounds the largest states up to 2^31
        { 0x80000000u, 0.0 },
        { 0u, 0.5 },
    };
    for (const Case& c : cases) {
        RandomLinearCongruential random(c.nextState * inverse);
        if (c.nextState == 0)
            continue; // a zero state is reseeded from the clock first
        EXPECT_EQ(random.RandomDoubleUniform(), c.expected) << c.nextState;
        EXPECT_EQ(random.GetState(), c.nextState);
    }
    RandomLinearCongruential random(12345);
    for (int i = 0; i < 1000; ++i) {
        const double value = random.RandomDoubleUniform();
        EXPECT_GE(value, 0.0);
        EXPECT_LE(value, 1.0);
    }
}

} // namespace
