// The platform SDK's own Facebook login in the booted game, with its own dev
// services: a login through the SDK's switchboard authorises at the dev
// services' Graph and answers event 68; the next start on the same root logs
// in again from the restored token, without an authorisation, and the token
// is kept sealed in the defaults file.
#include "ProgramGame.h"
#include "TestProcess.h"
#include "TestSupport.h"

#include "qf/SealedText.h"
#include "qf/UserDefaults.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/EventSwitchboard.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/core/SwitchboardCalls.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::chrono::seconds kSdkLimit { 180 };
// A switchboard owner of the test's own.
constexpr int kTestOwner = 9;

TEST(ProgramSdkFacebookLogin, ALoginIsRestoredFromTheSealedTokenAtTheNextStart)
{
    zt::RunInChildProcess([] {
        const std::string dir = zt::MakeTempDir("program-sdk-facebook");
        const std::string defaults = dir + "/root/documents/" + qf::UserDefaults::kFileName;
        {
            zt::ProgramGame game(dir);
            ASSERT_TRUE(game.IsReady()) << game.Log();
            // The director's answer brings the SDK's Facebook application id.
            ASSERT_TRUE(game.RunUntil(kSdkLimit, [] { return !::zorb::mtxUserInfo().m_FacebookAppId.empty(); }))
                << game.Log();
            auto events = std::make_shared<std::vector<int>>();
            ::zorb::SBRegisterHandler([events](int event, int, const ::zorb::Value&) { events->push_back(event); },
                                    kTestOwner);
            const size_t from = game.Log().size();
            ::zorb::SBFBLogin(kTestOwner);
            ASSERT_TRUE(game.RunUntil(kSdkLimit, [events] { return !events->empty(); })) << game.Log();
            EXPECT_EQ(*events, std::vector<int>{68}) << game.Log().substr(from);
            EXPECT_TRUE(::zorb::IsFBLoggedIn());
            ::zorb::SBUnRegisterHandler(kTestOwner);
        }
        const std::string file = zt::ReadFile(defaults);
        EXPECT_NE(file.find(qf::SealedText::kPrefix), std::string::npos) << file;
        EXPECT_EQ(file.find("dev-facebook-token"), std::string::npos) << "the token is never kept plain";
        const std::optional<double> expiry =
            qf::UserDefaults(defaults).DoubleForKey("FBExpirationDateKey");
        ASSERT_TRUE(expiry) << file;

        // The restored session logs in at the SDK's start, with event 68 to
        // the game, before any call of the test's.
        zt::ProgramGame again(dir);
        ASSERT_TRUE(again.IsReady()) << again.Log();
        ASSERT_TRUE(again.RunUntil(kSdkLimit, [] { return ::zorb::IsFBLoggedIn(); })) << again.Log();
        // An authorisation would have given the token a new expiry.
        EXPECT_EQ(qf::UserDefaults(defaults).DoubleForKey("FBExpirationDateKey"), expiry) << "no authorisation";
        EXPECT_EQ(again.Log().find("dev-facebook-token"), std::string::npos) << "no log line carries the token";
    });
}

} // namespace
