// Sign-in and the set-up of an identity-only account, each shown by the
// account flow: the password rules, where each login answer leads, the
// user-name proposal and checks in every order the answers may come in,
// the licence, and what becomes of the password. The SDK is scripted;
// every event reaches the flow through the switchboard as the owner id of
// the account screens.
#include "zorb/core/EventSwitchboard.h"
#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/core/ValueJson.h"
#include "zorb/ui/AccountLoginSdk.h"
#include "zorb/ui/HTMLDocumentViewController.h"
#include "zorb/ui/KOTAN_NativeFieldTestSupport.h"
#include "zorb/ui/KOTAN_TestStrings.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/RegistrationController.h"
#include "zorb/ui/RegistrationSdk.h"
#include "zorb/ui/SetupAccountViewController.h"
#include "zorb/ui/SignInViewController.h"

#include "viewkit/Button.h"
#include "viewkit/Label.h"
#include "viewkit/TextField.h"
#include "viewkit/View.h"
#include "viewkit/WebView.h"
#include "viewkit/Window.h"

#include "TestProcess.h"
#include "TestSupport.h"
#include "zorb/core/CoreRoutines.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using zorb::KOTAN_Utf8;
using zorb::RegistrationController;
using zorb::SetupAccountViewController;
using zorb::SignInViewController;
using zorb::Value;

// Keeps just the event number and its first value, the parts the tests compare. The defaulted
// equality lets whole vectors of entries be compared, so order and count are checked too.
struct SignInLogged {
    int event;
    std::string value1;
    bool operator==(const SignInLogged&) const = default;
};

// The flow's own calls: the login state and telemetry.
class SignInFlowSdk : public zorb::RegistrationSdk {
public:
    // Set by the tests, since a scripted answer does not change it. It has to be true before a
    // successful login answer is dispatched, and false again before another flow starts on the
    // same object.
    bool loggedIn = false;
    std::vector<SignInLogged> logs;
    std::vector<int> cancelled;

    bool IsLoggedIn() override { return loggedIn; }
    bool IsConnectedToNetwork() override { return true; }
    bool IsLoginDisabled() override { return false; }
    void CancelNetworkRequest(int requestId) override { cancelled.push_back(requestId); }
    void LogEvent(int event, int, const std::string& value1, int, const std::string&) override
    {
        logs.push_back({event, value1});
    }
    int GetRegistrationMessages(const std::string&) override { return 0; }
    // Picks out one event number in the order logged, so a test can compare it exactly without
    // listing the other telemetry that the flow writes.
    std::vector<SignInLogged> Of(int event) const
    {
        std::vector<SignInLogged> found;
        for (const SignInLogged& log : logs)
            if (log.event == event)
                found.push_back(log);
        return found;
    }
};

// The logins, name checks and documents, each request numbered as the SDK
// numbers it for the account flow's owner id.
class SignInLoginSdk : public zorb::AccountLoginSdk {
public:
    std::vector<std::string> logins;
    std::vector<std::string> names;   // the arguments of the suggestions asked
    std::vector<std::string> checks;  // the names checked
    std::vector<std::string> documents;
    // Ids registered with the error callback and not yet removed. After a login's answer the tests
    // expect this to be empty, whether the answer was a success or an error.
    std::vector<int> pending;
    // The newest id over all kinds of request, not one counter for each kind. A test that answers
    // with it must do so before the screen starts anything else, or keep a copy.
    int lastId = 0;
    int checkId = 0;
    // Lets a test answer a check that a newer one has replaced. It stays 0 until a second check is
    // sent, so it is meaningful only from then on.
    int previousCheckId = 0;

    int AuthenticateKotanUser(const std::string& email, const std::string& password) override
    {
        logins.push_back(email + " " + password);
        return Start();
    }
    int AuthenticateNodusOnlyUser(const std::string& email, const std::string& password,
                                  const std::string& username) override
    {
        logins.push_back(email + " " + password + " " + username);
        return Start();
    }
    int GetAvailableUsername(const std::string& nodusId) override
    {
        names.push_back(nodusId);
        return Start();
    }
    int IsUsernameAvailable(const std::string& name) override
    {
        checks.push_back(name);
        // Saved before Start gives out the new id. With the names request numbered 1 and two
        // checks sent after it, this ends as 2 and checkId as 3.
        previousCheckId = checkId;
        checkId = Start();
        return checkId;
    }
    int GetDocument(const std::string& type) override
    {
        documents.push_back(type);
        return Start();
    }
    void RegisterRequestWithErrorCallback(int requestId, int) override { pending.push_back(requestId); }
    // Erases every equal entry; an id that is not in the list changes nothing.
    void RemovePendingRequest(int requestId) override { std::erase(pending, requestId); }

private:
    int Start()
    {
        // The id is tied to the flow's owner before the caller sees it, because the switchboard
        // routes an answer by that owner. Counting up first makes 1 the first id, so 0 never names
        // a request.
        zorb::SBSetOwnerRequestId(zorb::kSBOwnerRegistration, ++lastId);
        return lastId;
    }
};

// Stands in for the host of the flow. Each finished login adds its new-account flag to the list,
// so the list's length also shows whether completion was reported once, twice or not at all.
class SignInMain : public zorb::RegistrationControllerDelegate {
public:
    int mode = 0;
    std::vector<bool> authentications;
    int getKOTANUIMode() override { return mode; }
    void exitFromVelora() override {}
    void authenticationDone(bool newAccount) override { authentications.push_back(newAccount); }
    qf::ui::Rect getMainRect() override { return qf::ui::MakeRect(0, 0, 320, 416); }
};

// Text that does not parse is reported as a failure together with the text itself, but the test
// goes on with whatever value the parser left.
Value SignInJson(const std::string& text)
{
    Value value;
    EXPECT_TRUE(zorb::ParseJson(text, value)) << text;
    return value;
}

// Expected messages are compared by key name and not by wording, which works because the fixture's
// strings show key names as the texts.
std::string SignInKey(int key)
{
    return zorb::KOTAN_StringManager::keyName(key);
}

// Runs a real RegistrationController against the scripted SDKs. Both test suites below are aliases
// of this class, so they share its helpers and its way of starting a flow.
class SignInFlowTest : public testing::Test {
public:
    // The switchboard is emptied and both SDKs are installed before the flow is created, so the
    // flow never starts against what an earlier test left behind.
    void SetUp() override
    {
        zorb::SBResetSwitchboard();
        zorb::SetRegistrationSdk(m_Sdk);
        zorb::SetAccountLoginSdk(m_Login);
        Start();
    }
    void TearDown() override
    {
        // The flow goes first, while the SDKs are still installed, so whatever its screens do as
        // they are destroyed still finds them. Clearing the SDKs earlier would take that away.
        m_Flow.reset();
        zorb::SetAccountLoginSdk(nullptr);
        zorb::SetRegistrationSdk(nullptr);
        zorb::SBResetSwitchboard();
    }

    // Also called inside the table tests to give a case a new flow. It does not reset the SDKs or
    // m_Main; a loop that needs those empty has to clear them itself.
    void Start()
    {
        m_Flow = std::make_shared<RegistrationController>();
        m_Flow->view()->setFrame(qf::ui::MakeRect(0, 0, 320, 480));
        m_Flow->setDelegate(&m_Main);
        m_Flow->start("Logo");
    }
    void Answer(int event, int requestId, const Value& data = Value())
    {
        // Goes through the switchboard and not straight to the screen, so a test also covers the
        // routing by owner. An id that was never given an owner would not test the screen's own
        // check of ids.
        zorb::SBDispatchEvents(event, requestId, data);
    }
    // Null when another screen or none is current, so the tests also use this to ask which screen
    // is showing.
    SignInViewController* SignInScreen() { return dynamic_cast<SignInViewController*>(m_Flow->getSubState()); }
    SetupAccountViewController* SetupScreen() { return dynamic_cast<SetupAccountViewController*>(m_Flow->getSubState()); }
    // An empty result stands for no error popup, which lets a table give "" as the expected
    // message.
    std::string ErrorMessage() const
    {
        return m_Flow->errorView() ? KOTAN_Utf8(m_Flow->errorView()->messageLabel()->text()) : std::string();
    }
    std::string ErrorTitle() const
    {
        return m_Flow->errorView() ? KOTAN_Utf8(m_Flow->errorView()->titleLabel()->text()) : std::string();
    }
    // Sign-in as e-mail entry opens it.
    void OpenSignIn(const char* parameters = R"({"email":"ann@mail.example.com","nodusId":"42","isNodusOnly":false})")
    {
        const Value values = SignInJson(parameters);
        m_Flow->gotoScreen(RegistrationController::kSignInScreen, &values);
        // A failed assertion here leaves only this helper; the calling test carries on. That is
        // why LogIn asserts the screen again before using it.
        ASSERT_NE(SignInScreen(), nullptr);
    }
    // Sign-in with `password` typed, continued.
    void LogIn(const std::string& password)
    {
        ASSERT_NE(SignInScreen(), nullptr);
        SignInScreen()->m_txfPassword()->setText(zorb::KOTAN_ShownText(password));
        SignInScreen()->actionContinue();
    }
    // Set-up as sign-in opens it.
    void OpenSetup(const char* parameters = R"({"email":"ann.lee@mail.example.com","password":"secret1","nodusId":"42"})")
    {
        const Value values = SignInJson(parameters);
        m_Flow->gotoScreen(RegistrationController::kSetupAccountScreen, &values);
        ASSERT_NE(SetupScreen(), nullptr);
    }
    std::string Field() { return SetupScreen() ? KOTAN_Utf8(SetupScreen()->m_txtUsername()->text()) : std::string(); }

    // Declared ahead of the flow, so it is built before the flow and destroyed after it, and the
    // texts stay available for the flow's whole life.
    zorb::test::KeyNameStrings m_Strings;
    std::shared_ptr<SignInFlowSdk> m_Sdk = std::make_shared<SignInFlowSdk>();
    std::shared_ptr<SignInLoginSdk> m_Login = std::make_shared<SignInLoginSdk>();
    SignInMain m_Main;
    std::shared_ptr<RegistrationController> m_Flow;
};

// --- sign-in ----------------------------------------------------------------------------

using SignIn = SignInFlowTest;

TEST_F(SignIn, ThePasswordIsCheckedBeforeAnythingIsSent)
{
    struct Case {
        const char* password;
        int refusal;  // 0: sent
    };
    // The rows pin the order of the rules: empty first, then spaces, then length. Three and
    // seventeen letters are refused with 187, four and sixteen are sent. "a b" is also too short,
    // yet it gets 282.
    const Case cases[] = {
        {"", 186},
        {"abc def", 282},
        {"a b", 282},  // the space counts before the length
        {" ", 282},
        {"abc", 187},
        {"abcdefghijklmnopq", 187},
        {"abcd", 0},
        {"abcdefghijklmnop", 0},
        {"\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C", 0},  // six letters, twelve bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        // A new flow for each password keeps a popup or a loading state of the previous row from
        // being taken for this row's result.
        Start();
        OpenSignIn();
        *m_Login = SignInLoginSdk();
        LogIn(c.password);
        if (c.refusal != 0) {
            EXPECT_EQ(ErrorMessage(), SignInKey(c.refusal));
            EXPECT_TRUE(m_Login->logins.empty());
            EXPECT_FALSE(m_Flow->isLoading());
        } else {
            EXPECT_EQ(m_Login->logins, std::vector<std::string>{std::string("ann@mail.example.com ") + c.password});
            EXPECT_TRUE(m_Flow->isLoading());
            // The loading popup must wait on the login's own id, because the answer carrying that
            // id is what ends it.
            EXPECT_EQ(m_Flow->waitingRequestId(), m_Login->lastId);
            EXPECT_EQ(m_Login->pending, std::vector<int>{m_Login->lastId});
        }
    }
}

TEST_F(SignIn, EditingThePasswordStartsFromAnEmptyField)
{
    OpenSignIn();
    SignInScreen()->m_txfPassword()->setText(zorb::KOTAN_ShownText("half typed"));
    // Called directly here; the test after this one reaches the same behaviour through a tap on
    // the field.
    SignInScreen()->didStartKeyboard();
    EXPECT_TRUE(SignInScreen()->m_txfPassword()->text().empty());
    EXPECT_TRUE(SignInScreen()->m_btnHideKeyboard()->isEnabled());
    SignInScreen()->hideKeyboard();
    EXPECT_FALSE(SignInScreen()->m_btnHideKeyboard()->isEnabled());
}

TEST_F(SignIn, ATapOnThePasswordFieldEmptiesItAndOffersToHideTheKeyboard)
{
    // In place before the screen opens, so that the password field gets a native field of the kind
    // the cast below expects and can tap.
    zorb::test::QuietNativeFields fields;
    auto window = std::make_shared<qf::ui::Window>(qf::ui::MakeRect(0, 0, 320, 480));
    // The flow's view needs a window here, as the test relies on the native field being visible
    // before it taps.
    window->addSubview(m_Flow->view());
    OpenSignIn();
    qf::ui::TextField& password = *SignInScreen()->m_txfPassword();
    password.setText(zorb::KOTAN_ShownText("half typed"));
    auto* native = dynamic_cast<zorb::test::QuietNativeField*>(password.nativeField().get());
    ASSERT_TRUE(native);
    ASSERT_TRUE(password.isNativeFieldVisible());
    EXPECT_FALSE(SignInScreen()->m_btnHideKeyboard()->isEnabled());
    native->tap();
    EXPECT_TRUE(password.isFirstResponder());
    EXPECT_TRUE(password.text().empty());
    EXPECT_TRUE(SignInScreen()->m_btnHideKeyboard()->isEnabled());
    // The window ends with this test while the flow lives until TearDown, so the view is taken out
    // before its window goes.
    m_Flow->view()->removeFromSuperview();
}

TEST_F(SignIn, TheLoginsAnswerDecidesWhereTheUserGoes)
{
    struct Case {
        const char* name;
        int event;
        const char* data;
        int screen;  // the flow's current id; a finished login leaves the previous one
        const char* message;  // key name shown, "" for none
        const char* setup;    // the set-up's parameters, "" when not there
        std::vector<bool> authentications;
        std::vector<SignInLogged> refused;
        // The default fits the rows in which the login form stays or no sign-in screen is left, so
        // only the wrong-password row has to name a layout.
        SignInViewController::Layout layout = SignInViewController::Layout::Login;
    };
    // What set-up must receive: the address and identity id that sign-in was opened with, plus the
    // password typed in the loop below.
    const char* toSetup = R"({"email":"ann@mail.example.com","nodusId":"42","password":"abcd1"})";
    // A login completes when "authenticated" is the boolean true, the user id is above zero, as
    // number or text, and the name is not empty. Authenticated but incomplete goes to set-up: id
    // "7" with "ann" finishes, id "0" with "ann" opens screen 6. The text "true" counts as a
    // refusal. Error codes choose among the wrong-password layout, set-up, e-mail entry and
    // staying on sign-in.
    const Case cases[] = {
        {"complete", 169, R"({"authenticated":true,"userInfo":{"vnmobileUserId":"7","username":"ann"}})", 3, "", "",
         {false}, {}},
        {"numeric id", 169, R"({"authenticated":true,"userInfo":{"vnmobileUserId":7,"username":"ann"}})", 3, "", "",
         {false}, {}},
        {"zero id", 169, R"({"authenticated":true,"userInfo":{"vnmobileUserId":"0","username":"ann"}})", 6, "", toSetup,
         {}, {}},
        {"negative id", 169, R"({"authenticated":true,"userInfo":{"vnmobileUserId":-3,"username":"ann"}})", 6, "",
         toSetup, {}, {}},
        {"no id", 169, R"({"authenticated":true,"userInfo":{"username":"ann"}})", 6, "", toSetup, {}, {}},
        {"empty name", 169, R"({"authenticated":true,"userInfo":{"vnmobileUserId":"7","username":""}})", 6, "", toSetup,
         {}, {}},
        {"no user", 169, R"({"authenticated":true})", 6, "", toSetup, {}, {}},
        {"refused", 169, R"({"authenticated":false,"userInfo":{"vnmobileUserId":"7","username":"ann"}})", 3,
         "KOTAN_ERROR_LOGIN_FAILED_STR", "", {}, {}},
        {"unsaid", 169, R"({"resultCode":0})", 3, "KOTAN_ERROR_LOGIN_FAILED_STR", "", {}, {}},
        {"not a flag", 169, R"({"authenticated":"true","userInfo":{"vnmobileUserId":"7","username":"ann"}})", 3,
         "KOTAN_ERROR_LOGIN_FAILED_STR", "", {}, {}},
        {"no record", 169, "[1,2]", 3, "KOTAN_ERROR_LOGIN_FAILED_STR", "", {}, {}},
        {"wrong password", 168, R"({"errorCode":-20017})", 3, "", "", {}, {{80038, "Incorrect Password"}},
         SignInViewController::Layout::BadPassword},
        {"unknown id", 168, R"({"errorCode":"-20022"})", 6, "", toSetup, {}, {{80038, "Unknown User ID"}}},
        {"lockout", 168, R"({"errorCode":-20090})", 1, "KOTAN_ERROR_TOO_MANY_ATTEMPTS", "", {}, {{80038, "Lockout"}}},
        {"switched off", 168, R"({"errorCode":-1013})", 1, "KOTAN_ERROR_VELORA_LOGIN_DISABLED", "", {}, {}},
        {"other", 168, R"({"errorCode":-5})", 3, "KOTAN_ERROR_UNEXPECTED_ERROR_STR", "", {}, {}},
        {"garbled", 168, R"({"errorCode":{"x":1}})", 3, "KOTAN_ERROR_UNEXPECTED_ERROR_STR", "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        // Assigned in place and not replaced by another object, because the flow just started
        // holds a pointer to m_Main.
        m_Main = SignInMain();
        OpenSignIn();
        LogIn("abcd1");
        // Cleared after the login is sent, so the comparison below sees only what the answer
        // itself logs.
        m_Sdk->logs.clear();
        // True even for the rows whose success event says the user was refused. Those rows stay on
        // sign-in, which shows that the answer's content is checked and not just the SDK's login
        // state.
        m_Sdk->loggedIn = c.event == 169;
        Answer(c.event, m_Login->lastId, SignInJson(c.data));
        EXPECT_FALSE(m_Flow->isLoading());
        EXPECT_EQ(m_Flow->getCurrentScreen(), c.screen);
        EXPECT_EQ(ErrorMessage(), c.message);
        if (c.screen == 6) {
            ASSERT_NE(m_Flow->screenParameters(), nullptr);
            EXPECT_EQ(*m_Flow->screenParameters(), SignInJson(c.setup));
            EXPECT_NE(SetupScreen(), nullptr);
        }
        EXPECT_EQ(m_Main.authentications, c.authentications);
        EXPECT_EQ(m_Sdk->Of(80038), c.refused);
        EXPECT_TRUE(m_Login->pending.empty());
        // A finished login leaves the flow's screen id at 3 although the sign-in screen is gone,
        // so the id alone cannot tell the two apart. The recorded authentications do.
        EXPECT_EQ(SignInScreen() != nullptr, c.screen == 3 && c.authentications.empty());
        if (SignInScreen()) {
            EXPECT_EQ(SignInScreen()->layout(), c.layout);
            // The unexpected-error rows must also show title 301 and empty the password field. The
            // rows for a plain refusal make no claim about either.
            if (std::string(c.message) == "KOTAN_ERROR_UNEXPECTED_ERROR_STR") {
                EXPECT_EQ(ErrorTitle(), SignInKey(301));
                EXPECT_TRUE(SignInScreen()->m_txfPassword()->text().empty());
            }
        }
        // The SDK object outlives the flow, so the next row must not start out already logged in.
        m_Sdk->loggedIn = false;
    }
}

TEST_F(SignIn, WithoutAnIdentityIdTheSetupIsGivenNone)
{
    OpenSignIn(R"({"email":"ann@mail.example.com","isNodusOnly":true})");
    LogIn("abcd1");
    Answer(169, m_Login->lastId, SignInJson(R"({"authenticated":true})"));
    ASSERT_NE(m_Flow->screenParameters(), nullptr);
    // The missing id must stay missing from the parameters, not turn up as an empty entry.
    EXPECT_EQ(*m_Flow->screenParameters(), SignInJson(R"({"email":"ann@mail.example.com","password":"abcd1"})"));
    // The list holds one empty string: the suggestions are still asked for once, with an empty id.
    EXPECT_EQ(m_Login->names, std::vector<std::string>{""});
}

TEST_F(SignIn, AnswersToAnotherRequestChangeNothing)
{
    OpenSignIn();
    LogIn("abcd1");
    // Gives id 900 to the flow's owner so that both answers really reach the flow. They must then
    // be ignored because the id is not the awaited one, and not because the switchboard dropped
    // them.
    zorb::SBSetOwnerRequestId(zorb::kSBOwnerRegistration, 900);
    Answer(169, 900, SignInJson(R"({"authenticated":true,"userInfo":{"vnmobileUserId":"7","username":"ann"}})"));
    Answer(168, 900, SignInJson(R"({"errorCode":-20017})"));
    EXPECT_TRUE(m_Flow->isLoading());
    EXPECT_EQ(m_Flow->getCurrentScreen(), 3);
    EXPECT_EQ(SignInScreen()->layout(), SignInViewController::Layout::Login);
}

TEST_F(SignIn, TryingAgainAfterAWrongPasswordShowsTheLoginAgain)
{
    OpenSignIn();
    LogIn("abcd1");
    Answer(168, m_Login->lastId, SignInJson(R"({"errorCode":-20017})"));
    ASSERT_EQ(SignInScreen()->layout(), SignInViewController::Layout::BadPassword);
    // The two hidden flags must differ, which means exactly one of the two views is showing.
    EXPECT_FALSE(SignInScreen()->m_viewLogin()->isHidden() == SignInScreen()->m_viewBadPassword()->isHidden());
    EXPECT_EQ(KOTAN_Utf8(SignInScreen()->m_lblEmailBadPassword()->text()), "ann@mail.example.com");
    // Filled again so that the empty field checked below proves that actionReenterPassword clears
    // it.
    SignInScreen()->m_txfPassword()->setText(zorb::KOTAN_ShownText("abcd1"));
    m_Sdk->logs.clear();
    SignInScreen()->actionReenterPassword();
    EXPECT_EQ(SignInScreen()->layout(), SignInViewController::Layout::Login);
    EXPECT_FALSE(SignInScreen()->m_viewLogin()->isHidden());
    EXPECT_TRUE(SignInScreen()->m_txfPassword()->text().empty());
    EXPECT_EQ(m_Sdk->Of(80037), (std::vector<SignInLogged>{{80037, "1 - SignIn_Screen"}}));
}

TEST_F(SignIn, ItsLinksLeadToEmailEntryAndRecovery)
{
    struct Case {
        // A pointer to a member function lets the table call three different actions through one
        // line in the loop.
        void (SignInViewController::*action)();
        int screen;
        const char* parameters;  // "" for none
    };
    const Case cases[] = {
        {&SignInViewController::actionCreateAccount, 1, R"({"email":"ann@mail.example.com"})"},
        {&SignInViewController::actionBack, 1, ""},
        {&SignInViewController::actionRecoverPassword, 5, R"({"email":"ann@mail.example.com"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        // Each action leaves the sign-in screen, so the next row needs a new flow with sign-in
        // opened again.
        Start();
        OpenSignIn();
        (SignInScreen()->*c.action)();
        EXPECT_EQ(m_Flow->getCurrentScreen(), c.screen);
        EXPECT_NE(m_Flow->getSubState(), nullptr);
        // Looks at the first character: an empty string means the target screen must be given no
        // parameters at all, which differs from being given an empty record.
        if (*c.parameters)
            EXPECT_EQ(*m_Flow->screenParameters(), SignInJson(c.parameters));
        else
            EXPECT_EQ(m_Flow->screenParameters(), nullptr);
    }
}

// The password goes from sign-in to set-up in the set-up's parameters; a
// screen that closes keeps none of it.
TEST_F(SignIn, ThePasswordLeavesWithTheScreensThatHeldIt)
{
    OpenSignIn();
    // A shared pointer taken before the login keeps the field alive after its screen is replaced,
    // so its text can still be read then.
    const std::shared_ptr<qf::ui::TextField> field = SignInScreen()->m_txfPassword();
    LogIn("abcd1");
    Answer(169, m_Login->lastId, SignInJson(R"({"authenticated":true})"));
    ASSERT_NE(SetupScreen(), nullptr);
    EXPECT_TRUE(field->text().empty());
    // Keeps the set-up screen alive after the flow has left it; otherwise there would be nothing
    // to ask whether the password is gone.
    const std::shared_ptr<qf::ui::ViewController> setup = SetupScreen()->shared_from_this();
    EXPECT_TRUE(SetupScreen()->holdsPassword());
    m_Flow->gotoScreen(RegistrationController::kEnterEmailScreen, nullptr);
    EXPECT_FALSE(dynamic_cast<SetupAccountViewController&>(*setup).holdsPassword());
    // The password also travelled in the flow's screen parameters, so those must be gone as well
    // once the next screen is opened without any.
    EXPECT_EQ(m_Flow->screenParameters(), nullptr);
}

TEST_F(SignIn, ItsDebugLinesHoldNoAddress)
{
    // Turning debug output on and capturing stderr affect a whole process, so both happen in a
    // child and cannot disturb the other tests.
    zt::RunInChildProcess([this] {
        zorb::SetDebugOutputEnabled(true);
        zt::StderrCapture capture;
        OpenSignIn(R"({"email":"secret.person@mail.example.com","nodusId":"42"})");
        SignInScreen()->actionRecoverPassword();
        const std::string log = capture.Finish();
        // The two positive checks prove that the lines were written and captured. Without them an
        // empty log would pass the check for the address below.
        EXPECT_NE(log.find("email is present"), std::string::npos) << log;
        EXPECT_NE(log.find("Email ID: present"), std::string::npos) << log;
        EXPECT_EQ(log.find("secret.person"), std::string::npos) << log;
    });
}

// A server out of reach never answers: the popup that waits on the
// screen's request ends with the generic error.
TEST_F(SignIn, AnUnavailableServerEndsTheWaitOnSignInAndSetup)
{
    struct Case {
        const char* name;
        // The senders capture nothing, so they convert to plain function pointers, and the fixture
        // is handed to them as an argument.
        void (*send)(SignInFlowTest&);
    };
    const Case cases[] = {
        {"login", [](SignInFlowTest& t) {
             t.OpenSignIn();
             t.LogIn("abcd1");
         }},
        {"set-up", [](SignInFlowTest& t) {
             t.OpenSetup();
             t.SetupScreen()->actionSetupAccount();
         }},
        {"licence", [](SignInFlowTest& t) {
             t.OpenSetup();
             t.SetupScreen()->actionLicense();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        c.send(*this);
        ASSERT_TRUE(m_Flow->isLoading());
        // Carries no data and names the newest request. In the set-up and licence rows that is the
        // login or document just sent, not the names request that opening the screen started and
        // that is still unanswered.
        Answer(57, m_Login->lastId);
        EXPECT_FALSE(m_Flow->isLoading());
        EXPECT_EQ(ErrorMessage(), SignInKey(286));
    }
}

// --- account set-up ---------------------------------------------------------------------

using SetupAccount = SignInFlowTest;

TEST_F(SetupAccount, TheProposedNameInEveryOrderOfAnswers)
{
    // Names and NoNames answer the suggestions request with success or failure, Check answers the
    // newest name check and Stale the one before it. Begin, Type and Finish stand for the user's
    // editing.
    enum Kind { Names, NoNames, Check, Stale, Begin, Type, Finish };
    struct Step {
        Kind kind;
        const char* data = "{}";  // the answer, or the text typed
    };
    struct Case {
        const char* name;
        const char* parameters;
        std::vector<Step> steps;
        std::string field;
        std::string mark;
        std::vector<std::string> checks;
        std::string suggestions = "";
    };
    // Both parameter sets have the local part "ann.lee", which is the name to fall back on when no
    // usable suggestion arrives.
    const char* withId = R"({"email":"ann.lee@mail.example.com","password":"secret1","nodusId":"42"})";
    const char* withoutId = R"({"email":"ann.lee@mail.example.com","password":"secret1"})";
    // A suggestion is used only if the answer says available and lists one; otherwise "ann.lee" is
    // checked. Before editing, a taken "ann.lee" is replaced by "annlee7" and marked free without
    // a second check. Once editing has begun, late names neither change the field nor start a
    // check, and a taken name stays with the error mark. An emptied field gets the checked name
    // back.
    const Case cases[] = {
        {"suggested and free", withId, {{Names, R"({"available":true,"suggestedUsernames":["annlee1","annlee2"]})"}},
         "annlee1", "confirm_verify.png", {}},
        {"suggestions not free", withId, {{Names, R"({"available":false,"suggestedUsernames":["annlee1"]})"}},
         "ann.lee", "", {"ann.lee"}},
        {"free without names", withId, {{Names, R"({"available":true,"suggestedUsernames":[]})"}}, "ann.lee", "",
         {"ann.lee"}},
        {"no id, no names", withoutId, {{NoNames}, {Check, R"({"available":true})"}}, "ann.lee", "confirm_verify.png",
         {"ann.lee"}},
        {"taken before editing", withId,
         {{NoNames}, {Check, R"({"available":false,"suggestedUsernames":["annlee7","annlee8"]})"}}, "annlee7",
         "confirm_verify.png", {"ann.lee"}},
        {"taken with no suggestion", withId, {{NoNames}, {Check, R"({"available":false})"}}, "ann.lee", "error.png",
         {"ann.lee"}},
        {"late names after editing", withId,
         {{Begin}, {Type, "zed"}, {Names, R"({"available":true,"suggestedUsernames":["annlee1"]})"}, {NoNames}}, "zed",
         "", {}},
        {"taken after editing", withId,
         {{Begin}, {Type, "bobby"}, {Finish}, {Check, R"({"available":false,"suggestedUsernames":["bobby1","bobby2"]})"}},
         "bobby", "error.png", {"bobby"}, "KOTAN_LOGIN_TRY_STR, bobby1, bobby2."},
        {"taken after emptying", withId,
         {{Begin}, {Type, "bobby"}, {Finish}, {Begin}, {Type, ""}, {Check, R"({"available":false})"}}, "bobby",
         "error.png", {"bobby"}},
        {"superseded check", withId,
         {{Begin}, {Type, "one1"}, {Finish}, {Type, "two2"}, {Finish}, {Stale, R"({"available":true})"},
          {Check, R"({"available":false})"}},
         "two2", "error.png", {"one1", "two2"}},
        {"superseded check failure", withId,
         {{Begin}, {Type, "one1"}, {Finish}, {Type, "two2"}, {Finish}, {Stale, "fail"}}, "two2", "",
         {"one1", "two2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        *m_Login = SignInLoginSdk();
        OpenSetup(c.parameters);
        ASSERT_EQ(m_Login->names.size(), 1u);
        EXPECT_EQ(m_Login->names.front(), std::string(c.parameters) == withId ? "42" : "");
        // Copied now because later checks move lastId on, while a step may still have to answer
        // this first request.
        const int namesRequest = m_Login->lastId;
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Names: Answer(198, namesRequest, SignInJson(step.data)); break;
            case NoNames: Answer(199, namesRequest, SignInJson(step.data)); break;
            case Check: Answer(196, m_Login->checkId, SignInJson(step.data)); break;
            // Plays an older check's answer after a newer check was sent. It must change neither
            // the mark nor the field, whether it reports a free name or a failure.
            case Stale:
                if (std::string(step.data) == "fail")
                    Answer(197, m_Login->previousCheckId, SignInJson(R"({"errorCode":-1})"));
                else
                    Answer(196, m_Login->previousCheckId, SignInJson(step.data));
                break;
            case Begin: SetupScreen()->actionUsernameEditDidBegin(); break;
            case Type: SetupScreen()->m_txtUsername()->setText(zorb::KOTAN_ShownText(step.data)); break;
            case Finish: SetupScreen()->actionUsernameEditDidFinish(); break;
            }
        }
        EXPECT_EQ(Field(), c.field);
        EXPECT_EQ(SetupScreen()->usernameMark(), c.mark);
        EXPECT_EQ(m_Login->checks, c.checks);
        EXPECT_EQ(SetupScreen()->suggestionsText(), c.suggestions);
        // Holds for every row, including the failed older check. A failure of the newest check
        // does show a popup, as the next test proves.
        EXPECT_EQ(ErrorMessage(), "");
    }
}

TEST_F(SetupAccount, AFailedCheckShowsTheGenericError)
{
    OpenSetup();
    // Failing the suggestions request makes the screen check the local part, and that check sets
    // checkId. Without this step the next line would answer id 0, which belongs to no request.
    Answer(199, m_Login->lastId);
    Answer(197, m_Login->checkId, SignInJson(R"({"errorCode":-3})"));
    EXPECT_EQ(ErrorMessage(), SignInKey(286));
}

TEST_F(SetupAccount, CompletingNeedsTheLicenceAcceptedAndEndsTheFlow)
{
    m_Flow->gotoScreen(RegistrationController::kSignInScreen, nullptr);
    OpenSetup();
    Answer(198, m_Login->lastId, SignInJson(R"({"available":true,"suggestedUsernames":["annlee1"]})"));
    ASSERT_TRUE(SetupScreen()->tosOn());
    // The licence starts out accepted, so the first tap withdraws it and the second, after the
    // refusal, accepts it again.
    SetupScreen()->tosClicked();
    SetupScreen()->actionSetupAccount();
    EXPECT_EQ(ErrorMessage(), SignInKey(329));
    // The refusal must come before anything is sent, so the password has not left the screen at
    // this point.
    EXPECT_TRUE(m_Login->logins.empty());
    m_Flow->closeErrorView();
    SetupScreen()->tosClicked();
    SetupScreen()->actionSetupAccount();
    // The third part is the suggested "annlee1" and not the local part "ann.lee", so the login
    // uses the name shown in the field.
    EXPECT_EQ(m_Login->logins, std::vector<std::string>{"ann.lee@mail.example.com secret1 annlee1"});
    ASSERT_TRUE(m_Flow->isLoading());
    m_Sdk->loggedIn = true;
    m_Sdk->logs.clear();
    // The answer has no user record. At sign-in the same answer would open set-up, but here it
    // completes the flow.
    Answer(169, m_Login->lastId, SignInJson(R"({"authenticated":true})"));
    EXPECT_FALSE(m_Flow->isLoading());
    EXPECT_EQ(m_Main.authentications, std::vector<bool>{false});
    // Both entries are expected in this order: the user name's success first, then the sign-in's.
    EXPECT_EQ(m_Sdk->Of(80037),
              (std::vector<SignInLogged>{{80037, "2a - UsernameSet_Success"}, {80037, "2 - SignIn_Success"}}));
}

TEST_F(SetupAccount, ARefusedCompletionKeepsTheScreen)
{
    struct Case {
        const char* data;
        int message;
    };
    // Code -20052 gets its own message whether it comes as a number or as text. Another code, or
    // an answer that is no record, gets 270; even -20017, which has a layout of its own at
    // sign-in, is treated so here.
    const Case cases[] = {
        {R"({"errorCode":-20052})", 409},
        {R"({"errorCode":"-20052"})", 409},
        {R"({"errorCode":-20017})", 270},
        {"null", 270},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        Start();
        OpenSetup();
        SetupScreen()->actionSetupAccount();
        Answer(168, m_Login->lastId, SignInJson(c.data));
        EXPECT_FALSE(m_Flow->isLoading());
        EXPECT_EQ(ErrorMessage(), SignInKey(c.message));
        EXPECT_EQ(m_Flow->getCurrentScreen(), 6);
    }
}

TEST_F(SetupAccount, TheLicenceIsFetchedOnceAndShownOverTheFlow)
{
    OpenSetup();
    const std::shared_ptr<qf::ui::WebView> line = SetupScreen()->m_TOSWebView();
    ASSERT_EQ(line->links().size(), 1u);
    // False means that the web view must not follow the link. The tap starts the licence request
    // instead, and the line stays as it is.
    EXPECT_FALSE(line->tapLink(0));
    EXPECT_EQ(m_Login->documents, std::vector<std::string>{"license"});
    ASSERT_TRUE(m_Flow->isLoading());
    // An answer without its text is a failed fetch, and nothing is kept.
    Answer(207, m_Login->lastId, SignInJson(R"({"resultCode":0})"));
    EXPECT_EQ(ErrorMessage(), SignInKey(286));
    EXPECT_FALSE(SetupScreen()->licenseText());
    m_Flow->closeErrorView();

    // Nothing was kept from the failed fetch, so this tap has to ask again, which accounts for the
    // second "license" in the list below.
    line->tapLink(0);
    Answer(207, m_Login->lastId, SignInJson(R"({"content":"<p>The licence</p>"})"));
    EXPECT_FALSE(m_Flow->isLoading());
    ASSERT_NE(SetupScreen()->webViewController(), nullptr);
    // The document's view is placed in the flow's own view and not inside the set-up screen's, so
    // it covers the whole flow.
    EXPECT_EQ(SetupScreen()->webViewController()->view()->superview(), m_Flow->view().get());
    EXPECT_NE(SetupScreen()->webViewController()->m_wbvWebView()->text().find("The licence"), std::string::npos);
    // Now the text is held, so the document opens without a third request and without a loading
    // popup.
    line->tapLink(0);
    EXPECT_EQ(m_Login->documents, (std::vector<std::string>{"license", "license"}));
    EXPECT_FALSE(m_Flow->isLoading());
    EXPECT_NE(SetupScreen()->webViewController(), nullptr);
    // Another address on the line loads as any other.
    EXPECT_TRUE(SetupScreen()->webViewShouldStartLoadWithRequest(*line, "https://example.com/",
                                                           qf::ui::WebViewNavigationType::LinkClicked));
}

} // namespace
