#include "zorb/core/ModuleRegistry.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/core/ZorbSocial.h"
#include "zorb/social/KotanFlatInterface.h"
#include "zorb/social/KotanSocial.h"
#include "zorb/social/VNMTX_KOTANModule.h"

#include "TestProcess.h"
#include "ZorbBridgeHarness.h"

#include <gtest/gtest.h>

// The bridge's start installs the identity module as the core's social
// interface, whose first use starts it once; the bridge's end takes it away.
TEST(ZorbBridgeSocial, TheStartInstallsTheIdentityModuleAndTheEndRemovesIt)
{
    zt::RunInChildProcess([] {
        {
            zt::ZorbBridgeHarness bridge("CFBundleVersion=1.0.0\nServerEnvironment=dev\n", true);
            ASSERT_TRUE(bridge.RunUntil([] { return ::zorb::IsZORBStarted(); }));
            EXPECT_EQ(&::zorb::ZorbSocial(), &::zorb::KotanSocial::Get());
            ::zorb::CheckKOTANStarted();
            ::zorb::CheckKOTANStarted();
            EXPECT_TRUE(::zorb::IsVeloraStarted());
            ASSERT_NE(::zorb::g_KOTANModule, nullptr);
            EXPECT_EQ(::zorb::GetModuleFromId(::zorb::g_KOTANModule->m_ModuleId), ::zorb::g_KOTANModule);
            EXPECT_NE(::zorb::g_KOTANModule->m_EventCallback, nullptr);
        }
        EXPECT_FALSE(::zorb::IsZorbSocialInstalled());
    });
}
