// The model identifier rules (first match wins) and the three questions
// asked of a model.
#include "qf/DevicePlatform.h"

#include <gtest/gtest.h>

namespace {

// These tests pin the identifier table and the three classification functions. Expected results
// are written as plain numbers rather than enum names, so renumbering the enum fails here as well
// as a changed or reordered rule.
TEST(DevicePlatform, EveryRuleInOrder)
{
    struct Case {
        const char* model;
        int expected;
    };
    // Near misses matter as much as hits: "x86_64 " with a trailing space fails its exact rule,
    // "iPod1,2" drops to the general iPod rule, and "iPad3,10" misses the exact late models and
    // lands on 13.
    const Case cases[] = {
        {"iPhone1,1", 0},  {"iPhone1,2", 2},  {"iPhone2,1", 4},  {"iPhone1,3", 15}, // only exact early models
        {"iPhone3,1", 8},  {"iPhone3,3", 8},  {"iPhone4,1", 9},  {"iPhone5,2", 10},
        {"i386", 19},      {"x86_64", 19},    {"x86_64 ", 18},   {"aarch64", 18},
        {"iPod1,1", 1},    {"iPod1,2", 16},   {"iPod2,1", 3},    {"iPod3,1", 5},
        {"iPod4,1", 11},   {"iPod5,1", 12},   {"iPad1,1", 6},    {"iPad2,5", 7},
        {"iPad3,1", 13},   {"iPad3,3", 13},   {"iPad3,4", 14},   {"iPad3,5", 14},
        {"iPad3,6", 14},   {"iPad3,7", 14},   {"iPad3,8", 14},   {"iPad3,9", 14},
        {"iPad3,10", 13},  {"iPad3,", 13},    {"iPad4,1", 17},   {"iPhone6,1", 15},
        {"iPhone", 15},    {"iPodX", 16},     {"iPad", 17},      {"AppleTV2,1", 18},
        {"", 18},          {"iphone3,1", 18}, // case matters
    };
    for (const Case& c : cases)
        EXPECT_EQ(qf::DetectDevicePlatform(c.model), c.expected) << c.model;
    EXPECT_EQ(qf::DetectDevicePlatform(nullptr), qf::DevicePlatformUnknown);
}

TEST(DevicePlatform, ClassificationOfEveryValue)
{
    // 0 to 21 covers the whole enum, including the reserved values; a new enum value needs this
    // bound and the three conditions below extended.
    for (int value = 0; value <= 21; ++value) {
        auto platform = static_cast<qf::DevicePlatform>(value);
        bool iPad = value == 6 || value == 7 || value == 13 || value == 14 || value == 17;
        bool known = value <= 14 || value >= 19;
        bool gles2 = value >= 4;
        EXPECT_EQ(qf::IsDevicePlatformiPad(platform), iPad) << value;
        EXPECT_EQ(qf::IsDevicePlatformKnown(platform), known) << value;
        EXPECT_EQ(qf::DoesDevicePlatformSupportGLES2(platform), gles2) << value;
    }
}

} // namespace
