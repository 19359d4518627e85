// The game network's login helper over the module and a scripted game kit:
// its login runs, the session it keeps in the save, the accounts screen's
// polls, its telemetry and its login sub-request.
#include "network/social/GameCenterLoginHelper.h"

#include "RecordingTelemetry.h"
#include "ScriptedGameKit.h"
#include "gamecenter/GameCenterDetail.h"
#include "network/live/LiveOnlineManager.h"
#include "network/live/LoginManager.h"
#include "network/nimbox/AuthenticateMemberRequest.h"
#include "network/nimbox/NimboxRequestBuilder.h"
#include "qf/MainThreadQueue.h"
#include "savegame/SaveGameTestSupport.h"
#include "tests/TestAppEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// An action whose only step is the game network's login.
class GameCenterLoginAction final : public OnlineAction {
public:
    explicit GameCenterLoginAction(bool withFriends)
        : OnlineAction(OnlineAction_Type_CheckSave, OnlineAction_LoginType_GameCenter), m_WithFriends(withFriends)
    {
    }
    // Finds the helper through the global manager, so the fixture's LiveOnlineManager must exist
    // before an action runs. The continuation only counts and does not finish the action, which
    // stays with the manager until EndAction.
    void Run() override
    {
        GameCenterLoginHelper& helper = LiveOnlineManager::GetInstance().GetLoginManager().GetGameCenterHelper();
        if (m_WithFriends)
            helper.LoginAndGetFriends(this, [this] { ++m_Continued; });
        else
            helper.Login(this, [this] { ++m_Continued; });
    }
    void Retry() override { Run(); }
    // Stays 0 when the login fails or is refused, because the helper calls the continuation on
    // success alone.
    int m_Continued = 0;
    bool m_WithFriends;
};

// Joins the real manager, helper and game network module to a scripted kit. A login passes through
// RunAction, the action's Run and the helper, then waits for m_Kit.Answer; the result queue's
// flush runs the helper's completion. Tests can stop between these steps and look at the state.
class GameCenterLoginHelperTest : public test::SaveGameTest {
public:
    // The save is in place before the manager, whose helpers keep their sessions in it. This
    // thread is named the main thread and the kit is set before the module's Init.
    void SetUp() override
    {
        test::SaveGameTest::SetUp();
        m_Save = std::make_shared<SaveGame>();
        m_Engine.SetSaveGame(m_Save);
        m_Manager = std::make_unique<LiveOnlineManager>();
        m_Manager->GetLoginManager().Enable(true);
        qf::MainThreadQueue::Get().SetMainThread();
        gamecenter::SetGameKit(&m_Kit);
        gamecenter::Init(false);
    }
    // Undone from the outside in: the module is reset and lets go of m_Kit, a member of this
    // fixture, before the manager goes, and the manager goes before the save its sessions live in.
    void TearDown() override
    {
        gamecenter::detail::ResetForTests();
        gamecenter::SetGameKit(nullptr);
        m_Manager.reset();
        m_Engine.SetSaveGame(nullptr);
        m_Save.reset();
        test::SaveGameTest::TearDown();
    }

    GameCenterLoginHelper& Helper() { return m_Manager->GetLoginManager().GetGameCenterHelper(); }
    // Fetched anew on each call; a value set through the returned object lands in the save, where
    // the helper reads it.
    serialization::Object Session() { return m_Manager->GetLoginManager().GetLoginSession(Symbol("gamecenter")); }
    // The kit's answer: `player` signed in, or nobody for an empty id.
    void KitAnswers(const wchar_t* player)
    {
        m_Kit.m_Authenticated = player[0] != 0;
        // The alias is made from the id, so G:1 is named "alias of G:1" and a test can tell from
        // the display name which player was stored.
        m_Kit.m_LocalPlayer = { String(player), String(L"alias of ") + player };
        m_Kit.Answer();
    }
    // Runs a login action through the manager and the game thread's flush.
    Ref<GameCenterLoginAction> RunLogin(bool withFriends = false)
    {
        Ref<GameCenterLoginAction> action(new GameCenterLoginAction(withFriends));
        m_Manager->RunAction(action, {}, OnlineAction_Interactive);
        // Completes the login only if the kit has answered already. Tests that must look at the
        // state between the answer and the flush call RunAction themselves.
        gamecenter::GetResultQueue()->Flush();
        return action;
    }
    // The counting continuation never ends the action, so it is cancelled here to free the manager
    // for the next one.
    void EndAction(const Ref<GameCenterLoginAction>& action)
    {
        if (m_Manager->GetAction())
            m_Manager->CancelAndInvokeCallback(action.get());
    }
    // Gives each event as type, key and value, such as "80064 15 Automatic", and empties the
    // recorder. A call whose result is dropped therefore discards what earlier steps sent, and the
    // next call shows only what followed.
    std::vector<std::string> Telemetry()
    {
        std::vector<std::string> lines;
        for (const zorb::TelemetryEvent& event : m_Telemetry.Get())
            lines.push_back(std::to_string(event.m_EventType) + " " + std::to_string(event.m_KeyType1) + " " +
                            StringToCString(String(event.m_Value1.c_str())).c_str());
        m_Telemetry.Clear();
        return lines;
    }

    zt::ScriptedGameKit m_Kit;
    zorb::RecordingTelemetry m_Telemetry;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    std::unique_ptr<LiveOnlineManager> m_Manager;
};

// Each row pairs a saved session with an answer from the kit and follows one login through start,
// answer and flush, checking the helper's state, its error, the saved id and the telemetry.
TEST_F(GameCenterLoginHelperTest, LoginRunsByTheSavedSessionAndTheKitsAnswer)
{
    // savedLoggedIn, savedId and accountEnabled are written to the session before the run; idAfter
    // is the user_id expected in it afterwards, which differs from savedId only where a new player
    // is accepted.
    struct Case {
        const char* name;
        bool savedLoggedIn;
        const wchar_t* savedId;
        const wchar_t* kitPlayer;
        bool accountEnabled;
        LoginHelper_State state;
        LoginHelper_Error error;
        const wchar_t* idAfter;
        std::vector<std::string> telemetry;
    };
    // Two rows differ only in savedLoggedIn: with G:1 saved and G:2 signed in, the logged-out
    // session is taken over and ends with G:2, while the logged-in one fails with UserChanged and
    // keeps G:1. That failure and the switched-off account send no telemetry; only the missing
    // player sends "Disconnection".
    const Case cases[] = {
        { "first login ever", false, L"", L"G:1", true, LoginHelper_State_Succeeded, LoginHelper_Error_None, L"G:1",
          { "80064 15 Automatic" } },
        { "the same player again", true, L"G:1", L"G:1", true, LoginHelper_State_Succeeded, LoginHelper_Error_None,
          L"G:1", { "80064 15 Automatic" } },
        { "after a logged-out session", false, L"G:1", L"G:2", true, LoginHelper_State_Succeeded,
          LoginHelper_Error_None, L"G:2", { "80064 15 Automatic" } },
        { "another player: the session is kept", true, L"G:1", L"G:2", true, LoginHelper_State_Failed,
          LoginHelper_Error_UserChanged, L"G:1", {} },
        { "nobody signed in", true, L"G:1", L"", true, LoginHelper_State_Failed, LoginHelper_Error_Failed, L"G:1",
          { "80065 15 Disconnection" } },
        { "account switched off", false, L"", L"G:1", false, LoginHelper_State_Failed, LoginHelper_Error_Failed, L"",
          {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The module's state is global. Without the reset, a player signed in by the row before
        // would still be there, and authentication would already count as started.
        gamecenter::detail::ResetForTests();
        gamecenter::Init(false);
        Session().Set("enabled", c.accountEnabled);
        Session().Set("logged_in", c.savedLoggedIn);
        Session().Set("user_id", String(c.savedId));
        // Drops what earlier rows sent, so the comparison below sees this run's events alone.
        Telemetry();
        Ref<GameCenterLoginAction> action(new GameCenterLoginAction(false));
        m_Manager->RunAction(action, {}, OnlineAction_Interactive);
        // The run starts signing in, and waits for the kit's answer.
        EXPECT_EQ(gamecenter::IsAuthenticationStarted(), c.accountEnabled);
        // With the account switched off, DoLogin fails within RunAction, so there is no running
        // state to see and no answer to wait for.
        if (c.accountEnabled) {
            EXPECT_EQ(Helper().GetState(), LoginHelper_State_Running);
            KitAnswers(c.kitPlayer);
            EXPECT_EQ(Helper().GetState(), LoginHelper_State_Running) << "completes at the game thread's flush";
            gamecenter::GetResultQueue()->Flush();
        }
        EXPECT_EQ(Helper().GetState(), c.state);
        EXPECT_EQ(Helper().GetError(), c.error);
        EXPECT_EQ(action->m_Continued, c.state == LoginHelper_State_Succeeded ? 1 : 0);
        EXPECT_EQ(Session().Get<String>("user_id", String()), String(c.idAfter));
        EXPECT_EQ(Telemetry(), c.telemetry);
        // Checked for successes only: a failed run does not reach UpdateSession and leaves these
        // fields as they were.
        if (c.state == LoginHelper_State_Succeeded) {
            EXPECT_TRUE(Session().Get("logged_in", false));
            EXPECT_EQ(Session().Get<String>("display_name", String()), String(L"alias of ") + c.kitPlayer);
            EXPECT_EQ(Helper().GetDisplayName(), std::wstring(L"alias of ") + c.kitPlayer);
        }
        EndAction(action);
    }
}

// The manager's check comes before StartAuthenticating in DoLogin, so the action is stopped with
// the Disabled error and the kit is never asked to sign in.
TEST_F(GameCenterLoginHelperTest, ALoginWithOnlineLoginsOffHaltsTheActionBeforeSigningIn)
{
    m_Manager->GetLoginManager().Enable(false);
    Ref<GameCenterLoginAction> action = RunLogin();
    EXPECT_EQ(action->GetError(), OnlineAction_Error_Disabled);
    EXPECT_FALSE(gamecenter::IsAuthenticationStarted());
    EndAction(action);
}

// Both a saved login and a non-empty saved id are needed for a change. The last row sets G:1
// against G:10, which a comparison by prefix would wrongly take for the same player.
TEST_F(GameCenterLoginHelperTest, AUserChangeIsDecidedBySavedLoginAndId)
{
    struct Case {
        bool loggedIn;
        const wchar_t* savedId;
        const wchar_t* id;
        bool changed;
    };
    const Case cases[] = {
        { false, L"G:1", L"G:2", false }, { true, L"", L"G:2", false }, { true, L"G:1", L"G:1", false },
        { true, L"G:1", L"G:2", true },   { true, L"G:1", L"G:10", true },
    };
    for (const Case& c : cases) {
        Session().Set("logged_in", c.loggedIn);
        Session().Set("user_id", String(c.savedId));
        EXPECT_EQ(GameCenterLoginHelper::HasUserChanged(Session(), c.id), c.changed)
            << c.loggedIn << " " << StringToCString(c.savedId).c_str() << " " << StringToCString(c.id).c_str();
    }
}

TEST_F(GameCenterLoginHelperTest, WithoutAPlayerTheSessionIsClearedAndASaveAsked)
{
    Session().Set("logged_in", true);
    Session().Set("connected", true);
    Session().Set("user_id", String(L"G:1"));
    Session().Set("display_name", String(L"Ann"));
    const int saves = m_Engine.GetSaveRequests();
    // Nothing has started signing in, so the module has no player and UpdateSession takes its
    // clearing branch.
    Helper().UpdateSession();
    // Each default passed here is the opposite of the expected value, so a field that was removed
    // instead of cleared would fail the check too.
    EXPECT_FALSE(Session().Get("logged_in", true));
    EXPECT_FALSE(Session().Get("connected", true));
    EXPECT_EQ(Session().Get<String>("user_id", String(L"x")), String());
    EXPECT_EQ(Session().Get<String>("display_name", String(L"x")), String());
    EXPECT_EQ(m_Engine.GetSaveRequests(), saves + 1);
}

// Follows the helper's two flags over several polls. No player is saved as logged in, so the user
// change check stays out of the way and each redraw comes from a flag.
TEST_F(GameCenterLoginHelperTest, EnablingBeforeSigningInRedrawsOnceSignedInThenSendsManualOnce)
{
    // Only prepares the kit; the module learns of the player when Answer is called further down.
    m_Kit.m_Authenticated = true;
    m_Kit.m_LocalPlayer = { L"G:1", L"Ann" };
    // Enabled in the save but nothing started: polls wait and mark a refresh.
    EXPECT_FALSE(Helper().AutoLoginRefreshed());
    EXPECT_FALSE(gamecenter::IsAuthenticationStarted());

    // Goes through OnEnabled, which starts signing in and sets the flag for a manual login.
    Helper().SetEnabled(true);
    EXPECT_TRUE(gamecenter::IsAuthenticationStarted());
    // The kit has not answered yet, so this poll only leaves its mark for a later one.
    EXPECT_FALSE(Helper().AutoLoginRefreshed());
    m_Kit.Answer();
    Telemetry();
    EXPECT_TRUE(Helper().AutoLoginRefreshed()) << "the refresh that waited";
    EXPECT_TRUE(Telemetry().empty());
    // The waiting refresh was used up by the poll before, so this one reaches the manual login,
    // sends its event and clears that flag as well.
    EXPECT_TRUE(Helper().AutoLoginRefreshed());
    EXPECT_EQ(Telemetry(), (std::vector<std::string> { "80064 15 Manual" }));
    // Both flags are down and the player is unchanged, so there is nothing left to draw or to
    // report.
    EXPECT_FALSE(Helper().AutoLoginRefreshed());
    EXPECT_TRUE(Telemetry().empty());
}

TEST_F(GameCenterLoginHelperTest, PollsMarkAnotherPlayerAndClearTheMarkWhenThePlayerSignsOut)
{
    Session().Set("logged_in", true);
    Session().Set("user_id", String(L"G:1"));
    gamecenter::StartAuthenticating();
    KitAnswers(L"G:2");
    // G:1 is saved as logged in and G:2 has signed in, so the poll sets the error itself, with no
    // login run.
    EXPECT_TRUE(Helper().AutoLoginRefreshed());
    EXPECT_EQ(Helper().GetError(), LoginHelper_Error_UserChanged);
    EXPECT_EQ(Session().Get<String>("user_id", String()), String(L"G:1")) << "a poll saves nothing";

    KitAnswers(L"");
    // The session still says logged in although the player is gone: that asks for a redraw, and
    // the user change error is dropped with the player it was about.
    EXPECT_TRUE(Helper().AutoLoginRefreshed());
    EXPECT_EQ(Helper().GetError(), LoginHelper_Error_None);

    // Nobody signed in and nobody saved: nothing to redraw.
    Session().Set("logged_in", false);
    EXPECT_FALSE(Helper().AutoLoginRefreshed());
    // A switched-off account is never redrawn.
    Session().Set("logged_in", true);
    Session().Set("enabled", false);
    EXPECT_FALSE(Helper().AutoLoginRefreshed());
}

// Logging out and switching off both forget the network's friends, but neither signs the player
// out nor clears the saved id.
TEST_F(GameCenterLoginHelperTest, DisablingAndLoggingOutKeepTheSessionAndSendTheirTelemetry)
{
    gamecenter::StartAuthenticating();
    KitAnswers(L"G:1");
    // The kit has answered already, so the flush inside RunLogin is enough to complete this run,
    // here by the path that also hands over the friends.
    Ref<GameCenterLoginAction> action = RunLogin(true);
    ASSERT_EQ(Helper().GetState(), LoginHelper_State_Succeeded);
    EndAction(action);
    // Drops the login's own "Automatic" event, so the last check sees only what follows.
    Telemetry();

    int continued = 0;
    // Logout needs no running action and calls the continuation before it returns, so the count
    // can be checked at once.
    Helper().Logout(nullptr, [&continued] { ++continued; });
    EXPECT_EQ(continued, 1);
    EXPECT_TRUE(Session().Get("logged_in", false));
    EXPECT_EQ(Session().Get<String>("user_id", String()), String(L"G:1"));
    EXPECT_TRUE(Helper().IsLoggedIn()) << "still signed in to the game network";

    Helper().SetEnabled(false);
    // A single line for both steps shows that Logout sends no telemetry and that only switching
    // the account off does.
    EXPECT_EQ(Telemetry(), (std::vector<std::string> { "80065 15 Manual Logoff" }));
}

TEST_F(GameCenterLoginHelperTest, TheLoginSubRequestCarriesThePlayerAndIsLeftOutWithoutOne)
{
    // Never run: it serves only as the action that the sub-request's callback holds.
    Ref<GameCenterLoginAction> action(new GameCenterLoginAction(false));
    {
        // Signing in still under way: no player, no sub-request.
        nimbox::AuthenticateMemberRequest request;
        Helper().AuthenticateRequest(action.get(), request);
        EXPECT_TRUE(request.GetLoginSubRequests().empty());
    }
    gamecenter::StartAuthenticating();
    KitAnswers(L"G:1");
    nimbox::AuthenticateMemberRequest request;
    Helper().AuthenticateRequest(action.get(), request);
    // Asserted rather than expected, because the next line takes the first element. The helper is
    // the only one to add a login to this request, which is what makes the static_cast right.
    ASSERT_EQ(request.GetLoginSubRequests().size(), 1u);
    auto* login = static_cast<nimbox::AuthenticateWithGameCenterLoginRequest*>(request.GetLoginSubRequests()[0].get());
    EXPECT_EQ(login->GetPlayerId(), L"G:1");
}

} // namespace
} // namespace qf::app
