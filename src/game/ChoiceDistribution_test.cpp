// The weighted draw: the slot of a given draw by bisection over the running
// sums, and random draws that never reach a slot of weight 0.
#include "game/ChoiceDistribution.h"
#include "game/Random.h"

#include <gtest/gtest.h>

#include <set>

namespace qf::app {
namespace {

// Checks the weighted draw in two steps: fixed draws against the slot they must give, then seeded
// random draws through ChoiceDistribution. Weights {1, 1, 2} have the running sums 1, 2, 4, so a
// draw of 1.2 passes the first sum and stops at 2, which is slot 1.
TEST(ChoiceDistribution, DrawTakesTheFirstRunningSumNotBelowIt)
{
    struct Case {
        vnstl::vector<float> m_Weights;
        float m_Draw;
        int m_Slot;
    };
    const Case cases[] = {
        {{1, 1, 2}, 0.5f, 0}, {{1, 1, 2}, 1.0f, 0}, {{1, 1, 2}, 1.2f, 1}, {{1, 1, 2}, 2.0f, 1},
        {{1, 1, 2}, 2.5f, 2}, {{1, 1, 2}, 4.0f, 2}, {{0, 3}, 0.0f, 0},    {{0, 3}, 0.001f, 1},
        {{0, 3}, 3.0f, 1},    {{2, 0, 2}, 2.0f, 0}, {{2, 0, 2}, 2.01f, 2}, {{5}, 0.0f, 0},
        {{5}, 5.0f, 0},       {{}, 0.0f, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Random::GetSlotForDraw(c.m_Weights, c.m_Draw), c.m_Slot)
            << c.m_Weights.size() << " weights, draw " << c.m_Draw;
}

TEST(ChoiceDistribution, RandomDrawsNeverChooseAnInnerZeroWeight)
{
    Random::Seed(11);
    Random::ChoiceDistribution<int> gapped;
    // The sums are 2, 2, 4. The middle sum equals the one before it, so the search stops at slot 0
    // for draws up to 2 and at slot 2 above that.
    gapped.Add(2.0f, 10);
    gapped.Add(0.0f, 20);
    gapped.Add(2.0f, 30);
    Random::ChoiceDistribution<int> single;
    single.Add(0.5f, 99);
    std::set<int> chosen;
    for (int draw = 0; draw < 500; ++draw) {
        chosen.insert(gapped.GetItem(size_t(gapped.GetRandomSlot())));
        EXPECT_EQ(single.GetRandomSlot(), 0);
    }
    EXPECT_EQ(chosen, (std::set<int>{10, 30}));
    // An empty choice gives -1, which must not reach GetItem.
    EXPECT_EQ(Random::ChoiceDistribution<int>().GetRandomSlot(), -1) << "callers check for an empty choice";
}

} // namespace
} // namespace qf::app
