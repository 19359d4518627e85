// Tests of the three-axis Hermite filter: each axis moves as a filter of its
// own would.
#include "app/HermiteVectorFilter.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

constexpr float kHermiteStep = 0.001f;

// The value change over one small step, divided by the step.
float HermiteRate(HermiteFilter filter)
{
    const float before = filter.GetValue();
    filter.Update(kHermiteStep);
    return (filter.GetValue() - before) / kHermiteStep;
}

TEST(HermiteVectorFilter, AxesMoveIndependently)
{
    HermiteVectorFilter filter;
    filter.GetAxis(0).SetTargetValue(10.0f, 1.0f);
    filter.GetAxis(1).SetTargetValue(-2.0f, 0.0f);
    filter.Update(0.5f);
    EXPECT_FLOAT_EQ(filter.GetAxis(0).GetValue(), 5.0f);
    EXPECT_FLOAT_EQ(filter.GetAxis(1).GetValue(), -2.0f);
    EXPECT_FLOAT_EQ(filter.GetAxis(2).GetValue(), 0.0f);
}

// A vector filter whose axes rest only counts their time; it must move
// exactly as three filters updated one by one would, through rests,
// retargets after a rest and steps back in time.
TEST(HermiteVectorFilter, MovesExactlyAsItsAxesAloneThroughRestsAndRetargets)
{
    struct Step {
        const char* m_What;
        int m_Axis; // -1: an update by m_Value seconds
        float m_Value;
        float m_Duration;
    };
    const Step steps[] = {
        { "first update", -1, 0.016f, 0.0f },
        { "rest", -1, 0.016f, 0.0f },
        { "rest", -1, 0.5f, 0.0f },
        { "retarget y after a rest", 1, 8.0f, 0.25f },
        { "under way", -1, 0.1f, 0.0f },
        { "ended", -1, 0.3f, 0.0f },
        { "rest", -1, 0.016f, 0.0f },
        { "back in time while resting", -1, -0.2f, 0.0f },
        { "on again", -1, 0.016f, 0.0f },
        { "retarget x over nothing", 0, -3.0f, 0.0f },
        { "jumped", -1, 0.016f, 0.0f },
        { "retarget z after a long rest", 2, 5.0f, 1.0f },
        { "under way", -1, 0.016f, 0.0f },
        { "under way", -1, 0.016f, 0.0f },
    };
    HermiteVectorFilter filter;
    HermiteFilter alone[3];
    for (int axis = 0; axis < 3; ++axis) {
        filter.GetAxis(axis).SetTargetValue(float(axis + 1), 0.5f);
        alone[axis].SetTargetValue(float(axis + 1), 0.5f);
    }
    // Up to the first step's rest, then long in it.
    for (int frame = 0; frame < 100; ++frame) {
        filter.Update(0.016f);
        for (HermiteFilter& axis : alone)
            axis.Update(0.016f);
    }
    for (const Step& step : steps) {
        SCOPED_TRACE(step.m_What);
        if (step.m_Axis < 0) {
            filter.Update(step.m_Value);
            for (HermiteFilter& axis : alone)
                axis.Update(step.m_Value);
        } else {
            filter.GetAxis(step.m_Axis).SetTargetValue(step.m_Value, step.m_Duration);
            alone[step.m_Axis].SetTargetValue(step.m_Value, step.m_Duration);
        }
        for (int axis = 0; axis < 3; ++axis) {
            const HermiteVectorFilter& read = filter;
            EXPECT_EQ(read.GetAxis(axis).GetValue(), alone[axis].GetValue()) << "axis " << axis;
            EXPECT_EQ(HermiteRate(read.GetAxis(axis)), HermiteRate(alone[axis])) << "axis " << axis;
        }
    }
}

} // namespace
} // namespace qf
