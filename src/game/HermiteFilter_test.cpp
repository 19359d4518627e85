// Tests of the Hermite smoothing filter: a retarget under way keeps the value
// and its rate, a curve of no duration jumps, an ended curve rests.
#include "game/HermiteFilter.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

// Checks the filter from outside, through its value and a rate measured over one small step. The
// cases cover a retarget in mid-curve, a duration of zero and a retarget after the end. Each sets
// a target, advances the clock with Update and then reads the value, since setting a target alone
// leaves the value as it was.
constexpr float kHermiteStep = 0.001f;

// The value change over one small step, divided by the step.
float HermiteRate(HermiteFilter filter)
{
    // The filter arrives by value, so the measuring step moves a copy and the caller's clock stays
    // put.
    const float before = filter.GetValue();
    filter.Update(kHermiteStep);
    return (filter.GetValue() - before) / kHermiteStep;
}

TEST(HermiteFilter, RetargetHalfWayKeepsValueAndRateContinuous)
{
    struct Case {
        const char* m_Name;
        float m_NewTarget;
        float m_NewDuration;
    };
    const Case cases[] = {
        { "further on, slower", 20.0f, 2.0f },
        { "back the other way", -10.0f, 1.0f },
        { "the same target again", 10.0f, 0.5f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        HermiteFilter filter;
        filter.SetTargetValue(10.0f, 1.0f);
        filter.Update(0.5f);
        ASSERT_FLOAT_EQ(filter.GetValue(), 5.0f) << "half-way along the eased curve";
        const HermiteFilter untouched = filter;
        const float rateBefore = HermiteRate(untouched);
        // At half-way the slope is 10 * 6 * 0.5 * 0.5 = 15 units per second.
        EXPECT_NEAR(rateBefore, 15.0f, 0.05f);

        filter.SetTargetValue(c.m_NewTarget, c.m_NewDuration);
        // A step of zero evaluates the new curve at progress 0, where only the old value counts.
        filter.Update(0.0f);
        EXPECT_FLOAT_EQ(filter.GetValue(), 5.0f);
        EXPECT_NEAR(HermiteRate(filter), rateBefore, 0.1f);

        filter.Update(c.m_NewDuration);
        EXPECT_FLOAT_EQ(filter.GetValue(), c.m_NewTarget);
    }
}

TEST(HermiteFilter, DurationZeroJumpsOnTheNextUpdate)
{
    HermiteFilter filter;
    filter.SetTargetValue(4.0f, 1.0f);
    filter.Update(0.25f);
    filter.SetTargetValue(-7.5f, 0.0f);
    // Start and end coincide here, so even a zero step takes the branch that holds the end.
    filter.Update(0.0f);
    EXPECT_FLOAT_EQ(filter.GetValue(), -7.5f);
    filter.Update(0.016f);
    EXPECT_FLOAT_EQ(filter.GetValue(), -7.5f);
}

TEST(HermiteFilter, AfterItsEndTheValueRestsAndARetargetStartsAtRest)
{
    HermiteFilter filter;
    filter.SetTargetValue(3.0f, 0.5f);
    filter.Update(0.4f);
    filter.Update(0.4f);
    EXPECT_FLOAT_EQ(filter.GetValue(), 3.0f);
    filter.Update(10.0f);
    EXPECT_FLOAT_EQ(filter.GetValue(), 3.0f);
    filter.SetTargetValue(9.0f, 1.0f);
    // The first step of the new curve gains about 6 * 3 * 0.001 squared, a rate near 0.018, hence
    // the tolerance.
    EXPECT_NEAR(HermiteRate(filter), 0.0f, 0.05f);
}

} // namespace
} // namespace qf
