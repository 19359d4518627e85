// The SDK's Facebook session over a scripted client: restoring the stored
// token, login outcomes, one request at a time, publishing, the sealed token.
#include "zorb/social/FacebookAgent.h"

#include "zorb/core/CoreRoutines.h"

#include "facebook/Facebook.h"

#include "qf/Platform.h"
#include "qf/SealedText.h"
#include "qf/UserDefaults.h"

#include "ConsoleText.h"
#include "ScriptedFacebookClient.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using qf::facebook::scripted::ScriptedFacebookClient;

// Every report, as a word.
struct RecordingAgentDelegate : zorb::FacebookAgentDelegate {
    // Kept in order of arrival, so a comparison of the whole vector checks the sequence and also
    // that nothing extra was reported.
    std::vector<std::string> reports;
    zorb::Value lastInfo;
    zorb::Value lastFriends;
    void fbTokenExpired() override { reports.push_back("expired"); }
    void postStreamFBCancelled() override { reports.push_back("post-cancelled"); }
    void postStreamFBFinished(bool success) override { reports.push_back(success ? "posted" : "post-failed"); }
    void fbDialogFailed() override { reports.push_back("dialog-failed"); }
    void fbDialogCancelled() override { reports.push_back("dialog-cancelled"); }
    void dialogWillDisappear() override { reports.push_back("disappear"); }
    void dialogWillAppear() override { reports.push_back("appear"); }
    void getFriendsFailed() override { reports.push_back("friends-failed"); }
    void getFriendsFinished(const zorb::Value& friends) override
    {
        lastFriends = friends;
        reports.push_back("friends");
    }
    void userLogInCancelled() override { reports.push_back("cancelled"); }
    void userLoggedOut() override { reports.push_back("logged-out"); }
    void userLogInFailed() override { reports.push_back("failed"); }
    void userLoggedIn(const zorb::Value& info, const std::string& token) override
    {
        lastInfo = info;
        // The token is part of the word, so the tests see which token was passed on and not merely
        // that a login happened.
        reports.push_back("logged-in " + token);
    }
    void userLoggingIn() override { reports.push_back("logging-in"); }
};

// One fixed key, the same on each call, so a test can seal a token before the agent reads it and
// open what the agent stored.
qf::SealedText::Key TestKey()
{
    qf::SealedText::Key key{};
    key.fill(7);
    return key;
}

// Gives the tests a known sealing key, empty user defaults and a factory that hands out scripted
// clients. All three are process-wide, so the destructor puts them back and no test sees another's
// setup.
class FacebookAgentTest : public ::testing::Test {
protected:
    // m_Agent is already constructed when this body runs. That works because the agent asks for
    // the factory only in initWithAppId, which the tests call themselves.
    FacebookAgentTest()
    {
        qf::SealedText::SetKeySource([] { return std::optional<qf::SealedText::Key>(TestKey()); });
        ForgetStoredToken();
        qf::facebook::SetClientFactory([this](const qf::String& appId, qf::facebook::SessionDelegate& session) {
            auto client = std::make_unique<ScriptedFacebookClient>(qf::StringToCString(appId).c_str(), session);
            // The agent owns the client and the fixture only looks at it. The pointer follows the
            // latest initWithAppId and is valid only as long as that agent lives, so a loop that
            // makes its own agent must not use it after the pass ends.
            m_Client = client.get();
            return client;
        });
    }
    ~FacebookAgentTest() override
    {
        // The factory captures this fixture, so it has to be gone before the fixture is.
        qf::facebook::SetClientFactory({});
        qf::SealedText::SetKeySource({});
        qf::UserDefaults::ResetStandardUserDefaults();
    }

    static void ForgetStoredToken()
    {
        // Both the file and the loaded defaults have to go, or the old token would come back from
        // one of them. Removing a file that does not exist is no error.
        std::filesystem::remove(DefaultsPath());
        qf::UserDefaults::ResetStandardUserDefaults();
    }
    static std::string DefaultsPath()
    {
        return std::string(qf::Platform::GetDocumentPathStatic().c_str()) + "/" + qf::UserDefaults::kFileName;
    }
    // Plants what an earlier launch would have left. The defaults are written to the file and then
    // reset, so the agent has to load the token from there.
    static void StoreToken(const std::string& token, double expiry)
    {
        qf::UserDefaults& defaults = qf::UserDefaults::StandardUserDefaults();
        defaults.SetString(zorb::FacebookAgent::kAccessTokenKey, token);
        defaults.SetDouble(zorb::FacebookAgent::kExpirationDateKey, expiry);
        ASSERT_TRUE(defaults.Synchronize());
        qf::UserDefaults::ResetStandardUserDefaults();
    }
    // Uses the explicit key and not the installed source, so it works whatever key source a test
    // has set. The result is read without a check, so sealing must succeed.
    static std::string Sealed(const std::string& plain)
    {
        return qf::SealedText::Seal(TestKey(), qf::CString(plain.c_str()))->c_str();
    }
    static double InAnHour() { return double(std::time(nullptr)) + 3600.0; }

    ScriptedFacebookClient* m_Client = nullptr;
    RecordingAgentDelegate m_Delegate;
    zorb::FacebookAgent m_Agent;
};

// Covers both ends of initWithAppId: a usable token leads through "logging-in" and the "me"
// request to "logged-in", while the other cases end silently with both keys removed.
TEST_F(FacebookAgentTest, CreationRestoresAValidSealedTokenAndForgetsAnyOther)
{
    struct Case {
        const char* name;
        bool stored;
        bool sealed;
        // Seconds added to the current time: 3600 is an hour ahead, and -10 has already passed
        // when the agent starts.
        double expiryFromNow;
        bool loggedIn;
    };
    const Case cases[] = {
        {"valid sealed token", true, true, 3600, true},
        {"expired token", true, true, -10, false},
        {"no token", false, false, 0, false},
        // Never written by the agent: plain text is not taken as a token.
        {"plain token", true, false, 3600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetStoredToken();
        if (c.stored)
            StoreToken(c.sealed ? Sealed("tok-1") : "tok-1", double(std::time(nullptr)) + c.expiryFromNow);
        RecordingAgentDelegate delegate;
        zorb::FacebookAgent agent;
        agent.initWithAppId("42", &delegate);
        ASSERT_NE(m_Client, nullptr);
        qf::UserDefaults& defaults = qf::UserDefaults::StandardUserDefaults();
        if (c.loggedIn) {
            EXPECT_EQ(delegate.reports, std::vector<std::string>{"logging-in"});
            // The "me" request is sent from within initWithAppId. It stays unanswered here, so the
            // state can be checked before and after the answer.
            ASSERT_EQ(m_Client->m_Requests.size(), 1u);
            EXPECT_EQ(m_Client->m_Requests[0].m_Path, "me");
            EXPECT_EQ(agent.fbRequestState, zorb::FacebookAgent::State_MyInfo);
            m_Client->AnswerPending(ScriptedFacebookClient::Loaded(R"([{"id":"501","name":"Ada"}])"));
            EXPECT_EQ(delegate.reports.back(), "logged-in tok-1");
            // A list answer stands for its first element.
            EXPECT_EQ(delegate.lastInfo.TextOf("id"), "501");
            EXPECT_EQ(agent.fbRequestState, zorb::FacebookAgent::State_None);
            EXPECT_TRUE(defaults.HasKey(zorb::FacebookAgent::kAccessTokenKey));
        } else {
            // The forced logout must give no "logged-out" report, and no request may go out
            // without a session.
            EXPECT_TRUE(delegate.reports.empty());
            EXPECT_TRUE(m_Client->m_Requests.empty());
            EXPECT_FALSE(defaults.HasKey(zorb::FacebookAgent::kAccessTokenKey));
            EXPECT_FALSE(defaults.HasKey(zorb::FacebookAgent::kExpirationDateKey));
        }
    }
}

// Follows fbLogin from the permission request to the final report, including a login that succeeds
// and then fails on the user's own data.
TEST_F(FacebookAgentTest, LoginOutcomesReachTheDelegate)
{
    struct Case {
        ScriptedFacebookClient::Authorise outcome;
        bool ownInfoFails;
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {ScriptedFacebookClient::Authorise::Allow, false, {"logged-in scripted-token"}},
        {ScriptedFacebookClient::Authorise::Cancel, false, {"cancelled"}},
        {ScriptedFacebookClient::Authorise::Fail, false, {"failed"}},
        // The session is logged out without a report, then the failure told.
        {ScriptedFacebookClient::Authorise::Allow, true, {"failed"}},
    };
    for (const Case& c : cases) {
        // The last digit of the trace tells whether the own-info request fails and the digits
        // before it give the outcome, so the two Allow cases can be told apart.
        SCOPED_TRACE(int(c.outcome) * 10 + c.ownInfoFails);
        ForgetStoredToken();
        RecordingAgentDelegate delegate;
        zorb::FacebookAgent agent;
        agent.initWithAppId("42", &delegate);
        m_Client->m_AuthoriseOutcome = c.outcome;
        // Queued before the login, so that "me" is answered within fbLogin and all reports are in
        // when it returns. Where the login itself is cancelled or fails, no "me" request is made
        // and the answer is left unused.
        m_Client->m_Answers.push_back(c.ownInfoFails
                                          ? ScriptedFacebookClient::Failed({"facebookErrDomain", "OAuthException", "x"})
                                          : ScriptedFacebookClient::Loaded(R"({"id":"501"})"));
        agent.fbLogin();
        // No "logging-in" is expected, since the agent reports that only when it restores a stored
        // token.
        EXPECT_EQ(delegate.reports, c.reports);
        ASSERT_EQ(m_Client->m_Authorisations.size(), 1u);
        EXPECT_EQ(m_Client->m_Authorisations[0], (std::vector<std::string>{"publish_stream", "read_stream"}));
        // The expected connection is derived from the first report: "logged-in scripted-token"
        // means connected, while "failed" and "cancelled" mean not. The last case therefore also
        // proves that the session was dropped after the own-info failure.
        EXPECT_EQ(agent.isConnected(), c.reports.front() != "failed" && c.reports.front() != "cancelled");
        EXPECT_EQ(agent.fbRequestState, zorb::FacebookAgent::State_None);
    }
}

TEST_F(FacebookAgentTest, ALogoutRemovesTheTokenAndReportsUnlessIgnored)
{
    for (bool ignore : {false, true}) {
        SCOPED_TRACE(ignore);
        ForgetStoredToken();
        RecordingAgentDelegate delegate;
        zorb::FacebookAgent agent;
        agent.initWithAppId("42", &delegate);
        m_Client->m_Answers.push_back(ScriptedFacebookClient::Loaded(R"({"id":"501"})"));
        agent.fbLogin();
        // Shows that there is a token to remove; without this the later check could pass on
        // defaults that were empty all along.
        ASSERT_TRUE(qf::UserDefaults::StandardUserDefaults().HasKey(zorb::FacebookAgent::kAccessTokenKey));
        delegate.reports.clear();

        agent.fbLogout(ignore);

        EXPECT_EQ(delegate.reports, ignore ? std::vector<std::string>{} : std::vector<std::string>{"logged-out"});
        // Checked for both values of the flag, because ignoring the callback must silence only the
        // report and not the removal.
        EXPECT_FALSE(qf::UserDefaults::StandardUserDefaults().HasKey(zorb::FacebookAgent::kAccessTokenKey));
    }
}

TEST_F(FacebookAgentTest, ARequestWhileAnotherIsInFlightWaitsAndEachIsReportedUnderItsOwnState)
{
    m_Agent.initWithAppId("42", &m_Delegate);
    m_Client->m_AuthoriseOutcome = ScriptedFacebookClient::Authorise::Allow;
    // No answer is queued, so the "me" request stays in flight and the next request has to wait.
    m_Agent.fbLogin();
    ASSERT_EQ(m_Agent.fbRequestState, zorb::FacebookAgent::State_MyInfo);

    m_Agent.getFriends();
    EXPECT_EQ(m_Client->m_Requests.size(), 1u) << "the friends request went out beside the own-info request";
    // The waiting request must not have changed the state yet, or the own-info answer below would
    // be reported as friends.
    EXPECT_EQ(m_Agent.fbRequestState, zorb::FacebookAgent::State_MyInfo);
    EXPECT_EQ(m_Agent.GetWaitingCount(), 1u);

    // This one answer does two things: it reports the login and then, through Finished, starts the
    // friends request.
    m_Client->AnswerPending(ScriptedFacebookClient::Loaded(R"({"id":"501"})"));
    EXPECT_EQ(m_Delegate.reports, std::vector<std::string>{"logged-in scripted-token"});
    ASSERT_EQ(m_Client->m_Requests.size(), 2u);
    EXPECT_EQ(m_Client->m_Requests[1].m_Path, "me/friends");
    EXPECT_EQ(m_Agent.fbRequestState, zorb::FacebookAgent::State_Friends);

    m_Client->AnswerPending(ScriptedFacebookClient::Loaded(R"({"data":[{"id":"7"},{"id":"8"}]})"));
    EXPECT_EQ(m_Delegate.reports.back(), "friends");
    EXPECT_EQ(m_Delegate.lastFriends.Elements().size(), 2u);
    EXPECT_FALSE(m_Agent.IsBusy());
}

// None of these agents is logged in. Publishing does not ask for a session, and without a "me"
// request the only traffic is the publication itself.
TEST_F(FacebookAgentTest, PublishingOutcomesInsideAndOutsideTheFeedState)
{
    struct Case {
        const char* name;
        bool direct;
        // Set only for the direct cases, which read it without a check; the dialog cases use
        // dialogUrl instead.
        std::optional<ScriptedFacebookClient::Answer> requestAnswer;
        std::string dialogUrl;  // "" not completed, "fail" a failure
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {"dialog completed", false, std::nullopt, "fbconnect://success?post_id=1", {"appear", "disappear", "posted"}},
        {"dialog not completed", false, std::nullopt, "", {"appear", "disappear", "post-cancelled"}},
        {"dialog failed", false, std::nullopt, "fail", {"appear", "post-failed"}},
        {"direct publication", true, ScriptedFacebookClient::Loaded(R"({"id":"9"})"), "", {"posted"}},
        {"direct publication failed", true, ScriptedFacebookClient::Failed({"d", "t", "m"}), "", {"post-failed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetStoredToken();
        RecordingAgentDelegate delegate;
        zorb::FacebookAgent agent;
        agent.initWithAppId("42", &delegate);
        if (c.direct) {
            agent.publishFeedDirectly("{\"name\":\"a\"}", zorb::Value());
            ASSERT_EQ(m_Client->m_Requests.size(), 1u);
            EXPECT_EQ(m_Client->m_Requests[0].m_Path, "method/stream.publish");
            EXPECT_EQ(m_Client->m_Requests[0].m_Method, "POST");
            // The state is set as soon as the request starts, as nothing else is in flight.
            EXPECT_EQ(agent.fbRequestState, zorb::FacebookAgent::State_PublishFeed);
            m_Client->AnswerPending(*c.requestAnswer);
        } else {
            agent.publishFeed("{\"name\":\"a\"}", zorb::Value(), std::string("77"));
            ASSERT_EQ(m_Client->m_Dialogs.size(), 1u);
            EXPECT_EQ(m_Client->m_Dialogs[0].first, "stream.publish");
            // The null action links must not appear as a parameter, while the target id does. The
            // order counts too, since the whole list is compared.
            const qf::facebook::Parameters expected{
                {"user_message_prompt", "Share on Facebook"}, {"attachment", "{\"name\":\"a\"}"}, {"target_id", "77"}};
            EXPECT_EQ(m_Client->m_Dialogs[0].second, expected);
            // From here the test plays the client's part. A completed or abandoned dialog is also
            // closed, while a failed one gets the failure alone, which matches the missing
            // "disappear" in its reports.
            qf::facebook::DialogDelegate* dialog = m_Client->m_DialogDelegate;
            if (c.dialogUrl == "fail") {
                dialog->dialogFailed("stream.publish", {"d", "t", "m"});
            } else {
                if (c.dialogUrl.empty())
                    dialog->dialogNotCompleted(std::nullopt);
                else
                    dialog->dialogCompleted(c.dialogUrl);
                dialog->dialogClosed("stream.publish");
            }
        }
        EXPECT_EQ(delegate.reports, c.reports);
        EXPECT_EQ(agent.fbRequestState, zorb::FacebookAgent::State_None);
    }
}

TEST_F(FacebookAgentTest, TheStoredTokenIsSealedAndWithoutAKeyNothingIsStored)
{
    // The pass without a key comes last because it replaces the fixture's key source, and the loop
    // does not put it back.
    for (bool withKey : {true, false}) {
        SCOPED_TRACE(withKey);
        ForgetStoredToken();
        if (!withKey)
            qf::SealedText::SetKeySource([] { return std::optional<qf::SealedText::Key>(); });
        zorb::FacebookAgent agent;
        agent.initWithAppId("42", &m_Delegate);
        m_Client->m_Answers.push_back(ScriptedFacebookClient::Loaded(R"({"id":"501"})"));
        agent.fbLogin();
        // A missing key affects only what is stored; the session itself still works.
        ASSERT_TRUE(agent.isConnected());

        std::ifstream in(DefaultsPath());
        const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Searches the raw file, so the plain token would be found under whatever key it had been
        // written.
        EXPECT_EQ(file.find("scripted-token"), std::string::npos) << file;
        // Drops the loaded defaults, so the value checked next comes from the file.
        qf::UserDefaults::ResetStandardUserDefaults();
        const std::optional<std::string> stored =
            qf::UserDefaults::StandardUserDefaults().StringForKey(zorb::FacebookAgent::kAccessTokenKey);
        EXPECT_EQ(stored.has_value(), withKey);
        if (stored) {
            EXPECT_EQ(qf::SealedText::Open(TestKey(), qf::CString(stored->c_str()))->c_str(),
                      std::string("scripted-token"));
        }
    }
}

// An extension must replace both the stored token and its expiry, and a refusal must leave both as
// they were.
TEST_F(FacebookAgentTest, AnExtensionRenewsTheStoredTokenAndAFailedOneLeavesTheOld)
{
    struct Case {
        const char* name;
        std::optional<std::pair<std::string, double>> renewed;
    };
    // About 25 hours ahead (3600 + 86400 = 90000 seconds) against one hour for the first expiry,
    // so an expiry that was not renewed cannot pass for the new one.
    const double later = InAnHour() + 86400.0;
    const Case cases[] = {
        {"extended", std::make_pair(std::string("tok-2"), later)},
        {"refused", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetStoredToken();
        const double expiry = InAnHour();
        StoreToken(Sealed("tok-1"), expiry);
        RecordingAgentDelegate delegate;
        zorb::FacebookAgent agent;
        agent.initWithAppId("42", &delegate);
        // Finishes the login that the restored token started, so that clearing the reports leaves
        // only what the extension causes.
        m_Client->AnswerPending(ScriptedFacebookClient::Loaded(R"({"id":"501"})"));
        delegate.reports.clear();

        agent.extendAccessToken();
        ASSERT_EQ(m_Client->m_Extensions, 1);
        // An empty optional makes the client report a refusal, on which the agent must not call
        // storeAuthData.
        m_Client->AnswerExtension(c.renewed);

        // What a later launch restores.
        qf::UserDefaults::ResetStandardUserDefaults();
        qf::UserDefaults& defaults = qf::UserDefaults::StandardUserDefaults();
        const std::optional<std::string> stored = defaults.StringForKey(zorb::FacebookAgent::kAccessTokenKey);
        ASSERT_TRUE(stored.has_value());
        const std::optional<qf::CString> opened = qf::SealedText::Open(TestKey(), qf::CString(stored->c_str()));
        ASSERT_TRUE(opened.has_value()) << "the stored token stays sealed";
        EXPECT_EQ(std::string(opened->c_str()), c.renewed ? c.renewed->first : "tok-1");
        // Compared exactly, so the expiry has to come back from the stored defaults without any
        // rounding.
        EXPECT_EQ(defaults.DoubleForKey(zorb::FacebookAgent::kExpirationDateKey), c.renewed ? c.renewed->second : expiry);
        EXPECT_TRUE(delegate.reports.empty()) << "an extension is reported to no one";
        EXPECT_TRUE(agent.isConnected());
    }
}

TEST_F(FacebookAgentTest, NoExtensionIsAskedWithoutALiveSession)
{
    m_Agent.initWithAppId("42", &m_Delegate);
    m_Agent.extendAccessToken();
    // The agent stops before asking the client, because with no stored token the session is not
    // valid.
    EXPECT_EQ(m_Client->m_Extensions, 0);
    EXPECT_FALSE(qf::UserDefaults::StandardUserDefaults().HasKey(zorb::FacebookAgent::kAccessTokenKey));
}

// Takes one agent through resume, extension, logout and a new login with logging on, then searches
// the whole output for the tokens used.
TEST_F(FacebookAgentTest, NoLogLineCarriesTheAccessToken)
{
    zorb::SetDebugOutputEnabled(true);
    zt::ConsoleText console;
    // Both planted tokens begin with "sekrit", so a single search finds either; the fresh login
    // uses the client's "scripted-token", which is searched for separately.
    StoreToken(Sealed("sekrit-resumed"), InAnHour());
    m_Agent.initWithAppId("42", &m_Delegate);
    m_Client->AnswerPending(ScriptedFacebookClient::Loaded(R"({"id":"501","name":"Ada"})"));
    m_Agent.extendAccessToken();
    m_Client->AnswerExtension(std::make_pair(std::string("sekrit-extended"), InAnHour()));
    m_Agent.fbLogout(false);
    m_Client->m_Answers.push_back(ScriptedFacebookClient::Loaded(R"({"id":"501"})"));
    m_Agent.fbLogin();
    zorb::SetDebugOutputEnabled(false);

    // These lines must be present: on an empty capture the searches for the tokens would pass
    // without proving anything.
    EXPECT_NE(console.m_Text.find("Resume: Access Token: (set)"), std::string::npos) << console.m_Text;
    EXPECT_NE(console.m_Text.find("Login: Access Token: (set)"), std::string::npos);
    EXPECT_EQ(console.m_Text.find("sekrit"), std::string::npos) << console.m_Text;
    EXPECT_EQ(console.m_Text.find("scripted-token"), std::string::npos) << console.m_Text;
}

} // namespace
