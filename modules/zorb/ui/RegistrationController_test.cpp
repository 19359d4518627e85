// The account flow and its e-mail entry and password recovery screens: the
// screen ids, the flow's popups and generic network error, where the
// events of the flow's owner id go, the address check, and what each
// screen makes of the answers it waits for. The SDK is scripted; every
// event reaches the flow through the switchboard as the owner id of the
// account screens.
#include "zorb/core/EventSwitchboard.h"
#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/core/ValueJson.h"
#include "zorb/ui/EnterEmailViewController.h"
#include "zorb/ui/KOTAN_NativeFieldTestSupport.h"
#include "zorb/ui/KOTAN_TestStrings.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/RecoverPasswordViewController.h"
#include "zorb/ui/RegistrationController.h"
#include "zorb/ui/RegistrationSdk.h"

#include "TestProcess.h"
#include "TestSupport.h"
#include "zorb/core/CoreRoutines.h"
#include "viewkit/Button.h"
#include "viewkit/Label.h"
#include "viewkit/TextField.h"
#include "viewkit/View.h"
#include "viewkit/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using zorb::EnterEmailViewController;
using zorb::KOTAN_Utf8;
using zorb::RecoverPasswordViewController;
using zorb::RegistrationController;
using zorb::Value;

// One telemetry call as the fake keeps it. The two integers that LogEvent also receives are
// dropped, so comparisons cover the event and its two texts. The defaulted equality lets a test
// compare a whole list of them in one expectation.
struct Logged {
    int event;
    std::string value1;
    std::string value2;
    bool operator==(const Logged&) const = default;
};

struct Sent {
    std::string call;
    std::string argument;
    bool operator==(const Sent&) const = default;
};

// Records what the flow asks and answers nothing on its own. A request only hands out an id; the
// test plays the answer later through Answer(), so it can look at the flow while it is still
// waiting.
class ScriptedAccountSdk : public zorb::RegistrationSdk {
public:
    bool loggedIn = false;
    bool connected = true;
    bool loginDisabled = false;
    std::vector<Logged> logs;
    std::vector<Sent> sent;
    std::vector<int> cancelled;
    // The id of the latest request, shared by all three kinds. It is raised before use, so the
    // first request of a test gets 1. Sending another request moves it on, so a test must answer,
    // or save the id, before that happens.
    int lastId = 0;

    bool IsLoggedIn() override { return loggedIn; }
    bool IsConnectedToNetwork() override { return connected; }
    bool IsLoginDisabled() override { return loginDisabled; }
    void CancelNetworkRequest(int requestId) override { cancelled.push_back(requestId); }
    void LogEvent(int event, int, const std::string& value1, int, const std::string& value2) override
    {
        logs.push_back({event, value1, value2});
    }
    int GetRegistrationMessages(const std::string& types) override { return Start("messages", types); }
    int GetRegisteredUsersByEmail(const std::vector<std::string>& emails) override
    {
        // Only the first address is kept; an empty list is recorded as an empty text.
        return Start("users", emails.empty() ? std::string() : emails.front());
    }
    int ForgotPassword(const std::string& email) override { return Start("forgot", email); }

    // The events of one telemetry type.
    std::vector<Logged> Of(int event) const
    {
        std::vector<Logged> found;
        for (const Logged& log : logs)
            if (log.event == event)
                found.push_back(log);
        return found;
    }
    // The requests of one call.
    std::vector<std::string> SentOf(const std::string& call) const
    {
        std::vector<std::string> found;
        for (const Sent& s : sent)
            if (s.call == call)
                found.push_back(s.argument);
        return found;
    }

private:
    // As the SDK's owner-aware calls do: the id belongs to the account flow.
    int Start(const char* call, const std::string& argument)
    {
        sent.push_back({call, argument});
        // The owner is registered before the id is returned, so an event for this id can be routed
        // to the account flow as soon as the caller has it.
        zorb::SBSetOwnerRequestId(zorb::kSBOwnerRegistration, ++lastId);
        return lastId;
    }
};

// Counts what the flow reports to its delegate. The flow holds a pointer to the fixture's object,
// so tests reset it by assigning a fresh value in place, which keeps that pointer valid.
class RecordingMain : public zorb::RegistrationControllerDelegate {
public:
    int mode = 0;
    std::vector<bool> authentications;
    int exits = 0;
    int reminders = 0;
    int getKOTANUIMode() override { return mode; }
    void exitFromVelora() override { ++exits; }
    void authenticationDone(bool newAccount) override { authentications.push_back(newAccount); }
    void showLogoMessageEnterPassword() override { ++reminders; }
    qf::ui::Rect getMainRect() override { return qf::ui::MakeRect(0, 0, 320, 416); }
};

// A text that does not parse is a non-fatal failure naming the text; the test then goes on with
// whatever the value holds.
Value Json(const std::string& text)
{
    Value value;
    EXPECT_TRUE(zorb::ParseJson(text, value)) << text;
    return value;
}

// The text expected on screen for a string key. It is the key's name, because the fixture's
// m_Strings stands in for the real texts with the names themselves.
std::string KeyText(int key)
{
    return zorb::KOTAN_StringManager::keyName(key);
}

// Every test begins with a started flow on e-mail entry. Tests with a table of cases call Start()
// again for each row, but the scripted SDK and the delegate record live on, so rows clear the
// logs, requests or counts they compare.
class AccountFlowTest : public testing::Test {
public:
    void SetUp() override
    {
        // The flow alone: no screen another part of the binary installed.
        m_Factory = RegistrationController::screenFactory();
        RegistrationController::setScreenFactory(nullptr);
        // This comes before Start(), because starting already sends the welcome message request,
        // whose id registration a later reset would lose. Ids also begin at 1 in each test, so
        // entries left by an earlier one could carry the same numbers.
        zorb::SBResetSwitchboard();
        zorb::SetRegistrationSdk(m_Sdk);
        Start();
    }
    void TearDown() override
    {
        // The flow goes first, while the scripted SDK and the switchboard are still in place, so
        // that its destruction never runs against the state restored below.
        m_Flow.reset();
        zorb::SetRegistrationSdk(nullptr);
        zorb::SBResetSwitchboard();
        RegistrationController::setScreenFactory(m_Factory);
    }

    void Start()
    {
        // The new flow is built before the assignment releases the old one, so the two exist
        // together for a moment. The frame and the delegate are set before start(), which already
        // shows a screen. "Logo" is the text the tests later find as the second telemetry value.
        m_Flow = std::make_shared<RegistrationController>();
        m_Flow->view()->setFrame(qf::ui::MakeRect(0, 0, 320, 480));
        m_Flow->setDelegate(&m_Main);
        m_Flow->start("Logo");
    }
    // An event of the request `requestId`, as the SDK hands it out.
    void Answer(int event, int requestId, const Value& data = Value())
    {
        // The id needs a registered owner: the scripted SDK does this for its own requests, and
        // tests that invent an id do it by hand. Without `data` the event carries a null value.
        zorb::SBDispatchEvents(event, requestId, data);
    }
    // Null when another screen, or none, is shown, so this doubles as the check of which screen is
    // up. It is looked up afresh on each call because a change of screen replaces the sub state.
    EnterEmailViewController* EmailScreen() { return dynamic_cast<EnterEmailViewController*>(m_Flow->getSubState()); }
    RecoverPasswordViewController* RecoveryScreen()
    {
        return dynamic_cast<RecoverPasswordViewController*>(m_Flow->getSubState());
    }
    std::string ErrorMessage() const
    {
        // Empty when no popup is up, which is how the tests state that no error was shown.
        return m_Flow->errorView() ? KOTAN_Utf8(m_Flow->errorView()->messageLabel()->text()) : std::string();
    }
    bool ScreenTakesTouches()
    {
        // False as well when the flow shows no screen at all.
        return m_Flow->getSubState() && m_Flow->getSubState()->view()->isUserInteractionEnabled();
    }
    // E-mail entry with `address` typed, continued.
    void Continue(const std::string& address)
    {
        // A failure here leaves only this helper, not the calling test. When actionOk() returns,
        // either the look-up has been sent and the loading popup is up, or an error popup says why
        // not.
        ASSERT_NE(EmailScreen(), nullptr);
        EmailScreen()->m_txfEmail()->setText(zorb::KOTAN_ShownText(address));
        EmailScreen()->actionOk();
    }

    // The one text that is not its key's name: its placeholder lets the recovery test see the
    // address being filled in.
    zorb::test::KeyNameStrings m_Strings{{{"KOTAN_LOGIN_NEW_PASSWORD_SENT_STR", "Sent to %USERNAME%"}}};
    std::shared_ptr<ScriptedAccountSdk> m_Sdk = std::make_shared<ScriptedAccountSdk>();
    RecordingMain m_Main;
    std::shared_ptr<RegistrationController> m_Flow;
    RegistrationController::ScreenFactory m_Factory;
};

// --- the flow ---------------------------------------------------------------------------

using AccountFlow = AccountFlowTest;

// Visits each id from a fresh flow and compares the screen shown, the delegate calls and the
// funnel lines. Id 6 is reached from screen 3, the others straight from the start.
TEST_F(AccountFlow, EachScreenIdShowsItsScreenAndRecordsItsFunnel)
{
    enum Shown { None, Email, Recovery, Other };
    struct Case {
        int before;  // a screen shown first, -1 for none
        int id;
        bool loggedIn;
        const char* parameters;
        int current;
        Shown shown;
        std::vector<bool> authentications;
        std::vector<Logged> funnel;
        int reminders;
    };
    // Id 0 depends on the login state: logged out it shows e-mail entry and stays 0, logged in it
    // reports the authentication and ends at 1 without a screen. The account counts as new only
    // for the exact text "YES"; "yes" or no parameters report false. Id 2 records its funnel line
    // although no screen appears, since the fixture removed the screen factory.
    const Case cases[] = {
        {-1, 0, false, nullptr, 0, Email, {}, {}, 0},
        {-1, 0, true, R"({"newuser":"YES"})", 1, None, {true}, {}, 0},
        {-1, 0, true, R"({"newuser":"yes"})", 1, None, {false}, {}, 0},
        {-1, 0, true, nullptr, 1, None, {false}, {}, 0},
        {-1, 1, false, nullptr, 1, Email, {}, {}, 0},
        {-1, 2, false, R"({"email":"a@b.c"})", 2, None, {}, {{80034, "1 - Sign-Up Screen", "Logo"}}, 0},
        {-1, 3, false, nullptr, 3, Other, {}, {{80037, "1 - SignIn_Screen", "Logo"}}, 1},
        {-1, 5, false, nullptr, 5, Recovery, {}, {{80053, "1 - RecoverPassword_Screen", "Logo"}}, 0},
        {3, 6, false, nullptr, 6, Other, {}, {{80037, "1a - SetUsername_Screen", "Logo"}}, 0},
        {-1, 4, false, nullptr, 4, None, {}, {}, 0},
        {-1, 7, false, nullptr, 7, None, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "screen " << c.id << (c.loggedIn ? " logged in" : ""));
        Start();
        if (c.before >= 0)
            m_Flow->gotoScreen(c.before, nullptr);
        // Cleared after the preliminary screen, not before it: screen 3 asks for the password
        // reminder and logs a line of its own, which would otherwise count for the row of id 6,
        // where no reminder is expected.
        m_Main = RecordingMain();
        m_Sdk->logs.clear();
        m_Sdk->loggedIn = c.loggedIn;
        // Kept in a local so that the value outlives the call that receives its address; a row
        // without parameters passes null.
        const std::optional<Value> parameters = c.parameters ? std::optional<Value>(Json(c.parameters)) : std::nullopt;
        m_Flow->gotoScreen(c.id, parameters ? &*parameters : nullptr);
        EXPECT_EQ(m_Flow->getCurrentScreen(), c.current);
        EXPECT_EQ(EmailScreen() != nullptr, c.shown == Email);
        EXPECT_EQ(RecoveryScreen() != nullptr, c.shown == Recovery);
        EXPECT_EQ(m_Flow->getSubState() != nullptr, c.shown != None);
        EXPECT_EQ(m_Main.authentications, c.authentications);
        std::vector<Logged> funnel;
        // Screens log other events too; only the three that open a screen's funnel are compared.
        for (const Logged& log : m_Sdk->logs)
            if (log.event == 80034 || log.event == 80037 || log.event == 80053)
                funnel.push_back(log);
        EXPECT_EQ(funnel, c.funnel);
        EXPECT_EQ(m_Main.reminders, c.reminders);
        // The next row's Start() must find the user logged out again, as the SDK object is shared
        // by all rows.
        m_Sdk->loggedIn = false;
    }
}

// A second loading popup replaces the first, together with the request it waits for. Cancelling
// therefore cancels 12 alone, and 11 is never passed to the SDK.
TEST_F(AccountFlow, TheLoadingPopupIsCentredAndOnlyTheLatestIsCancelled)
{
    m_Flow->showLoadingAlert("first", 11);
    m_Flow->showLoadingAlert("second", 12);
    ASSERT_TRUE(m_Flow->isLoading());
    const qf::ui::Rect frame = m_Flow->loadingView()->view()->frame();
    // The expected place is worked out from the popup's own size, so the test holds whatever size
    // the popup chooses within the 320 by 480 flow.
    EXPECT_FLOAT_EQ(frame.origin.x, (320 - frame.size.width) * 0.5f);
    EXPECT_FLOAT_EQ(frame.origin.y, (480 - frame.size.height) * 0.5f);
    EXPECT_EQ(KOTAN_Utf8(m_Flow->loadingView()->titleLabel()->text()), "second");
    int popups = 0;
    // Each subview that is not the screen's own view adds one. A first popup left behind under the
    // second would make the count 2.
    for (const auto& subview : m_Flow->view()->subviews())
        popups += subview != m_Flow->getSubState()->view();
    EXPECT_EQ(popups, 1);
    EXPECT_FALSE(ScreenTakesTouches());

    // The loading popup outlives a change of screen, and cancelling it from password recovery
    // leads back to e-mail entry, not to the screen that was showing.
    m_Flow->gotoScreen(5, nullptr);
    m_Flow->cancelLoading();
    EXPECT_EQ(m_Sdk->cancelled, std::vector<int>{12});
    EXPECT_FALSE(m_Flow->isLoading());
    EXPECT_EQ(m_Flow->getCurrentScreen(), 1);
    EXPECT_NE(EmailScreen(), nullptr);
    EXPECT_TRUE(ScreenTakesTouches());
}

TEST_F(AccountFlow, ClosingEitherPopupGivesTouchesBackEvenWithoutOne)
{
    for (const bool error : {false, true}) {
        // Touches are switched off by hand with no popup on screen, so the close call has nothing
        // to remove and must still switch them on again.
        m_Flow->setViewUserInteractionEnabled(false);
        ASSERT_FALSE(ScreenTakesTouches());
        if (error)
            m_Flow->closeErrorView();
        else
            m_Flow->closeLoadingView();
        EXPECT_TRUE(ScreenTakesTouches()) << error;
    }
    m_Flow->showAlert("message");
    EXPECT_FALSE(ScreenTakesTouches());
    m_Flow->closeErrorView();
    EXPECT_TRUE(ScreenTakesTouches());
    EXPECT_EQ(m_Flow->errorView(), nullptr);
}

// Centring a popup of, say, 100 in a flow 60 tall would put its top at -20. The flow instead cuts
// the height to 60 and places it at 0.
TEST_F(AccountFlow, AnErrorPopupTallerThanTheFlowTakesItsHeightAtTheTop)
{
    m_Flow->view()->setFrame(qf::ui::MakeRect(0, 0, 320, 60));
    m_Flow->showAlert("message", std::nullopt);
    ASSERT_NE(m_Flow->errorView(), nullptr);
    const qf::ui::Rect frame = m_Flow->errorView()->view()->frame();
    EXPECT_FLOAT_EQ(frame.size.height, 60.0f);
    EXPECT_FLOAT_EQ(frame.origin.y, 0.0f);
    // With no title given, the popup falls back to the text of key 78.
    EXPECT_EQ(KOTAN_Utf8(m_Flow->errorView()->titleLabel()->text()), KeyText(78));
}

// The argument changes nothing: "-20001", an empty text and "anything" all show key 286. Telemetry
// takes its first text from the connection and its second from the screen, where 2 gives
// "Registration" and 1 and 5 give "SignIn".
TEST_F(AccountFlow, TheGenericNetworkErrorIsAlwaysTheSameMessageWithItsTelemetry)
{
    struct Case {
        int screen;
        bool connected;
        const char* argument;
        Logged logged;
        int exits;  // after its button
    };
    const Case cases[] = {
        {1, true, "-20001", {80055, "Failed to Load", "SignIn"}, 0},
        {2, true, "", {80055, "Failed to Load", "Registration"}, 0},
        {5, false, "anything", {80055, "No connection", "SignIn"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        Start();
        m_Main = RecordingMain();
        m_Flow->gotoScreen(c.screen, nullptr);
        m_Sdk->logs.clear();
        m_Sdk->connected = c.connected;
        m_Flow->showGenericNetworkAlertWithErrorCode(c.argument);
        EXPECT_EQ(ErrorMessage(), KeyText(286));
        EXPECT_EQ(m_Sdk->Of(80055), std::vector<Logged>{c.logged});
        // Pressed while the row's connection state still holds: offline, the button closes the
        // popup and also leaves the flow; online, it only closes the popup.
        m_Flow->errorView()->button1Pressed();
        EXPECT_EQ(m_Flow->errorView(), nullptr);
        EXPECT_EQ(m_Main.exits, c.exits);
        m_Sdk->connected = true;
    }
    // Another message's button never abandons the flow, even offline.
    m_Sdk->connected = false;
    m_Flow->showAlert("message");
    m_Flow->errorView()->button1Pressed();
    // The one exit is the offline row's, made after the last reset of the record; the plain
    // message has added none.
    EXPECT_EQ(m_Main.exits, 1);
}

// Each row answers a look-up that is still waiting. The payloads differ on purpose (a text, null,
// an object, a list), and the failure events must end the wait whatever they carry. Event 500 is
// no failure, so the loading popup stays up and no error appears.
TEST_F(AccountFlow, ServerFailuresReachTheFlowFirstAndTheRestTheScreen)
{
    struct Case {
        int event;
        const char* data;
        bool generic;
    };
    const Case cases[] = {
        {37, R"("timeout")", true},
        {66, "null", true},
        {111, R"({"errorCode":-1,"errorReason":"down"})", true},
        {111, "[1]", true},
        {192, R"({"errorCode":"-20001"})", true},  // e-mail entry's own failure
        {500, R"({"anything":1})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        Start();
        Continue("ann@mail.example.com");
        ASSERT_TRUE(m_Flow->isLoading());
        Answer(c.event, m_Sdk->lastId, Json(c.data));
        EXPECT_EQ(m_Flow->isLoading(), !c.generic);
        EXPECT_EQ(ErrorMessage(), c.generic ? KeyText(286) : "");
        EXPECT_EQ(m_Flow->getCurrentScreen(), 1);
    }
}

// Screen 4 has no view controller, so the flow reads these events itself. Event 119 counts as a
// login only when `authenticated` is the boolean true; false, a missing entry and the text "true"
// all lead to e-mail entry. Event 121 shows the generic error, and the welcome messages of 242 are
// ignored.
TEST_F(AccountFlow, WithoutAScreenTheFlowHandlesTheAutomaticLoginsEnd)
{
    struct Case {
        int event;
        const char* data;
        int screen;
        std::vector<bool> authentications;
        bool generic;
    };
    const Case cases[] = {
        {119, R"({"resultCode":0,"authenticated":true})", 4, {false}, false},
        {119, R"({"resultCode":0,"authenticated":false})", 1, {}, false},
        {119, R"({"resultCode":0})", 1, {}, false},
        {119, R"({"authenticated":"true"})", 1, {}, false},
        {121, R"({"resultCode":-3})", 4, {}, true},
        {242, R"({"registrationMessagesData":[]})", 4, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        Start();
        m_Main = RecordingMain();
        m_Flow->gotoScreen(4, nullptr);
        // The scripted SDK has sent no request for this screen, so the test registers an id of its
        // own, far above the ones counted up from 1.
        zorb::SBSetOwnerRequestId(zorb::kSBOwnerRegistration, 900);
        Answer(c.event, 900, Json(c.data));
        EXPECT_EQ(m_Flow->getCurrentScreen(), c.screen);
        EXPECT_EQ(m_Main.authentications, c.authentications);
        EXPECT_EQ(ErrorMessage(), c.generic ? KeyText(286) : "");
    }
}

// The id still has its owner when the events come, but no controller is left to receive them. The
// test passes by getting through both calls, one with data and one with null.
TEST_F(AccountFlow, EventsAfterTheFlowIsGoneAreDropped)
{
    m_Flow.reset();
    EXPECT_EQ(zorb::GetGlobalViewController(), nullptr);
    zorb::SBSetOwnerRequestId(zorb::kSBOwnerRegistration, 901);
    Answer(193, 901, Json(R"({"registeredUsersData":[]})"));
    Answer(111, 901, Value());
}

TEST_F(AccountFlow, TheAddressCheck)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // The refused rows each break one rule: a domain needs a dot ("ann@mail"), the name may not
    // begin or end with one, a domain label may not begin or end with a hyphen, nothing may follow
    // the last label, and spaces or a second @ are not allowed. Letter case makes no difference.
    const Case cases[] = {
        {"ann@mail.example.com", true},
        {"a@b.c", true},
        {"first.last+tag@sub-domain.example.org", true},
        {"Ann@Mail.Example.com", true},
        {"ann@MAIL.COM", true},
        {"ann@mail", false},
        {"ann.@mail.com", false},
        {".ann@mail.com", false},
        {"ann@@mail.com", false},
        {"ann@-mail.com", false},
        {"ann@mail-.com", false},
        {"ann@mail.com.", false},
        {"ann mail@mail.com", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_Flow->validateEmail(c.text), c.valid) << c.text;
}

// --- e-mail entry ----------------------------------------------------------------------

using EnterEmail = AccountFlowTest;

TEST_F(EnterEmail, TheLastWelcomeMessageShowsAndItsIdIsRecorded)
{
    struct Case {
        const char* messages;
        int messageId;
        const char* telemetry;
        const char* welcome;
        std::optional<std::string> registration;
    };
    // The last entry of type 10 gives the welcome text and its id, with numbers accepted as text:
    // 3 is followed by "8", so 8 wins. Type 11 gives the message for the form, again the last one.
    // Without a type 10 the id becomes -1, and entries that are no objects or have an unusable
    // type are skipped.
    const Case cases[] = {
        {R"([{"messageId":3,"type":10,"message":"<p>one</p>"},{"messageId":"8","type":"10","message":"<p>two</p>"},
             {"messageId":9,"type":11,"message":"form"}])",
         8, "8", "two", "form"},
        {R"([{"messageId":9,"type":11,"message":"a"},{"messageId":9,"type":11,"message":"b"}])", -1, "-1", "",
         "b"},
        {R"([])", -1, "-1", "", std::nullopt},
        {R"([7, "x", {"type":[1]}])", -1, "-1", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.messages);
        Start();
        // E-mail entry asks for both message types as soon as the flow starts, so this is the
        // latest request and lastId is the one to answer.
        ASSERT_EQ(m_Sdk->sent.back(), (Sent{"messages", "10,11"}));
        m_Sdk->logs.clear();
        Value data = Json(R"({"resultCode":0})");
        data.Set("registrationMessagesData", Json(c.messages));
        Answer(242, m_Sdk->lastId, data);
        ASSERT_NE(EmailScreen(), nullptr);
        EXPECT_EQ(EmailScreen()->messageId(), c.messageId);
        EXPECT_NE(EmailScreen()->m_wvMessage()->text().find(c.welcome), std::string::npos);
        EXPECT_EQ(EmailScreen()->registrationMessage(), c.registration);
        EXPECT_EQ(m_Sdk->Of(80032), std::vector<Logged>{(Logged{80032, c.telemetry, "Logo"})});
    }
    // A failed fetch only records an empty id.
    Start();
    // A failure differs from an empty list in the telemetry, "" instead of "-1", and it shows no
    // popup, so the user can go on without a welcome text.
    m_Sdk->logs.clear();
    Answer(243, m_Sdk->lastId, Json(R"({"errorCode":-1})"));
    EXPECT_EQ(m_Sdk->Of(80032), std::vector<Logged>{(Logged{80032, "", "Logo"})});
    EXPECT_EQ(m_Flow->errorView(), nullptr);
}

TEST_F(EnterEmail, AKnownAddressLeadsToSignInAndANewOneToTheForm)
{
    struct Case {
        const char* users;
        bool registrationMessage;
        int screen;
        const char* parameters;
    };
    // Any user in the list leads to sign-in, and only the first one counts: the second row ignores
    // "9". `isNodusOnly` is true when that user's vnmobileUserId is "0" or missing. A missing
    // display name is passed on as an empty text when a nodusId came. An empty list leads to the
    // form, with regMessage only if a type 11 message arrived.
    const Case cases[] = {
        {R"([{"vnmobileUserId":"7","nodusId":"42","displayname":"Ann"}])", false, 3,
         R"({"displayname":"Ann","email":"ann@mail.example.com","isNodusOnly":false,"nodusId":"42"})"},
        {R"([{"vnmobileUserId":"0","nodusId":"42"},{"vnmobileUserId":"9"}])", false, 3,
         R"({"displayname":"","email":"ann@mail.example.com","isNodusOnly":true,"nodusId":"42"})"},
        {R"([{"displayname":"Ann"}])", false, 3,
         R"({"displayname":"Ann","email":"ann@mail.example.com","isNodusOnly":true})"},
        {R"([])", true, 2, R"({"email":"ann@mail.example.com","regMessage":"welcome aboard"})"},
        {R"([])", false, 2, R"({"email":"ann@mail.example.com"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.users);
        Start();
        // Answered before Continue(), while lastId is still the message request's; the look-up
        // then takes the next id.
        if (c.registrationMessage)
            Answer(242, m_Sdk->lastId,
                   Json(R"({"registrationMessagesData":[{"type":11,"messageId":1,"message":"welcome aboard"}]})"));
        m_Sdk->logs.clear();
        Continue("ann@mail.example.com");
        EXPECT_EQ(m_Sdk->sent.back(), (Sent{"users", "ann@mail.example.com"}));
        EXPECT_EQ(m_Flow->waitingRequestId(), m_Sdk->lastId);
        EXPECT_EQ(KOTAN_Utf8(m_Flow->loadingView()->titleLabel()->text()), KeyText(41));
        // The message id is 0 until an answer arrives and -1 after an answer with no welcome
        // message, so this value shows whether the messages came first.
        EXPECT_EQ(m_Sdk->Of(80033), std::vector<Logged>{(Logged{80033, c.registrationMessage ? "-1" : "0", "Logo"})});
        Value data = Json(R"({"resultCode":0})");
        data.Set("registeredUsersData", Json(c.users));
        Answer(193, m_Sdk->lastId, data);
        EXPECT_FALSE(m_Flow->isLoading());
        EXPECT_EQ(m_Flow->getCurrentScreen(), c.screen);
        ASSERT_NE(m_Flow->screenParameters(), nullptr);
        // Both sides are printed by the same function, so the spacing of the expected text does
        // not matter.
        EXPECT_EQ(zorb::ToJson(*m_Flow->screenParameters()), zorb::ToJson(Json(c.parameters)));
    }
}

TEST_F(EnterEmail, ATapOnTheAddressFieldOffersToHideTheKeyboard)
{
    // Declared before the window, so the quiet fields are in place when the view joins it and are
    // destroyed after it.
    zorb::test::QuietNativeFields fields;
    auto window = std::make_shared<qf::ui::Window>(qf::ui::MakeRect(0, 0, 320, 480));
    window->addSubview(m_Flow->view());
    ASSERT_NE(EmailScreen(), nullptr);
    qf::ui::TextField& address = *EmailScreen()->m_txfEmail();
    auto* native = dynamic_cast<zorb::test::QuietNativeField*>(address.nativeField().get());
    ASSERT_TRUE(native);
    ASSERT_TRUE(address.isNativeFieldVisible());
    EXPECT_FALSE(EmailScreen()->m_btnHideKeyboard()->isEnabled());
    // The tap arrives at the native field, which must pass it on: the address field becomes first
    // responder and the hide button is enabled. hideKeyboard() undoes both.
    native->tap();
    EXPECT_TRUE(address.isFirstResponder());
    EXPECT_TRUE(EmailScreen()->m_btnHideKeyboard()->isEnabled());
    EmailScreen()->hideKeyboard();
    EXPECT_FALSE(address.isFirstResponder());
    EXPECT_FALSE(EmailScreen()->m_btnHideKeyboard()->isEnabled());
    // The window ends with this test body, while the flow lives on until TearDown(), so its view
    // is taken out first.
    m_Flow->view()->removeFromSuperview();
}

TEST_F(EnterEmail, NothingIsAskedForARefusedAddressOrWhileLoginIsOff)
{
    struct Case {
        bool loginDisabled;
        const char* address;
        int message;
    };
    // The login switch is checked before the address: a bad address while login is off gives
    // message 418, not 195.
    const Case cases[] = {
        {true, "ann@mail.example.com", 418},
        {true, "not an address", 418},
        {false, "not an address", 195},
        {false, "", 195},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        Start();
        m_Sdk->loginDisabled = c.loginDisabled;
        // Counted after Start(), so the welcome message request is already included and an
        // unchanged size means no look-up went out.
        const size_t before = m_Sdk->sent.size();
        Continue(c.address);
        EXPECT_EQ(ErrorMessage(), KeyText(c.message));
        EXPECT_EQ(m_Sdk->sent.size(), before);
        EXPECT_FALSE(m_Flow->isLoading());
        m_Sdk->loginDisabled = false;
    }
}

TEST_F(EnterEmail, AnAnswerThatIsNoUserListIsAFailedLookUp)
{
    // The entry is missing, is no list, holds something other than a user, or the answer is no
    // object. None of these may pass for an empty list, which would send a known user to the
    // registration form.
    for (const char* answer : {R"({"resultCode":0})", R"({"registeredUsersData":"x"})",
                               R"({"registeredUsersData":[3]})", "[]"}) {
        SCOPED_TRACE(answer);
        Start();
        Continue("ann@mail.example.com");
        Answer(193, m_Sdk->lastId, Json(answer));
        EXPECT_FALSE(m_Flow->isLoading());
        EXPECT_EQ(m_Flow->getCurrentScreen(), 1);
        EXPECT_EQ(ErrorMessage(), KeyText(286));
    }
}

// The address is personal data: the look-up's debug lines say only whether
// a user and an address came.
TEST_F(EnterEmail, TheLookUpsDebugLinesHoldNoAddress)
{
    // Debug output is switched on for the whole process, so a child process keeps the setting and
    // the captured stderr away from the other tests.
    zt::RunInChildProcess([this] {
        zorb::SetDebugOutputEnabled(true);
        zt::StderrCapture capture;
        for (const char* users : {R"([{"vnmobileUserId":"7","nodusId":"42"}])", "[]"}) {
            Start();
            Continue("secret.person@mail.example.com");
            Value data = Value::MakeDictionary();
            data.Set("registeredUsersData", Json(users));
            Answer(193, m_Sdk->lastId, data);
        }
        const std::string log = capture.Finish();
        // These three lines prove that the look-up did log; without them the checks for absent
        // data would also pass on an empty log.
        EXPECT_NE(log.find("UserInfo: present"), std::string::npos) << log;
        EXPECT_NE(log.find("Vnmobile Id: present"), std::string::npos) << log;
        EXPECT_NE(log.find("Email ID: present"), std::string::npos) << log;
        EXPECT_EQ(log.find("secret.person"), std::string::npos) << log;
        // The user's nodusId must stay out too. Request ids are printed at no risk of a false
        // match, since this test only reaches single digits.
        EXPECT_EQ(log.find("42"), std::string::npos) << log;
    });
}

// --- password recovery -----------------------------------------------------------------

using RecoverPassword = AccountFlowTest;

TEST_F(RecoverPassword, ItsButtonsAndTheAddressItIsGiven)
{
    const Value parameters = Json(R"({"email":"ann@mail.example.com"})");
    m_Flow->gotoScreen(5, &parameters);
    ASSERT_NE(RecoveryScreen(), nullptr);
    EXPECT_EQ(KOTAN_Utf8(RecoveryScreen()->m_btnEnterEmail()->titleForState(qf::ui::ControlState::Normal)), KeyText(75));
    EXPECT_EQ(KOTAN_Utf8(RecoveryScreen()->m_btnNextStep()->titleForState(qf::ui::ControlState::Normal)), KeyText(54));
    EXPECT_EQ(RecoveryScreen()->enteredEmail(), "ann@mail.example.com");
    EXPECT_EQ(RecoveryScreen()->layout(), RecoverPasswordViewController::Layout::EnterEmail);
}

// A known address takes two answers: the user list (193), which makes the screen ask for the mail,
// and then the mail's own result (259). An unknown one ends with the first answer and no mail
// request.
TEST_F(RecoverPassword, AKnownAddressGetsItsMailAndAnUnknownOneNothing)
{
    using Layout = RecoverPasswordViewController::Layout;
    struct Case {
        const char* users;
        std::vector<std::string> forgot;
        Layout layout;
        std::vector<std::string> funnel;
    };
    const Case cases[] = {
        {R"([{"nodusId":"42","vnmobileUserId":"7"}])", {"ann@mail.example.com"}, Layout::EmailSent,
         {"2 - Email_Entered", "3 - RecoverPassword_Success"}},
        {R"([])", {}, Layout::AccountDoesNotExist, {"2 - Email_Entered", "3a - NoAccount"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.users);
        Start();
        const Value parameters = Json(R"({"email":"ann@mail.example.com"})");
        m_Flow->gotoScreen(5, &parameters);
        m_Sdk->logs.clear();
        m_Sdk->sent.clear();
        RecoveryScreen()->actionRecoverPassword();
        EXPECT_EQ(m_Sdk->sent.back(), (Sent{"users", "ann@mail.example.com"}));
        Value data = Value::MakeDictionary();
        data.Set("registeredUsersData", Json(c.users));
        Answer(193, m_Sdk->lastId, data);
        // The mail request is sent while the look-up's answer is being handled, so from here on
        // lastId is the mail's id and the loading popup waits for that one.
        EXPECT_EQ(m_Sdk->SentOf("forgot"), c.forgot);
        if (!c.forgot.empty()) {
            ASSERT_TRUE(m_Flow->isLoading());
            EXPECT_EQ(m_Flow->waitingRequestId(), m_Sdk->lastId);
            Answer(259, m_Sdk->lastId, Json(R"({"resultCode":0})"));
            EXPECT_EQ(KOTAN_Utf8(RecoveryScreen()->m_labelAnEmailSent()->text()), "Sent to ann@mail.example.com");
        }
        EXPECT_FALSE(m_Flow->isLoading());
        EXPECT_EQ(RecoveryScreen()->layout(), c.layout);
        std::vector<std::string> funnel;
        for (const Logged& log : m_Sdk->Of(80053))
            funnel.push_back(log.value1);
        EXPECT_EQ(funnel, c.funnel);
    }
    // Another address starts the recovery's funnel again.
    RecoveryScreen()->actionEnterNewEmail();
    EXPECT_EQ(RecoveryScreen()->layout(), Layout::EnterEmail);
    EXPECT_EQ(m_Sdk->Of(80053).back().value1, "1 - RecoverPassword_Screen");
}

TEST_F(RecoverPassword, ARefusedAddressOrAFailureSendsNoMail)
{
    m_Flow->gotoScreen(5, nullptr);
    RecoveryScreen()->m_txtEmail()->setText(zorb::KOTAN_ShownText("ann@"));
    RecoveryScreen()->actionRecoverPassword();
    EXPECT_EQ(ErrorMessage(), KeyText(195));
    EXPECT_TRUE(m_Sdk->SentOf("users").empty());
    m_Flow->closeErrorView();
    // Event 192 fails the look-up and 258 the mail request, so the second needs a successful
    // look-up first to reach that step. Both leave the screen on its entry layout, which is why
    // one flow can serve both rounds.
    for (const int failure : {192, 258}) {
        RecoveryScreen()->m_txtEmail()->setText(zorb::KOTAN_ShownText("ann@mail.example.com"));
        RecoveryScreen()->actionRecoverPassword();
        if (failure == 258)
            Answer(193, m_Sdk->lastId, Json(R"({"registeredUsersData":[{"nodusId":"1"}]})"));
        Answer(failure, m_Sdk->lastId, Json(R"({"errorCode":-5})"));
        EXPECT_FALSE(m_Flow->isLoading()) << failure;
        EXPECT_EQ(ErrorMessage(), KeyText(286)) << failure;
        EXPECT_EQ(RecoveryScreen()->layout(), RecoverPasswordViewController::Layout::EnterEmail);
        // Closed so that the next round's message can only come from a new popup.
        m_Flow->closeErrorView();
    }
}

// A server out of reach answers nothing more: the popup that waits on the
// request ends with the generic error, on any account screen.
TEST_F(RecoverPassword, AnUnavailableServerEndsTheWaitForItsRequest)
{
    for (const int screen : {5, 1}) {
        SCOPED_TRACE(screen);
        Start();
        m_Sdk->logs.clear();
        const Value parameters = Json(R"({"email":"ann@mail.example.com"})");
        m_Flow->gotoScreen(screen, &parameters);
        if (screen == 5)
            RecoveryScreen()->actionRecoverPassword();
        else
            Continue("ann@mail.example.com");
        // Saved before the answer, so the event is sure to name the request that the popup is
        // waiting for.
        const int waited = m_Sdk->lastId;
        ASSERT_TRUE(m_Flow->isLoading());
        Answer(57, waited, Value());
        EXPECT_FALSE(m_Flow->isLoading());
        EXPECT_EQ(ErrorMessage(), KeyText(286));
        // Exactly one line: the error is reported once, not by both the flow and its screen.
        EXPECT_EQ(m_Sdk->Of(80055).size(), 1u);
    }
    // Another request's event leaves the recovery's wait alone.
    Start();
    m_Flow->gotoScreen(5, nullptr);
    RecoveryScreen()->m_txtEmail()->setText(zorb::KOTAN_ShownText("ann@mail.example.com"));
    RecoveryScreen()->actionRecoverPassword();
    // Id 950 belongs to the same owner, so the event does reach the flow; only the comparison with
    // the waiting request's id keeps the popup up.
    zorb::SBSetOwnerRequestId(zorb::kSBOwnerRegistration, 950);
    Answer(57, 950, Value());
    EXPECT_TRUE(m_Flow->isLoading());
}

} // namespace
