// The facing shade of outside walls: the grey level by the turned normal.
#include "house/gen/HGFacingColour3D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qf::app {
namespace {

TEST(HGFacingColour3D, GreyLevelFollowsTheTurnedNormal)
{
    // Levels 0.95, 0.85, 0.6 and 0.5 of 255, truncated.
    constexpr uint32_t kAway = 0xFFF2F2F2u, kSide = 0xFFD8D8D8u, kOther = 0xFF999999u, kToward = 0xFF7F7F7Fu;
    struct Case {
        const char* what;
        Vectormath::Aos::Vector3 normal;
        float angle;
        uint32_t argb;
    };
    const Case cases[] = {
        {"z below -0.5", Vectormath::Aos::Vector3(0, 0, -1), 0, kAway},
        {"z above 0.5", Vectormath::Aos::Vector3(0, 0, 1), 0, kToward},
        {"x above 0.5", Vectormath::Aos::Vector3(1, 0, 0), 0, kSide},
        {"x below", Vectormath::Aos::Vector3(-1, 0, 0), 0, kOther},
        {"z at -0.5 is not below it", Vectormath::Aos::Vector3(0.8660254f, 0, -0.5f), 0, kSide},
        {"z decides before x", Vectormath::Aos::Vector3(0.70710678f, 0, 0.70710678f), 0, kToward},
        {"turned by minus the angle: +x becomes +z", Vectormath::Aos::Vector3(1, 0, 0), 90, kToward},
        {"turned by minus the angle: +z becomes -x", Vectormath::Aos::Vector3(0, 0, 1), 90, kOther},
        {"not a number gives the last level", Vectormath::Aos::Vector3(NAN, 0, NAN), 0, kOther},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HGFacingColour3D(c.normal, c.angle).GetARGB(), c.argb) << c.what;
}

} // namespace
} // namespace qf::app
