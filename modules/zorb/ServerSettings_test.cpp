// The platform SDK's server settings: the environment as the bridge reads it,
// the back-end address and the game-asset addresses.
#include "zorb/ServerSettings.h"
#include "zorb/ZORBDelegate.h"
#include "zorb/ZorbBridge.h"

#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ISocialInfo.h"

#include "TestProcess.h"
#include "TestSupport.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Checks how the server settings follow from a property list and from the SDK's shared state. The
// environment reader is first called directly with texts. The address and client version tests
// then write a property list, store its path in PlatformSettings, create the platform object and
// compare the getters with it, in that order. They run in child processes because the platform
// object belongs to the whole process. The session key tests stay in this process and use the
// core's social info instead, calling ResetZORBStartUp before and after so that no key leaks from
// one test into the next.
TEST(ServerSettings, TheEnvironmentIsOneOfFourNamesExactlyAndLiveOtherwise)
{
    struct Case {
        const char* text;
        int environment;
    };
    // Names match by exact case and length, so "Dev", "devx" and " dev" fall to 3. A known name
    // followed by "-custom" counts as that name whatever comes after, as "dev-customer" gives 0,
    // while "-custom" alone has no name before it and gives 3.
    const Case cases[] = {
        {"dev", 0},   {"int", 1},          {"stage", 2},     {"live", 3},         {"stage-custom", 2},
        {"dev-custom", 0}, {"dev-customer", 0}, {"Dev", 3},  {"", 3},             {"0", 3},
        {"stage-custom-custom", 2}, {"-custom", 3}, {"devx", 3}, {" dev", 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qf::zorb::ReadServerEnvironment(c.text), c.environment) << '"' << c.text << '"';
}

TEST(ServerSettings, AddressesFollowTheOverridesThenTheEnvironment)
{
    struct Case {
        const char* list;
        int environment;
        const char* ruckus;
        const char* asset;  // of the name "a/b.json"
    };
    const Case cases[] = {
        {"", 3, "", "https://assets.zorb.invalid/zebtown/a/b.json"},
        {"ServerEnvironment=dev\n", 0, "", "https://assets-dev.zorb.invalid/zebtown/a/b.json"},
        {"ServerEnvironment=int\n", 1, "", "https://assets-int.zorb.invalid/zebtown/a/b.json"},
        {"ServerEnvironment=stage-custom\n", 2, "", "https://assets-stage.zorb.invalid/zebtown/a/b.json"},
        {"ServerEnvironment=Dev\nRuckusServerURL=http://127.0.0.1:5\n", 3, "http://127.0.0.1:5",
         "https://assets.zorb.invalid/zebtown/a/b.json"},
        {"ServerEnvironment=int\nFakeAkamai=http://127.0.0.1:7/fake/\n", 1, "", "http://127.0.0.1:7/fake/a/b.json"},
        {"ServerEnvironment=live\nFakeAkamai=http://127.0.0.1:7/fake/\n", 3, "", "http://127.0.0.1:7/fake/a/b.json"},
        {"GameAssetBaseURL=https://a.zebtown.test/\n", 3, "", "https://a.zebtown.test/a/b.json"},
        {"GameAssetBaseURL=https://a.zebtown.test/\nFakeAkamai=https://f.test/\n", 3, "", "https://f.test/a/b.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // Before Init the environment comes from the property, after it from the bridge, and both
        // ways must give the same answers.
        for (const bool bridged : {false, true}) {
            SCOPED_TRACE(bridged ? "after Init" : "before Init");
            // A fresh process per run lets the first two checks see a state without a platform
            // object, which an earlier row would have ended.
            zt::RunInChildProcess([&c, bridged] {
                // Nothing is read before the platform object exists.
                EXPECT_EQ(qf::zorb::GetServerEnvironment(), 3);
                EXPECT_EQ(qf::zorb::GetRuckusServerURL(), "");
                std::string plist = zt::MakeTempDir("zorb-servers") + "/properties.txt";
                ASSERT_TRUE(zt::WriteFile(plist, c.list));
                // The path has to be in place before GetPlatform is first called here, since the
                // values checked below come from this list.
                qf::PlatformSettings::Get().m_PropertyListPath = plist.c_str();
                ASSERT_NE(qf::Platform::GetPlatform(), nullptr);
                if (bridged)
                    qf::zorb::Init();
                EXPECT_EQ(qf::zorb::GetServerEnvironment(), c.environment);
                // The core's back-end base is its placeholder until the
                // director names one.
                EXPECT_EQ(qf::zorb::GetRuckusServerURL(), c.ruckus);
                EXPECT_EQ(qf::zorb::GetGameAssetURL("a/b.json"), c.asset);
                if (bridged)
                    qf::zorb::Shutdown();
            });
        }
    }
}

TEST(ServerSettings, TheClientVersionNamesModelGameAndVersion)
{
    zt::RunInChildProcess([] {
        std::string plist = zt::MakeTempDir("zorb-version") + "/properties.txt";
        ASSERT_TRUE(zt::WriteFile(plist, "RuckusGameCode=zebtown\nCFBundleVersion=1.2.3\n"));
        qf::PlatformSettings::Get().m_PropertyListPath = plist.c_str();
        qf::Platform* platform = qf::Platform::GetPlatform();
        ASSERT_NE(platform, nullptr);
        // The model depends on the machine running the test, so the expected text is built from
        // it: a model "My Phone" would give "my_phone_zebtown_1.2.3".
        const qf::CString model = qf::StringToCString(platform->GetPhysicalName());
        std::string lower(model.data(), model.size());
        for (char& ch : lower)
            ch = ch == ' ' ? '_' : char(std::tolower(static_cast<unsigned char>(ch)));
        const qf::CString version = qf::StringToCString(platform->GetApplicationVersion());
        EXPECT_EQ(qf::zorb::GetRuckusClientVersion(), lower + "_zebtown_" + std::string(version.data(), version.size()));
    });
}

// A social info object configured as a game with a social network is.
zorb::ISocialInfo* ConfiguredSocialInfo()
{
    // This is a reference to the core's own user info, so the two fields must be filled before
    // CheckSocialInfo looks at them.
    zorb::CoreUserInfo& userInfo = zorb::mtxUserInfo();
    userInfo.m_RuckusGameCode = "zebtown";
    userInfo.m_FacebookAppId = "42";
    return zorb::CheckSocialInfo();
}

TEST(ServerSettings, TheSessionKeyIsTheSocialInfosAndEmptyWithoutOne)
{
    zorb::ResetZORBStartUp();
    // The core tells "no social info" (nullopt) from "social info without a key" (an empty text);
    // the game's getter turns both into an empty text.
    EXPECT_EQ(zorb::GetRuckusSessionKey(), std::nullopt);
    EXPECT_EQ(qf::zorb::GetRuckusSessionKey(), "");

    zorb::ISocialInfo* socialInfo = ConfiguredSocialInfo();
    ASSERT_NE(socialInfo, nullptr);
    EXPECT_EQ(zorb::GetRuckusSessionKey(), std::optional<std::string>(""));
    socialInfo->setRuxSessionKey("S355-K3Y");
    EXPECT_EQ(zorb::GetRuckusSessionKey(), std::optional<std::string>("S355-K3Y"));
    EXPECT_EQ(qf::zorb::GetRuckusSessionKey(), "S355-K3Y");

    zorb::ResetZORBStartUp();
    EXPECT_EQ(qf::zorb::GetRuckusSessionKey(), "");
}

TEST(ServerSettings, TheSessionKeyCanBeReadFromAnotherThreadWhileTheSdkChangesIt)
{
    zorb::ResetZORBStartUp();
    std::atomic<bool> done{false};
    std::atomic<int> keysSeen{0};
    // The game reads the key from its own thread while the main thread
    // creates, fills and drops the social info object.
    std::thread game([&] {
        while (!done.load()) {
            const std::string key = qf::zorb::GetRuckusSessionKey();
            // The two outcomes allowed are no key and a whole one; a read that overlapped a change
            // could show up here as some other text.
            EXPECT_TRUE(key.empty() || key.rfind("KEY-", 0) == 0) << key;
            if (!key.empty())
                keysSeen.fetch_add(1);
        }
    });
    // At least 200 rounds run, and more follow until the reader has caught a key. Without the
    // second condition the main thread might finish before the reader saw one, and the test would
    // show nothing.
    for (int round = 0; round < 200 || keysSeen.load() == 0; ++round) {
        zorb::ResetZORBStartUp();
        zorb::ISocialInfo* socialInfo = ConfiguredSocialInfo();
        ASSERT_NE(socialInfo, nullptr);
        socialInfo->setRuxSessionKey("KEY-" + std::to_string(round));
    }
    done = true;
    game.join();
    // The reset comes at the start of a round, so the last round's key still stands: "KEY-199"
    // when exactly 200 rounds ran.
    EXPECT_EQ(qf::zorb::GetRuckusSessionKey().rfind("KEY-", 0), 0u);
    zorb::ResetZORBStartUp();
}

} // namespace
