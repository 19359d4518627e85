// Tests of the 48-bit generator against the C library's drand48 family,
// which runs the same recurrence: whole ints, the two bounded paths and floats.
#include "microedition/JRandom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {

// The drand48 state that JRandom(seed) starts from.
struct Reference {
    explicit Reference(long long seed)
    {
        const uint64_t scrambled = (static_cast<uint64_t>(seed) ^ 0x5DEECE66DULL) & ((uint64_t(1) << 48) - 1);
        for (int i = 0; i < 3; ++i)
            m_State[i] = static_cast<unsigned short>(scrambled >> (16 * i));
    }
    // The top 32 bits of the next state, as a signed int.
    int32_t Next32() { return static_cast<int32_t>(jrand48(m_State)); }
    // The top `bits` bits of the next state.
    uint32_t NextBits(int bits) { return static_cast<uint32_t>(Next32()) >> (32 - bits); }

    unsigned short m_State[3];
};

TEST(JRandom, IntsFollowTheDrand48Recurrence)
{
    for (long long seed : {0LL, 42LL, -1LL, 0x123456789ABCLL}) {
        midp::JRandom random(seed);
        Reference reference(seed);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(random.NextInt(), reference.Next32()) << "seed " << seed << " draw " << i;
    }
    // The familiar first value of seed 42.
    EXPECT_EQ(midp::JRandom(42).NextInt(), -1170105035);
}

TEST(JRandom, BoundedDrawsTakeTheirPath)
{
    midp::JRandom random(7);
    Reference reference(7);
    for (int i = 0; i < 200; ++i) {
        // Power of two: the top three bits of a 31-bit draw.
        ASSERT_EQ(random.NextInt(8), static_cast<int32_t>(reference.NextBits(31) >> 28)) << i;
        // Otherwise the remainder of a 31-bit draw (rejections are rarer than
        // one in 200 million for a bound of 10).
        ASSERT_EQ(random.NextInt(10), static_cast<int32_t>(reference.NextBits(31) % 10)) << i;
    }
    // A bound of 0 yields 0 and still advances the state.
    EXPECT_EQ(random.NextInt(0), 0);
    reference.NextBits(31);
    EXPECT_EQ(random.NextInt(), reference.Next32());
}

TEST(JRandom, RejectionKeepsLargeBoundsUniform)
{
    // Half of all 31-bit draws fall in the incomplete last span of this
    // bound and are drawn again; every result still lies below it.
    const int32_t bound = (1 << 30) + 1;
    midp::JRandom random(3);
    Reference reference(3);
    for (int i = 0; i < 100; ++i) {
        int32_t expected;
        for (;;) {
            const int32_t bits = static_cast<int32_t>(reference.NextBits(31));
            expected = bits % bound;
            if (static_cast<int64_t>(bits) - expected + (bound - 1) <= INT32_MAX)
                break;
        }
        const int32_t value = random.NextInt(bound);
        ASSERT_EQ(value, expected) << i;
        ASSERT_LT(value, bound);
    }
}

TEST(JRandom, FloatsAreTheTop24BitsScaled)
{
    midp::JRandom random(99);
    Reference reference(99);
    for (int i = 0; i < 100; ++i) {
        const float value = random.NextFloat();
        ASSERT_EQ(value, static_cast<float>(reference.NextBits(24)) / 16777216.0f) << i;
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 1.0f);
    }
}

TEST(JRandom, EqualSeedsGiveEqualSequences)
{
    midp::JRandom a(1234);
    midp::JRandom b(5678);
    b.SetSeed(1234);
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(a.NextInt(), b.NextInt());
        ASSERT_EQ(a.NextInt(1000), b.NextInt(1000));
        ASSERT_EQ(a.NextFloat(), b.NextFloat());
    }
}

} // namespace
