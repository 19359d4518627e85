// The platform's decisions on what the device reports.
#include "qf/PlatformRules.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using qf::PlatformRules;

// Checks the platform rules mostly through tables, one row per combination of inputs with the
// expected result last. Each loop uses EXPECT rather than ASSERT, so a failing row does not hide
// the ones after it, and it prints the row's inputs because all rows share one source line. Device
// models appear as plain numbers and are cast to the enum at the call. A new rule or changed
// default needs its row here.
TEST(PlatformRules, IdiomFromDeclarationElseBounds)
{
    struct Case {
        int declared, width, height, expected;
    };
    // The swapped bounds 480 by 320 and 1024 by 768 must stay unknown. A declared 2 equals
    // IdiomUnknown but does not count as a declaration, so 320 by 480 still makes it a phone.
    const Case cases[] = {
        {0, 768, 1024, 0},  {1, 320, 480, 1},    // a declaration decides
        {-1, 320, 480, 0},  {-1, 768, 1024, 1},  {-1, 480, 320, 2}, {-1, 1024, 768, 2},
        {-1, 640, 1136, 2}, {2, 320, 480, 0},    {7, 768, 1024, 1}, // other values let the bounds decide
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlatformRules::IdiomFor(c.declared, c.width, c.height), c.expected)
            << c.declared << " " << c.width << "x" << c.height;
}

TEST(PlatformRules, TargetDeviceType)
{
    struct Case {
        int physical, idiom, scale, expected;
    };
    // The idiom matters only for the simulator, 19. Model 15 with the tablet idiom still gives 10,
    // the phone fallback, while 17 with the phone idiom gives 14, the iPad one.
    const Case cases[] = {
        {19, 1, 1, 14}, {19, 1, 2, 14}, {19, 0, 2, 10}, {19, 0, 1, 4}, {19, 2, 2, 4}, // the simulator
        {0, 1, 1, 0},   {8, 0, 2, 8},   {14, 0, 1, 14}, {20, 0, 1, 20}, {21, 1, 2, 21}, // known: unchanged
        {17, 0, 1, 14}, {15, 1, 2, 10}, {16, 0, 1, 10}, {18, 1, 1, 10},                  // newer and unknown
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlatformRules::TargetDeviceTypeFor(static_cast<qf::DevicePlatform>(c.physical), c.idiom, c.scale),
                  c.expected)
            << c.physical << " idiom " << c.idiom << " scale " << c.scale;
}

TEST(PlatformRules, PhysicalNameAndMusicState)
{
    // STREQ compares the characters; EXPECT_EQ would compare the pointers of two literals.
    EXPECT_STREQ(PlatformRules::PhysicalNameFor(1), L"iPad");
    EXPECT_STREQ(PlatformRules::PhysicalNameFor(0), L"iPhone");
    EXPECT_STREQ(PlatformRules::PhysicalNameFor(2), L"Unknown");

    // Stopped, paused, interrupted: 1. Playing, seeking and anything else: 0.
    const int expected[] = {1, 0, 1, 1, 0, 0, 0};
    // The state is the index into expected, so the loop bound must follow the array's seven
    // entries.
    for (int state = 0; state <= 6; ++state)
        EXPECT_EQ(PlatformRules::MusicPlayerStateFor(state), expected[state]) << state;
    EXPECT_EQ(PlatformRules::MusicPlayerStateFor(-1), 0);
}

TEST(PlatformRules, InterfaceOrientation)
{
    struct Case {
        bool root;
        int device;
        bool landscape;
        int current, expected;
    };
    // In the accepted rows the current value differs from the device's, so returning the wrong one
    // of the two fails. Orientation 5 belongs to neither pair and keeps current.
    const Case cases[] = {
        {false, 1, false, 1, 4}, {false, 3, true, 3, 4}, // no root view controller yet
        {true, 3, true, 4, 3},   {true, 4, true, 3, 4},  {true, 1, true, 3, 3}, {true, 2, true, 4, 4},
        {true, 1, false, 2, 1},  {true, 2, false, 1, 2}, {true, 3, false, 1, 1}, {true, 5, false, 2, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlatformRules::InterfaceOrientationFor(c.root, c.device, c.landscape, c.current), c.expected)
            << c.root << " " << c.device << " " << c.landscape;
}

TEST(PlatformRules, RemoteNotificationTypeMask)
{
    struct Case {
        const wchar_t* types;
        unsigned expected;
    };
    // "Badg" shows that a partial word sets nothing, and the long names show that a word counts
    // inside a longer one: 1 + 4 = 5.
    const Case cases[] = {
        {L"", 0},
        {L"Badg", 0},
        {L"Badge", 1},
        {L"Sound", 2},
        {L"Alert", 4},
        {L"UIRemoteNotificationTypeBadge|UIRemoteNotificationTypeAlert", 5},
        {L"Alert,Sound Badge", 7},
        {L"badge sound alert", 0}, // case-sensitive
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlatformRules::RemoteNotificationTypeMask(c.types), c.expected) << qf::String(c.types);
}

TEST(PlatformRules, SplashImageCandidates)
{
    using List = std::vector<qf::CString>;
    struct Case {
        const char* property;
        int physical, scale, height;
        List expected;
    };
    // The lists are compared in order, since the order is the one in which the images are tried.
    // An empty property takes its default name from the model: 17 gets the iPad name although it
    // is not a known model. The height goes into the name unchanged, so 568 becomes "-568h".
    const Case cases[] = {
        {"", 19, 1, 480, {"Default.png"}},
        {"", 6, 1, 1024, {"Default_ipad.png"}},
        {"", 17, 1, 1024, {"Default_ipad.png"}},
        {"", 9, 2, 480, {"Default-480h@2x.png", "Default@2x.png", "Default.png"}},
        {"", 14, 2, 1024, {"Default_ipad-1024h@2x.png", "Default_ipad@2x.png", "Default_ipad.png"}},
        {"Launch.jpg", 13, 2, 568, {"Launch-568h@2x.jpg", "Launch@2x.jpg", "Launch.jpg"}},
        {"Launch", 10, 2, 568, {"Launch-568h@2x.", "Launch@2x.", "Launch"}},
        {"Launch.png", 10, 3, 568, {"Launch.png"}}, // only scale 2 has variants
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlatformRules::SplashImageCandidates(c.property, static_cast<qf::DevicePlatform>(c.physical),
                                                       c.scale, c.height),
                  c.expected)
            << c.property << " " << c.physical << " " << c.scale;
}

TEST(PlatformRules, SplashRotation)
{
    const float half = static_cast<float>(std::numbers::pi / 2);
    struct Case {
        bool landscape, tablet;
        int statusBar;
        float expected;
    };
    // The tablet rows with status bar 4 and 2 prove that it is ignored there, as a phone would
    // give half and pi. Twice half stands for pi.
    const Case cases[] = {
        {true, true, 3, -half},  {true, true, 4, -half},  {true, false, 3, -half}, {true, false, 4, half},
        {false, true, 2, 0.0f}, {false, false, 1, 0.0f}, {false, false, 2, 2 * half},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(PlatformRules::SplashRotation(c.landscape, c.tablet, c.statusBar), c.expected)
            << c.landscape << " " << c.tablet << " " << c.statusBar;
}

TEST(PlatformRules, WholeMebibytesSaturate)
{
    // 1572864 bytes are 1.5 MiB and the fraction is dropped; one byte less than a MiB gives 0.
    EXPECT_EQ(PlatformRules::MebibytesFromBytes(1572864), 1u);
    EXPECT_EQ(PlatformRules::MebibytesFromBytes((1u << 20) - 1), 0u);
    // The largest count that fits, reached without saturating. The operand is widened first
    // because a 32-bit shift would lose the upper bits.
    EXPECT_EQ(PlatformRules::MebibytesFromBytes(uint64_t(0xFFFFFFFF) << 20), 0xFFFFFFFFu);
    // This is 2^40 MiB, whose low 32 bits are zero, so a missing limit would show up as 0.
    EXPECT_EQ(PlatformRules::MebibytesFromBytes(uint64_t(1) << 60), 0xFFFFFFFFu);
}

} // namespace
