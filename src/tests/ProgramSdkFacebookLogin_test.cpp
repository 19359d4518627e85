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
#include "zorb/ZORBDelegate.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/EventSwitchboard.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/core/SwitchboardCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::chrono::seconds kSdkLimit { 180 };
// A switchboard owner of the test's own.
constexpr int kTestOwner = 9;

// The SDK's events as the game hears them, for a start whose log-in comes
// before any call of the test's.
class HeardEvents : public qf::zorb::ZORBDelegate {
public:
    void OnZORBEvent(int32_t event, int32_t, void*) override { m_Events.push_back(event); }
    bool Heard(int event) const { return std::find(m_Events.begin(), m_Events.end(), event) != m_Events.end(); }

private:
    std::vector<int> m_Events;
};

// A child process runs the test again from its start, in a test root of its
// own: the folder that both starts share is handed to it by name.
constexpr const char* kSharedDirVariable = "ZT_PROGRAM_SDK_FACEBOOK_DIR";

struct SharedDir {
    SharedDir()
    {
        if (const char* shared = std::getenv(kSharedDirVariable)) {
            m_Path = shared;
            return;
        }
        m_Path = zt::MakeTempDir("program-sdk-facebook");
        m_Owner = setenv(kSharedDirVariable, m_Path.c_str(), 1) == 0;
    }
    ~SharedDir()
    {
        if (m_Owner)
            unsetenv(kSharedDirVariable);
    }
    SharedDir(const SharedDir&) = delete;
    SharedDir& operator=(const SharedDir&) = delete;

    std::string m_Path;
    bool m_Owner = false;
};

TEST(ProgramSdkFacebookLogin, ALoginIsRestoredFromTheSealedTokenAtTheNextStart)
{
    // Each start in a process of its own, as the player starts the game:
    // the second start has nothing of the first but the root's files.
    const SharedDir shared;
    const std::string& dir = shared.m_Path;
    const std::string defaults = dir + "/root/documents/" + qf::UserDefaults::kFileName;
    zt::RunInChildProcess([&dir] {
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
        EXPECT_NE(game.Log().find("/dialog/oauth", from), std::string::npos) << "the first login authorises";
        EXPECT_TRUE(::zorb::IsFBLoggedIn());
        ::zorb::SBUnRegisterHandler(kTestOwner);
    });
    const std::string file = zt::ReadFile(defaults);
    EXPECT_NE(file.find(qf::SealedText::kPrefix), std::string::npos) << file;
    EXPECT_EQ(file.find("dev-facebook-token"), std::string::npos) << "the token is never kept plain";
    const std::optional<double> expiry = qf::UserDefaults(defaults).DoubleForKey("FBExpirationDateKey");
    ASSERT_TRUE(expiry) << file;

    // The restored session logs in at the SDK's start, with event 68 to the
    // game, before any call of the test's and without the login screen.
    zt::RunInChildProcess([&dir, &defaults, expiry] {
        zt::ProgramGame again(dir);
        ASSERT_TRUE(again.IsReady()) << again.Log();
        // The game's start made the bridge; the SDK starts in the passes.
        HeardEvents heard;
        qf::zorb::AddDelegate(&heard);
        const bool loggedIn = again.RunUntil(kSdkLimit, [&heard] { return heard.Heard(68); });
        qf::zorb::RemoveDelegate(&heard);
        ASSERT_TRUE(loggedIn) << again.Log();
        EXPECT_TRUE(::zorb::IsFBLoggedIn());
        const std::string log = again.Log();
        EXPECT_EQ(log.find("/dialog/oauth"), std::string::npos) << "no login screen: " << log;
        // Only an extension, which the SDK asks for whenever the game comes
        // back to the front, may renew the restored token's expiry; it is
        // never shortened.
        const std::optional<double> restored = qf::UserDefaults(defaults).DoubleForKey("FBExpirationDateKey");
        ASSERT_TRUE(restored);
        EXPECT_GE(*restored, *expiry);
        if (*restored != *expiry) {
            EXPECT_NE(log.find("The token was extended"), std::string::npos) << "renewed by an extension: " << log;
        }
        EXPECT_EQ(log.find("dev-facebook-token"), std::string::npos) << "no log line carries the token";
    });
}

} // namespace
