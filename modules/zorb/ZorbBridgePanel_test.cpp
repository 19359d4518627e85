#include "zorb/core/SdkStartUp.h"
#include "zorb/store/PVQViewController.h"
#include "zorb/store/panelui/PVQPanelView.h"

#include "TestProcess.h"
#include "ZorbBridgeHarness.h"

#include <gtest/gtest.h>

// The bridge's start installs the more-games panel's screens, so that the
// panel's openings have a screen; the bridge's end takes them away.
TEST(ZorbBridgePanel, TheStartInstallsThePanelsScreensAndTheEndRemovesThem)
{
    zt::RunInChildProcess([] {
        EXPECT_FALSE(::zorb::IsPVQViewFactoryInstalled());
        {
            zt::ZorbBridgeHarness bridge("CFBundleVersion=1.0.0\nServerEnvironment=dev\n", true);
            ASSERT_TRUE(bridge.RunUntil([] { return ::zorb::IsZORBStarted(); }));
            EXPECT_TRUE(::zorb::IsPVQViewFactoryInstalled());
            const std::unique_ptr<::zorb::PVQViewController> view = ::zorb::MakePVQView();
            EXPECT_NE(dynamic_cast<::zorb::PVQPanelView*>(view.get()), nullptr);
        }
        EXPECT_FALSE(::zorb::IsPVQViewFactoryInstalled());
    });
}
