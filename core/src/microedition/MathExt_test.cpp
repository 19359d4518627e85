// Tests of the runtime's angle normalisation at the ends of its range.
#include "microedition/MathExt.h"

#include <gtest/gtest.h>

namespace {

TEST(MathExt, NormaliseAngleDegrees)
{
    struct Case {
        float degrees;
        float expected;
    };
    const Case cases[] = {
        {0.0f, 0.0f},     {180.0f, 180.0f}, {-180.0f, -180.0f}, {190.0f, -170.0f}, {540.0f, -180.0f},
        {-540.0f, 180.0f}, {900.0f, -180.0f}, {720.0f, 0.0f},     {-190.0f, 170.0f}, {359.5f, -0.5f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MathExt::normaliseAngleDegrees(c.degrees), c.expected) << c.degrees;
}

} // namespace
