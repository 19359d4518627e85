// The game's two kinds of draws over the engine's generator: pinned
// sequences worked out from the generator's formula, the ends of each range,
// and steps taken from several threads at once.
#include "game/Random.h"
#include "game/RandomGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <thread>
#include <vector>

namespace {

using qf::app::RandomGenerator;
namespace Random = qf::app::Random;

TEST(Random, PinnedDrawsFollowTheGeneratorFormula)
{
    // Per seed: three GetInt (0, 1000), two GetBool, one GetPercent, one
    // GetFloat (10, 20), then the state.
    struct Case {
        uint32_t m_Seed;
        int m_Ints[3];
        bool m_Bools[2];
        int m_Percent;
        float m_Float;
        uint32_t m_State;
    };
    const Case cases[] = {
        { 1, { 0, 350, 746 }, { true, false }, 37, 15.478700637817383f, 0x0c4135c7u },
        // 0 stands for 0xAAAAAAAA.
        { 0, { 537, 153, 290 }, { true, true }, 11, 10.931076049804688f, 0x97d5e614u },
        { 12345, { 48, 995, 431 }, { true, true }, 27, 13.004120826721191f, 0xcce7cedfu },
    };
    for (const Case& c : cases) {
        Random::Seed(c.m_Seed);
        for (int expected : c.m_Ints)
            EXPECT_EQ(Random::GetInt(0, 1000), expected) << c.m_Seed;
        for (bool expected : c.m_Bools)
            EXPECT_EQ(Random::GetBool(), expected) << c.m_Seed;
        EXPECT_EQ(Random::GetPercent(), c.m_Percent) << c.m_Seed;
        EXPECT_EQ(Random::GetFloat(10.0f, 20.0f), c.m_Float) << c.m_Seed;
        EXPECT_EQ(Random::s_Rng.GetState(), c.m_State) << c.m_Seed;
    }
    Random::Seed(0);
    EXPECT_EQ(Random::s_Rng.GetState(), 0xAAAAAAAAu);
}

TEST(Random, GetBoolIsBit47OfTheStepValue)
{
    for (uint32_t seed : { 1u, 7u, 0x80000000u, 0xDEADBEEFu }) {
        Random::Seed(seed);
        for (int i = 0; i < 64; ++i) {
            const uint32_t state = Random::s_Rng.GetState();
            const uint64_t value = uint64_t(state) * 1103515245u + 12345u;
            EXPECT_EQ(Random::GetBool(), ((value >> 47) & 1u) != 0) << seed << " step " << i;
        }
    }
}

TEST(Random, EqualEndsGiveLowButTheStaticGeneratorStillSteps)
{
    Random::Seed(12345);
    EXPECT_EQ(Random::GetInt(5, 5), 5);
    EXPECT_NE(Random::s_Rng.GetState(), 12345u) << "GetInt steps even without a range";
    const uint32_t afterEqual = Random::s_Rng.GetState();
    EXPECT_EQ(Random::GetInt(9, 3), 9) << "a reversed range gives low";
    EXPECT_NE(Random::s_Rng.GetState(), afterEqual);

    RandomGenerator application(12345);
    EXPECT_EQ(application.DrawInclusive(5, 5), 5);
    EXPECT_EQ(application.GetState(), 12345u) << "the inclusive draw takes no step without a range";
}

TEST(Random, ExclusiveAndInclusiveDrawsReachTheirEnds)
{
    Random::Seed(77);
    RandomGenerator application(77);
    bool inclusiveSeen[2] = {};
    std::set<int> dice;
    for (int i = 0; i < 400; ++i) {
        EXPECT_EQ(Random::GetInt(0, 1), 0) << "high is excluded";
        const int coin = application.DrawInclusive(0, 1);
        ASSERT_TRUE(coin == 0 || coin == 1);
        inclusiveSeen[coin] = true;
        dice.insert(application.DrawInclusive(1, 6));
        const int percent = Random::GetPercent();
        ASSERT_GE(percent, 0);
        ASSERT_LE(percent, 99);
        const int extreme = application.DrawInclusive(INT_MIN, INT_MAX);
        (void)extreme; // the full range wraps to a span of 0 without overflow
    }
    EXPECT_TRUE(inclusiveSeen[0] && inclusiveSeen[1]);
    EXPECT_EQ(dice, (std::set<int> { 1, 2, 3, 4, 5, 6 }));

    // Pinned: the inclusive draw adds one to the span.
    RandomGenerator pinned(12345);
    const int expected[] = { 1, 6, 3 };
    for (int value : expected)
        EXPECT_EQ(pinned.DrawInclusive(1, 6), value);
}

TEST(Random, GetFloatStaysWithinBothEnds)
{
    struct Case {
        float m_Low;
        float m_High;
    };
    const Case cases[] = { { 0.0f, 1.0f }, { -3.5f, 2.25f }, { 1e-7f, 2e-7f }, { 100.0f, 100.0f } };
    Random::Seed(4242);
    for (const Case& c : cases)
        for (int i = 0; i < 2000; ++i) {
            const float value = Random::GetFloat(c.m_Low, c.m_High);
            ASSERT_GE(value, c.m_Low);
            ASSERT_LE(value, c.m_High);
        }
    // A state whose multiplicative step lands just under 2^31 gives a
    // fraction of exactly 1, and so high itself.
    uint32_t inverse = 0x278DDE6Du;
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - 0x278DDE6Du * inverse;
    ASSERT_EQ(uint32_t(inverse * 0x278DDE6Du), 1u);
    Random::Seed(0x7FFFFFF0u * inverse);
    EXPECT_EQ(Random::GetFloat(2.0f, 3.0f), 3.0f);
    Random::Seed(0x7FFFFFF0u * inverse);
    EXPECT_EQ(Random::s_Rng.RandomDoubleUniform(), 1.0);
}

TEST(RandomGenerator, StepsFromSeveralThreadsAreNeitherLostNorRepeated)
{
    // Every step's new state is the next one of the single sequence: a step
    // lost to a race shows as a repeated state and a missing one.
    constexpr int kThreads = 4;
    constexpr int kSteps = 5000;
    RandomGenerator shared(99);
    std::vector<std::vector<uint32_t>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&shared, &seen, t] {
            for (int i = 0; i < kSteps; ++i)
                seen[size_t(t)].push_back(uint32_t(shared.Step()));
        });
    for (std::thread& thread : threads)
        thread.join();

    std::vector<uint32_t> all;
    for (const std::vector<uint32_t>& part : seen)
        all.insert(all.end(), part.begin(), part.end());
    std::sort(all.begin(), all.end());
    RandomGenerator single(99);
    std::vector<uint32_t> expected;
    for (int i = 0; i < kThreads * kSteps; ++i)
        expected.push_back(uint32_t(single.Step()));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
    EXPECT_EQ(shared.GetState(), single.GetState());
}

TEST(Random, StaticDrawsFromSeveralThreadsKeepTheSequence)
{
    // The loading thread and the run-loop thread draw at once: the states
    // they leave behind are those of the single sequence.
    constexpr int kThreads = 3;
    constexpr int kDraws = 3000;
    Random::Seed(321);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < kDraws; ++i) {
                const int value = Random::GetInt(0, 10);
                if (value < 0 || value >= 10)
                    ADD_FAILURE() << value;
                Random::GetBool();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    RandomGenerator single(321);
    for (int i = 0; i < kThreads * kDraws * 2; ++i)
        single.Step();
    EXPECT_EQ(Random::s_Rng.GetState(), single.GetState());
}

} // namespace
