// The root view controller's orientation rules for portrait and landscape
// applications, with and without the landscape-only flag.
#include "platform/linux/host/QFViewController.h"

#include "qf/Platform.h"

#include <gtest/gtest.h>

TEST(QFViewController, OrientationRules)
{
    struct Case {
        bool landscapeApplication;
        bool landscapeOnly;
        // Whether orientations 1 to 4 are accepted; 0 and 5 never are.
        bool accepts[4];
    };
    const Case cases[] = {
        {true, true, {false, false, true, true}},
        {true, false, {true, true, false, false}},
        {false, true, {true, true, false, false}},
        {false, false, {true, true, false, false}},
    };
    const bool saved = qf::Platform::IsLandscape();
    for (const Case& c : cases) {
        qf::Platform::SetLandscape(c.landscapeApplication);
        QFViewController controller;
        controller.InitFullScreen();
        EXPECT_TRUE(controller.IsOrientationLandscapeOnly());
        controller.SetOrientationLandscapeOnly(c.landscapeOnly);
        EXPECT_EQ(controller.SupportedInterfaceOrientations(), 24);
        for (int32_t orientation = 0; orientation <= 5; ++orientation) {
            bool expected = orientation >= 1 && orientation <= 4 && c.accepts[orientation - 1];
            EXPECT_EQ(controller.ShouldAutorotateToInterfaceOrientation(orientation), expected)
                << c.landscapeApplication << c.landscapeOnly << " " << orientation;
        }
        // Only a landscape application hides the status bar.
        EXPECT_EQ(controller.IsStatusBarHidden(), c.landscapeApplication);
    }
    qf::Platform::SetLandscape(saved);
}
