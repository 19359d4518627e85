/*
 * Pins the start-up rules: how property texts become a configuration, which bundle versions pass,
 * when resuming renews the token and how the language picks the game name. The configuration cases
 * feed their properties from a map through ReadFrom. The last test works on language and name
 * settings that outlast each call, so its steps depend on their order.
 */
#include "zorb/core/SdkStartUp.h"

#include "zorb/core/CoreUserInfo.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A key absent from the map reads as an empty text, so an empty map yields the defaults.
zorb::SdkConfiguration ReadFrom(const std::map<std::string, std::string>& properties) {
    return zorb::ReadSdkConfiguration([&](const char* key) {
        auto found = properties.find(key);
        return found == properties.end() ? std::string() : found->second;
    });
}

TEST(ZorbStartUp, ThePropertyListConfiguresTheSdkWithItsDefaults) {
    zorb::SdkConfiguration none = ReadFrom({});
    EXPECT_FALSE(none.m_bDebugEnabled);
    EXPECT_FALSE(none.m_MinimizeMode);
    EXPECT_EQ(none.serverEnvironment, "live");
    EXPECT_FALSE(none.m_EnvironmentSpecified);
    EXPECT_EQ(none.mCacheTime, 3600);
    EXPECT_EQ(none.m_DisableUDIDFlagCount, 0);

    zorb::SdkConfiguration set = ReadFrom({{"DebugEnabled", "true"}, {"MTXMinimizeMod", "YES"},
                                           {"ServerEnvironment", "stage-custom"}, {"CacheTime", "120"},
                                           {"DisableUDIDFlagCount", "2"}, {"CFBundleVersion", "1.0.12"}});
    EXPECT_TRUE(set.m_bDebugEnabled);
    EXPECT_TRUE(set.m_MinimizeMode);
    // One text sets two fields: "stage-custom" gives the environment "stage" and raises the custom
    // flag.
    EXPECT_EQ(set.serverEnvironment, "stage");
    EXPECT_TRUE(set.bCustomServerEnvironment);
    EXPECT_EQ(set.mCacheTime, 120);
    EXPECT_EQ(set.m_DisableUDIDFlagCount, 2);
    // A number with a trailing letter is dropped whole, giving 3600 and not 12.
    EXPECT_EQ(ReadFrom({{"CacheTime", "12x"}}).mCacheTime, 3600);

    struct Case {
        const char* version;
        bool valid;
    } cases[] = {{"1.0.0", true}, {"10.200.3000", true}, {"1.0", false}, {"1.0.a", false},
                 {"1..0", false}, {"1.0.0.0", false}, {"", false},     {"1.0.0 ", false}};
    for (const Case& c : cases)
        EXPECT_EQ(zorb::IsBundleVersionValid(c.version), c.valid) << c.version;
}

TEST(ZorbStartUp, ResumingRenewsTheTokenOrWaitsOutItsInterval) {
    zorb::RenewPlan waiting = zorb::PlanTokenRenewal(500, 3600);
    EXPECT_FALSE(waiting.m_StartAutoLogin);
    // The gap 3600 - 500 = 3100 comes back 60 shorter, while the gap of 50 below comes back whole.
    EXPECT_EQ(waiting.m_TimerSeconds, 3040);
    EXPECT_TRUE(zorb::PlanTokenRenewal(500, 400).m_StartAutoLogin);
    EXPECT_EQ(zorb::PlanTokenRenewal(3550, 3600).m_TimerSeconds, 50);
}

TEST(ZorbStartUp, LanguageAndGameNameFollowTheUserInfo) {
    zorb::SetLanguage("");
    EXPECT_EQ(zorb::GetLanguage(), "en");
    zorb::SetGameName({{"en", "Town"}, {"fr", "Ville"}});
    zorb::SetLanguage("fr");
    EXPECT_EQ(zorb::GetGameName(), "Ville");
    // No name is stored for "de", so the "en" one answers.
    zorb::SetLanguage("de");
    EXPECT_EQ(zorb::GetGameName(), "Town");
    zorb::SetGameName({});
    EXPECT_FALSE(zorb::GetGameName().has_value());
    EXPECT_FALSE(zorb::IsAppLaunchableOnDevice(0, 5));
}

} // namespace
