/*
 * Checks the flat identity functions from outside: what they refuse and with which code, what
 * start and log-out do to the cache in memory and on disk, and when the renewal timer fires. The
 * functions work on process-wide globals, so the fixture wipes these around each test and sets up
 * a logged-in state by hand. Time is the harness's own clock, moved forward by the tests, so
 * twenty minutes pass without waiting. Requests are judged by their return codes, by the events
 * under their ids and by the counts of the chained request manager.
 */
#include "zorb/social/KotanFlatInterface.h"

#include "zorb/core/AuthTokenRenewer.h"
#include "zorb/core/BackendLoginChains.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/KotanUserInfo.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/SwitchboardCalls.h"
#include "zorb/core/ZorbSocial.h"
#include "zorb/social/KotanSocial.h"
#include "zorb/social/VNMTX_KOTANData.h"

#include "SocialChainTesting.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

// The identity state starts afresh for each test: nothing started, nobody
// logged in, no cache.
void ForgetIdentityState()
{
    // The timer goes first, so that none is left to fire once the token and the cache are gone.
    zorb::AuthTokenRenewer::StopTimer();
    zorb::g_Initialized = false;
    zorb::g_LoggedIn = false;
    zorb::g_AuthToken.reset();
    zorb::g_AuthTokenLastUpdateDate.reset();
    zorb::g_UserInfo = zorb::KotanUserInfo();
    // The cache sits behind a raw pointer, so it is freed and then nulled; a pointer left as it
    // was would dangle into the next test. Deleting null does nothing, which covers tests that
    // never started the module.
    delete zorb::g_KOTANData;
    zorb::g_KOTANData = nullptr;
    zorb::mtxUserInfo().m_VNUID.clear();
    zorb::ResetIsLoggingIn();
}

// GoogleTest builds a new fixture object for each test, so the directory and the harness are fresh
// each time. The globals are not, hence the reset in both the constructor and the destructor.
class KotanFlatInterface : public ::testing::Test {
protected:
    KotanFlatInterface() : m_Root(zt::MakeTempDir("kotan-flat")), m_Chains(m_Root)
    {
        ForgetIdentityState();
        zorb::SetZorbSocial(&zorb::KotanSocial::Get());
        // Ties the cache's clock to the harness: when now is 1000 the cache reads 1,700,001,000,
        // so moving the harness forward ages cached data as well.
        zorb::VNMTX_KOTANData::SetClock([this] { return 1'700'000'000 + m_Chains.core.now; });
    }
    ~KotanFlatInterface() override
    {
        ForgetIdentityState();
        // The clock lambda holds this fixture's address, so it must be dropped before the fixture
        // goes away.
        zorb::VNMTX_KOTANData::SetClock({});
    }

    // Sets directly the state a completed log-in would leave, with no request sent. Both ids are
    // fixed at 77 and 7007, which later checks rely on, and setting the token also stamps its
    // date.
    void LogIn(const std::string& token = "tok")
    {
        zorb::MTXKOTAN_Start();
        zorb::g_LoggedIn = true;
        zorb::g_UserInfo.nodusId = 77;
        zorb::mtxUserInfo().m_VNUID = "7007";
        zorb::MTXKOTAN_SetAuthTokenString(token);
    }

    // Must stay declared before m_Chains: members are initialised in declaration order, and the
    // harness is built from this path.
    std::string m_Root;
    zt::ZorbChainHarness m_Chains;
};

// Walks one table through three states: not started (-1), started without a login (-2), flagged as
// logged in but without a token (-2). Rows that need no login are checked only in the first state.
TEST_F(KotanFlatInterface, RequestsRefuseBeforeStartAndWithoutALoginOrToken)
{
    struct Case {
        const char* name;
        std::function<int()> call;
        bool needsLogin;
    } cases[] = {
        {"GetAuthToken", [] { return zorb::MTXKOTAN_GetAuthToken("7", "e"); }, false},
        {"AuthenticateKotanUser", [] { return zorb::MTXKOTAN_AuthenticateKotanUser("7", "e"); }, false},
        {"AuthenticateNodusOnlyUser", [] { return zorb::MTXKOTAN_AuthenticateNodusOnlyUser("a@b", "p", "u"); }, false},
        {"GetAvailableUsername", [] { return zorb::MTXKOTAN_GetAvailableUsername("7"); }, false},
        {"SetProfilePrivacy", [] { return zorb::MTXKOTAN_SetProfilePrivacy(4); }, true},
        {"GetProfilePrivacy", [] { return zorb::MTXKOTAN_GetProfilePrivacy(); }, true},
        {"CheckProfileVisibility", [] { return zorb::MTXKOTAN_CheckProfileVisibility("8"); }, true},
        {"ReportUser", [] { return zorb::MTXKOTAN_ReportUser("8", "m", "FR"); }, true},
        {"ChangeEmailVisibility", [] { return zorb::MTXKOTAN_ChangeEmailVisibility(4); }, true},
        {"GetEmailOptInStatus", [] { return zorb::MTXKOTAN_GetEmailOptInStatus(); }, true},
        {"SetUserAvatar", [] { return zorb::MTXKOTAN_SetUserAvatar(3); }, true},
        {"GetAvatarsByGalleryId", [] { return zorb::MTXKOTAN_GetAvatarsByGalleryId(3, nullptr, std::nullopt); }, true},
        {"BlockUser", [] { return zorb::MTXKOTAN_BlockUser("8"); }, true},
        {"MapFacebookUser", [] { return zorb::MTXKOTAN_MapFacebookUser("100"); }, true},
        {"GetPendingSentInvites", [] { return zorb::MTXKOTAN_GetPendingSentInvites(); }, true},
        {"AcceptInvite", [] { return zorb::MTXKOTAN_AcceptInvite(8, std::nullopt); }, true},
        {"InviteFriend", [] { return zorb::MTXKOTAN_InviteFriend(8, "", "", std::nullopt); }, true},
        {"DeleteFriend", [] { return zorb::MTXKOTAN_DeleteFriend(8); }, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), -1) << c.name << " before start";
    // Kept out of the table because its rule differs: it does not look at the logged-in flag, so
    // the pass without a login would not describe it.
    EXPECT_EQ(zorb::MTXKOTAN_ChangePassword("new"), -1);

    zorb::MTXKOTAN_Start();
    for (const Case& c : cases) {
        if (c.needsLogin) {
            EXPECT_EQ(c.call(), -2) << c.name << " without a login";
        }
    }
    zorb::g_LoggedIn = true;
    for (const Case& c : cases) {
        if (c.needsLogin) {
            EXPECT_EQ(c.call(), -2) << c.name << " without a token";
        }
    }

    // The password change looks at the token alone, and an empty one refuses.
    zorb::g_LoggedIn = false;
    zorb::MTXKOTAN_SetAuthTokenString("");
    EXPECT_EQ(zorb::MTXKOTAN_ChangePassword("new"), -2);
}

TEST_F(KotanFlatInterface, TheFriendListCallsStartTheModuleAndRefuseWithAnEvent)
{
    struct Case {
        std::function<int()> call;
        int event;
    } cases[] = {
        {zorb::MTXKOTAN_GetFriendListWithVeloraInfo, 305},
        {zorb::MTXKOTAN_GetFriendIdListPrivate, 280},
    };
    for (const Case& c : cases) {
        // Each row begins unstarted, so the second call cannot profit from the module the first
        // one started.
        ForgetIdentityState();
        const int requestId = c.call();
        EXPECT_TRUE(zorb::MTXKOTAN_IsStarted());
        ASSERT_GE(requestId, 0);
        // The refusal is not delivered by the call itself, so the harness runs until something
        // arrives under this id. The ASSERT ends the test if nothing does, before the data is
        // read.
        ASSERT_TRUE(m_Chains.RunUntil([&] { return !zt::EventsUnder(m_Chains, requestId).empty(); }));
        EXPECT_EQ(zt::EventsUnder(m_Chains, requestId), std::vector<int>({c.event}));
        EXPECT_EQ(zt::DataUnder(m_Chains, requestId).TextOf("errorCode"), "-21003");
    }
}

TEST_F(KotanFlatInterface, StartLoadsOrCreatesTheCacheOnceAndEmptiesItsPerRunCaches)
{
    {
        // Writes a cache file from an object that is then destroyed, so what the started module
        // shows next can only have come from disk.
        zorb::VNMTX_KOTANData kept;
        kept.mEncryptedToken = "enc";
        kept.setCachedAllFriendsIds({"12"});
        ASSERT_TRUE(kept.save());
    }
    zorb::MTXKOTAN_Start();
    ASSERT_NE(zorb::g_KOTANData, nullptr);
    EXPECT_EQ(zorb::g_KOTANData->encryptedToken(), "enc");
    EXPECT_FALSE(zorb::g_KOTANData->getFriendIdList()) << "the friend list lives for one run";
    // The address is remembered because a second start that loaded the cache again would replace
    // the object, and the contents alone might look the same.
    zorb::VNMTX_KOTANData* first = zorb::g_KOTANData;
    zorb::MTXKOTAN_Start();
    EXPECT_EQ(zorb::g_KOTANData, first) << "once";

    ForgetIdentityState();
    const std::string path = m_Root + "/Caches/kotanCache";
    ASSERT_TRUE(zt::WriteFile(path, "damaged"));
    zorb::MTXKOTAN_Start();
    zorb::VNMTX_KOTANData reread;
    EXPECT_TRUE(reread.load()) << "a damaged file is replaced by the fresh cache at once";
}

TEST_F(KotanFlatInterface, LogOutClearsTheAccountOnceAndTheCurrentUserFallsBackToTheOwnIds)
{
    EXPECT_EQ(zorb::MTXKOTAN_LogOut(), 0);
    zorb::MTXKOTAN_Start();
    zorb::SocialUser blank = zorb::MTXKOTAN_GetCurrentUser();
    EXPECT_EQ(blank.nodusId, "0");
    EXPECT_EQ(blank.vnmobileUserId, "");
    EXPECT_EQ(blank.is_app_user, zorb::SocialFlagYes);

    LogIn();
    zorb::SocialUser me = zorb::MTXKOTAN_GetCurrentUser();
    EXPECT_EQ(me.nodusId, "77");
    EXPECT_EQ(me.vnmobileUserId, "7007");
    // Same ids as the logged-in user, plus a name. The name can reach the current user only
    // through the cache, since LogIn sets none.
    zorb::SocialUser cached;
    cached.nodusId = "77";
    cached.vnmobileUserId = "7007";
    cached.username = "zed";
    zorb::g_KOTANData->updateBasicUserInfoWithSocialUsers({cached});
    EXPECT_EQ(zorb::MTXKOTAN_GetCurrentUser().username, "zed");

    zorb::g_KOTANData->mEncryptedToken = "enc";
    // Arms the timer so that the null renewer checked after the log-out proves it was removed.
    zorb::MTXKOTAN_ResetRenewAuthTokenTimer();
    EXPECT_EQ(zorb::MTXKOTAN_LogOut(), 1);
    EXPECT_FALSE(zorb::MTXKOTAN_IsLoggedIn());
    EXPECT_FALSE(zorb::MTXKOTAN_GetAuthTokenString());
    EXPECT_TRUE(zorb::MTXKOTAN_GetAutoTokenLastUpdateDate()) << "the token's date stays";
    EXPECT_EQ(zorb::g_AuthTokenRenewer, nullptr);
    EXPECT_EQ(zorb::g_UserInfo.nodusId, 0);
    EXPECT_EQ(zorb::g_KOTANData->encryptedToken(), "");
    // A second object reads the file, which shows that the cleared token reached the disk and not
    // just g_KOTANData.
    zorb::VNMTX_KOTANData saved;
    ASSERT_TRUE(saved.load());
    EXPECT_EQ(saved.encryptedToken(), "") << "the cleared cache is saved";
    EXPECT_EQ(zorb::MTXKOTAN_LogOut(), 0);
}

TEST_F(KotanFlatInterface, InvitationCallsMarkTheInviterAndClearTheSentList)
{
    LogIn();
    zorb::g_KOTANData->updateSentInvites(zorb::Value::MakeArray());
    zorb::MTXKOTAN_InviteFriend(8, "", "", std::nullopt);
    EXPECT_FALSE(zorb::g_KOTANData->getSentInvites());
    // The largest 64-bit unsigned value, 2^64 - 1. Had the id passed through a signed number on
    // its way to text, the mark would read -1.
    zorb::MTXKOTAN_AcceptInvite(18446744073709551615ull, std::nullopt);
    EXPECT_EQ(zorb::g_KOTANData->mInviterAcceptedOrDeclined, "18446744073709551615");
    zorb::MTXKOTAN_DeclineInvite(9);
    EXPECT_EQ(zorb::g_KOTANData->mInviterAcceptedOrDeclined, "9");
}

// The interval is 1200 seconds and the timer fires 60 seconds before it ends, at 1140. It fires in
// each row, but a renewal is started only with a login, an encrypted token and no log-in under
// way.
TEST_F(KotanFlatInterface, TheRenewalTimerFiresAtElevenFortyAndStartsTheRenewalOnlyWhenItCan)
{
    EXPECT_EQ(zorb::MTXKOTAN_GetAuthTokenRenewInterval(), 1200.0);
    struct Case {
        const char* name;
        bool loggedIn;
        const char* encryptedToken;
        bool loggingIn;
        bool renews;
    } cases[] = {
        {"logged in with a token", true, "enc", false, true},
        {"logged out", false, "enc", false, false},
        {"no encrypted token", true, "", false, false},
        {"a log-in in progress", true, "enc", true, false},
    };
    for (const Case& c : cases) {
        ForgetIdentityState();
        // Drops requests left by the row before, so that the counts below start at zero.
        zorb::ChainedRequestManager::destroyInstance();
        LogIn();
        zorb::g_LoggedIn = c.loggedIn;
        zorb::g_KOTANData->mEncryptedToken = c.encryptedToken;
        if (c.loggingIn)
            zorb::SetIsLoggingIn(true);
        zorb::MTXKOTAN_ResetRenewAuthTokenTimer();
        ASSERT_NE(zorb::g_AuthTokenRenewer, nullptr);
        // One second short of 1140, so the next single second pins the exact moment of firing.
        m_Chains.core.Advance(1139);
        EXPECT_TRUE(zorb::g_AuthTokenRenewer->isTimerRunning()) << c.name;
        // A renewal may be active or still waiting to be added, so both counts are summed.
        EXPECT_EQ(zorb::ChainedRequestManager::getInstance().ActiveCount() +
                      zorb::ChainedRequestManager::getInstance().WaitingToAddCount(),
                  0) << c.name;
        m_Chains.core.Advance(1);
        EXPECT_FALSE(zorb::g_AuthTokenRenewer->isTimerRunning()) << c.name << ": one shot";
        EXPECT_EQ(zorb::ChainedRequestManager::getInstance().ActiveCount() +
                      zorb::ChainedRequestManager::getInstance().WaitingToAddCount(),
                  c.renews ? 1 : 0)
            << c.name;
        zorb::ResetIsLoggingIn();
    }
    zorb::ChainedRequestManager::destroyInstance();

    // The resume rows: the timer restarts with what is left of the token.
    struct Resume {
        // After 1000 seconds 200 are left, and taking off the 60 second margin gives 140. After
        // 1150 only 50 are left, less than the margin, so the timer runs for the whole 50.
        double elapsed;
        double timer;
    } resumes[] = {{1000, 140}, {1150, 50}};
    for (const Resume& r : resumes) {
        ForgetIdentityState();
        LogIn();
        // Changes the clock without Advance, so no timer is run on the way, much as when an app is
        // suspended.
        m_Chains.core.now += r.elapsed;
        zorb::ResumeZORB();
        ASSERT_NE(zorb::g_AuthTokenRenewer, nullptr) << r.elapsed;
        m_Chains.core.Advance(r.timer - 1);
        EXPECT_TRUE(zorb::g_AuthTokenRenewer->isTimerRunning()) << r.elapsed;
        m_Chains.core.Advance(1);
        EXPECT_FALSE(zorb::g_AuthTokenRenewer->isTimerRunning()) << r.elapsed;
    }
}

TEST_F(KotanFlatInterface, TheSwitchboardMarksTheCachedGlobalLogoMessageAsShown)
{
    zorb::MTXKOTAN_Start();
    zorb::Value message = zorb::Value::MakeDictionary();
    message.SetNumber("messageId", 42);
    zorb::Value messages = zorb::Value::MakeDictionary();
    messages.Set("velora_logo_dynamic", message);
    zorb::ZorbSocial().updateGlobalLogoMessages(messages, "en");
    // Caching a message must not count as showing it: the last id becomes 42 only after the
    // switchboard call below.
    EXPECT_NE(zorb::ZorbSocial().mLastGlobalLogoMessageId(), 42);
    zorb::SBSetGlobalLogoMessageDisplayed();
    EXPECT_EQ(zorb::ZorbSocial().mLastGlobalLogoMessageId(), 42);
}

} // namespace
