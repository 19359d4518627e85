// The social network's login helper over the module and a scripted client:
// its runs as a table (first run, later run, forced authorisation, another
// user, cancel, logins off), the saved token record (sealed, and kept after
// a failure that said nothing of it), logout, telemetry, the answer handler
// of the actions, and the explicit login and logout actions.
#include "network/social/FacebookLoginHelper.h"

#include "RecordingTelemetry.h"
#include "ScriptedFacebookSession.h"
#include "facebook/GraphOperations.h"
#include "gamecenter/GameCenterDetail.h"
#include "network/live/LiveOnlineManager.h"
#include "network/live/LoginManager.h"
#include "network/social/FacebookCallback.h"
#include "qf/Format.h"
#include "qf/MainThreadQueue.h"
#include "qf/SealedText.h"
#include "savegame/SaveGameTestSupport.h"
#include "tests/TestAppEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using facebook::scripted::ScriptedFacebookClient;
using Answer = ScriptedFacebookClient::Answer;
using Authorise = ScriptedFacebookClient::Authorise;

// The first part of a refresh answer. The id comes back as the saved "user_id" 1001, "name" as the
// saved "display_name", and "first_name" through GetUserFirstName.
const std::string kMe = R"({"id":"1001","name":"Ada Lovely","first_name":"Ada","installed":true})";
// The id 2002 differs from the 1001 that the user-change case saves, so a login answered with this
// is taken as another user's.
const std::string kOtherMe = R"({"id":"2002","name":"Bo Other","first_name":"Bo"})";
const std::string kPermissions = R"({"data":[{"installed":1}]})";
const std::string kNoRequests = R"({"data":[]})";
// Four requests, of which three count as invites: r1 has no "data", r2 has an empty one and r3 a
// null one. r4 carries real data and must be neither counted nor deleted.
const std::string kThreeInvites = R"({"data":[{"id":"r1"},{"id":"r2","data":""},{"id":"r3","data":null},{"id":"r4","data":"gift"}]})";

// Builds the answer to one refresh. The three parts keep the order user, permissions, requests,
// and together they answer a single client request, which is why the tables below expect 1 request
// per successful login and not 3.
Answer Refresh(const std::string& me = kMe, const std::string& requests = kNoRequests)
{
    return ScriptedFacebookClient::Batch({ me, kPermissions, requests });
}

// A failure of the connection, with no error type from the network. It says nothing about the
// token, unlike the OAuthException answer used further down, and the helper treats the saved
// record differently for the two.
Answer Offline()
{
    return ScriptedFacebookClient::Failed(facebook::ClientError{ "NSURLErrorDomain", "", "offline" });
}

// What the probe asks of the helper when it runs. LogoutWithoutAction passes a null action, and
// Nothing leaves the action running with no login work, so that a test can feed it a future by
// hand.
enum class Step { Login, WithFriends, Logout, LogoutWithoutAction, Nothing };

// An action whose only step is the social network's helper.
class FacebookProbeAction final : public OnlineAction {
public:
    explicit FacebookProbeAction(Step step)
        : OnlineAction(OnlineAction_Type_CheckSave, OnlineAction_LoginType_Facebook), m_Step(step)
    {
    }
    void Run() override
    {
        // Looked up at run time because NewManager replaces the manager and its helper; a
        // reference kept from an earlier start would dangle.
        FacebookLoginHelper& helper = LiveOnlineManager::GetInstance().GetLoginManager().GetFacebookHelper();
        // The callback holds a bare pointer to this action, so a test must keep the Ref from Start
        // until the queue has been flushed and the action ended.
        auto done = [this] { ++m_Continued; };
        switch (m_Step) {
        case Step::Login: helper.Login(this, done); break;
        case Step::WithFriends: helper.LoginAndGetFriends(this, done); break;
        case Step::Logout: helper.Logout(this, done); break;
        case Step::LogoutWithoutAction: helper.Logout(nullptr, done); break;
        case Step::Nothing: break;
        }
    }
    void Retry() override { Run(); }
    // How often the helper called the continuation. A successful run must leave exactly 1; a
    // failed login must leave 0, since the action may not go on without its account.
    int m_Continued = 0;
    Step m_Step;
};

class FacebookLoginHelperTest : public test::SaveGameTest {
public:
    // The order matters: the save and the scripted session must be in place before NewManager,
    // because the helper it creates works on both.
    void SetUp() override
    {
        test::SaveGameTest::SetUp();
        m_Save = std::make_shared<SaveGame>();
        m_Engine.SetSaveGame(m_Save);
        qf::MainThreadQueue::Get().SetMainThread();
        // Only the social network's helper runs: no game network.
        gamecenter::SetGameKit(nullptr);
        gamecenter::Init(false);
        m_Facebook = std::make_unique<facebook::scripted::ScriptedFacebookSession>();
        NewManager();
    }
    // Takes things down in the reverse order of use: the manager goes first, while the scripted
    // session and the save that its helper works with still exist.
    void TearDown() override
    {
        m_Manager.reset();
        m_Facebook.reset();
        gamecenter::detail::ResetForTests();
        m_Engine.SetSaveGame(nullptr);
        m_Save.reset();
        test::SaveGameTest::TearDown();
    }

    // A manager, and so a helper, as at a start of the program.
    void NewManager()
    {
        // Destroys the old manager before the new one is built. With the assignment alone, the new
        // one would be constructed while the old one still lived. The save is left untouched, so
        // what a test wrote into the session beforehand is what the new helper finds.
        m_Manager.reset();
        m_Manager = std::make_unique<LiveOnlineManager>();
        // Logins are switched on at each start, so a test that wants them off has to do so after
        // calling NewManager.
        m_Manager->GetLoginManager().Enable(true);
    }
    FacebookLoginHelper& Helper() { return m_Manager->GetLoginManager().GetFacebookHelper(); }
    ScriptedFacebookClient& Client() { return m_Facebook->Client(); }
    // The account's object inside the save. Values set here survive NewManager, which is how the
    // tests play a player returning from an earlier run of the program.
    serialization::Object Session() { return m_Manager->GetLoginManager().GetLoginSession(Symbol("facebook")); }
    // Creates "extra" when it is missing, so even a read through this leaves an object in the
    // session; test for the field inside it, not for the object.
    serialization::Object Extra() { return Session().GetOrCreateObject("extra"); }
    // Returns the record as stored, which is sealed text and not the token itself. A missing
    // record reads as an empty string, so use HasField where removal has to be proved.
    String SavedToken() { return Extra().Get<String>("accessToken", String()); }
    void SaveToken(const std::string& token) { m_Facebook->SaveToken(Extra(), token); }

    // Runs an action and drains the scripted session before returning, so the outcome can be
    // checked at once. The mode defaults to background, in which a login shows no authorisation
    // unless it is forced.
    Ref<FacebookProbeAction> Start(Step step, OnlineAction_InteractionMode mode = OnlineAction_Background)
    {
        Ref<FacebookProbeAction> action(new FacebookProbeAction(step));
        m_Manager->RunAction(action, {}, mode);
        m_Facebook->Flush();
        return action;
    }
    // Clears away an action that a run left current, for example one halted by a failed login, so
    // that the next case can start its own. When the manager has no action there is nothing to
    // cancel.
    void EndAction(const Ref<FacebookProbeAction>& action)
    {
        if (m_Manager->GetAction())
            m_Manager->CancelAndInvokeCallback(action.get());
    }
    // Returns the events since the last call as "type value1 value2" and empties the recorder, so
    // a call with its result ignored discards the noise of the set-up. Both spaces are written
    // even when a value is empty, which is why the expected logout lines end in a space.
    std::vector<std::string> Telemetry()
    {
        std::vector<std::string> lines;
        for (const zorb::TelemetryEvent& event : m_Telemetry.Get()) {
            lines.push_back(std::to_string(event.m_EventType) + " " + StringToCString(String(event.m_Value1.c_str())).c_str()
                            + " " + StringToCString(String(event.m_Value2.c_str())).c_str());
        }
        m_Telemetry.Clear();
        return lines;
    }

    zorb::RecordingTelemetry m_Telemetry;
    std::unique_ptr<facebook::scripted::ScriptedFacebookSession> m_Facebook;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    std::unique_ptr<LiveOnlineManager> m_Manager;
};

TEST_F(FacebookLoginHelperTest, RunsByTheSavedSessionAndTheLoginsOutcome)
{
    // The saved* fields, forced, mode, outcome and answers set the scene; the rest is expected. A
    // requests count of 0 shows that the helper did no more than check the session, and
    // authorisations counts the times the player would have been asked.
    struct Case {
        const char* name;
        bool savedLoggedIn;
        int64_t savedUserId;
        const char* savedToken;
        bool forced;
        OnlineAction_InteractionMode mode;
        Authorise outcome;
        std::vector<Answer> answers;
        LoginHelper_Error error;
        size_t requests;
        size_t authorisations;
        int64_t userIdAfter;
        std::vector<std::string> telemetry;
    };
    // For a player saved as logged in with id 1001 and a token, the background run makes one
    // refresh, needs no authorisation and logs "80026 1001 Automatic". Take the token away and the
    // same run ends Incomplete with 0 requests, as it may not ask the player. In interactive mode
    // it authorises once, refreshes once and logs "Manual".
    const Case cases[] = {
        { "first run ever, no token: the check fails without a screen", false, 0, "", false, OnlineAction_Background,
          Authorise::Allow, {}, LoginHelper_Error_Invalid, 0, 0, 0, {} },
        { "never logged in, a valid token: the check alone", false, 0, "tok", false, OnlineAction_Background,
          Authorise::Allow, {}, LoginHelper_Error_None, 0, 0, 0, {} },
        { "logged in last time: one real, automatic login", true, 1001, "tok", false, OnlineAction_Background,
          Authorise::Allow, { Refresh() }, LoginHelper_Error_None, 1, 0, 1001, { "80026 1001 Automatic" } },
        { "a saved id of 0 is never another user", true, 0, "tok", false, OnlineAction_Background, Authorise::Allow,
          { Refresh() }, LoginHelper_Error_None, 1, 0, 1001, { "80026 1001 Automatic" } },
        { "logged in, interactive: the login may authorise", true, 1001, "", false, OnlineAction_Interactive,
          Authorise::Allow, { Refresh() }, LoginHelper_Error_None, 1, 1, 1001, { "80026 1001 Manual" } },
        { "logged in, automatic, no token: incomplete without a screen", true, 1001, "", false,
          OnlineAction_Background, Authorise::Allow, {}, LoginHelper_Error_Incomplete, 0, 0, 1001, {} },
        { "forced authorisation in the background", false, 0, "", true, OnlineAction_Background, Authorise::Allow,
          { Refresh() }, LoginHelper_Error_None, 1, 1, 1001, { "80026 1001 Manual" } },
        { "another user: nothing of it is saved", true, 1001, "tok", false, OnlineAction_Background, Authorise::Allow,
          { Refresh(kOtherMe) }, LoginHelper_Error_UserChanged, 1, 0, 1001, { "80026 2002 Automatic" } },
        { "the player cancels the authorisation", false, 0, "", true, OnlineAction_Background, Authorise::Cancel, {},
          LoginHelper_Error_Cancelled, 0, 1, 0, {} },
        { "the authorisation fails", false, 0, "", true, OnlineAction_Background, Authorise::Fail, {},
          LoginHelper_Error_Failed, 0, 1, 0, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The session is written before NewManager because the helper takes the saved "logged_in"
        // as the state of the last run. The save is shared by the cases, so the three values are
        // overwritten each time.
        Session().Set("logged_in", c.savedLoggedIn);
        Session().Set("user_id", c.savedUserId);
        SaveToken(c.savedToken);
        const String tokenBefore = SavedToken();
        // Starts the module afresh, so no open session carries over from the case before. The
        // sizes compared below are counts for one case and not running totals. The client is
        // scripted after this call for the same reason.
        facebook::Init(facebook::FacebookEnvironment_Live);
        NewManager();
        Client().m_AuthoriseOutcome = c.outcome;
        Client().m_Answers.assign(c.answers.begin(), c.answers.end());
        // The request to force is a bit in the helper's own m_LoginFlags, so it must be set after
        // NewManager; set earlier, it would be lost with the old helper.
        if (c.forced)
            Helper().ForceAuthoriseOnNextRun();
        // Throws away events recorded so far, so that the comparison below sees this run alone.
        Telemetry();

        Ref<FacebookProbeAction> action = Start(Step::Login, c.mode);
        EXPECT_EQ(Helper().GetError(), c.error);
        EXPECT_EQ(action->m_Continued, c.error == LoginHelper_Error_None ? 1 : 0);
        EXPECT_EQ(Client().m_Requests.size(), c.requests);
        EXPECT_EQ(Client().m_Authorisations.size(), c.authorisations);
        // The default of -1 tells a missing field from a saved 0.
        EXPECT_EQ(Session().Get<int64_t>("user_id", -1), c.userIdAfter);
        EXPECT_EQ(Telemetry(), c.telemetry);
        EXPECT_EQ(Helper().GetLoginFlags(), 0u) << "a real login clears both bits; a check had none";
        // The login itself went through as 2002, and telemetry says so, but the save must still
        // hold 1001 and the old token until the player has chosen on the accounts screen.
        if (c.error == LoginHelper_Error_UserChanged) {
            EXPECT_EQ(SavedToken(), tokenBefore) << "the token record stays the old user's";
        }
        // A check alone also ends without an error but fetches no user, so its id stays 0 and
        // there is no name to compare. The non-zero id picks out the real logins.
        if (c.userIdAfter != 0 && c.error == LoginHelper_Error_None) {
            EXPECT_TRUE(Session().Get("logged_in", false));
            EXPECT_EQ(Session().Get<String>("display_name", String()), String(L"Ada Lovely"));
            EXPECT_EQ(Helper().GetUserFirstName(), L"Ada");
        }
        EndAction(action);
    }
}

TEST_F(FacebookLoginHelperTest, OnlyTheFirstRunAfterStartUpLogsInForReal)
{
    Session().Set("logged_in", true);
    Session().Set("user_id", int64_t(1001));
    SaveToken("tok");
    NewManager();
    // Two answers are queued although one should be used. If the second run wrongly logged in
    // again it would succeed and show up as 2 requests, instead of failing for want of an answer.
    Client().m_Answers.assign({ Refresh(), Refresh() });
    Ref<FacebookProbeAction> first = Start(Step::Login);
    EXPECT_EQ(first->m_Continued, 1);
    EXPECT_EQ(Client().m_Requests.size(), 1u);
    EndAction(first);
    // Interactive mode is the stronger test here, since even a run that may ask the player must
    // settle for the check.
    Ref<FacebookProbeAction> second = Start(Step::Login, OnlineAction_Interactive);
    EXPECT_EQ(second->m_Continued, 1);
    EXPECT_EQ(Client().m_Requests.size(), 1u) << "the later run only checks the saved session";
    EndAction(second);
}

TEST_F(FacebookLoginHelperTest, ATokenIsSavedSealedAndAFailureThatSaidNothingOfItKeepsTheRecord)
{
    struct Case {
        const char* name;
        Authorise outcome;
        std::vector<Answer> answers;
        LoginHelper_Error error;
        bool recordKept;
        // An automatic login of a player logged in last time, else one
        // that may authorise.
        bool automatic = false;
    };
    // With a token saved, even a forced run first tries to refresh it. In the first case that
    // meets Offline, the authorisation follows and is allowed, and the refresh after it uses up
    // the second Offline. In the second case the player cancels at the authorisation, so one
    // answer is enough and the record is removed.
    const Case cases[] = {
        // The second refresh meets a network error: the session ended, but
        // the saved token may still be good.
        { "network errors before and after the authorisation", Authorise::Allow, { Offline(), Offline() },
          LoginHelper_Error_Failed, true },
        { "a cancelled authorisation saves what is left", Authorise::Cancel, { Offline() },
          LoginHelper_Error_Cancelled, false },
        // No screen may follow the failed refresh, and nothing said the token
        // was bad.
        { "an automatic login's refresh meets a network error", Authorise::Allow, { Offline() },
          LoginHelper_Error_Failed, true, true },
        { "an automatic login's token is rejected", Authorise::Allow,
          { ScriptedFacebookClient::Failed(
              facebook::ClientError { "facebookErrDomain", "OAuthException", "Error validating access token: expired" }) },
          LoginHelper_Error_Incomplete, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One flag drives both sides: an automatic case is a player saved as logged in, while the
        // others start logged out and depend on the forced authorisation.
        Session().Set("logged_in", c.automatic);
        SaveToken("old-token");
        const String before = SavedToken();
        ASSERT_TRUE(SealedText::IsSealed(StringToCString(before))) << "never plain";
        facebook::Init(facebook::FacebookEnvironment_Live);
        NewManager();
        Client().m_AuthoriseOutcome = c.outcome;
        Client().m_Answers.assign(c.answers.begin(), c.answers.end());
        // These runs are in the background, so without the force a logged-out player would get the
        // session check alone and the scripted answers would never be used.
        if (!c.automatic)
            Helper().ForceAuthoriseOnNextRun();
        Ref<FacebookProbeAction> action = Start(Step::Login);
        EXPECT_EQ(Helper().GetError(), c.error);
        EXPECT_EQ(Client().m_Authorisations.size(), c.automatic ? 0u : 1u);
        if (c.recordKept) {
            EXPECT_EQ(SavedToken(), before);
        } else {
            // Asks for the field itself, because SavedToken gives an empty string both for a
            // removed record and for an empty one.
            EXPECT_FALSE(Extra().HasField("accessToken"));
        }
        EndAction(action);
    }

    // A successful login saves the new token sealed.
    SaveToken("");
    facebook::Init(facebook::FacebookEnvironment_Live);
    NewManager();
    // One answer is enough this time: there is no old token to refresh, so the authorisation comes
    // first and this answers the refresh after it.
    Client().m_Answers.assign({ Refresh() });
    Helper().ForceAuthoriseOnNextRun();
    Ref<FacebookProbeAction> action = Start(Step::Login);
    ASSERT_EQ(action->m_Continued, 1);
    const CString saved = StringToCString(SavedToken());
    EXPECT_TRUE(SealedText::IsSealed(saved));
    // Being marked as sealed is not enough; the readable token must not appear anywhere inside the
    // record.
    EXPECT_EQ(saved.find("scripted-token"), CString::npos);
    // The record must also open again to the same token, or the next start could not log in with
    // it. A record that fails to open becomes an empty string and fails the comparison.
    EXPECT_EQ(SealedText::Open(saved).value_or(CString()), CString("scripted-token"));
    EndAction(action);
}

TEST_F(FacebookLoginHelperTest, InvitesAreCountedOnceIntoTelemetryAfterALogin)
{
    // No "user_id" is saved here, and without a saved non-zero id the helper cannot see a changed
    // user, so the answer for 1001 is accepted.
    Session().Set("logged_in", true);
    SaveToken("tok");
    NewManager();
    // Three requests without data: counted and deleted; the gift stays.
    Client().m_Answers.assign({ Refresh(kMe, kThreeInvites), ScriptedFacebookClient::Loaded("[]") });
    Telemetry();
    Ref<FacebookProbeAction> action = Start(Step::Login);
    ASSERT_EQ(action->m_Continued, 1);
    // The level is padded to three digits, so level 7 would be logged as "007". It is read from
    // the save rather than written out, which keeps the test independent of the level a new save
    // starts with.
    const std::string level = StringToCString(Format(String(L"{0:d3}"), m_Save->GetMetascoreLevel())).c_str();
    // The login's event comes first, then one line for each of the three invites without data. A
    // fourth line would mean that the gift was counted too.
    const std::vector<std::string> expected = { "80026 1001 Automatic", "1781 BTN_FACEBOOK " + level,
                                                "1781 BTN_FACEBOOK " + level, "1781 BTN_FACEBOOK " + level };
    EXPECT_EQ(Telemetry(), expected);
    EXPECT_EQ(level.size(), 3u);
    EndAction(action);

    // A later run would only check the session and never ask for requests, so the force is needed
    // to get a second real login out of the same helper.
    Helper().ForceAuthoriseOnNextRun();
    Client().m_Answers.assign({ Refresh() });
    Ref<FacebookProbeAction> again = Start(Step::Login);
    EXPECT_EQ(Telemetry(), std::vector<std::string>{ "80026 1001 Manual" }) << "no invites the second time";
    EndAction(again);
}

TEST_F(FacebookLoginHelperTest, ALogoutClearsTheSessionWithOrWithoutAnAction)
{
    struct Case {
        Step step;
        const char* telemetry;
    };
    // The two ways differ only in the telemetry: with an action the event says "Disconnection",
    // with a null one "Manual Logoff". What is cleared from the session must be the same.
    for (const Case& c :
         { Case{ Step::Logout, "80061 Disconnection " }, Case{ Step::LogoutWithoutAction, "80061 Manual Logoff " } }) {
        SCOPED_TRACE(c.telemetry);
        // Both rounds use one manager and one save, so the logged-in state is put back each time;
        // otherwise the second round would find the session already cleared by the first.
        Session().Set("logged_in", true);
        Session().Set("connected", true);
        Session().Set("user_id", int64_t(1001));
        Session().Set("display_name", String(L"Ada"));
        SaveToken("tok");
        Telemetry();
        Ref<FacebookProbeAction> action = Start(c.step);
        EXPECT_EQ(action->m_Continued, 1) << "the continuation, once";
        EXPECT_EQ(Helper().GetState(), LoginHelper_State_Succeeded);
        // The defaults here and below are the opposite of what is expected, so a field that had
        // merely vanished would fail. Logout resets these fields to false, 0 and empty, while the
        // token record is removed altogether.
        EXPECT_FALSE(Session().Get("logged_in", true));
        EXPECT_FALSE(Session().Get("connected", true));
        EXPECT_EQ(Session().Get<int64_t>("user_id", -1), 0);
        EXPECT_EQ(Session().Get<String>("display_name", String(L"x")), String());
        EXPECT_FALSE(Extra().HasField("accessToken"));
        EXPECT_EQ(Telemetry(), std::vector<std::string>{ c.telemetry });
        EndAction(action);
    }
}

TEST_F(FacebookLoginHelperTest, LoginsOffHaltTheActionBeforeAnyLogin)
{
    m_Manager->GetLoginManager().Enable(false);
    Session().Set("logged_in", true);
    SaveToken("tok");
    NewManager();
    // NewManager has just switched logins on again, so they must be switched off once more for the
    // new manager.
    m_Manager->GetLoginManager().Enable(false);
    Ref<FacebookProbeAction> action = Start(Step::Login);
    // The error is read from the action and not from the helper: the action is halted as disabled
    // although a saved login and a token are there to be used.
    EXPECT_EQ(action->GetError(), OnlineAction_Error_Disabled);
    EXPECT_TRUE(Client().m_Requests.empty());
    EndAction(action);
}

TEST_F(FacebookLoginHelperTest, TheDeveloperSwitchForcesOneAuthorisation)
{
    // The switch sits on the manager and not on the helper. Nothing is saved here, so without it
    // the run would be the failing check of a first start, with no authorisation.
    m_Manager->SetDebugForceAuthorise(true);
    Client().m_Answers.assign({ Refresh() });
    Ref<FacebookProbeAction> action = Start(Step::Login);
    EXPECT_EQ(action->m_Continued, 1);
    EXPECT_EQ(Client().m_Authorisations.size(), 1u);
    EXPECT_FALSE(m_Manager->GetDebugForceAuthorise()) << "read and cleared";
    EndAction(action);
}

TEST_F(FacebookLoginHelperTest, TheActionsAnswerHandlerStopsHaltsCancelsOrHandsOn)
{
    struct Case {
        const char* name;
        bool running;
        bool corrupt;
        int state;
        int error;
        OnlineAction_State actionState;
        OnlineAction_Error actionError;
        bool handled;
    };
    // The handler runs only for a finished future, on a running action, with the corrupt switch
    // off. A stopped action is left as it is, Idle and without an error. The corrupt switch halts
    // with FacebookFailed even though the future finished, and the two failures each map to their
    // own action error.
    const Case cases[] = {
        { "the action stopped", false, false, FutureStateFinished, 0, OnlineAction_State_Idle, OnlineAction_Error_None,
          false },
        { "the corrupt switch", true, true, FutureStateFinished, 0, OnlineAction_State_Halted,
          OnlineAction_Error_FacebookFailed, false },
        { "token invalid", true, false, FutureStateFailed, facebook::Error_TokenInvalid, OnlineAction_State_Halted,
          OnlineAction_Error_LoginInvalid, false },
        { "permission denied", true, false, FutureStateFailed, facebook::Error_PermissionDenied,
          OnlineAction_State_Halted, OnlineAction_Error_InsufficientPermission, false },
        { "finished", true, false, FutureStateFinished, 0, OnlineAction_State_Running, OnlineAction_Error_None, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<FacebookProbeAction> action(new FacebookProbeAction(Step::Nothing));
        // An action that is never handed to the manager stays Idle, which stands for one that
        // stopped while its answer was on the way.
        if (c.running)
            m_Manager->RunAction(action, {}, OnlineAction_Interactive);
        m_Manager->SetDebugCorruptNextFacebook(c.corrupt);
        Ref<facebook::GetFriendsFuture> future(new facebook::GetFriendsFuture);
        // The error is set before the future is completed, so it is already there when the handler
        // reads it.
        future->m_Error = c.error;
        if (c.state == FutureStateFinished)
            future->SetFutureFinished(nullptr);
        else
            future->SetFutureFailed(nullptr);
        bool handled = false;
        // FacebookCallback wraps the lambda, and the result is called at once with the completed
        // future, so no queue has to be flushed before the checks.
        FacebookCallback<facebook::GetFriendsFuture>(action, [&](facebook::GetFriendsFuture*) { handled = true; })(
            future.get());
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(action->GetState(), c.actionState);
        EXPECT_EQ(action->GetError(), c.actionError);
        // The switch serves one answer: the handler that acted on it must have turned it off, or
        // the next answer would be spoiled as well.
        EXPECT_FALSE(m_Manager->GetDebugCorruptNextFacebook());
        EndAction(action);
    }
}

TEST_F(FacebookLoginHelperTest, TheLoginActionEnablesAuthorisesAndFinishesAndTheLogoutActionFinishes)
{
    // Starts with the account switched off in the save, so that the helper being enabled further
    // down can only come from the login action.
    Session().Set("enabled", false);
    Client().m_Answers.assign({ Refresh() });
    int callbacks = 0;
    // Background mode is chosen on purpose: an ordinary login in it would not authorise, so the
    // one authorisation below comes from this action's own force.
    Ref<OnlineAction> login = m_Manager->FacebookLogin([&](OnlineAction&) { ++callbacks; }, OnlineAction_Background);
    m_Facebook->Flush();
    EXPECT_EQ(login->GetResult(), OnlineAction_Result_Succeeded);
    EXPECT_TRUE(Helper().IsEnabled());
    EXPECT_EQ(Client().m_Authorisations.size(), 1u) << "the player's own login always authorises";
    // At least one save must be requested, as the new session would otherwise be lost at exit. The
    // exact number is left open.
    EXPECT_GE(m_Engine.GetSaveRequests(), 1);
    EXPECT_EQ(Helper().GetDisplayName(), L"Ada Lovely");
    // The online screens hand the ended action back.
    m_Manager->InvokeActionCallback(login.get());
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(login->GetResult(), OnlineAction_Result_Succeeded);

    // Runs on the same manager straight after the login, so it also shows that an action handed
    // back leaves room for the next one.
    Ref<OnlineAction> logout = m_Manager->FacebookLogout([&](OnlineAction&) { ++callbacks; }, OnlineAction_Interactive);
    m_Facebook->Flush();
    EXPECT_EQ(logout->GetResult(), OnlineAction_Result_Succeeded);
    EXPECT_FALSE(Helper().IsLoggedIn());
    m_Manager->InvokeActionCallback(logout.get());
    EXPECT_EQ(callbacks, 2);
}

// The screens may ask whether the account is signed in while its login
// runs: the answer must not drop the token the run has just been given.
TEST_F(FacebookLoginHelperTest, AskingWhetherSignedInWhileTheLoginRunsKeepsTheNewToken)
{
    // No answer is queued, so the run gets its token from the authorisation and then stops at the
    // refresh. That leaves it in the middle of a login for the question below.
    Ref<OnlineAction> login = m_Manager->FacebookLogin({}, OnlineAction_Interactive);
    m_Facebook->Flush();
    ASSERT_EQ(login->GetState(), OnlineAction_State_Running) << "the refresh after the authorisation waits";
    ASSERT_EQ(Client().m_Authorisations.size(), 1u);
    // The result is ignored, since what counts is the side effect: the question must not load the
    // saved record over the session that is being opened.
    Helper().IsLoggedIn();
    EXPECT_EQ(Client().GetAccessToken(), "scripted-token") << "the run's session is kept";
    // Answers the waiting refresh by hand. The flush after it is needed to carry the result
    // through the helper's remaining steps to the action.
    Client().AnswerPending(Refresh());
    m_Facebook->Flush();
    EXPECT_EQ(login->GetResult(), OnlineAction_Result_Succeeded);
    EXPECT_TRUE(Helper().IsLoggedIn());
    EXPECT_FALSE(SavedToken().empty()) << "the new token is saved";
    m_Manager->InvokeActionCallback(login.get());
}

} // namespace
} // namespace qf::app
