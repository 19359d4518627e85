// The login manager: combined logins of the Facebook and Game Center
// helpers for an action and what their outcome lets the action do, the
// abort rules, and the authentication of a cloud save request against the
// dev services' "/QTL_Sync.php".
#include "network/live/LoginManager.h"

#include "DevServicesProcess.h"
#include "ScriptedFacebookSession.h"
#include "ScriptedGameKit.h"
#include "DevServicesRouter.h"
#include "HttpService.h"
#include "TestSupport.h"
#include "network/live/LiveOnlineManager.h"
#include "network/live/OnlineActionGlue.h"
#include "network/nimbox/NimboxRequestBuilder.h"
#include "network/social/FacebookLoginHelper.h"
#include "network/social/GameCenterLoginHelper.h"
#include "gamecenter/GameCenterDetail.h"
#include "platform/linux/facebook/LoopbackFacebookClient.h"
#include "qf/MainThreadQueue.h"
#include "ruckus/RuckusSession.h"
#include "savegame/SaveGameTestSupport.h"
#include "tests/TestAppEngine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace qf::app {
namespace {

// An action whose first step is a combined login; it counts the times its
// login went through.
class LoginProbeAction final : public OnlineAction {
public:
    // The action type is the same for every probe; the tests vary only the login type, which
    // decides whose success counts, and whether the step is a login or a logout.
    explicit LoginProbeAction(OnlineAction_LoginType loginType, bool logout = false)
        : OnlineAction(OnlineAction_Type_CheckSave, loginType), m_Logout(logout)
    {
    }
    // The continuation only counts and does not finish the action, so a probe whose login went
    // through stays Running until the test cancels it. It captures the bare pointer, so the test
    // must keep its own reference to the probe.
    void Run() override
    {
        LoginManager& logins = LiveOnlineManager::GetInstance().GetLoginManager();
        if (m_Logout)
            logins.Logout(this, [this] { ++m_Continued; });
        else
            logins.Login(this, [this] { ++m_Continued; });
    }
    void Retry() override { Run(); }
    int m_Continued = 0;
    bool m_Logout;
};

// Gives each test a new save, a new online manager and two scripted accounts that are ready to log
// in. Online login is not switched on here; a test that needs a login to go through calls
// Enable(true) itself.
class LoginManagerTest : public test::SaveGameTest {
public:
    void SetUp() override
    {
        test::SaveGameTest::SetUp();
        m_Save = std::make_shared<SaveGame>();
        // The save must be current before the manager is made and before FacebookToken runs,
        // because the accounts' session objects are looked up in it.
        m_Engine.SetSaveGame(m_Save);
        m_Manager = std::make_unique<LiveOnlineManager>();
        qf::MainThreadQueue::Get().SetMainThread();
        m_Facebook = std::make_unique<facebook::scripted::ScriptedFacebookSession>();
        // Needs both the manager and the scripted session made above: the one finds the session
        // object, the other writes the token into it.
        FacebookToken("tok-1");
        SetGameCenterPlayer(L"G:one");
    }
    void TearDown() override
    {
        m_Facebook.reset();
        gamecenter::detail::ResetForTests();
        // The module was given a pointer to m_Kit, a member of this fixture, so it is taken back
        // before the fixture goes.
        gamecenter::SetGameKit(nullptr);
        // The manager goes while the save is still current, the reverse of the order in SetUp.
        m_Manager.reset();
        m_Engine.SetSaveGame(nullptr);
        m_Save.reset();
        test::SaveGameTest::TearDown();
    }

    LoginManager& Logins() { return m_Manager->GetLoginManager(); }
    // The saved session of a player whose network token is still valid (an
    // empty token: a session without one).
    void FacebookToken(const std::string& token)
    {
        // The token is kept in the "extra" object inside the account's session, so it belongs to
        // the save and not to the helper. Calling this again replaces the token for the next
        // login.
        m_Facebook->SaveToken(Logins().GetLoginSession(Symbol("facebook")).GetOrCreateObject("extra"), token);
    }

    // The game network module afresh with `player` signed in to the scripted
    // game kit; no player: the module has no kit and is not supported.
    void SetGameCenterPlayer(const std::wstring& player)
    {
        // Start from a clean module, so that a player signed in by an earlier call or table row
        // does not carry over.
        gamecenter::detail::ResetForTests();
        qf::MainThreadQueue::Get().SetMainThread();
        gamecenter::SetGameKit(player.empty() ? nullptr : &m_Kit);
        gamecenter::Init(false);
        if (player.empty())
            return;
        gamecenter::StartAuthenticating();
        m_Kit.m_Authenticated = true;
        m_Kit.m_LocalPlayer = { String(player.c_str()), String(player.c_str()) };
        // The answer comes last: the kit has to show the player as authenticated, with its id and
        // name filled in, by the time the module hears of it.
        m_Kit.Answer();
    }
    // Runs the action and the game network's answers, as the run-loop tick
    // would.
    void Run(const Ref<OnlineAction>& action)
    {
        m_Manager->RunAction(action, {}, OnlineAction_Interactive);
        // Game Center's result waits in this queue, so its helper is still Running when RunAction
        // returns. Flushing lets it report, and with it the combined run can be decided.
        gamecenter::GetResultQueue()->Flush();
    }

    // Logs in, sends the authentication and a save-URL request on `session`,
    // and runs the callbacks as the run-loop tick would.
    void SendAuthenticated(ruckus::RuckusSession& session, LoginProbeAction& action,
                           Ref<nimbox::GetSavegameDownloadUrlsRequest>& urls)
    {
        // The caller must already hold a reference to the action: these temporary ones count up
        // and down again, and would otherwise delete it when the last of them goes.
        Run(Ref<OnlineAction>(&action));
        nimbox::NimboxRequestBuilder builder;
        // Added before the save-URL request, which makes the authentication the first sub-request
        // of the bulk.
        Logins().AuthenticateRequest(&action, builder);
        urls = builder.GetSavegameDownloadUrls(NimboxSubRequestCallback<nimbox::GetSavegameDownloadUrlsRequest>(
            Ref<OnlineAction>(&action), [](nimbox::GetSavegameDownloadUrlsRequest*) {}));
        Ref<nimbox::BulkRequest> bulk = builder.GetBulkRequest();
        bulk->SetCallback(NimboxBulkRequestCallback(Ref<OnlineAction>(&action)));
        session.SubmitRequest(bulk);
        // A change in the monitor need not mean the end, so the state is asked again after each
        // wait.
        while (!bulk->IsDone())
            bulk->GetMonitor().WaitForChange(bulk->GetMonitor().Get(), 100);
        // The sub-requests' callbacks run here on the test's thread; what they do to helpers and
        // action can be checked only after this call.
        session.FlushEvents();
    }
    FacebookLoginHelper& Facebook() { return Logins().GetFacebookHelper(); }
    GameCenterLoginHelper& GameCenter() { return Logins().GetGameCenterHelper(); }

    zt::ScriptedGameKit m_Kit;
    std::unique_ptr<facebook::scripted::ScriptedFacebookSession> m_Facebook;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    std::unique_ptr<LiveOnlineManager> m_Manager;
};

// Each row sets every input anew, so rows do not depend on their order. In the third row Facebook
// is switched off and never started, Game Center succeeds but does not match the type Facebook,
// and the run halts with LoginFailed. The fourth row differs only in the type Any, which Game
// Center does match, so the continuation runs once.
TEST_F(LoginManagerTest, ACombinedLoginGoesOnOnlyWithASucceededHelperOfTheActionsKind)
{
    struct Case {
        const char* name;
        bool onlineEnabled;
        bool facebookEnabled;
        const char* facebookToken;
        const wchar_t* gameCenterPlayer;
        OnlineAction_LoginType loginType;
        int continued;
        OnlineAction_Error error;
    };
    const Case cases[] = {
        {"online login off in the save", false, true, "tok-1", L"G:one", OnlineAction_LoginType_Facebook, 0,
         OnlineAction_Error_Disabled},
        {"both succeed: once, when the second reports", true, true, "tok-1", L"G:one",
         OnlineAction_LoginType_Facebook, 1, OnlineAction_Error_None},
        {"Facebook off, Game Center in: a cloud save fails", true, false, "tok-1", L"G:one",
         OnlineAction_LoginType_Facebook, 0, OnlineAction_Error_LoginFailed},
        {"Facebook off, Game Center in: a leaderboard goes on", true, false, "tok-1", L"G:one",
         OnlineAction_LoginType_Any, 1, OnlineAction_Error_None},
        // Every helper is running before the first starts: Facebook's
        // failure does not end the run before Game Center succeeded.
        {"Facebook fails first, Game Center then succeeds", true, true, "", L"G:one", OnlineAction_LoginType_Any, 1,
         OnlineAction_Error_None},
        {"Game Center unsupported, Facebook in", true, true, "tok-1", L"", OnlineAction_LoginType_Facebook, 1,
         OnlineAction_Error_None},
        // No helper would report back: the run ends at once.
        {"no helper enabled and supported", true, false, "tok-1", L"", OnlineAction_LoginType_Any, 0,
         OnlineAction_Error_LoginFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // When this is false, PreLoginCheck halts the action before a helper starts, which gives
        // Disabled instead of LoginFailed.
        Logins().Enable(c.onlineEnabled);
        Facebook().SetEnabled(c.facebookEnabled);
        FacebookToken(c.facebookToken);
        SetGameCenterPlayer(c.gameCenterPlayer);
        Ref<LoginProbeAction> action(new LoginProbeAction(c.loginType));
        // In the row where Facebook fails first, its report finds Game Center still Running and
        // decides nothing; the flush inside Run then brings Game Center's success, and the count
        // becomes 1.
        Run(action);
        EXPECT_EQ(action->m_Continued, c.continued);
        EXPECT_EQ(action->GetError(), c.error);
        // A probe that went on is still Running, as nothing finishes it; every other row ends
        // Halted.
        EXPECT_EQ(action->GetState(), c.continued ? OnlineAction_State_Running : OnlineAction_State_Halted);
        // Frees the manager for the next row, whether the action is Running or Halted.
        m_Manager->CancelAndInvokeCallback(action.get());
        // Fatal, because an action left in the manager would spoil the rows that follow.
        ASSERT_FALSE(m_Manager->GetAction());
        for (const Ref<LoginHelperBase>& helper : Logins().GetHelpers())
            EXPECT_EQ(helper->GetState(), LoginHelper_State_Idle) << "reset once the line is free";
    }
}

TEST_F(LoginManagerTest, ALogoutEndsEvenWithoutHelpersAndWithoutAnAction)
{
    // Every account switched off: the logout still calls its continuation.
    Facebook().SetEnabled(false);
    SetGameCenterPlayer(L"");
    // Online login has not been switched on in this test yet, so this also shows that a logout
    // does not go through PreLoginCheck.
    Ref<LoginProbeAction> action(new LoginProbeAction(OnlineAction_LoginType_Facebook, true));
    Run(action);
    // With no helper started, StartHelpers decides the run on the spot and the logout handler
    // calls the continuation.
    EXPECT_EQ(action->m_Continued, 1);
    m_Manager->CancelAndInvokeCallback(action.get());

    Facebook().SetEnabled(true);
    SetGameCenterPlayer(L"G:one");
    Logins().Enable(true);
    Ref<LoginProbeAction> login(new LoginProbeAction(OnlineAction_LoginType_Facebook));
    Run(login);
    ASSERT_TRUE(Facebook().IsLoggedIn());
    ASSERT_TRUE(GameCenter().IsLoggedIn());
    // Facebook comes first in the list and is logged in, but gives no name here, so the search
    // moves on to Game Center.
    EXPECT_EQ(Logins().GetDisplayName(), L"G:one") << "the first logged-in helper with a name";
    m_Manager->CancelAndInvokeCallback(login.get());
    int continued = 0;
    // A null action skips the abort checks in the manager, so the continuation depends only on
    // both helpers leaving the Running state.
    Logins().Logout(nullptr, [&continued] { ++continued; });
    // Lets the scripted session deliver what it has queued before the count is read.
    m_Facebook->Flush();
    EXPECT_EQ(continued, 1);
    EXPECT_FALSE(Facebook().IsLoggedIn());
    // The game network's logout only forgets its friends: the player stays
    // signed in there.
    EXPECT_TRUE(GameCenter().IsLoggedIn());
    EXPECT_EQ(Logins().GetDisplayName(), L"G:one");
}

// The helper asks the login manager, which looks only at the action's state and, for a halted one,
// at its error. Only Running and a halt by LoginFailed let the helper carry on, so that one
// account's failure does not stop another still at work.
TEST_F(LoginManagerTest, AHelperStopsByTheActionsState)
{
    struct Case {
        const char* name;
        OnlineAction_State state;
        OnlineAction_Error error;
        bool stop;
    };
    const Case cases[] = {
        {"idle", OnlineAction_State_Idle, OnlineAction_Error_None, true},
        {"running", OnlineAction_State_Running, OnlineAction_Error_None, false},
        {"halted by a failed login", OnlineAction_State_Halted, OnlineAction_Error_LoginFailed, false},
        {"halted otherwise", OnlineAction_State_Halted, OnlineAction_Error_Disabled, true},
        {"state 3", OnlineAction_State(3), OnlineAction_Error_None, true},
        {"done", OnlineAction_State_Done, OnlineAction_Error_None, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<LoginProbeAction> action(new LoginProbeAction(OnlineAction_LoginType_Facebook));
        // State and error are set by hand, without running the action, so that each pair can be
        // tested alone.
        action->SetState(c.state);
        action->SetError(c.error);
        // Puts the helper into Running first; otherwise the fall back to Idle on an abort could
        // not be told from no change.
        Facebook().BeginRunning(action.get());
        EXPECT_EQ(Facebook().AbortCheck(action.get()), c.stop);
        EXPECT_EQ(Facebook().GetState(), c.stop ? LoginHelper_State_Idle : LoginHelper_State_Running);
    }
    EXPECT_TRUE(Facebook().MatchesLoginType(OnlineAction_LoginType_Any));
    EXPECT_TRUE(Facebook().MatchesLoginType(OnlineAction_LoginType_Facebook));
    EXPECT_FALSE(Facebook().MatchesLoginType(OnlineAction_LoginType_GameCenter));
    EXPECT_STREQ(LoginHelper_Error_ToCString(5), "LoginHelper_Error_UserChanged");
    // 5 is the last value of the enum, so 6 is the first to get the fallback text.
    EXPECT_STREQ(LoginHelper_Error_ToCString(6), "Unrecognized LoginHelper_Error!");
}

TEST_F(LoginManagerTest, ASessionChangeClearsTheCloudAddressesAndAsksForASave)
{
    // An address must be stored first, or the check for an empty one would pass without any
    // clearing.
    m_Save->GetCloud().SetSavegameDownloadUrl("http://127.0.0.1/d");
    Facebook().OnSessionUpdated();
    EXPECT_EQ(m_Save->GetCloud().GetSavegameDownloadUrl(), "");
    // The cleared addresses reach the stored save only if the game is asked to save.
    EXPECT_EQ(m_Engine.GetSaveRequests(), 1);
}

// A bulk request authenticated by the logged-in helpers, answered by the dev
// cloud save service on a loopback port.
class LoginManagerServiceTest : public LoginManagerTest {
public:
    void SetUp() override
    {
        // The base comes first, since Logins() below needs its manager.
        LoginManagerTest::SetUp();
        const std::string answers = zt::MakeTempDir("answers");
        std::filesystem::create_directories(answers + "/nimbox");
        // The first row holds both tok-1 and G:one, the accounts the base fixture signs in, so
        // either login leads to member 1. A token or player found in no row is unknown to the
        // service.
        std::ofstream(answers + "/nimbox/members.txt") << "1 tok-1 1001 G:one 500 5 3 -\n"
                                                          "2 tok-2 1002 - 600 6 4 -\n";
        m_Router = std::make_unique<zt::DevServicesRouter>(answers);
        std::string error;
        // Port 0 lets the system choose a free port, so parallel test runs do not collide; the
        // session's address is therefore built only after the start.
        ASSERT_TRUE(m_Service.Start(
            0, [this](const zt::HttpRequest& request) { return m_Router->Route(request); }, error))
            << error;
        m_Session = std::make_unique<ruckus::RuckusSession>(ruckus::RuckusSettings {});
        m_Session->SetNimboxBaseURL("http://127.0.0.1:" + std::to_string(m_Service.GetPort()));
        // Without this each login would halt with Disabled and no helper would be started.
        Logins().Enable(true);
    }
    void TearDown() override
    {
        // The session goes before the service it talks to, and both go before the base fixture
        // drops the manager that the callbacks use.
        m_Session.reset();
        m_Service.Stop();
        LoginManagerTest::TearDown();
    }

    // This hides the base method of the same name, so the base one has to be called with its class
    // name.
    void SendAuthenticated(LoginProbeAction& action, Ref<nimbox::GetSavegameDownloadUrlsRequest>& urls)
    {
        LoginManagerTest::SendAuthenticated(*m_Session, action, urls);
    }

    std::unique_ptr<zt::DevServicesRouter> m_Router;
    zt::HttpService m_Service;
    std::unique_ptr<ruckus::RuckusSession> m_Session;
};

TEST_F(LoginManagerServiceTest, BothAccountsAuthenticateTheRequestAndAreMarkedConnected)
{
    Ref<LoginProbeAction> action(new LoginProbeAction(OnlineAction_LoginType_Facebook));
    Ref<nimbox::GetSavegameDownloadUrlsRequest> urls;
    SendAuthenticated(*action, urls);
    ASSERT_EQ(action->m_Continued, 1);
    EXPECT_EQ(action->GetState(), OnlineAction_State_Running);
    EXPECT_EQ(urls->GetRequestResult(), 0);
    // The address names member 1, the row that holds both accounts.
    EXPECT_NE(urls->GetDownloadUrl().find("/storage/member-1.sav"), std::string::npos);
    // The default is false, so the check passes only if the answer to each account's own login
    // wrote the flag.
    for (const char* id : {"facebook", "gamecenter"})
        EXPECT_TRUE(Logins().GetLoginSession(Symbol(id)).Get("connected", false)) << id;
}

TEST_F(LoginManagerServiceTest, ARejectedTokenMarksItsHelperInvalidAndTheOtherStillAuthenticates)
{
    // The new token is still valid for the Facebook helper, so the login step succeeds; only the
    // cloud service, which has no such member, rejects it.
    FacebookToken("not-a-member");
    Ref<LoginProbeAction> action(new LoginProbeAction(OnlineAction_LoginType_Facebook));
    Ref<nimbox::GetSavegameDownloadUrlsRequest> urls;
    SendAuthenticated(*action, urls);
    EXPECT_EQ(Facebook().GetState(), LoginHelper_State_Invalid);
    EXPECT_EQ(Facebook().GetError(), LoginHelper_Error_Invalid);
    // The default is true here, so a missing flag would fail the check: false must have been
    // written.
    EXPECT_FALSE(Logins().GetLoginSession(Symbol("facebook")).Get("connected", true));
    EXPECT_EQ(GameCenter().GetState(), LoginHelper_State_Succeeded);
    EXPECT_EQ(action->GetState(), OnlineAction_State_Running) << "Game Center's login made the member known";
    EXPECT_EQ(urls->GetRequestResult(), 0);

    // A helper with an error is not asked to authenticate the next request.
    nimbox::NimboxRequestBuilder builder;
    // Facebook is still enabled and supported, but its error is now Invalid, so
    // AuthenticateRequest passes over it and asks Game Center alone.
    Logins().AuthenticateRequest(action.get(), builder);
    // Only the authentication itself is in this bulk; the accounts' logins hang below it and are
    // counted separately.
    ASSERT_EQ(builder.GetBulkRequest()->GetSubRequests().size(), 1u);
    auto* authentication =
        static_cast<nimbox::AuthenticateMemberRequest*>(builder.GetBulkRequest()->GetSubRequests()[0].get());
    EXPECT_EQ(authentication->GetLoginSubRequests().size(), 1u);
}

// Both accounts log in locally, so the action gets past its first step, but the service knows
// neither. With no login left to name a member, the authentication fails as a whole and halts the
// action.
TEST_F(LoginManagerServiceTest, NoKnownLoginHaltsTheActionThroughTheAuthentication)
{
    FacebookToken("not-a-member");
    SetGameCenterPlayer(L"G:nobody");
    Ref<LoginProbeAction> action(new LoginProbeAction(OnlineAction_LoginType_Facebook));
    Ref<nimbox::GetSavegameDownloadUrlsRequest> urls;
    SendAuthenticated(*action, urls);
    EXPECT_EQ(Facebook().GetState(), LoginHelper_State_Invalid);
    EXPECT_EQ(GameCenter().GetState(), LoginHelper_State_Invalid);
    EXPECT_EQ(action->GetState(), OnlineAction_State_Halted);
    // Only the presence of an error is checked, not which one it is.
    EXPECT_NE(action->GetError(), OnlineAction_Error_None);
}

TEST_F(LoginManagerTest, TheShippedDevelopmentAccountLogsInAtTheDevServicesProgram)
{
    // The program answers from the game's own content: the social network's
    // dev account refreshes over the saved token without a screen, and its
    // token is the first cloud member's.
    zt::DevServicesProcess server(ZDEVSERVICES_BINARY);
    ASSERT_NE(server.GetPort(), 0);
    // The scripted session is dropped before this test installs its own client factory.
    m_Facebook.reset();
    LoopbackFacebookClient* client = nullptr;
    facebook::SetClientFactory([&](const String&, facebook::SessionDelegate& session) {
        auto made = std::make_unique<LoopbackFacebookClient>("100000000000001", server.GetBaseURL() + "/graph", session);
        // The module owns the client; this plain pointer is kept only to drive it and must not be
        // used after the module makes another.
        client = made.get();
        return made;
    });
    facebook::Init(facebook::FacebookEnvironment_Live);
    client->SetAccessToken("dev-facebook-token");
    // Ten minutes ahead, so the saved token does not expire during the test.
    client->SetExpirationDate(static_cast<double>(std::time(nullptr)) + 600.0);
    serialization::Object session = Logins().GetLoginSession(Symbol("facebook"));
    serialization::Object extra = session.GetOrCreateObject("extra");
    // Copies the client's token into the save's session, where the helper made below looks for it.
    facebook::SaveAccessToken(extra);
    session.Set("logged_in", true);
    // A helper made now finds the player logged in at the last session.
    m_Manager.reset();
    m_Manager = std::make_unique<LiveOnlineManager>();
    SetGameCenterPlayer(L"");
    Logins().Enable(true);

    Ref<LoginProbeAction> action(new LoginProbeAction(OnlineAction_LoginType_Facebook));
    m_Manager->RunAction(action, {}, OnlineAction_Background);
    // Pump moves the client's network traffic along and Flush hands its results to the game
    // thread; both are needed for the login to advance. The loop also ends when the action halts,
    // so a failed login shows up in the check below instead of hanging.
    while (action->m_Continued == 0 && action->GetState() == OnlineAction_State_Running) {
        client->Pump(20);
        facebook::GetGameThreadQueue().Flush();
    }
    ASSERT_EQ(action->m_Continued, 1) << action->GetError();
    // The id given to the client comes back through the login and is stored in the session as a
    // number.
    EXPECT_EQ(session.Get<int64_t>("user_id", 0), 100000000000001);
    EXPECT_EQ(client->GetRunningCount(), 0u);

    ruckus::RuckusSession cloud(ruckus::RuckusSettings {});
    cloud.SetNimboxBaseURL(server.GetBaseURL());
    nimbox::NimboxRequestBuilder builder;
    Logins().AuthenticateRequest(action.get(), builder);
    Ref<nimbox::GetSavegameDownloadUrlsRequest> urls = builder.GetSavegameDownloadUrls(
        NimboxSubRequestCallback<nimbox::GetSavegameDownloadUrlsRequest>(
            Ref<OnlineAction>(action), [](nimbox::GetSavegameDownloadUrlsRequest*) {}));
    Ref<nimbox::BulkRequest> bulk = builder.GetBulkRequest();
    bulk->SetCallback(NimboxBulkRequestCallback(Ref<OnlineAction>(action)));
    cloud.SubmitRequest(bulk);
    while (!bulk->IsDone())
        bulk->GetMonitor().WaitForChange(bulk->GetMonitor().Get(), 100);
    cloud.FlushEvents();
    EXPECT_EQ(action->GetState(), OnlineAction_State_Running);
    EXPECT_EQ(urls->GetDownloadUrl(), server.GetBaseURL() + "/storage/member-1.sav");
    EXPECT_TRUE(session.Get("connected", false));
    m_Manager->CancelAndInvokeCallback(action.get());
    // The factory captures locals of this test by reference, so it is removed, and the module is
    // set up again without it, before they go out of scope.
    facebook::SetClientFactory(nullptr);
    facebook::Init(facebook::FacebookEnvironment_Live);
}

TEST_F(LoginManagerTest, TwoFailedLoginsOfOneAnswerLeaveTheActionHaltedForARetry)
{
    Logins().Enable(true);
    int callbacks = 0;
    Ref<LoginProbeAction> action(new LoginProbeAction(OnlineAction_LoginType_Facebook));
    m_Manager->RunAction(action, [&callbacks](OnlineAction&) { ++callbacks; }, OnlineAction_Interactive);
    // Both helpers have now succeeded, so both will add a login to the request.
    gamecenter::GetResultQueue()->Flush();
    nimbox::NimboxRequestBuilder builder;
    Logins().AuthenticateRequest(action.get(), builder);
    // The cast relies on the order in AuthenticateRequest, which adds the authentication to the
    // builder before anything else.
    auto* authentication =
        static_cast<nimbox::AuthenticateMemberRequest*>(builder.GetBulkRequest()->GetSubRequests()[0].get());
    ASSERT_EQ(authentication->GetLoginSubRequests().size(), 2u);
    // The service did not understand either login.
    for (const Ref<nimbox::LoginSubRequestBase>& login : authentication->GetLoginSubRequests()) {
        login->SetRequestResult(nimbox::RequestResult_NotUnderstood);
        // The callbacks are called directly, without a service. The first failure halts the action
        // and the second meets it already halted, which must neither cancel it nor report it to
        // its owner.
        login->InvokeCallback();
    }
    EXPECT_EQ(action->GetState(), OnlineAction_State_Halted);
    EXPECT_EQ(action->GetError(), OnlineAction_Error_Unknown_Cloud);
    EXPECT_EQ(callbacks, 0) << "not cancelled: the player may retry";
    // The manager still holds the action, so a retry can run the same one again.
    EXPECT_EQ(m_Manager->GetAction().get(), action.get());
}

} // namespace
} // namespace qf::app
