// A combined login with friends against the dev services program over the
// game's own content: the game network's shipped account delivers its two
// friends, the next cloud request looks them up, and the friend list holds
// their members; the request after it sends that list. With the social
// network's dev account signed in too, both networks' friends make one list.
#include "network/social/FriendsHelper.h"

#include "DevServicesProcess.h"
#include "RecordingTelemetry.h"
#include "ScriptedGameKit.h"
#include "gamecenter/GameCenterDetail.h"
#include "network/live/LiveOnlineManager.h"
#include "network/live/LoginManager.h"
#include "network/live/OnlineActionGlue.h"
#include "network/nimbox/NimboxRequestBuilder.h"
#include "network/social/FacebookLoginHelper.h"
#include "network/social/SocialActions.h"
#include "game/IGameApplication.h"
#include "social/LeaderboardKeeper.h"
#include "symbols/Tweaks.h"
#include "qf/MainThreadQueue.h"
#include "platform/linux/PropertyList.h"
#include "platform/linux/facebook/LoopbackFacebookClient.h"
#include "ruckus/RuckusSession.h"
#include "savegame/SaveGameTestSupport.h"
#include "tests/TestAppEngine.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace qf::app {
namespace {

// A login with friends, then nothing until the test sends its requests.
class FriendsLoginAction final : public OnlineAction {
public:
    FriendsLoginAction() : OnlineAction(OnlineAction_Type_UpdateLeaderboard, OnlineAction_LoginType_Any) {}
    void Run() override
    {
        LiveOnlineManager::GetInstance().GetLoginManager().LoginAndGetFriends(this, [this] { ++m_Continued; });
    }
    void Retry() override { Run(); }
    int m_Continued = 0;
};

// The shipped game network account, as the host's kit reads it.
bool LoadShippedAccount(zt::ScriptedGameKit& kit)
{
    std::ifstream in(ZT_PUBLISHED_CONTENT_DIR "/../server/gamecenter/account.json");
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document account;
    account.Parse(text.str().c_str());
    if (account.HasParseError() || !account.IsObject() || !account.HasMember("localPlayer"))
        return false;
    const auto player = [](const rapidjson::Value& value) {
        return gamecenter::KitPlayer { StringFromCString(value["playerId"].GetString()),
                                       StringFromCString(value["alias"].GetString()) };
    };
    kit.m_LocalPlayer = player(account["localPlayer"]);
    kit.m_LoadedAchievements = std::make_shared<std::vector<gamecenter::KitAchievement>>();
    kit.m_FriendIds = std::make_shared<std::vector<String>>();
    kit.m_FriendPlayers = std::make_shared<std::vector<gamecenter::KitPlayer>>();
    for (const rapidjson::Value& entry : account["friends"].GetArray()) {
        kit.m_FriendPlayers->push_back(player(entry));
        kit.m_FriendIds->push_back(kit.m_FriendPlayers->back().m_PlayerId);
    }
    return true;
}

class FriendsLoginTest : public test::SaveGameTest {
public:
    void SetUp() override
    {
        test::SaveGameTest::SetUp();
        m_Save = std::make_shared<SaveGame>();
        m_Engine.SetSaveGame(m_Save);
        m_Manager = std::make_unique<LiveOnlineManager>();
        m_Manager->GetLoginManager().Enable(true);
        ASSERT_TRUE(LoadShippedAccount(m_Kit));
        SignInGameNetwork();
    }
    // The game network module afresh, the shipped account's player signed in.
    void SignInGameNetwork()
    {
        gamecenter::detail::ResetForTests();
        MainThreadQueue::Get().SetMainThread();
        gamecenter::SetGameKit(&m_Kit);
        gamecenter::Init(false);
        gamecenter::StartAuthenticating();
        m_Kit.m_Authenticated = true;
        m_Kit.Answer();
    }
    void TearDown() override
    {
        if (m_Action && m_Manager->GetAction())
            m_Manager->CancelAndInvokeCallback(m_Action.get());
        gamecenter::detail::ResetForTests();
        gamecenter::SetGameKit(nullptr);
        m_Manager.reset();
        m_Engine.SetSaveGame(nullptr);
        m_Save.reset();
        test::SaveGameTest::TearDown();
    }

    // One authenticated bulk request with the friends' sub-requests, sent and
    // answered, its callbacks run as the run-loop tick would.
    Ref<nimbox::BulkRequest> SendFriendsRequest(ruckus::RuckusSession& session)
    {
        nimbox::NimboxRequestBuilder builder;
        m_Manager->GetLoginManager().AuthenticateRequest(m_Action.get(), builder);
        m_Manager->GetFriendsHelper().SetFriendsForRequest(m_Action.get(), builder);
        Ref<nimbox::BulkRequest> bulk = builder.GetBulkRequest();
        bulk->SetCallback(NimboxBulkRequestCallback(m_Action));
        session.SubmitRequest(bulk);
        while (!bulk->IsDone())
            bulk->GetMonitor().WaitForChange(bulk->GetMonitor().Get(), 100);
        session.FlushEvents();
        return bulk;
    }
    std::vector<int32_t> List()
    {
        std::vector<int32_t> members;
        for (const Ref<OnlineFriend>& onlineFriend : m_Manager->GetFriendList())
            members.push_back(onlineFriend->GetQtlccId());
        std::sort(members.begin(), members.end());
        return members;
    }

    zt::ScriptedGameKit m_Kit;
    zorb::RecordingTelemetry m_Telemetry;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    std::unique_ptr<LiveOnlineManager> m_Manager;
    Ref<OnlineAction> m_Action;
};

TEST_F(FriendsLoginTest, TheShippedGameNetworkAccountsFriendsAreFoundAtTheDevServicesProgram)
{
    zt::DevServicesProcess server(ZDEVSERVICES_BINARY);
    ASSERT_NE(server.GetPort(), 0);
    ruckus::RuckusSession session(ruckus::RuckusSettings {});
    session.SetNimboxBaseURL(server.GetBaseURL());

    Ref<FriendsLoginAction> login(new FriendsLoginAction());
    m_Action = login;
    m_Manager->RunAction(m_Action, {}, OnlineAction_Interactive);
    gamecenter::GetResultQueue()->Flush();
    ASSERT_EQ(login->m_Continued, 1);
    EXPECT_EQ(m_Manager->GetFriendsHelper().GetPendingGameCenter().size(), 2u);
    EXPECT_TRUE(List().empty()) << "both friends wait for their look-up";

    Ref<nimbox::BulkRequest> first = SendFriendsRequest(session);
    EXPECT_EQ(first->GetRequestResult(), nimbox::BulkRequest::ResultSuccess);
    EXPECT_EQ(m_Action->GetState(), OnlineAction_State_Running);
    // The account's friends are members 3 and 4 of the shipped members.
    EXPECT_EQ(List(), (std::vector<int32_t> { 3, 4 }));
    EXPECT_EQ(m_Manager->GetLatestFriendCount(), 2);
    EXPECT_EQ(m_Manager->GetFriendList()[0]->GetName().empty(), false) << "named by the game network";

    // The next request looks nobody up and sends the list.
    Ref<nimbox::BulkRequest> second = SendFriendsRequest(session);
    EXPECT_EQ(second->GetRequestResult(), nimbox::BulkRequest::ResultSuccess);
    bool sentList = false;
    for (const Ref<nimbox::SubRequestBase>& sub : second->GetSubRequests()) {
        EXPECT_EQ(dynamic_cast<nimbox::LookUpFriendsByGameCenterIdRequest*>(sub.get()), nullptr);
        if (auto* friends = dynamic_cast<nimbox::SetFriendsByQtlccIdRequest*>(sub.get())) {
            sentList = true;
            EXPECT_EQ(friends->GetRequestResult(), nimbox::RequestResult_Success);
            std::vector<int32_t> ids = friends->GetMemberIds();
            std::sort(ids.begin(), ids.end());
            EXPECT_EQ(ids, (std::vector<int32_t> { 3, 4 }));
        }
    }
    EXPECT_TRUE(sentList);
    EXPECT_EQ(m_Action->GetState(), OnlineAction_State_Running);
}

// The social network's dev account has five friends, three with the game
// (members 2, 3 and 5); the game network's has two, members 3 and 4, so
// member 3 is named by both networks.
TEST_F(FriendsLoginTest, BothNetworksDevAccountsGiveOneListOfFourFriends)
{
    struct Row {
        const char* m_Name;
        // The game network delivers its friends before the social network's
        // (its kit answers at once), else only after them.
        bool m_GameNetworkFirst;
        // Telemetry's count of the game network's friends in the list, when
        // the row knows it.
        const wchar_t* m_GameNetworkCount;
    };
    const Row rows[] = {
        // The order the friend rules are made for: the friend of both
        // networks is the social network's, the game network's count is 1.
        { "social network first", false, L"1" },
        // The look-up of the earlier delivery answers last and stamps him
        // with it: he is listed once all the same.
        { "game network first", true, nullptr },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_Name);
        zt::DevServicesProcess server(ZDEVSERVICES_BINARY);
        ASSERT_NE(server.GetPort(), 0);
        LoopbackFacebookClient* client = nullptr;
        facebook::SetClientFactory([&](const String&, facebook::SessionDelegate& delegate) {
            auto made =
                std::make_unique<LoopbackFacebookClient>("100000000000001", server.GetBaseURL() + "/graph", delegate);
            client = made.get();
            return made;
        });
        facebook::Init(facebook::FacebookEnvironment_Live);
        ASSERT_NE(client, nullptr);
        client->SetAccessToken("dev-facebook-token");
        client->SetExpirationDate(static_cast<double>(std::time(nullptr)) + 600.0);
        m_Save = std::make_shared<SaveGame>();
        m_Engine.SetSaveGame(m_Save);
        serialization::Object facebookSession = m_Manager->GetLoginManager().GetLoginSession(Symbol("facebook"));
        serialization::Object extra = facebookSession.GetOrCreateObject("extra");
        facebook::SaveAccessToken(extra);
        facebookSession.Set("logged_in", true);
        // Helpers made now find the player logged in at the last session.
        m_Manager.reset();
        m_Manager = std::make_unique<LiveOnlineManager>();
        m_Manager->GetLoginManager().Enable(true);
        m_Kit.m_AnswerLoadsAtOnce = row.m_GameNetworkFirst;
        SignInGameNetwork();

        Ref<FriendsLoginAction> login(new FriendsLoginAction());
        m_Action = login;
        m_Manager->RunAction(m_Action, {}, OnlineAction_Background);
        FacebookLoginHelper& facebookHelper = m_Manager->GetLoginManager().GetFacebookHelper();
        while (login->m_Continued == 0 && login->GetState() == OnlineAction_State_Running) {
            client->Pump(20);
            facebook::GetGameThreadQueue().Flush();
            if (facebookHelper.GetState() != LoginHelper_State_Running)
                m_Kit.AnswerPendingLoads();
            gamecenter::GetResultQueue()->Flush();
        }
        ASSERT_EQ(login->m_Continued, 1) << login->GetError();
        EXPECT_EQ(m_Manager->GetFriendsHelper().GetPendingFacebook().size(), 3u);
        EXPECT_EQ(m_Manager->GetFriendsHelper().GetPendingGameCenter().size(), 2u);
        EXPECT_TRUE(List().empty()) << "every friend waits for his look-up";

        ruckus::RuckusSession cloud(ruckus::RuckusSettings {});
        cloud.SetNimboxBaseURL(server.GetBaseURL());
        m_Telemetry.Clear();
        Ref<nimbox::BulkRequest> first = SendFriendsRequest(cloud);
        EXPECT_EQ(first->GetRequestResult(), nimbox::BulkRequest::ResultSuccess);
        EXPECT_EQ(m_Action->GetState(), OnlineAction_State_Running);
        EXPECT_EQ(List(), (std::vector<int32_t> { 2, 3, 4, 5 }));
        EXPECT_EQ(m_Manager->GetLatestFriendCount(), 4);
        for (const Ref<OnlineFriend>& onlineFriend : m_Manager->GetFriendList()) {
            SCOPED_TRACE(onlineFriend->GetQtlccId());
            // Member 4 plays on the game network alone; the rest are the
            // social network's friends, member 3 also the game network's.
            EXPECT_EQ(onlineFriend->GetFBUser().get() != nullptr, onlineFriend->GetQtlccId() != 4);
            EXPECT_EQ(onlineFriend->GetGameCenterPlayer().get() != nullptr,
                      onlineFriend->GetQtlccId() == 3 || onlineFriend->GetQtlccId() == 4);
            if (onlineFriend->GetQtlccId() == 3) {
                EXPECT_EQ(onlineFriend->GetName(), L"Nora Quist") << "named as the social network's friend";
            }
        }
        std::vector<std::wstring> counts;
        for (const zorb::TelemetryEvent& event : m_Telemetry.Get()) {
            if (event.m_EventType == 1847)
                counts.push_back(event.m_Value1);
        }
        ASSERT_EQ(counts.size(), 1u) << "one rebuild after the game network's answer";
        if (row.m_GameNetworkCount) {
            EXPECT_EQ(counts[0], row.m_GameNetworkCount);
        }

        // The next request looks nobody up and sends the list of four.
        Ref<nimbox::BulkRequest> second = SendFriendsRequest(cloud);
        EXPECT_EQ(second->GetRequestResult(), nimbox::BulkRequest::ResultSuccess);
        std::vector<int32_t> sent;
        for (const Ref<nimbox::SubRequestBase>& sub : second->GetSubRequests()) {
            EXPECT_EQ(dynamic_cast<nimbox::LookUpFriendsByGameCenterIdRequest*>(sub.get()), nullptr);
            EXPECT_EQ(dynamic_cast<nimbox::LookUpFriendsByFacebookIdRequest*>(sub.get()), nullptr);
            if (auto* friends = dynamic_cast<nimbox::SetFriendsByQtlccIdRequest*>(sub.get()))
                sent = friends->GetMemberIds();
        }
        std::sort(sent.begin(), sent.end());
        EXPECT_EQ(sent, (std::vector<int32_t> { 2, 3, 4, 5 }));
        m_Manager->CancelAndInvokeCallback(m_Action.get());
        m_Action.reset();
        facebook::SetClientFactory(nullptr);
        facebook::Init(facebook::FacebookEnvironment_Live);
    }
    m_Kit.m_AnswerLoadsAtOnce = true;
}


// The application whose cloud client the leaderboard update sends with.
class SessionApplication final : public IGameApplication {
public:
    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    std::shared_ptr<ruckus::RuckusSession> GetHttpSession() override { return m_Session; }
    std::shared_ptr<ruckus::RuckusSession> m_Session;
};

// The dev player's friends on the game network are members 3 and 4; the
// service's leaderboard answers for members 2 and 3, so member 4 ends without
// a stat and member 2, no friend in the list, is not used.
TEST_F(FriendsLoginTest, TheLeaderboardUpdateRanksTheFriendsTheServiceAnswersFor)
{
    zt::DevServicesProcess server(ZDEVSERVICES_BINARY);
    ASSERT_NE(server.GetPort(), 0);
    SessionApplication application;
    application.m_Session = std::make_shared<ruckus::RuckusSession>(ruckus::RuckusSettings {});
    application.m_Session->SetNimboxBaseURL(server.GetBaseURL());
    RegisterApplication(&application);
    const int savedMax = Tweaks::MAX_LEADERBOARD_SIZE;
    Tweaks::MAX_LEADERBOARD_SIZE = 50;

    const auto ranked = [this] {
        std::vector<int32_t> ids;
        for (const LeaderboardEntry& entry : m_Save->GetLeaderboardKeeper()->GetEntries())
            ids.push_back(entry.GetStat().m_MemberId);
        return ids;
    };
    const auto withStat = [this] {
        std::vector<int32_t> ids;
        for (const Ref<OnlineFriend>& onlineFriend : m_Manager->GetFriendList())
            if (onlineFriend->HasLeaderboardStat())
                ids.push_back(onlineFriend->GetQtlccId());
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    ASSERT_TRUE(m_Save->GetLeaderboardKeeper());
    // The first update looks the friends up: the service still answers for
    // the friends of its members file, 2 and 3. The second sends the list
    // {3, 4} first, so both have an entry.
    const std::vector<int32_t> expectedRanks[] = {{3, -1}, {3, 4, -1}};
    const std::vector<int32_t> expectedWithStat[] = {{3}, {3, 4}};
    for (int run = 0; run < 2; ++run) {
        const int saves = m_Engine.GetSaveRequests();
        m_Action = Ref<OnlineAction>(new UpdateLeaderboardAction());
        m_Manager->RunAction(m_Action, {}, OnlineAction_Background);
        gamecenter::GetResultQueue()->Flush();
        for (int i = 0; i < 60000 && m_Action->GetState() == OnlineAction_State_Running; ++i) {
            application.m_Session->FlushEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(m_Action->GetState(), OnlineAction_State_Done) << "run " << run;
        EXPECT_EQ(m_Action->GetResult(), OnlineAction_Result_Succeeded) << "run " << run;
        m_Manager->InvokeActionCallback(m_Action.get()); // as the action screen frees the line
        EXPECT_EQ(ranked(), expectedRanks[run]) << "run " << run << ": the new save's town value is the lowest";
        EXPECT_EQ(withStat(), expectedWithStat[run]) << "run " << run;
        EXPECT_GT(m_Engine.GetSaveRequests(), saves);
    }
    RegisterApplication(nullptr);
    Tweaks::MAX_LEADERBOARD_SIZE = savedMax;
    EXPECT_EQ(m_Save->GetLeaderboardKeeper()->GetEntries()[0].GetStat().m_Level, 11);
    EXPECT_TRUE(m_Save->GetLeaderboardKeeper()->IsBackgroundUpdateEnabled());
}

} // namespace
} // namespace qf::app
