// Test of the back-end user agent's text.
#include "app/RuckusUserAgent.h"

#include "TestProcess.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RuckusUserAgent, NamesProductVersionDeviceSystemAndModel)
{
    // The settings are changed in a child process, which keeps them away from the other tests.
    zt::RunInChildProcess([] {
        qf::PlatformSettings& settings = qf::PlatformSettings::Get();
        // All three settings are in place before the platform is first asked for here.
        settings.m_PropertyListPath = (zt::TempRoot() + "/missing.txt").c_str();
        settings.m_PropertyOverrides = { { "CFBundleVersion", "9.8.7" } };
        settings.m_ModelIdentifier = "iPad2,1";
        qf::Platform* platform = qf::Platform::GetPlatform();
        // Without a platform the user agent would be empty, and the expected text below could not
        // be built.
        ASSERT_NE(platform, nullptr);
        // The version carries the build number when the resources have one.
        const std::string expected = "Larkwood/" + std::string(qf::StringToCString(platform->GetApplicationVersion()).c_str()) + " " +
                                     std::to_string(int(platform->GetPhysicalDeviceType())) + "/" +
                                     qf::StringToCString(platform->GetDeviceVersion()).c_str() + " (" +
                                     qf::StringToCString(platform->GetPhysicalName()).c_str() + ")";
        // Both sides read the same platform getters, so this checks the fixed text and the order
        // of the parts; the next two checks look at the values themselves.
        EXPECT_EQ(std::string(qf::app::BuildRuckusUserAgent().c_str()), expected);
        EXPECT_NE(platform->GetPhysicalDeviceType(), 0);
        // Compares only the first five characters, as a build number may follow.
        EXPECT_EQ(qf::StringToCString(platform->GetApplicationVersion()).substr(0, 5), qf::CString("9.8.7"));
    });
}

} // namespace
