// The platform SDK's server settings as the property list gives them.
#include "zorb/ServerSettings.h"

#include "TestProcess.h"
#include "TestSupport.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerSettings, EnvironmentIsZeroToThreeAndEveryOtherEntryGivesZero)
{
    struct Case {
        const char* list;
        int environment;
        const char* ruckus;
        const char* assets;
    };
    const Case cases[] = {
        {"", 0, "", ""},
        {"ServerEnvironment=0\n", 0, "", ""},
        {"ServerEnvironment=1\n", 1, "", ""},
        {"ServerEnvironment=2\n", 2, "", ""},
        {"ServerEnvironment=3\nRuckusServerURL=http://127.0.0.1:5\n", 3, "http://127.0.0.1:5", ""},
        {"ServerEnvironment=4\n", 0, "", ""},
        {"ServerEnvironment=-1\n", 0, "", ""},
        {"ServerEnvironment=live\nGameAssetBaseURL=https://a.zebtown.test\n", 0, "", "https://a.zebtown.test"},
        {"ServerEnvironment=03\n", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        zt::RunInChildProcess([&c] {
            // Nothing is read before the platform object exists.
            EXPECT_EQ(qf::zorb::GetServerEnvironment(), 0);
            EXPECT_EQ(qf::zorb::GetRuckusServerURL(), "");
            std::string plist = zt::MakeTempDir("zorb-servers") + "/properties.txt";
            ASSERT_TRUE(zt::WriteFile(plist, c.list));
            qf::PlatformSettings::Get().m_PropertyListPath = plist.c_str();
            ASSERT_NE(qf::Platform::GetPlatform(), nullptr);
            EXPECT_EQ(qf::zorb::GetServerEnvironment(), c.environment);
            EXPECT_EQ(qf::zorb::GetRuckusServerURL(), c.ruckus);
            EXPECT_EQ(qf::zorb::GetGameAssetBaseURL(), c.assets);
        });
    }
}

} // namespace
