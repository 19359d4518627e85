// The sign-up form of the account flow: what it asks at load, the checks at
// submission with their alert and telemetry, the terms documents, what the
// answers of its requests do, the checks while typing and on leaving a
// field, and the column's re-flow and keyboard avoidance. The SDK is
// scripted; every answer reaches the form through the flow's switchboard.
#include "zorb/core/EventSwitchboard.h"
#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/core/ValueJson.h"
#include "zorb/overlay/KOTAN_UniversalUtilities.h"
#include "zorb/ui/HTMLDocumentViewController.h"
#include "zorb/ui/KOTAN_NativeFieldTestSupport.h"
#include "zorb/ui/KOTAN_TestStrings.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/RegistrationController.h"
#include "zorb/ui/RegistrationFormSdk.h"
#include "zorb/ui/RegistrationOptionalFields.h"
#include "zorb/ui/RegistrationSdk.h"
#include "zorb/ui/RegistrationViewController.h"

#include "TestSupport.h"
#include "qf/MainThreadQueue.h"
#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"
#include "viewkit/ScrollView.h"
#include "viewkit/TextField.h"
#include "viewkit/View.h"
#include "viewkit/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using zorb::KOTAN_Utf8;
using zorb::RegistrationController;
using zorb::RegistrationViewController;
using zorb::Value;

// One recorded telemetry event. Equality is member by member, so a test can compare a whole vector
// of these with the list it expects and cover order, count and both values in one check.
struct FormLogged {
    int event;
    std::string value1;
    std::string value2;
    bool operator==(const FormLogged&) const = default;
};

// Stands in for the telemetry side of the SDK: it reports a network at all times and keeps what is
// logged. A test switches loggedIn itself. One object serves all rows of a table, so rows that
// read the log clear it first.
class FormTelemetrySdk : public zorb::RegistrationSdk {
public:
    std::vector<FormLogged> logs;
    bool loggedIn = false;
    bool IsLoggedIn() override { return loggedIn; }
    bool IsConnectedToNetwork() override { return true; }
    // The two unnamed ints that come with the values are dropped, so no test here can check them.
    // Only the event number and the two texts are kept, in the order they were logged.
    void LogEvent(int event, int, const std::string& value1, int, const std::string& value2) override
    {
        logs.push_back({event, value1, value2});
    }
    // Filters the log by event number and returns copies in logging order, so back() on the result
    // is the latest event of that kind. An event that was not logged gives an empty vector.
    std::vector<FormLogged> Of(int event) const
    {
        std::vector<FormLogged> found;
        for (const FormLogged& log : logs)
            if (log.event == event)
                found.push_back(log);
        return found;
    }
};

// The arguments of one registration request. RegisterKotanUser fills it by position, so the order
// of these members has to match its braces: swapping two of the strings would still compile and
// would mix up the values.
struct FormRegistered {
    std::string username, email, password, birthdate, terms;
    bool optIn;
    bool operator==(const FormRegistered&) const = default;
};

// Records each request and hands out its id but answers nothing by itself; a test sends the answer
// through Answer() with that id. Rows reset it by assigning a fresh object through the pointer,
// which keeps the installed object the same while its ids start again at 1 and its records are
// emptied.
class ScriptedFormSdk : public zorb::RegistrationFormSdk {
public:
    std::optional<std::string> country;
    std::vector<std::string> documents;
    std::vector<std::string> names;
    std::vector<FormRegistered> registered;
    std::vector<zorb::IdentityUserProfile> profiles;
    int ipRequests = 0;
    int privacyDefaults = 0;
    int lastId = 0;
    // The newest id of each kind of request. Opening the form starts several requests, so lastId
    // alone would not tell which one an answer belongs to. 0 means that no such request was made,
    // since the first id is 1.
    int lastDocument = 0, lastName = 0, lastRegister = 0, lastOptional = 0;

    int GetDocument(const std::string& type) override
    {
        documents.push_back(type);
        return lastDocument = Start();
    }
    // The comma counts the request first and then returns the id from Start(). No id is kept apart
    // for this kind, so a test answers it with lastId.
    int GetIPLocation() override { return ++ipRequests, Start(); }
    int GetOptionalRegistrationFields(const std::string&) override { return lastOptional = Start(); }
    int IsUsernameAvailable(const std::string& name) override
    {
        names.push_back(name);
        return lastName = Start();
    }
    int RegisterKotanUser(const std::string& username, const std::string& email, const std::string& password,
                          const std::string& birthdate, const std::string& terms, bool optIn) override
    {
        registered.push_back({username, email, password, birthdate, terms, optIn});
        return lastRegister = Start();
    }
    // The id of a profile update is left only in lastId. That is enough for the tests, which
    // answer it right after the registration's answer has started it, before another request can
    // take a newer id.
    int ChangeUserProfile(const zorb::IdentityUserProfile& profile) override
    {
        profiles.push_back(profile);
        return Start();
    }
    void SetDefaultPrivacy() override { ++privacyDefaults; }
    std::optional<std::string> RegistrationCountry() override { return country; }
    void RegisterPendingRequest(int, int) override {}
    void RemovePendingRequest(int) override {}

private:
    // Gives the next id and names the registration flow as its owner at the switchboard before the
    // caller sees the id. Without that entry a later dispatch with this id would have no owner to
    // go to.
    int Start()
    {
        zorb::SBSetOwnerRequestId(zorb::kSBOwnerRegistration, ++lastId);
        return lastId;
    }
};

// Plays the host of the flow. A test sets mode and navBar before opening the form, and afterwards
// reads which authentications were reported and which panel heights were asked for.
class FormMain : public zorb::RegistrationControllerDelegate {
public:
    int mode = 0;
    std::vector<bool> authentications;
    int getKOTANUIMode() override { return mode; }
    void exitFromVelora() override {}
    void authenticationDone(bool newAccount) override { authentications.push_back(newAccount); }
    qf::ui::Rect getMainRect() override { return qf::ui::MakeRect(0, 0, 320, 480); }
    float navBar = 0;
    std::vector<float> panelHeights;
    float getNavBarHeight() override { return navBar; }
    // Grants the height as asked: the comma records it and then returns it unchanged. The last
    // entry of panelHeights is therefore the size the panel ended with.
    float resizeView(float height) override { return panelHeights.push_back(height), height; }
};

// A text that does not parse fails the test with the text in the message, but the test goes on
// with whatever the parser left in the value. Broken JSON in a table shows up here and not as a
// puzzling failure later on.
Value FormJson(const std::string& text)
{
    Value value;
    EXPECT_TRUE(zorb::ParseJson(text, value)) << text;
    return value;
}

// Alerts and status lines are compared with the name of their string key and not with wording.
// With m_Strings installed, an expected FormKey(406) tells which message was chosen, whatever its
// text may be.
std::string FormKey(int key)
{
    return zorb::KOTAN_StringManager::keyName(key);
}

// Builds a flow that stands on the sign-up form, with scripted SDKs and a clock the test moves by
// hand. The screen factory, the SDKs, the switchboard and the main queue are shared by the whole
// process, so SetUp replaces them and TearDown undoes it.
class RegistrationFormTest : public testing::Test {
public:
    void SetUp() override
    {
        // The factory is static and may have been set by something else in the process. It has to
        // be read before it is cleared, because TearDown puts this saved value back.
        m_Factory = RegistrationController::screenFactory();
        RegistrationController::setScreenFactory(nullptr);
        zorb::InstallRegistrationFormScreen();
        zorb::SBResetSwitchboard();
        zorb::SetRegistrationSdk(m_Telemetry);
        zorb::SetRegistrationFormSdk(m_Sdk);
        qf::MainThreadQueue& queue = qf::MainThreadQueue::Get();
        queue.SetMainThread();
        // The queue reads its time from m_Now, so delayed work becomes due only when a test raises
        // the number and pumps. The closure holds this fixture's address, which is why TearDown
        // has to take it out again.
        queue.SetClock([this] { return m_Now; });
        zorb::KOTAN_UniversalUtilities::sharedInstance()->setOrientation(1);
    }
    void TearDown() override
    {
        // The flow goes first, while the SDKs, the switchboard and the clock it may use are still
        // in place. Clearing those before it would let its destruction run against null SDKs.
        m_Flow.reset();
        qf::MainThreadQueue::Get().SetClock({});
        zorb::SetRegistrationFormSdk(nullptr);
        zorb::SetRegistrationSdk(nullptr);
        zorb::SBResetSwitchboard();
        RegistrationController::setScreenFactory(m_Factory);
    }

    // The flow showing the form for `email`.
    RegistrationViewController& Open(const std::string& parameters = R"({"email":"ann.lee@mail.example.com"})")
    {
        // Each call starts a new flow and lets go of the previous one, so a form reference from an
        // earlier call must not be used after this. Table tests rely on it to begin every row with
        // a fresh form.
        m_Flow = std::make_shared<RegistrationController>();
        m_Flow->view()->setFrame(qf::ui::MakeRect(0, 0, 320, 480));
        m_Flow->setDelegate(&m_Main);
        // The text given here comes back as the second value of the failure events: the submission
        // checks expect "Logo" there.
        m_Flow->start("Logo");
        const Value params = FormJson(parameters);
        m_Flow->gotoScreen(RegistrationController::kRegistrationScreen, &params);
        auto* form = Form();
        EXPECT_NE(form, nullptr);
        // Pins the current day to 15 June 2013, so that birth dates worked out from an age do not
        // depend on the day of the run: age 20 gives 1993-06-14 and age 13 gives 2000-06-14.
        form->setToday([] { return std::chrono::year_month_day{std::chrono::year(2013), std::chrono::month(6),
                                                                std::chrono::day(15)}; });
        return *form;
    }
    // Null when the flow shows another screen, because the cast then fails. Open() turns that into
    // a test failure.
    RegistrationViewController* Form() { return dynamic_cast<RegistrationViewController*>(m_Flow->getSubState()); }
    void Answer(int event, int requestId, const Value& data = Value()) { zorb::SBDispatchEvents(event, requestId, data); }
    void AnswerTerms(int requestId, const std::string& version = "webterms/7")
    {
        // Event 207 carries a fetched document. The version is pasted into the JSON as it stands,
        // so it must not contain a quote or a backslash.
        Answer(207, requestId, FormJson(R"({"resultCode":0,"content":"<p>terms</p>","version":")" + version + "\"}"));
    }
    // A form that passes every check, the terms box ticked.
    void FillValid(RegistrationViewController& form)
    {
        // The address is not set here; it comes from the parameters given to Open(). A test that
        // wants one bad value calls this first and then overwrites that field, so that the other
        // checks still pass.
        form.m_txfUsername()->setText(zorb::KOTAN_ShownText("annlee"));
        form.m_txfPassword()->setText(zorb::KOTAN_ShownText("secret1"));
        form.m_txfPasswordVerify()->setText(zorb::KOTAN_ShownText("secret1"));
        form.m_txfDateofBirth()->setText(zorb::KOTAN_ShownText("20"));
        // tosClicked() flips the box, so it is called only when the box is clear. A blind click on
        // a ticked box would make the form fail the very check this is meant to satisfy.
        if (!form.tosOn())
            form.tosClicked();
    }
    std::string ErrorMessage() const
    {
        // Without an error view the result is empty, which lets a table use an empty alert to say
        // that nothing was shown.
        return m_Flow->errorView() ? KOTAN_Utf8(m_Flow->errorView()->messageLabel()->text()) : std::string();
    }
    std::string Status(const std::shared_ptr<zorb::KOTAN_AutoSizeLabel>& label) const { return KOTAN_Utf8(label->text()); }

    // Gives the agreement line a text of its own, with its link mark and address. It is declared
    // before the other members, so it is built before them and destroyed after them.
    zorb::test::KeyNameStrings m_Strings{{{"KOTAN_LOGIN_TOS_AGREE_LABEL_STR",
                                           "I agree to the @a href=\"kotan://terms\"@terms@/a@."}}};
    std::shared_ptr<FormTelemetrySdk> m_Telemetry = std::make_shared<FormTelemetrySdk>();
    std::shared_ptr<ScriptedFormSdk> m_Sdk = std::make_shared<ScriptedFormSdk>();
    FormMain m_Main;
    std::shared_ptr<RegistrationController> m_Flow;
    RegistrationController::ScreenFactory m_Factory;
    double m_Now = 1000.0;
};

using RegistrationForm = RegistrationFormTest;
using RegistrationChecks = RegistrationFormTest;
using FormLayout = RegistrationFormTest;
using OptionalFields = RegistrationFormTest;

// --- the form -----------------------------------------------------------------------------

TEST(RegistrationOptIn, TheDefaultCountriesInAnyCase)
{
    // The match takes the whole two-letter code in any case and does not go by its start: "USA" is
    // out although "US" is in. Both "UK" and "gb" count, and an empty code is out.
    const struct {
        const char* country;
        bool in;
    } cases[] = {{"US", true}, {"us", true}, {"Pr", true}, {"UK", true}, {"gb", true}, {"SI", true},
                 {"DE", false}, {"CH", false}, {"AU", false}, {"JP", false}, {"", false}, {"USA", false}};
    for (const auto& c : cases)
        EXPECT_EQ(zorb::IsInDefaultOptInCountry(c.country), c.in) << c.country;
}

// The cached country decides the opt-in at once when it can be used, and no location is asked for.
// When it is missing, empty or just "U", one location request goes out, and the box stays clear
// unless the answer names an opt-in country.
TEST_F(RegistrationForm, LoadFetchesTermsAndDefaultsTheOptInByCountry)
{
    struct Case {
        // No value and an empty text are separate rows because both can come from
        // RegistrationCountry(), and both have to lead to the location request.
        std::optional<std::string> cached;
        bool touchBox;  // the player ticks the box before the answer
        const char* answer;  // the IP location's country, null for none
        int ipRequests;
        bool optIn;
    };
    const Case cases[] = {
        {"US", false, nullptr, 0, true},
        {"DE", false, nullptr, 0, false},
        {std::nullopt, false, "us", 1, true},
        {"", false, "CH", 1, false},
        {"U", false, nullptr, 1, false},
        {std::nullopt, true, "US", 1, true},  // ticked by the player, not flipped back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cached.value_or("none") + (c.answer ? std::string(" answer ") + c.answer : std::string()));
        *m_Sdk = ScriptedFormSdk();
        m_Sdk->country = c.cached;
        RegistrationViewController& form = Open();
        // Exactly one document is asked for at load, whatever the country: the terms, whose
        // version a later registration has to carry.
        EXPECT_EQ(m_Sdk->documents, std::vector<std::string>{"tos"});
        EXPECT_EQ(m_Sdk->ipRequests, c.ipRequests);
        if (c.touchBox)
            form.optInClicked();
        if (c.answer)
            Answer(290, m_Sdk->lastId, Value::MakeText(c.answer));
        EXPECT_EQ(form.optInOn(), c.optIn);
    }
}

// One submission runs the checks on all fields and gathers what failed. A single failure shows its
// own message and several show message 372, while telemetry gets one label per kind of failure.
// "ab " confirmed by "x" breaks three password rules and still logs "Invalid Password" once.
TEST_F(RegistrationForm, SubmissionChecksAlertOnceAndRecordEachLabelOnce)
{
    struct Case {
        const char* age;
        const char* password;
        const char* confirm;
        bool tos;
        const char* username;
        std::string alert;  // empty: sent
        std::vector<std::string> labels;
    };
    const std::string multiple = FormKey(372);
    // Ages 13 and 12 mark the border: 13 is sent and 12 gets message 406, while an empty or
    // non-numeric age gets 388. The last row fails in two fields, which gives the combined message
    // and two labels, the birth date before the terms.
    const Case cases[] = {
        {"20", "secret1", "secret1", true, "annlee", "", {}},
        {"13", "secret1", "secret1", true, "annlee", "", {}},
        {"12", "secret1", "secret1", true, "annlee", FormKey(406), {"Invalid DOB"}},
        {"", "secret1", "secret1", true, "annlee", FormKey(388), {"Invalid DOB"}},
        {"2a", "secret1", "secret1", true, "annlee", FormKey(388), {"Invalid DOB"}},
        {"20", "secret1", "secret2", true, "annlee", FormKey(275), {"Invalid Password"}},
        {"20", "ab ", "x", true, "annlee", multiple, {"Invalid Password"}},  // three password failures
        {"20", "secret1", "secret1", false, "annlee", FormKey(329), {"TOS not accepted"}},
        {"20", "secret1", "secret1", true, "", FormKey(194), {"Invalid User ID"}},
        {"20", "secret1", "secret1", true, "ann", FormKey(312), {"Invalid User ID"}},
        {"20", "secret1", "secret1", true, "ann lee", FormKey(409), {"Invalid User ID"}},
        {"9", "secret1", "secret1", false, "annlee", multiple, {"Invalid DOB", "TOS not accepted"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.age) + " / " + c.password + " / " + c.username);
        *m_Sdk = ScriptedFormSdk();
        // The telemetry object lives on from row to row, so the events of the row before are
        // dropped. Otherwise its labels would be counted again below.
        m_Telemetry->logs.clear();
        RegistrationViewController& form = Open();
        // The terms are answered before the submission. If they were still missing, a valid form
        // would wait for them and the registration expected below would not have been sent yet.
        AnswerTerms(m_Sdk->lastDocument);
        // Starts from a form that passes and then writes the row's values over it. The terms box
        // is ticked at this point, so one more click further down clears it for the rows that want
        // it unticked.
        FillValid(form);
        form.m_txfDateofBirth()->setText(zorb::KOTAN_ShownText(c.age));
        form.m_txfPassword()->setText(zorb::KOTAN_ShownText(c.password));
        form.m_txfPasswordVerify()->setText(zorb::KOTAN_ShownText(c.confirm));
        form.m_txfUsername()->setText(zorb::KOTAN_ShownText(c.username));
        if (!c.tos)
            form.tosClicked();
        form.actionSignIn();
        std::vector<std::string> labels;
        for (const FormLogged& log : m_Telemetry->Of(80036)) {
            labels.push_back(log.value1);
            EXPECT_EQ(log.value2, "Logo");
        }
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(ErrorMessage(), c.alert);
        if (c.alert.empty()) {
            ASSERT_EQ(m_Sdk->registered.size(), 1u);
            EXPECT_EQ(m_Sdk->registered[0].username, "annlee");
            EXPECT_EQ(m_Sdk->registered[0].email, "ann.lee@mail.example.com");
            EXPECT_EQ(m_Sdk->registered[0].terms, "webterms/7");
            // Only two ages reach this branch, 20 and 13, so one condition covers both. Each date
            // is the pinned day, that many years back, less one day.
            EXPECT_EQ(m_Sdk->registered[0].birthdate, std::string(c.age) == "20" ? "1993-06-14" : "2000-06-14");
            EXPECT_TRUE(m_Flow->isLoading());
        } else {
            EXPECT_TRUE(m_Sdk->registered.empty());
            // A refused submission leaves the typed name in its field, so the player can correct
            // it and does not have to enter it again.
            EXPECT_TRUE(form.m_txfUsername()->text() == zorb::KOTAN_ShownText(c.username));
        }
    }
}

// A registration needs the version of the terms, so a submission without it waits. With the fetch
// from load still running it joins that one, and one document request is counted; after a failed
// fetch it starts a second. The answer then sends the registration without another tap.
TEST_F(RegistrationForm, ASubmissionBeforeTheTermsArrivedWaitsForThemAndCarriesTheirVersion)
{
    struct Case {
        bool silentFailed;  // the fetch at load failed before the submission
    };
    for (const Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.silentFailed ? "failed first" : "still on its way");
        *m_Sdk = ScriptedFormSdk();
        RegistrationViewController& form = Open();
        if (c.silentFailed) {
            Answer(206, m_Sdk->lastDocument, FormJson(R"({"errorCode":-70002})"));
            m_Flow->closeErrorView();
        }
        FillValid(form);
        form.actionSignIn();
        EXPECT_TRUE(m_Sdk->registered.empty());
        EXPECT_TRUE(m_Flow->isLoading());
        EXPECT_EQ(m_Sdk->documents.size(), c.silentFailed ? 2u : 1u);
        // A version other than the usual one shows that the registration takes it from this
        // answer. After it the flow waits on the registration's id, and no viewer opens, because
        // the terms were fetched for a submission and not for reading.
        AnswerTerms(m_Sdk->lastDocument, "webterms/9");
        ASSERT_EQ(m_Sdk->registered.size(), 1u);
        EXPECT_EQ(m_Sdk->registered[0].terms, "webterms/9");
        EXPECT_EQ(m_Flow->waitingRequestId(), m_Sdk->lastRegister);
        EXPECT_EQ(form.webViewController(), nullptr);
    }
}

// A terms document counts only as an object with a text content and a terms version. The rows
// leave out the content, make it a number, leave out the version, give the version of another
// document and send a list. Each has to close the wait and show the generic error, or the form
// would stay blocked behind its loading popup.
TEST_F(RegistrationForm, ATermsAnswerWithoutItsTextOrVersionIsAFailedFetchThatEndsTheWait)
{
    const char* answers[] = {
        R"({"resultCode":0,"version":"webterms/7"})",
        R"({"resultCode":0,"content":17,"version":"webterms/7"})",
        R"({"resultCode":0,"content":"<p>terms</p>"})",
        R"({"resultCode":0,"content":"<p>terms</p>","version":"webprivacy/3"})",
        R"(["webterms/7"])",
    };
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        *m_Sdk = ScriptedFormSdk();
        RegistrationViewController& form = Open();
        FillValid(form);
        form.actionSignIn();
        ASSERT_TRUE(m_Flow->isLoading());
        Answer(207, m_Sdk->lastDocument, FormJson(answer));
        EXPECT_FALSE(m_Flow->isLoading());
        EXPECT_EQ(ErrorMessage(), FormKey(RegistrationController::kGenericNetworkErrorKey));
        EXPECT_TRUE(m_Sdk->registered.empty());
        EXPECT_EQ(form.webViewController(), nullptr);
        // Sent again, the form asks for the terms again and goes on with them.
        m_Flow->closeErrorView();
        form.actionSignIn();
        // Two requests in all: the one from load, which the first submission waited for, and the
        // one the second submission had to make because nothing usable had been kept.
        EXPECT_EQ(m_Sdk->documents.size(), 2u);
        AnswerTerms(m_Sdk->lastDocument);
        ASSERT_EQ(m_Sdk->registered.size(), 1u);
        EXPECT_EQ(m_Sdk->registered[0].terms, "webterms/7");
    }
    // A document the player asked for, without its text: no empty viewer.
    RegistrationViewController& form = Open();
    // The terms are settled first, so the privacy document is the only fetch still open and
    // lastDocument after the tap is its id.
    AnswerTerms(m_Sdk->lastDocument);
    EXPECT_FALSE(form.webViewShouldStartLoadWithRequest(*form.m_TOSWebView(), "kotan://privacy",
                                                         qf::ui::WebViewNavigationType::LinkClicked));
    Answer(207, m_Sdk->lastDocument, FormJson(R"({"resultCode":0,"version":"webprivacy/3"})"));
    EXPECT_FALSE(m_Flow->isLoading());
    EXPECT_EQ(form.webViewController(), nullptr);
    EXPECT_EQ(ErrorMessage(), FormKey(RegistrationController::kGenericNetworkErrorKey));
}

TEST_F(RegistrationForm, TermsLinksOpenTheViewerFetchingOnlyWhatIsNotCached)
{
    RegistrationViewController& form = Open();
    // Kept before the tap, since the tap starts a second fetch and moves lastDocument on. Both ids
    // are needed: the answer to the load's fetch must not open the viewer, and the answer to the
    // tap's fetch must.
    const int silent = m_Sdk->lastDocument;
    // Before the silent fetch answered: a second fetch, whose answer opens.
    EXPECT_FALSE(form.webViewShouldStartLoadWithRequest(*form.m_TOSWebView(), "kotan://terms",
                                                         qf::ui::WebViewNavigationType::LinkClicked));
    EXPECT_EQ(m_Sdk->documents, (std::vector<std::string>{"tos", "tos"}));
    EXPECT_TRUE(m_Flow->isLoading());
    AnswerTerms(silent);
    EXPECT_EQ(form.webViewController(), nullptr);
    AnswerTerms(m_Sdk->lastDocument);
    EXPECT_NE(form.webViewController(), nullptr);
    EXPECT_FALSE(m_Flow->isLoading());
    // Cached now: no request, no popup.
    EXPECT_FALSE(form.webViewShouldStartLoadWithRequest(*form.m_TOSWebView(), "kotan://terms",
                                                         qf::ui::WebViewNavigationType::LinkClicked));
    EXPECT_EQ(m_Sdk->documents.size(), 2u);
    EXPECT_FALSE(m_Flow->isLoading());
    // The other two marks ask for their documents; other addresses load.
    EXPECT_FALSE(form.webViewShouldStartLoadWithRequest(*form.m_TOSWebView(), "kotan://privacy",
                                                         qf::ui::WebViewNavigationType::LinkClicked));
    EXPECT_FALSE(form.webViewShouldStartLoadWithRequest(*form.m_TOSWebView(), "kotan://license",
                                                         qf::ui::WebViewNavigationType::LinkClicked));
    EXPECT_EQ(m_Sdk->documents, (std::vector<std::string>{"tos", "tos", "privacy", "license"}));
    EXPECT_TRUE(form.webViewShouldStartLoadWithRequest(*form.m_TOSWebView(), "about:blank",
                                                        qf::ui::WebViewNavigationType::Other));
    EXPECT_EQ(form.termsVersion(), "webterms/7");
}

// A registration without optional fields reports the new account at once. With them a profile
// update goes out first, and the report waits for its answer; 252 and 253 both end the wait, so
// the outcome of the update does not hold back an account that already exists.
TEST_F(RegistrationForm, ARegistrationEndsTheFlowAfterThePrivacyDefaultsAndAnyProfileUpdate)
{
    struct Case {
        bool optionalFields;
        int profileAnswer;  // 0 none
        std::vector<bool> authentications;
    };
    const Case cases[] = {{false, 0, {true}}, {true, 0, {}}, {true, 252, {true}}, {true, 253, {true}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.optionalFields) + " " + std::to_string(c.profileAnswer));
        *m_Sdk = ScriptedFormSdk();
        m_Main.authentications.clear();
        m_Telemetry->logs.clear();
        // The telemetry object is shared by the rows, so the login left by the row before is taken
        // back. It is set again only after the submission, just before the registration is
        // answered.
        m_Telemetry->loggedIn = false;
        RegistrationViewController& form = Open();
        AnswerTerms(m_Sdk->lastDocument);
        if (c.optionalFields)
            Answer(244, m_Sdk->lastOptional, FormJson(R"({"optionalRegistrationFieldsData":[{"type":7}]})"));
        FillValid(form);
        form.actionSignIn();
        m_Telemetry->loggedIn = true;
        Answer(257, m_Sdk->lastRegister, FormJson(R"({"resultCode":0})"));
        EXPECT_EQ(m_Sdk->privacyDefaults, 1);
        // The optional list sent above holds one entry that makes no row, yet the update is still
        // expected: a list with any entry at all is enough for the profile to be sent.
        EXPECT_EQ(m_Sdk->profiles.size(), c.optionalFields ? 1u : 0u);
        if (c.profileAnswer != 0)
            Answer(c.profileAnswer, m_Sdk->lastId, FormJson(R"({"errorCode":-1})"));
        EXPECT_EQ(m_Main.authentications, c.authentications);
        ASSERT_FALSE(m_Telemetry->Of(80034).empty());
        EXPECT_EQ(m_Telemetry->Of(80034).back().value1, "2 - Regist. Success");
    }
}

// Event 256 brings the refusal, and its code picks both the alert and the telemetry label. Some
// codes have no label of their own, and for them the event is still logged once with an empty
// text.
TEST_F(RegistrationForm, ARefusedRegistrationShowsItsMessageAndRecordsItsLabel)
{
    struct Case {
        int code;
        std::string alert;
        std::string label;
    };
    const Case cases[] = {
        {-20049, FormKey(313), "Invalid User ID"},  {-20086, FormKey(415), ""},
        {-20048, FormKey(186), "Invalid User ID"},  {-20066, FormKey(406), "Invalid DOB"},
        {-20090, FormKey(417), "Too many attempts"}, {-20068, FormKey(329), "TOS not accepted"},
        {-20057, FormKey(286), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        *m_Sdk = ScriptedFormSdk();
        m_Telemetry->logs.clear();
        RegistrationViewController& form = Open();
        AnswerTerms(m_Sdk->lastDocument);
        FillValid(form);
        form.actionSignIn();
        Answer(256, m_Sdk->lastRegister, FormJson(R"({"errorCode":)" + std::to_string(c.code) + "}"));
        EXPECT_FALSE(m_Flow->isLoading());
        EXPECT_EQ(ErrorMessage(), c.alert);
        ASSERT_EQ(m_Telemetry->Of(80036).size(), 1u);
        EXPECT_EQ(m_Telemetry->Of(80036)[0].value1, c.label);
        // The form keeps its values and can be sent again.
        m_Flow->closeErrorView();
        form.actionSignIn();
        // The second submission registers straight away: the fields, the ticked terms box and the
        // terms version all outlive the refusal, even when the refusal was about the terms.
        EXPECT_EQ(m_Sdk->registered.size(), 2u);
    }
}

// Event 57 goes to whichever request the flow is waiting for, so both kinds of wait are tried: the
// registration itself and the terms fetch before it. If the wait survived the answer, the form
// could not be sent again.
TEST_F(RegistrationForm, AnUnavailableServerClosesTheWaitAndLetsTheFormBeSentAgain)
{
    for (bool termsArrived : {true, false}) {
        SCOPED_TRACE(termsArrived ? "registering" : "waiting for the terms");
        *m_Sdk = ScriptedFormSdk();
        RegistrationViewController& form = Open();
        if (termsArrived)
            AnswerTerms(m_Sdk->lastDocument);
        FillValid(form);
        form.actionSignIn();
        ASSERT_TRUE(m_Flow->isLoading());
        Answer(57, m_Flow->waitingRequestId());
        EXPECT_FALSE(m_Flow->isLoading());
        EXPECT_EQ(ErrorMessage(), FormKey(286));
        m_Flow->closeErrorView();
        form.actionSignIn();
        EXPECT_TRUE(m_Flow->isLoading());
        // With the terms still missing, the first submission never reached the registration call.
        // The total is therefore 1 there, against 2 where both submissions got that far; 2 here
        // would mean that the dropped submission had been carried out as well.
        if (!termsArrived)
            AnswerTerms(m_Sdk->lastDocument);
        // Sent again, and only once for a submission that still waited.
        EXPECT_EQ(m_Sdk->registered.size(), termsArrived ? 2u : 1u);
    }
}

TEST_F(RegistrationForm, BackAndCancelLeadToEmailEntry)
{
    for (bool back : {true, false}) {
        RegistrationViewController& form = Open();
        back ? form.actionBack() : form.actionCancel();
        EXPECT_EQ(m_Flow->getCurrentScreen(), RegistrationController::kEnterEmailScreen);
    }
}

// Both texts come from the parameters the screen was opened with: regMessage replaces the opt-in
// line, and the address is shown as it was given.
TEST_F(RegistrationForm, TheServersOptInTextReplacesTheDefaultOne)
{
    RegistrationViewController& form = Open(R"({"email":"ann@mail.example.com","regMessage":"News for you"})");
    EXPECT_EQ(Status(form.m_lblVNUpdates()), "News for you");
    EXPECT_EQ(KOTAN_Utf8(form.m_lblEmailId()->text()), "ann@mail.example.com");
}

// --- field checks -------------------------------------------------------------------------

TEST_F(RegistrationChecks, TypingLimitsByField)
{
    RegistrationViewController& form = Open();
    enum Field { Age, Password, Name };
    // One edit as the host describes it: the characters from location on, length of them, are to
    // be replaced by inserted. The limit applies to the text that would result, not to the text
    // before the edit.
    struct Case {
        Field field;
        const char* text;
        size_t location, length;
        const char* inserted;
        bool applied;
    };
    // The age takes two digits and nothing else; the name and the password take 16 characters.
    // Replacing one of 16 leaves 16 - 1 + 1 = 16 and passes. A line break passes even in a full
    // field, as it is the return key. Fifteen accented letters take 30 bytes, so a limit counted
    // in bytes would refuse the sixteenth.
    const Case cases[] = {
        {Age, "", 0, 0, "7", true},          {Age, "7", 1, 0, "5", true},
        {Age, "75", 2, 0, "1", false},       {Age, "7", 1, 0, "a", false},
        {Age, "75", 1, 1, "", true},         {Age, "", 0, 0, "", true},
        {Password, "abcdefghijklmnop", 16, 0, "q", false},
        {Password, "abcdefghijklmnop", 16, 0, "\n", true},
        {Password, "abcdefghijklmno", 15, 0, "p", true},
        {Name, "abcdefghijklmnop", 16, 0, "q", false},
        {Name, "abcdefghijklmnop", 3, 1, "q", true},  // one selected character replaced
        {Name, "abcdefghijklmnop", 16, 0, "\n", true},
        {Name, "ééééééééééééééé", 15, 0, "é", true},  // characters, not bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " + " + c.inserted);
        const std::shared_ptr<qf::ui::TextField>& field =
            c.field == Age ? form.m_txfDateofBirth() : c.field == Password ? form.m_txfPassword() : form.m_txfUsername();
        field->setText(zorb::KOTAN_ShownText(c.text));
        EXPECT_EQ(form.textFieldShouldChangeCharacters(*field, c.location, c.length, c.inserted), c.applied);
    }
}

// Opening the form already asks about a name made from the address. The part before the @ loses
// its dots, is filled up with zeros to 4 characters and cut at 12: "first.last.name.long" becomes
// "firstlastnamelong" and then "firstlastnam". Without an @ the whole text is used, and
// underscores, hyphens and accented letters stay.
TEST_F(RegistrationChecks, TheNameAskedAboutIsTheAddressesFilteredPartPaddedOrCut)
{
    struct Case {
        const char* email;
        const char* asked;
    };
    const Case cases[] = {
        {"jo@mail.example.com", "jo00"},
        {"first.last.name.long@mail.example.com", "firstlastnam"},
        {"@mail.example.com", "0000"},
        {"no-at-sign", "no-at-sign"},
        {"Émile_ü@mail.example.com", "Émile_ü"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email);
        *m_Sdk = ScriptedFormSdk();
        Open(std::string(R"({"email":")") + c.email + "\"}");
        EXPECT_EQ(m_Sdk->names, std::vector<std::string>{c.asked});
    }
}

// A taken name is replaced by the first suggestion only while the player has not edited it; an
// edited name stays, and the suggestions are listed beside it. Values of the wrong type count as a
// refusal without suggestions.
TEST_F(RegistrationChecks, AvailabilityAnswersReplaceOrOfferNames)
{
    const std::string tried = FormKey(298);
    struct Case {
        bool edited;  // the player edited the name before the answer
        const char* answer;
        bool latest;
        std::string field;
        std::string status;
        RegistrationViewController::Availability availability;
    };
    using A = RegistrationViewController::Availability;
    const Case cases[] = {
        {false, R"({"available":false,"suggestedUsernames":["ab1","ab2"]})", true, "ab1", FormKey(369), A::Available},
        {true, R"({"available":false,"suggestedUsernames":["ab1","ab2"]})", true, "abcdef", tried + " ab1, ab2", A::Rejected},
        {false, R"({"available":false,"suggestedUsernames":[]})", true, "annlee", tried, A::Rejected},
        {false, R"({"available":true})", true, "annlee", FormKey(369), A::Available},
        {true, R"({"available":true})", true, "abcdef", "", A::Available},
        {true, R"({"available":true})", false, "abcdef", "", A::NotChecked},
        {false, R"({"available":"maybe","suggestedUsernames":7})", true, "annlee", tried, A::Rejected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        *m_Sdk = ScriptedFormSdk();
        RegistrationViewController& form = Open();
        if (c.edited) {
            form.m_txfUsername()->setText(zorb::KOTAN_ShownText("abcdef"));
            // Leaving the field after the edit starts a new name request, so lastName now belongs
            // to "abcdef" and no longer to the name asked about at load.
            form.actionUsernameEditDidFinish();
        } else {
            // Puts the name that was asked about into the field, so the answer meets exactly the
            // text it is for.
            form.m_txfUsername()->setText(zorb::KOTAN_ShownText(m_Sdk->names.back()));
        }
        // An id other than the newest name request's plays a late answer to an older question. It
        // must not mark the present name as available, so the state stays NotChecked.
        Answer(196, c.latest ? m_Sdk->lastName : m_Sdk->lastName - 1, FormJson(c.answer));
        EXPECT_EQ(KOTAN_Utf8(form.m_txfUsername()->text()), c.field);
        if (c.availability != A::NotChecked) {
            EXPECT_EQ(Status(form.m_lblUsernameOk()), c.status);
        }
        EXPECT_EQ(form.usernameAvailable(), c.availability);
    }
}

TEST_F(RegistrationChecks, LeavingTheNameOrPasswordShowsTheFirstBrokenRule)
{
    RegistrationViewController& form = Open();
    // This answer makes the 21-letter name a suggestion of the server. That is why it is accepted
    // further down although a typed name of 13 letters is refused as too long.
    Answer(196, m_Sdk->lastName, FormJson(R"({"available":false,"suggestedUsernames":["averyveryverylongname"]})"));
    struct Case {
        const char* name;
        std::string status;  // empty: asked about
    };
    // A name needs 4 to 12 characters, with neither spaces nor signs such as "!"; an accented
    // letter is allowed. A name that passes is asked about, and the message left by the row before
    // has to be gone by then.
    const Case names[] = {
        {"abc", FormKey(312)}, {"abcdefghijklm", FormKey(312)}, {"ab c", FormKey(409)},
        {"ann!lee", FormKey(409)}, {"añnlee", ""}, {"averyveryverylongname", ""},
    };
    for (const Case& c : names) {
        SCOPED_TRACE(c.name);
        // One form serves all the rows, so the requests add up. The count is taken per row to show
        // whether this name was asked about.
        const size_t asked = m_Sdk->names.size();
        form.m_txfUsername()->setText(zorb::KOTAN_ShownText(c.name));
        form.actionUsernameEditDidFinish();
        EXPECT_EQ(Status(form.m_lblUsernameOk()), c.status);
        EXPECT_EQ(m_Sdk->names.size(), asked + (c.status.empty() ? 1 : 0));
    }
    // Uses the same struct, with the password in the name member. A space is reported before
    // length is looked at, 3 and 17 characters are both out of range, and "~" has its own message
    // while accented letters pass.
    const Case passwords[] = {
        {"abc d", FormKey(282)}, {"abc", FormKey(187)}, {"abcdefghijklmnopq", FormKey(187)},
        {"pässwörd", ""}, {"abc~def", FormKey(392)},
    };
    for (const Case& c : passwords) {
        SCOPED_TRACE(c.name);
        form.m_txfPassword()->setText(zorb::KOTAN_ShownText(c.name));
        form.actionPasswordEditDidFinish();
        EXPECT_EQ(Status(form.m_lblPasswordInfo()), c.status);
    }
    // The confirmation is checked again when the password changes.
    form.m_txfPasswordVerify()->setText(zorb::KOTAN_ShownText("other1"));
    // Only the password's check is called, yet the confirmation's line has to change: "other1" no
    // longer matches the password left by the last row. Checking just the field that was left
    // would keep an outdated verdict next to the other one.
    form.actionPasswordEditDidFinish();
    EXPECT_EQ(Status(form.m_lblConfirmError()), FormKey(275));
}

TEST_F(RegistrationChecks, BirthDatesAndRealNames)
{
    using namespace std::chrono;
    struct DateCase {
        int age;
        year_month_day today;
        const char* born;
    };
    // The years are taken off first and then one day, so the age was reached the day before. 29
    // February 2012 less one year falls back to the 28th and then gives 27 February 2011. 1 March
    // 2013 less 13 years is 1 March 2000, and a day less is the 29th; taking the day off first
    // would end on the 28th.
    const DateCase dates[] = {
        {20, year(2013) / 6 / 15, "1993-06-14"},
        {13, year(2013) / 1 / 1, "1999-12-31"},
        {1, year(2012) / 2 / 29, "2011-02-27"},
        {13, year(2013) / 3 / 1, "2000-02-29"},
    };
    for (const DateCase& c : dates)
        EXPECT_EQ(zorb::RegistrationBirthDate(c.age, c.today), std::optional<std::string>(c.born)) << c.born;
    struct NameCase {
        std::optional<std::string> text;
        bool split;
        const char* first;
        const char* last;
    };
    // The text is trimmed and split at the first space, so whatever follows belongs to the last
    // name. An empty text counts as split and empties both names.
    const NameCase names[] = {
        {"  Ann Lee Smith \n", true, "Ann", "Lee Smith"},
        {"Cher", true, "Cher", ""},
        {"", true, "", ""},
        {std::nullopt, false, "kept", "kept"},
    };
    for (const NameCase& c : names) {
        // Both outputs start with a mark, which tells an untouched output from an emptied one: a
        // missing text returns false and must leave them alone.
        std::string first = "kept", last = "kept";
        EXPECT_EQ(zorb::SplitRealName(c.text, first, last), c.split);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}

// --- layout and keyboard ------------------------------------------------------------------

TEST_F(FormLayout, AReflowKeepsTheLayoutsDistancesPlusTheGrowth)
{
    RegistrationViewController& form = Open();
    // Places the column once before anything is measured. The positions read below then come from
    // a re-flow, and the later ones can be compared with them.
    form.moveDownRemainingFields();
    std::vector<qf::ui::View*> below = {form.m_txfPasswordVerify().get(), form.m_txfDateofBirth().get(),
                                        form.m_TOSWebView().get(), form.m_BtnTOS().get(), form.m_lblVNUpdates().get(),
                                        form.m_BtnOptIn().get(), form.m_BtnSignUp().get(), form.m_BtnCancel().get(),
                                        form.m_lblInfoMessageBottom().get()};
    std::vector<float> before;
    for (qf::ui::View* view : below)
        before.push_back(view->frame().origin.y);
    const float password = form.m_txfPassword()->frame().origin.y;
    const float content = form.m_ScrollView()->contentSize().height;
    // Once more without growth: nothing moves.
    form.moveDownRemainingFields();
    // Each re-flow has to start from the layout's distances and not from where the views stand
    // now. Adding to the present positions would move the column further down with each call.
    for (size_t index = 0; index < below.size(); ++index)
        EXPECT_EQ(below[index]->frame().origin.y, before[index]) << index;
    EXPECT_EQ(form.m_ScrollView()->contentSize().height, content);
    // The password's status line grows by 15 points.
    qf::ui::Rect grown = form.m_lblPasswordInfo()->frame();
    grown.size.height += 15;
    form.m_lblPasswordInfo()->setFrame(grown);
    // Changing the frame does not move anything by itself; this call tells the form that the line
    // grew. The password field stands above its own status line and stays, while everything below
    // it moves by the same 15 points.
    form.autoLabelChangedSize(*form.m_lblPasswordInfo());
    EXPECT_EQ(form.m_txfPassword()->frame().origin.y, password);
    for (size_t index = 0; index < below.size(); ++index)
        EXPECT_EQ(below[index]->frame().origin.y, before[index] + 15) << index;
    EXPECT_EQ(form.m_ScrollView()->contentSize().height, content + 15);
    // The row pitch comes from the layout's user name row.
    EXPECT_EQ(form.m_txfPassword()->frame().origin.y - form.m_txfUsername()->frame().origin.y, form.textFieldHeight());
}

// The margin is extra room at the end of the scrolled content, so that the last fields can be
// lifted over the keyboard. It is 352 points in mode 2 and 165 in the others.
TEST_F(FormLayout, TheKeyboardMarginIsAddedOnceAndKeptOnceThroughAReflow)
{
    struct Case {
        int mode;
        float margin;
    };
    for (const Case c : {Case{0, 165}, Case{1, 165}, Case{3, 165}, Case{2, 352}}) {
        SCOPED_TRACE(c.mode);
        m_Main.mode = c.mode;
        RegistrationViewController& form = Open();
        form.moveDownRemainingFields();
        const float content = form.m_ScrollView()->contentSize().height;
        EXPECT_EQ(form.keyboardOffsetSize(), c.margin);
        // Removing a margin that was not added must change nothing. Taking the height off blindly
        // would leave the content shorter than its rows.
        form.keyboardOffsetScrollViewContent(false);
        EXPECT_EQ(form.m_ScrollView()->contentSize().height, content);
        form.keyboardOffsetScrollViewContent(true);
        form.keyboardOffsetScrollViewContent(true);
        EXPECT_EQ(form.m_ScrollView()->contentSize().height, content + c.margin);
        // A re-flow works the content height out again. It has to include the margin while the
        // keyboard is up, exactly once, and the removal afterwards has to find the original
        // height.
        form.moveDownRemainingFields();
        EXPECT_EQ(form.m_ScrollView()->contentSize().height, content + c.margin);
        form.keyboardOffsetScrollViewContent(false);
        form.keyboardOffsetScrollViewContent(false);
        EXPECT_EQ(form.m_ScrollView()->contentSize().height, content);
    }
}

// The first request waits instead of scrolling. The second comes 0.05 seconds later and takes its
// place, so the view has not moved when it is checked and the target becomes 80 without a stop at
// 40.
TEST_F(FormLayout, ScrollRequestsWithinATenthOfASecondMergeIntoOne)
{
    RegistrationViewController& form = Open();
    form.moveDownRemainingFields();
    form.setContentOffsetWithAnimationWaiting(qf::ui::Point{0, 40});
    m_Now += 0.05;
    qf::MainThreadQueue::Get().Pump();
    form.setContentOffsetWithAnimationWaiting(qf::ui::Point{0, 80});
    EXPECT_EQ(form.m_ScrollView()->contentOffset().y, 0);
    m_Now += 0.06;
    // Pumps until the scroll has been handed over. Pump() returning 0 means that nothing was due,
    // and then the loop ends too, so a scroll that never comes fails the check below and does not
    // hang the test.
    while (form.scrollPending() && qf::MainThreadQueue::Get().Pump() > 0) {
    }
    EXPECT_FALSE(form.scrollPending());
    EXPECT_EQ(form.scrollTarget().y, 80);
    // Animated scrolls land once the animation has run.
    m_Now += 1.0;
    qf::MainThreadQueue::Get().Pump();
    form.m_ScrollView()->setContentOffset(form.m_ScrollView()->contentOffset(), false);
}

// The target is the offset at which the field's bottom plus 10 points meets the keyboard's top.
// For the age field that is 227 + 30 + 10 = 267 against 480 - 216 = 264, so 3. Starting from 200
// the field stands 200 higher on screen, but adding the start back gives 3 again.
TEST_F(FormLayout, TheEditedFieldEndsTenPointsAboveTheKeyboard)
{
    struct Case {
        const char* field;
        float start;     // content offset when editing begins
        float keyboard;  // its height
        float target;
    };
    // The scroll view's top is at the flow's y 0; the window is 480 high.
    const Case cases[] = {
        {"age", 0, 216, 227 + 30 + 10 - (480 - 216)},  // 3 points up
        {"age", 200, 216, 200 + 227 + 30 + 10 - 200 - (480 - 216)},
        {"name", 60, 216, 0},  // well above: back up, never above 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.start));
        RegistrationViewController& form = Open();
        form.moveDownRemainingFields();
        // Stretches the scroll view over the whole window, so that content positions at offset 0
        // are also window positions. The sums in the table hold only for this frame.
        form.m_ScrollView()->setFrame(qf::ui::MakeRect(0, 0, 320, 480));
        form.m_ScrollView()->setContentOffset(qf::ui::Point{0, c.start}, false);
        qf::ui::TextField& field = std::string(c.field) == "age" ? *form.m_txfDateofBirth() : *form.m_txfUsername();
        // The keyboard's frame has to be known before editing begins, because the form works out
        // the target from its top edge.
        form.keyboardWillShow(qf::ui::MakeRect(0, 480 - c.keyboard, 320, c.keyboard));
        form.textFieldDidBeginEditing(field);
        EXPECT_TRUE(form.keyboardMarginAdded());
        EXPECT_EQ(form.scrollTarget().y, std::max(c.target, 0.0f));
    }
}

TEST_F(FormLayout, ATapOnAFieldScrollsItAboveTheKeyboardAndATapOnAnotherFollowsIt)
{
    zorb::test::QuietNativeFields fields;
    // The flow's view needs a window here: the tap goes through a native field, and that has to be
    // visible before it can take the focus.
    auto window = std::make_shared<qf::ui::Window>(qf::ui::MakeRect(0, 0, 320, 480));
    RegistrationViewController& form = Open();
    window->addSubview(m_Flow->view());
    form.moveDownRemainingFields();
    form.m_ScrollView()->setFrame(qf::ui::MakeRect(0, 0, 320, 480));
    // A failed ASSERT leaves only this lambda and not the test, so the checks after a call still
    // run. They would then fail as well, and the first message is the one to read.
    auto tap = [](qf::ui::TextField& field) {
        auto* native = dynamic_cast<zorb::test::QuietNativeField*>(field.nativeField().get());
        ASSERT_TRUE(native);
        ASSERT_TRUE(field.isNativeFieldVisible());
        native->tap();
        EXPECT_TRUE(field.isFirstResponder());
    };
    // The age field's bottom and ten points, 3 points below the keyboard's top.
    tap(*form.m_txfDateofBirth());
    EXPECT_TRUE(form.keyboardMarginAdded());
    EXPECT_TRUE(form.scrollPending());
    EXPECT_EQ(form.scrollTarget().y, 227 + 30 + 10 - (480 - 216));
    // Time moves twice for a reason: the first second is past the waiting time and starts the
    // animated scroll, the second lets the animation finish. Only then does the real offset reach
    // the target of 3.
    m_Now += 1.0;
    while (form.scrollPending() && qf::MainThreadQueue::Get().Pump() > 0) {
    }
    m_Now += 1.0;
    qf::MainThreadQueue::Get().Pump();
    EXPECT_EQ(form.m_ScrollView()->contentOffset().y, 3);
    // The host ends the age's editing as the user name takes the focus; the
    // user name stands well above the keyboard, so the form goes back up.
    form.m_txfDateofBirth()->resignFirstResponder();
    tap(*form.m_txfUsername());
    EXPECT_EQ(form.scrollTarget().y, 0);
    // The window is a local and dies when the test body ends, before TearDown drops the flow. The
    // view is taken out while both still exist.
    m_Flow->view()->removeFromSuperview();
}

// --- optional fields ----------------------------------------------------------------------

// The server's optional fields of `types`, in that order.
Value OptionalFieldsAnswer(const std::vector<int>& types)
{
    // The type serves as the field's id and in its label too, so a type listed twice gives two
    // entries with the same id. A comma is written only once there is an entry before it, and no
    // types give an empty list.
    std::string list;
    for (int type : types)
        list += std::string(list.empty() ? "" : ",") + R"({"fieldId":)" + std::to_string(type) + R"(,"fieldType":)" +
                std::to_string(type) + R"(,"label":"Field )" + std::to_string(type) + R"(","textMsg":"Help"})";
    return FormJson(R"({"optionalRegistrationFieldsData":[)" + list + "]}");
}

// A finger's touch that ends inside `button`.
void OptionalTap(qf::ui::Button& button)
{
    // The touch is given at 5,5 within the button, converted out of the button's own coordinates.
    // Beginning and ending at the same point makes it a plain tap, so the button's own handling is
    // tested and not just the method behind it.
    const qf::ui::Point at = button.convertPointToView(qf::ui::Point{5, 5}, nullptr);
    button.touchesBegan(qf::ui::Touch{at, 0});
    button.touchesEnded(qf::ui::Touch{at, 0});
}

TEST_F(OptionalFields, GroupsStackByTypeBelowTheUserNameAndPushThePasswordDown)
{
    struct Case {
        const char* name;
        std::vector<int> types;
        float statusGrowth;  // of the user name's status line before the list arrives
        // Rows below the user name field; -1: no such group. The gender
        // boxes stand 10 points lower than their row.
        int realName, phone, gender;
        int count;
    };
    // Rows are ordered by type and not by the list, and a missing group leaves no gap: the phone
    // alone moves up to row 1. A repeated type still gives one group and an unknown one gives
    // none.
    const Case cases[] = {
        {"all three", {1, 2, 3}, 0, 1, 2, 3, 3},
        {"gender alone", {3}, 0, -1, -1, 1, 1},
        {"phone alone", {2}, 0, -1, 1, -1, 1},
        {"the server's order is not the rows' order", {3, 2, 1}, 0, 1, 2, 3, 3},
        {"a type twice makes one group", {1, 1}, 0, 1, -1, -1, 1},
        {"an unknown type makes nothing", {7}, 0, -1, -1, -1, 0},
        {"under a grown status line", {1, 2}, 15, 1, 2, -1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *m_Sdk = ScriptedFormSdk();
        RegistrationViewController& form = Open();
        qf::ui::Rect status = form.m_lblUsernameOk()->frame();
        status.size.height += c.statusGrowth;
        // The status line grows without telling the form. The groups arrive afterwards and have to
        // be placed by the line's real height, not by the one in the layout.
        form.m_lblUsernameOk()->setFrame(status);
        Answer(244, m_Sdk->lastOptional, OptionalFieldsAnswer(c.types));
        ASSERT_TRUE(form.hasOptionalFields());
        // Having optional fields and having rows are two things: a list with only an unknown type
        // counts as optional fields but places no group.
        EXPECT_EQ(form.optionalFieldsCount(), c.count);
        const zorb::RegistrationOptionalFields& groups = *form.optionalFields();
        const float H = form.textFieldHeight();
        const float name = form.m_txfUsername()->frame().origin.y;
        // Turns a position back into a row number, so the table can speak of rows: the distance
        // from the user name field, less the status line's growth and the group's own offset,
        // divided by the row height. A group that was not made gives -1.
        auto rowOf = [&](const auto& view, float offset) {
            return view ? (view->frame().origin.y - offset - name - c.statusGrowth) / H : -1.0f;
        };
        EXPECT_EQ(rowOf(groups.m_txfRealname(), 0), c.realName);
        EXPECT_EQ(rowOf(groups.m_txfPhoneNumber(), 0), c.phone);
        EXPECT_EQ(rowOf(groups.m_BtnGenderMale(), 10), c.gender);
        if (groups.m_BtnGenderMale()) {
            EXPECT_EQ(groups.m_BtnGenderFemale()->frame().origin.y, groups.m_BtnGenderMale()->frame().origin.y);
        }
        // The password row comes after one row per group.
        EXPECT_EQ(form.m_txfPassword()->frame().origin.y, name + H * float(c.count + 1) + c.statusGrowth);
        // The line saying the rows are optional stands under the age.
        const qf::ui::Rect age = form.m_txfDateofBirth()->frame();
        EXPECT_FALSE(form.m_lblOptionalMsg()->isHidden());
        EXPECT_EQ(form.m_lblOptionalMsg()->frame().origin.y, age.origin.y + age.size.height);
        EXPECT_GT(form.m_TOSWebView()->frame().origin.y, form.m_lblOptionalMsg()->frame().origin.y);
    }
}

// Whether a and b share more than an edge.
bool FormOverlap(const qf::ui::Rect& a, const qf::ui::Rect& b)
{
    // The comparisons are strict, so rectangles that merely touch do not overlap: one ending at 30
    // and one starting at 30 fail 30 < 30. Rows stacked without a gap depend on that.
    return a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width &&
           a.origin.y < b.origin.y + b.size.height && b.origin.y < a.origin.y + a.size.height;
}

// On the tablet the panel grows until the whole form fits, so three things have to hold: no row
// ends below the content, no view covers a text field, and the scroll view, the form, the flow and
// the panel agree on the height.
TEST_F(OptionalFields, OnTheTabletEveryFieldShowsAndTheFormGrowsWithItsPanel)
{
    m_Main.mode = 2;
    m_Main.navBar = 43;
    RegistrationViewController& form = Open();
    Answer(244, m_Sdk->lastOptional, OptionalFieldsAnswer({1, 2, 3, 7}));
    const zorb::RegistrationOptionalFields& groups = *form.optionalFields();
    // The views that make up one line of the form. A line without a separate text below it repeats
    // its control, so the loop can treat all of them alike.
    struct Row {
        const char* name;
        qf::ui::View* caption;
        qf::ui::View* control;
        qf::ui::View* under;
    };
    const Row rows[] = {
        {"user name", form.m_lblUsername().get(), form.m_txfUsername().get(), form.m_lblUsernameOk().get()},
        {"real name", groups.m_lblRealname().get(), groups.m_txfRealname().get(), groups.m_lblRealnameInfo().get()},
        {"phone", groups.m_lblPhoneNumber().get(), groups.m_txfPhoneNumber().get(), groups.m_lblPhoneInfo().get()},
        {"gender", groups.m_lblGender().get(), groups.m_BtnGenderMale().get(), groups.m_lblGenderInfo().get()},
        {"password", form.m_lblPassword().get(), form.m_txfPassword().get(), form.m_lblPasswordInfo().get()},
        {"confirm", form.m_lblConfirm().get(), form.m_txfPasswordVerify().get(), form.m_lblConfirmError().get()},
        {"age", form.m_lblBirthDate().get(), form.m_txfDateofBirth().get(), form.m_lblOptionalMsg().get()},
        {"terms", form.m_BtnTOS().get(), form.m_TOSWebView().get(), form.m_TOSWebView().get()},
        {"updates", form.m_BtnOptIn().get(), form.m_lblVNUpdates().get(), form.m_lblVNUpdates().get()},
        {"buttons", form.m_BtnCancel().get(), form.m_BtnSignUp().get(), form.m_lblInfoMessageBottom().get()},
    };
    const float content = form.m_ScrollView()->contentSize().height;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const qf::ui::View* view : {row.caption, row.control, row.under})
            EXPECT_LE(view->frame().origin.y + view->frame().size.height, content);
    }
    // No view in front of a text field overlaps it, or its host field would
    // not show.
    const auto& subviews = form.m_txfUsername()->superview()->subviews();
    for (size_t index = 0; index < subviews.size(); ++index) {
        if (dynamic_cast<qf::ui::TextField*>(subviews[index].get()) == nullptr)
            continue;
        // Later subviews are drawn in front, so each text field is compared only with those after
        // it. Hidden views are left out because they cover nothing.
        for (size_t later = index + 1; later < subviews.size(); ++later) {
            if (!subviews[later]->isHidden()) {
                EXPECT_FALSE(FormOverlap(subviews[index]->frame(), subviews[later]->frame())) << index << " " << later;
            }
        }
    }
    // The form, the flow and the panel behind them hold every row.
    const float height = form.view()->frame().size.height;
    // Frame and content are equally high, so nothing is left to scroll. The panel's last request
    // is the form's height plus the navigation bar's 43 points, because the bar shares the panel.
    EXPECT_EQ(form.m_ScrollView()->frame().size.height, content);
    EXPECT_EQ(height, form.m_ScrollView()->frame().origin.y + content);
    EXPECT_EQ(m_Flow->view()->frame().size.height, height);
    ASSERT_FALSE(m_Main.panelHeights.empty());
    EXPECT_EQ(m_Main.panelHeights.back(), 43 + height);
}

TEST_F(OptionalFields, ATallerHelpTextPushesEveryRowBelowIt)
{
    RegistrationViewController& form = Open();
    Answer(244, m_Sdk->lastOptional, OptionalFieldsAnswer({1, 2, 3}));
    const zorb::RegistrationOptionalFields& groups = *form.optionalFields();
    // Settles the rows once before measuring, so that the 15 points found later come from the help
    // text alone.
    form.placeOptionalFields();
    std::vector<qf::ui::View*> below = {groups.m_txfPhoneNumber().get(), groups.m_lblPhoneNumber().get(),
                                        groups.m_lblPhoneInfo().get(),   groups.m_BtnGenderMale().get(),
                                        groups.m_BtnGenderFemale().get(), groups.m_lblGenderInfo().get(),
                                        form.m_txfPassword().get(),      form.m_txfDateofBirth().get(),
                                        form.m_lblOptionalMsg().get(),   form.m_BtnOptIn().get(),
                                        form.m_BtnSignUp().get(),        form.m_lblInfoMessageBottom().get()};
    std::vector<float> before;
    for (qf::ui::View* view : below)
        before.push_back(view->frame().origin.y);
    const float realName = groups.m_txfRealname()->frame().origin.y;
    const float content = form.m_ScrollView()->contentSize().height;
    // The real name's help text takes a second line.
    qf::ui::Rect grown = groups.m_lblRealnameInfo()->frame();
    grown.size.height += 15;
    groups.m_lblRealnameInfo()->setFrame(grown);
    form.autoLabelChangedSize(*groups.m_lblRealnameInfo());
    // The help text belongs below the real name field, so that field keeps its place while the
    // phone, the gender boxes and all that follows move down.
    EXPECT_EQ(groups.m_txfRealname()->frame().origin.y, realName);
    for (size_t index = 0; index < below.size(); ++index)
        EXPECT_EQ(below[index]->frame().origin.y, before[index] + 15) << index;
    EXPECT_EQ(form.m_ScrollView()->contentSize().height, content + 15);
    // A help text that grew unheard is placed for when the password's
    // editing begins.
    const float password = form.m_txfPassword()->frame().origin.y;
    grown = groups.m_lblPhoneInfo()->frame();
    grown.size.height += 10;
    groups.m_lblPhoneInfo()->setFrame(grown);
    // The form was not told about the 10 points added here, so only the re-placing at the start of
    // editing can bring them in. The password was measured after the first growth, which is why
    // just the 10 are expected.
    form.actionPasswordEditDidBegin();
    EXPECT_EQ(form.m_txfPassword()->frame().origin.y, password + 10);
}

TEST_F(OptionalFields, TheGenderBoxesTickAtMostOneAndTheTickedOneClears)
{
    struct Case {
        const char* touches;  // m male, f female
        bool male, female;
    };
    // Ticking one box clears the other, and a second tap on a ticked box clears it, so choosing
    // neither stays possible. In "mff" the male box is ticked, the female one replaces it, and the
    // last tap clears that too.
    const Case cases[] = {{"m", true, false}, {"mf", false, true}, {"mff", false, false},
                          {"mm", false, false}, {"fm", true, false}, {"", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.touches);
        *m_Sdk = ScriptedFormSdk();
        RegistrationViewController& form = Open();
        Answer(244, m_Sdk->lastOptional, OptionalFieldsAnswer({3}));
        zorb::RegistrationOptionalFields& groups = *form.optionalFields();
        for (const char* touch = c.touches; *touch != '\0'; ++touch)
            OptionalTap(*(*touch == 'm' ? groups.m_BtnGenderMale() : groups.m_BtnGenderFemale()));
        EXPECT_EQ(groups.genderMale(), c.male);
        EXPECT_EQ(groups.genderFemale(), c.female);
    }
}

TEST_F(OptionalFields, LeavingThePhoneFieldFormatsTenDigitsAndTrimsTheRest)
{
    RegistrationViewController& form = Open();
    Answer(244, m_Sdk->lastOptional, OptionalFieldsAnswer({2}));
    qf::ui::TextField& phone = *form.optionalFields()->m_txfPhoneNumber();
    struct Case {
        const char* typed;
        const char* left;
    };
    // Only ten digits with nothing between them get the brackets and the dash. Any other text
    // loses its spaces and letters and keeps digits, "+", brackets and dashes. "555 123 4567"
    // therefore ends as plain digits, although it holds ten of them.
    const Case cases[] = {{"5551234567", "(555) 123-4567"},
                          {"+1 (55) 12-34 ext", "+1(55)12-34"},
                          {"555123456", "555123456"},
                          {"555 123 4567", "5551234567"},
                          {"", ""}};
    for (const Case& c : cases) {
        phone.setText(zorb::KOTAN_ShownText(c.typed));
        form.textFieldDidEndEditing(phone);
        EXPECT_EQ(KOTAN_Utf8(phone.text()), c.left) << c.typed;
    }
    // Typing stops at 21 characters.
    phone.setText(zorb::KOTAN_ShownText("12345678901234567890"));
    // The 21st character still fits and the 22nd does not. The return key passes in a full field,
    // as it does for the name and the password.
    EXPECT_TRUE(form.textFieldShouldChangeCharacters(phone, 20, 0, "1"));
    phone.setText(zorb::KOTAN_ShownText("123456789012345678901"));
    EXPECT_FALSE(form.textFieldShouldChangeCharacters(phone, 21, 0, "1"));
    EXPECT_TRUE(form.textFieldShouldChangeCharacters(phone, 21, 0, "\n"));
}

// The optional rows are read at submission. A real name with a brace, or with a first or last part
// of 65 letters, stops it before anything is registered. Otherwise the values travel in the
// profile update that follows the registration's success.
TEST_F(OptionalFields, ARegistrationSendsWhatTheRowsHoldOrRefusesABadRealName)
{
    const std::string longName(65, 'a');
    struct Case {
        const char* name;
        std::string realName;
        const char* phone;
        bool female;
        std::string alert;  // empty: sent
        zorb::IdentityUserProfile profile;
        std::vector<std::string> marks;  // real name, phone, gender
    };
    auto profile = [](const char* first, const char* last, const char* mobile, int gender) {
        zorb::IdentityUserProfile made;
        made.firstName = first;
        made.lastName = last;
        made.mobileNumber = mobile;
        made.gender = gender;
        return made;
    };
    // The ticked female box is sent as 1 and no tick as 2. The phone is typed as plain digits and
    // editing is never ended on it, yet the profile expects the bracketed form, so the submission
    // has to format it as well.
    const Case cases[] = {
        {"filled in", "Ann Lee Smith", "5551234567", true, "", profile("Ann", "Lee Smith", "(555) 123-4567", 1),
         {"Filled In", "Filled In", "Filled In"}},
        {"left empty", "", "", false, "", profile("", "", "", 2), {"Not Filled In", "Not Filled In", "Not Filled In"}},
        {"a brace", "Ann {Lee}", "", false, FormKey(416), {}, {}},
        {"a first name too long", longName, "", false, FormKey(415), {}, {}},
        {"a last name too long", "Ann " + longName, "", false, FormKey(415), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *m_Sdk = ScriptedFormSdk();
        m_Telemetry->logs.clear();
        RegistrationViewController& form = Open();
        AnswerTerms(m_Sdk->lastDocument);
        Answer(244, m_Sdk->lastOptional, OptionalFieldsAnswer({1, 2, 3}));
        zorb::RegistrationOptionalFields& groups = *form.optionalFields();
        FillValid(form);
        groups.m_txfRealname()->setText(zorb::KOTAN_ShownText(c.realName));
        groups.m_txfPhoneNumber()->setText(zorb::KOTAN_ShownText(c.phone));
        if (c.female)
            groups.genderFemaleClicked();
        form.actionSignIn();
        EXPECT_EQ(ErrorMessage(), c.alert);
        if (!c.alert.empty()) {
            EXPECT_TRUE(m_Sdk->registered.empty());
            // A bad real name is logged under the user name's label, and once only. Comparing the
            // whole list also shows that no second failure was recorded with it.
            EXPECT_EQ(m_Telemetry->Of(80036), (std::vector<FormLogged>{{80036, "Invalid User ID", "Logo"}}));
            continue;
        }
        ASSERT_EQ(m_Sdk->registered.size(), 1u);
        Answer(257, m_Sdk->lastRegister, FormJson(R"({"resultCode":0})"));
        ASSERT_EQ(m_Sdk->profiles.size(), 1u);
        const zorb::IdentityUserProfile& sent = m_Sdk->profiles.front();
        EXPECT_EQ(sent.firstName, c.profile.firstName);
        EXPECT_EQ(sent.lastName, c.profile.lastName);
        EXPECT_EQ(sent.mobileNumber, c.profile.mobileNumber);
        EXPECT_EQ(sent.gender, c.profile.gender);
        // Sorts the events into real name, phone and gender by the digit their first value begins
        // with. A mark that was not logged stays empty and fails the comparison. The bounds
        // compare texts, so the gender's value has to be exactly "3": a longer text starting with
        // 3 would sort after it.
        std::vector<std::string> marks(3);
        for (const FormLogged& log : m_Telemetry->Of(80035))
            if (log.value1 >= "1" && log.value1 <= "3")
                marks[static_cast<size_t>(log.value1[0] - '1')] = log.value2;
        EXPECT_EQ(marks, c.marks);
    }
}

TEST_F(OptionalFields, AnUntrustedListMakesNothingItCannotReadAndASecondListChangesNothing)
{
    struct Case {
        const char* answer;
        bool optional;
        int count;
    };
    // A list needs at least one entry to count, and an object in its place does not. Entries that
    // cannot be read are passed over one by one: the text "2" still gives the phone row, while a
    // number far out of range, a negative one and a nested list give none.
    const Case cases[] = {
        {R"({"optionalRegistrationFieldsData":["x",5,null,{"fieldType":"2"}]})", true, 1},
        {R"({"optionalRegistrationFieldsData":[{"fieldType":1e300},{"fieldType":-3},{"fieldType":[1]}]})", true, 0},
        {R"({"optionalRegistrationFieldsData":[]})", false, 0},
        {R"({"optionalRegistrationFieldsData":{"fieldType":1}})", false, 0},
        {R"({"resultCode":0})", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        *m_Sdk = ScriptedFormSdk();
        RegistrationViewController& form = Open();
        Answer(244, m_Sdk->lastOptional, FormJson(c.answer));
        EXPECT_EQ(form.hasOptionalFields(), c.optional);
        EXPECT_EQ(form.optionalFieldsCount(), c.count);
        // The line about optional rows follows the list and not the rows: it shows even when no
        // entry could be used.
        EXPECT_EQ(form.m_lblOptionalMsg()->isHidden(), !c.optional);
    }
    RegistrationViewController& form = Open();
    Answer(244, m_Sdk->lastOptional, OptionalFieldsAnswer({1}));
    const float password = form.m_txfPassword()->frame().origin.y;
    // The switchboard hands a request's answer over once; the flow's own
    // entry takes whatever comes.
    m_Flow->routeEvent(244, m_Sdk->lastOptional, OptionalFieldsAnswer({1, 2, 3}));
    // The first list stands: the second one names three types, yet no row is added and the
    // password does not move. Building the groups again would leave the player's entries in rows
    // that are no longer the form's.
    EXPECT_EQ(form.optionalFieldsCount(), 1);
    EXPECT_EQ(form.m_txfPassword()->frame().origin.y, password);
}

} // namespace
