// The facing shades: the grey level by the turned normal, for faces in the
// plan and faces standing upright.
#include "house/gen/HGFacingColour3D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qf::app {
namespace {

using Vectormath::Aos::Vector3;

// Levels 0.95, 0.85, 0.6 and 0.5 of 255, truncated: 242, 216, 153, 127.
constexpr uint32_t kAway = 0xFFF2F2F2u, kSide = 0xFFD8D8D8u, kOther = 0xFF999999u, kToward = 0xFF7F7F7Fu;

// The cases fix the limits and their order as well as the four levels. With y exactly -0.5 the
// strict comparison fails, and x = 0.866 then decides for the side grey. At angle 0 the turn
// leaves the normal as it is, so that boundary is met exactly.
TEST(HGFacingColour, GreyLevelFollowsTheTurnedPlanNormal)
{
    struct Case {
        const char* what;
        Vector3 normal;
        int angle;
        uint32_t colour;
    };
    const Case cases[] = {
        {"y below -0.5", Vector3(0, -1, 0), 0, kAway},
        {"y above 0.5", Vector3(0, 1, 0), 0, kToward},
        {"x above 0.5", Vector3(1, 0, 0), 0, kSide},
        {"x below", Vector3(-1, 0, 0), 0, kOther},
        {"y at -0.5 is not below it", Vector3(0.8660254f, -0.5f, 0), 0, kSide},
        {"y decides before x", Vector3(0.70710678f, 0.70710678f, 0), 0, kToward},
        {"z is ignored", Vector3(0, 0, -1), 0, kOther},
        {"turned by minus the angle: +x becomes -y", Vector3(1, 0, 0), 90, kAway},
        {"turned by minus the angle: +y becomes +x", Vector3(0, 1, 0), 90, kSide},
        {"not a number gives the last level", Vector3(NAN, NAN, 0), 0, kOther},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HGFacingColour(c.normal, c.angle), c.colour) << c.what;
}

// Mirrors the plan test with z in place of y, which would catch the wrong component being passed
// on. The normal (0, -1, 0) would be the lightest grey in the plan version, but here it has
// neither x nor z and falls to the last level. The whole turn is only approximate in floats, yet z
// stays close to 1, far from the 0.5 limit.
TEST(HGFacingColour3D, GreyLevelFollowsTheTurnedUprightNormal)
{
    struct Case {
        const char* what;
        Vector3 normal;
        int angle;
        uint32_t colour;
    };
    const Case cases[] = {
        {"z below -0.5", Vector3(0, 0, -1), 0, kAway},
        {"z above 0.5", Vector3(0, 0, 1), 0, kToward},
        {"x above 0.5", Vector3(1, 0, 0), 0, kSide},
        {"x below", Vector3(-1, 0, 0), 0, kOther},
        {"y is ignored", Vector3(0, -1, 0), 0, kOther},
        {"turned by minus the angle: +x becomes -z", Vector3(1, 0, 0), 90, kAway},
        {"turned by minus the angle: +z becomes +x", Vector3(0, 0, 1), 90, kSide},
        {"a whole turn changes nothing", Vector3(0, 0, 1), 360, kToward},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HGFacingColour3D(c.normal, c.angle), c.colour) << c.what;
}

} // namespace
} // namespace qf::app
