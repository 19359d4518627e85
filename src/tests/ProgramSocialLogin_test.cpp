// The player's social network login in the booted game, with its own dev
// services: on a save whose session holds the dev account's token record
// (content/fixtures/social-login), the login action refreshes without any
// authorisation screen, keeps the account's user and saves the token sealed;
// a login with friends after it, and the cloud request that looks the unknown
// ones up, give the list of both networks' four friends.
#include "ProgramGame.h"
#include "TestProcess.h"
#include "TestSupport.h"

#include "network/OnlineFriendCache.h"
#include "network/OnlineManager.h"
#include "network/live/LiveOnlineManager.h"
#include "network/live/LoginManager.h"
#include "network/live/OnlineActionGlue.h"
#include "network/nimbox/NimboxRequestBuilder.h"
#include "network/social/FacebookLoginHelper.h"
#include "network/social/FriendsHelper.h"
#include "ruckus/RuckusSession.h"
#include "qf/RunStates.h"
#include "qf/SealedText.h"
#include "savegame/SaveGame.h"
#include "zorb/LogTelemetry.h"

#include <rapidjson/document.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>
#include <string>

namespace {

using namespace qf;
using namespace qf::app;

// A limit for each wait rather than for a whole test: every WaitFor below gets the full 180
// seconds again.
constexpr std::chrono::seconds kSocialLimit { 180 };

// What the first test's polling predicate reads from the finished login, kept for the checks after
// the wait. The fields are atomic, so the predicate may write them on another thread than the one
// that checks them.
struct SocialOutcome {
    std::atomic<int> m_Result { -1 };
    std::atomic<int> m_Error { -1 };
    std::atomic<int64_t> m_UserId { 0 };
    std::atomic<double> m_Expiry { 0.0 };
    // True when the saved token has the sealed form and the plain token's text is nowhere in it.
    std::atomic<bool> m_Sealed { false };
    // True when opening the saved token gives back exactly the dev account's token, so that a
    // sealed but damaged value is caught too.
    std::atomic<bool> m_Opens { false };
};

// Writes the fixture's login data into the running game's save.
void WriteLoginData(const rapidjson::Value& data)
{
    // The installed manager is used without a null check, so callers wait until GetInstalled()
    // gives one before they run this.
    LoginManager& logins = LiveOnlineManager::GetInstalled()->GetLoginManager();
    logins.Enable(data["enabled"].GetBool());
    const rapidjson::Value& facebook = data["facebook"];
    // The session is filled in place and not handed back afterwards, so these writes count on the
    // object referring to the manager's own data.
    serialization::Object session = logins.GetLoginSession(qf::app::Symbol("facebook"));
    session.Set("enabled", facebook["enabled"].GetBool());
    session.Set("logged_in", facebook["logged_in"].GetBool());
    // Read as 64 bits: the account's id, 100000000000001, does not fit in 32.
    session.Set("user_id", facebook["user_id"].GetInt64());
    session.Set("display_name", StringFromCString(CString(facebook["display_name"].GetString())));
    serialization::Object extra = session.GetOrCreateObject("extra");
    extra.Set("accessToken", StringFromCString(CString(facebook["extra"]["accessToken"].GetString())));
    extra.Set("expirationDate", facebook["extra"]["expirationDate"].GetDouble());
}

// Puts the fixture's saved friend cache (the save's "online_friend_cache"
// form) into the running game's cache, as a save holding it would have: the
// friends known, none named by a delivery of this run.
void WriteFriendCache(const rapidjson::Value& saved)
{
    // Needs a current save, which the caller has waited for; there is no null check here.
    const Ref<OnlineFriendCache>& cache = SaveGame::GetCurrent()->GetOnlineFriendCache();
    for (const rapidjson::Value& element : saved["facebook_ids"].GetArray()) {
        Ref<facebook::FacebookUser> user(new facebook::FacebookUser());
        user->m_Id = element["fb_id"].GetInt64();
        // Two ids are at play: the network's own 64-bit one goes into the user, while this 32-bit
        // member id names the friend in the cache. The loop below takes its friends by the same
        // kind of id.
        const int32_t member = element["qtlcc_id"].GetInt();
        cache->GetOrCreateFriend(member)->SetFBUser(user);
        cache->UpdateFriend(member, 0);
    }
    for (const rapidjson::Value& element : saved["gamecenter_ids"].GetArray()) {
        // A Game Center player's own id is text, unlike Facebook's number, but the friend is again
        // found by the member id.
        const int32_t member = element["qtlcc_id"].GetInt();
        cache->GetOrCreateFriend(member)->SetGameCenterPlayer(Ref<gamecenter::Player>(
            new gamecenter::Player(StringFromCString(CString(element["player_id"].GetString())), String())));
        cache->UpdateFriend(member, 0);
    }
}

// A login asking both networks for their friends, then nothing until the
// test sends the cloud request, as the friends leaderboard's action will.
class FriendsLoginAction final : public OnlineAction {
public:
    FriendsLoginAction() : OnlineAction(OnlineAction_Type_UpdateLeaderboard, OnlineAction_LoginType_Any) {}
    void Run() override
    {
        // The callback holds a bare pointer to this action, so the action must outlive the login;
        // the test's own Ref sees to that. The callback just counts and does not finish the
        // action, which is why the test can still use it for the cloud request and has to cancel
        // it at the end.
        LiveOnlineManager::GetInstalled()->GetLoginManager().LoginAndGetFriends(this, [this] { ++m_Continued; });
    }
    // A retry goes through the whole login again and could count a second continuation, which the
    // test's check for exactly one would show.
    void Retry() override { Run(); }
    int m_Continued = 0;
};

// Boots the game in a child process, puts the fixture's session into it, runs the login action in
// the background and polls until the action stops running. The expiry date tells a refresh from a
// new authorisation: it has to come out as the fixture had it.
TEST(ProgramSocialLogin, TheLoginActionOnTheSocialSaveShowsNoScreenAndSealsTheToken)
{
    zt::RunInChildProcess([] {
        // Shared, as are the other values the lambdas capture: a failed ASSERT leaves this body
        // early, and a lambda still waiting for its turn on the game thread must not be left with
        // dangling references.
        auto fixture = std::make_shared<rapidjson::Document>();
        const std::string text = zt::ReadFile(ZT_SOCIAL_LOGIN_FIXTURE "/login_data.json");
        fixture->Parse(text.c_str(), text.size());
        // A document that fails to parse stays null, so this one check covers a missing or
        // malformed fixture before its members are read.
        ASSERT_TRUE(fixture->IsObject()) << "the fixture does not read";
        const double savedExpiry = (*fixture)["facebook"]["extra"]["expirationDate"].GetDouble();

        const std::string dir = zt::MakeTempDir("program-social");
        zt::ProgramGame game(dir);
        ASSERT_TRUE(game.IsReady()) << game.Log();
        ASSERT_TRUE(game.WaitFor(kSocialLimit, [] {
            return LiveOnlineManager::GetInstalled() != nullptr && SaveGame::GetCurrent() != nullptr;
        })) << game.Log();

        auto outcome = std::make_shared<SocialOutcome>();
        auto action = std::make_shared<Ref<OnlineAction>>();
        // The session is written and the login started in one turn on the game thread, so the
        // action finds the complete session and no game update comes between the two.
        ASSERT_TRUE(game.OnGameThread([fixture, action] {
            WriteLoginData(*fixture);
            *action = OnlineManager::GetInstance().FacebookLogin({}, OnlineAction_Background);
        }));
        // Returns false while the action runs. Once it has stopped, with success or not, the same
        // pass copies the result and the session, so a failed login is reported by the checks
        // below and not by a timeout.
        ASSERT_TRUE(game.WaitFor(kSocialLimit, [action, outcome] {
            const OnlineAction& running = **action;
            if (running.GetState() == OnlineAction_State_Running)
                return false;
            outcome->m_Result = running.GetResult();
            outcome->m_Error = running.GetError();
            serialization::Object session =
                LiveOnlineManager::GetInstalled()->GetLoginManager().GetLoginSession(qf::app::Symbol("facebook"));
            outcome->m_UserId = session.Get<int64_t>("user_id", 0);
            serialization::Object extra = session.GetOrCreateObject("extra");
            outcome->m_Expiry = extra.Get<double>("expirationDate", 0.0);
            const CString token = StringToCString(extra.Get<String>("accessToken", String()));
            outcome->m_Sealed = SealedText::IsSealed(token) && token.find("dev-facebook-token") == CString::npos;
            // A token that cannot be opened counts as an empty string, which differs from the
            // expected one and leaves this false.
            outcome->m_Opens = SealedText::Open(token).value_or(CString()) == CString("dev-facebook-token");
            return true;
        })) << game.Log();

        EXPECT_EQ(outcome->m_Result.load(), OnlineAction_Result_Succeeded) << "error " << outcome->m_Error.load();
        EXPECT_EQ(outcome->m_UserId.load(), 100000000000001);
        // An authorisation would have given the token a new expiry.
        EXPECT_EQ(outcome->m_Expiry.load(), savedExpiry) << "no authorisation screen";
        EXPECT_TRUE(outcome->m_Sealed.load()) << "the token is never kept plain";
        EXPECT_TRUE(outcome->m_Opens.load());
        EXPECT_EQ(game.Log().find("dev-facebook-token"), std::string::npos) << "no log line carries the token";
    });
}

// Goes on from a successful login to the friends of both networks. Friends known from the cache
// are settled at once, the others stay pending until the cloud request names them, and the final
// list and the saved cache are read after that.
TEST(ProgramSocialLogin, OnTheSocialSaveBothNetworksGiveAListOfFourFriends)
{
    zt::RunInChildProcess([] {
        auto fixture = std::make_shared<rapidjson::Document>();
        const std::string text = zt::ReadFile(ZT_SOCIAL_LOGIN_FIXTURE "/login_data.json");
        fixture->Parse(text.c_str(), text.size());
        ASSERT_TRUE(fixture->IsObject()) << "the fixture does not read";
        auto cached = std::make_shared<rapidjson::Document>();
        const std::string cacheText = zt::ReadFile(ZT_SOCIAL_LOGIN_FIXTURE "/online_friend_cache.json");
        cached->Parse(cacheText.c_str(), cacheText.size());
        ASSERT_TRUE(cached->IsObject()) << "the fixture's friend cache does not read";

        const std::string dir = zt::MakeTempDir("program-social-friends");
        zt::ProgramGame game(dir);
        ASSERT_TRUE(game.IsReady()) << game.Log();
        ASSERT_TRUE(game.WaitFor(kSocialLimit, [] {
            return LiveOnlineManager::GetInstalled() != nullptr && SaveGame::GetCurrent() != nullptr;
        })) << game.Log();

        // The Facebook login action on the save, no screen shown.
        auto action = std::make_shared<Ref<OnlineAction>>();
        // The cache has to be filled before the friends are asked for, or the cached friends would
        // be pending as well and the counts below would change.
        ASSERT_TRUE(game.OnGameThread([fixture, cached, action] {
            WriteLoginData(*fixture);
            WriteFriendCache(*cached);
            *action = OnlineManager::GetInstance().FacebookLogin({}, OnlineAction_Background);
        }));
        auto result = std::make_shared<std::atomic<int>>(-1);
        ASSERT_TRUE(game.WaitFor(kSocialLimit, [action, result] {
            if ((*action)->GetState() == OnlineAction_State_Running)
                return false;
            *result = (*action)->GetResult();
            return true;
        })) << game.Log();
        ASSERT_EQ(result->load(), OnlineAction_Result_Succeeded) << game.Log();

        // Both networks' friends; the two cached ones need no look-up.
        auto login = std::make_shared<Ref<FriendsLoginAction>>(new FriendsLoginAction());
        ASSERT_TRUE(game.OnGameThread([login] {
            LiveOnlineManager::GetInstalled()->RunAction(*login, {}, OnlineAction_Background);
        }));
        auto pending = std::make_shared<std::vector<int64_t>>();
        auto pendingPlayers = std::make_shared<std::atomic<size_t>>(0);
        auto continued = std::make_shared<std::atomic<int>>(0);
        ASSERT_TRUE(game.WaitFor(kSocialLimit, [login, pending, pendingPlayers, continued] {
            // Ends the wait on either outcome. Normally the count is 1 while the action still
            // runs; if the login fails, the action stops with the count at 0, and the check after
            // the wait reports it without using up the limit.
            if ((*login)->m_Continued == 0 && (*login)->GetState() == OnlineAction_State_Running)
                return false;
            *continued = (*login)->m_Continued;
            const FriendsHelper& friends = LiveOnlineManager::GetInstalled()->GetFriendsHelper();
            for (const Ref<facebook::FacebookUser>& user : friends.GetPendingFacebook())
                pending->push_back(user->m_Id);
            *pendingPlayers = friends.GetPendingGameCenter().size();
            return true;
        })) << game.Log();
        ASSERT_EQ(continued->load(), 1) << "the login with friends went through\n" << game.Log();
        // Sorted because the check is about which friends are pending, not the order they came in.
        std::sort(pending->begin(), pending->end());
        EXPECT_EQ(*pending, (std::vector<int64_t> { 100000000000002, 100000000000004 }));
        EXPECT_EQ(pendingPlayers->load(), 0u);

        // The cloud request that looks them up, through a session of the
        // test's own at the game's dev services.
        auto cloud = std::make_shared<ruckus::RuckusSession>(ruckus::RuckusSettings {});
        cloud->SetNimboxBaseURL(game.GetServicesURL());
        auto bulk = std::make_shared<Ref<nimbox::BulkRequest>>();
        ASSERT_TRUE(game.OnGameThread([login, cloud, bulk] {
            LiveOnlineManager& manager = *LiveOnlineManager::GetInstalled();
            nimbox::NimboxRequestBuilder builder;
            // The builder is filled with the login and the friends before its bulk request is
            // taken, and the callback is set before the request is submitted, so that its
            // completion cannot be missed.
            manager.GetLoginManager().AuthenticateRequest(login->get(), builder);
            manager.GetFriendsHelper().SetFriendsForRequest(login->get(), builder);
            *bulk = builder.GetBulkRequest();
            (*bulk)->SetCallback(NimboxBulkRequestCallback(Ref<OnlineAction>(*login)));
            cloud->SubmitRequest(*bulk);
        }));
        auto members = std::make_shared<std::vector<int32_t>>();
        auto saved = std::make_shared<std::atomic<int>>(0);
        ASSERT_TRUE(game.WaitFor(kSocialLimit, [cloud, bulk, login, members, saved] {
            if (!(*bulk)->IsDone())
                return false;
            // This session belongs to the test, so the test flushes its events itself, and does so
            // before it reads the friend list and the cache that the answer fills.
            cloud->FlushEvents();
            LiveOnlineManager& manager = *LiveOnlineManager::GetInstalled();
            for (const Ref<OnlineFriend>& onlineFriend : manager.GetFriendList())
                members->push_back(onlineFriend->GetQtlccId());
            const serialization::Object savedCache =
                SaveGame::GetCurrent()->GetOnlineFriendCache()->GetCacheObject();
            *saved = savedCache.GetArray("facebook_ids").Size();
            // Nothing else finishes the friends action, so it is ended here, after its results
            // have been read.
            manager.CancelAndInvokeCallback(login->get());
            return true;
        })) << game.Log();
        EXPECT_EQ((*bulk)->GetRequestResult(), nimbox::BulkRequest::ResultSuccess);
        std::sort(members->begin(), members->end());
        EXPECT_EQ(*members, (std::vector<int32_t> { 2, 3, 4, 5 })) << game.Log();
        // Of the four members, three are Facebook friends, one cached and two looked up; the
        // fourth is the cached Game Center player, who is not in this array.
        EXPECT_EQ(saved->load(), 3) << "the two friends looked up are saved after the cached one";
        // The request's callback holds a reference to the action, so the test lets go of the
        // request on the game thread.
        ASSERT_TRUE(game.OnGameThread([cloud, bulk] { bulk->reset(); }));
    });
}

// Starts the game with a link as its argument and collects the matching telemetry events; the
// value after "fb_ref=" is what the event should carry.
TEST(ProgramSocialLogin, AStartFromTheNetworksLinkIsLoggedOnce)
{
    zt::RunInChildProcess([] {
        // The telemetry the game logs, as it logs it (any thread).
        auto starts = std::make_shared<std::vector<std::wstring>>();
        auto lock = std::make_shared<std::mutex>();
        // Installed before the game is made, so that an event logged early in the boot is caught
        // too.
        zorb::InstallTelemetrySink([starts, lock](const zorb::TelemetryEvent& event) {
            if (event.m_EventType != 10011)
                return;
            std::lock_guard<std::mutex> hold(*lock);
            starts->push_back(event.m_Value1);
        });
        const std::string dir = zt::MakeTempDir("program-social-link");
        // The app id of the dev environment's network (its stage id).
        zt::ProgramGame game(dir, { "fb100000000000099://authorize#fb_ref=x" });
        ASSERT_TRUE(game.IsReady()) << game.Log();
        ASSERT_TRUE(game.WaitFor(kSocialLimit, [] { return RunStates::Holds(RunStates::kLotPlaying); }))
            << game.Log();
        // A later activation (on the main thread, as the host makes it) finds
        // the start already read; the game thread's turn after it has run it.
        Platform::GetPlatform()->OnPlatformEvent(&IPlatformDelegate::OnActivate);
        ASSERT_TRUE(game.OnGameThread([] {}));
        zorb::InstallTelemetrySink(nullptr);
        // Still locked after the sink is removed, since a call that had already begun on another
        // thread could be adding to the list.
        std::lock_guard<std::mutex> hold(*lock);
        // Comparing the whole list checks the count as well: a start read twice would give two
        // entries, and one not read at all an empty list.
        EXPECT_EQ(*starts, std::vector<std::wstring>{ L"x" });
    });
}

} // namespace
