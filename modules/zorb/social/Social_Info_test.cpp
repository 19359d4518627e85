// The social state's events, the last Facebook user, the session key's
// renewal, friend lists and the friends leaderboard, over the core harness.
#include "zorb/social/Social_Info.h"
#include "zorb/social/GoogleAgent.h"

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/ValueArchive.h"

#include "facebook/Facebook.h"

#include "qf/Platform.h"
#include "qf/SealedText.h"
#include "qf/UserDefaults.h"

#include "ConsoleText.h"
#include "ScriptedFacebookClient.h"
#include "ZorbChainHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using qf::facebook::scripted::ScriptedFacebookClient;

// Drives the social state with a scripted Facebook client and checks what comes out: numbered
// events in the recording sink, the stored last user, queued requests and the state's own fields.
// The fixture installs a client factory that leaves each new client in m_Client, so a test calls
// initSocial before it scripts answers or outcomes through that pointer. It then works the agent
// or calls the delegate methods directly and reads the events. The sink, the harness flags and the
// global request parameters outlive a single case, so the loops clear them, set them again or
// compare with a count taken beforehand.
class SocialInfo : public ::testing::Test {
protected:
    // The harness is built from the temporary directory, so m_Root has to stay declared before
    // m_Chains: members are initialised in the order of their declaration, not of this list.
    SocialInfo() : m_Root(zt::MakeTempDir("social-info")), m_Chains(m_Root)
    {
        qf::SealedText::Key key{};
        key.fill(3);
        // The key is captured by value because the source is called long after this constructor's
        // local variable is gone.
        qf::SealedText::SetKeySource([key] { return std::optional<qf::SealedText::Key>(key); });
        ForgetStoredToken();
        qf::facebook::SetClientFactory([this](const qf::String& appId, qf::facebook::SessionDelegate& session) {
            auto client = std::make_unique<ScriptedFacebookClient>(qf::StringToCString(appId).c_str(), session);
            // Only a plain pointer is kept while the ownership goes to the caller. It is good for
            // as long as that client lives, and the next client made replaces it.
            m_Client = client.get();
            return client;
        });
    }
    ~SocialInfo() override
    {
        // The factory captures this fixture, so it has to be taken out before the fixture is gone.
        // The key source and the standard defaults are shared as well and would otherwise reach
        // the next test.
        qf::facebook::SetClientFactory({});
        qf::SealedText::SetKeySource({});
        qf::UserDefaults::ResetStandardUserDefaults();
    }

    // Each case starts without the token an earlier login stored.
    static void ForgetStoredToken()
    {
        // The file goes before the reset, so that defaults read afterwards cannot find the token
        // in it again.
        std::filesystem::remove(std::string(qf::Platform::GetDocumentPathStatic().c_str()) + "/" +
                                qf::UserDefaults::kFileName);
        qf::UserDefaults::ResetStandardUserDefaults();
    }
    std::string PrevPath() const { return zorb::GetPreferenceFolder(false) + "/prevfbuid"; }
    void WritePrev(const std::vector<uint8_t>& bytes) const
    {
        // An output stream does not create missing folders, and the preference folder need not
        // exist before the first save. If it does exist, this call changes nothing.
        std::filesystem::create_directories(zorb::GetPreferenceFolder(false));
        std::ofstream(PrevPath(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          std::streamsize(bytes.size()));
    }
    // Returns copies in the order of sending, so the result stays usable when the sink records
    // more events or is cleared.
    std::vector<zt::RecordingZorbSink::Event> EventsNumbered(int number) const
    {
        std::vector<zt::RecordingZorbSink::Event> found;
        for (const auto& event : m_Chains.core.sink.events)
            if (event.event == number)
                found.push_back(event);
        return found;
    }
    // Logs in through the agent with the scripted authorisation.
    void LogInToFacebook(zorb::Social_Info& info, const char* id)
    {
        info.fbLoginRequestId = 41;
        // The answer is queued before fbLogin because the agent asks for the user's record during
        // the login. For "501" the text becomes {"id":"501","first_name":"Ada","last_name":"Q"}.
        m_Client->m_Answers.push_back(ScriptedFacebookClient::Loaded(std::string(R"({"id":")") + id +
                                                                     R"(","first_name":"Ada","last_name":"Q"})"));
        info.facebookAgent()->fbLogin();
    }

    std::string m_Root;
    zt::ZorbChainHarness m_Chains;
    // Borrowed, and null until a client has been made.
    ScriptedFacebookClient* m_Client = nullptr;
};

// Logs in as user 501 over four states of the stored file. Whether the file was written is read
// from its modification time, which is first set a day back: a write moves it, and a file left
// alone keeps it.
TEST_F(SocialInfo, AFacebookLoginSendsItsEventAndRewritesTheLastUserOnlyWhenItChanged)
{
    struct Case {
        const char* name;
        // Without a value the file is absent when the login starts.
        std::optional<std::vector<uint8_t>> before;
        bool rewritten;
    };
    const Case cases[] = {
        {"no file", std::nullopt, true},
        {"the same user", zorb::ArchiveValue(zorb::Value::MakeText("501")), false},
        {"another user", zorb::ArchiveValue(zorb::Value::MakeText("777")), true},
        {"a damaged file", std::vector<uint8_t>{0x13, 0x37, 0x00, 0x42}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetStoredToken();
        std::filesystem::remove(PrevPath());
        const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
        if (c.before) {
            WritePrev(*c.before);
            // Set after the write, since writing moves the time to the present.
            std::filesystem::last_write_time(PrevPath(), old);
        }
        // The sink is not cleared between the cases, so each one looks for exactly one event more
        // than it found.
        const size_t before = m_Chains.core.sink.events.size();
        zorb::Social_Info info;
        info.initSocial("42");
        LogInToFacebook(info, "501");

        ASSERT_EQ(m_Chains.core.sink.events.size(), before + 1);
        const zt::RecordingZorbSink::Event& sent = m_Chains.core.sink.events.back();
        EXPECT_EQ(sent.event, 68);
        EXPECT_EQ(sent.requestId, 41);
        EXPECT_EQ(sent.data.Find("userInfo")->TextOf("id"), "501");
        EXPECT_EQ(sent.data.Find("facebookUser")->TextOf("facebookId"), "501");
        EXPECT_EQ(info.fbuid, "501");
        EXPECT_TRUE(info.isConnected);
        EXPECT_EQ(info.loadPrevFBUid(), std::optional<std::string>("501"));
        // This holds for the absent file too: the one the login creates carries the present time,
        // which differs from the time a day back.
        EXPECT_EQ(std::filesystem::last_write_time(PrevPath()) != old, c.rewritten);
    }
}

// Each outcome runs twice, and only renewToken differs: a cancellation gives 71 and a failure 69
// with the flag off, and neither gives an event with it on.
TEST_F(SocialInfo, LoginFailuresAndCancellationsAreReportedUnlessTheSessionKeyRenews)
{
    struct Case {
        ScriptedFacebookClient::Authorise outcome;
        bool renewing;
        std::vector<int> events;
    };
    const Case cases[] = {
        {ScriptedFacebookClient::Authorise::Cancel, false, {71}},
        {ScriptedFacebookClient::Authorise::Fail, false, {69}},
        {ScriptedFacebookClient::Authorise::Cancel, true, {}},
        {ScriptedFacebookClient::Authorise::Fail, true, {}},
    };
    for (const Case& c : cases) {
        // Joins the outcome and the flag into one number for the failure message: an outcome of
        // value 1 while renewing shows as 11.
        SCOPED_TRACE(int(c.outcome) * 10 + c.renewing);
        ForgetStoredToken();
        m_Chains.core.sink.events.clear();
        zorb::Social_Info info;
        info.initSocial("42");
        // The flag has to be set before fbLogin, because the outcome is reported within that call.
        info.renewToken = c.renewing;
        info.fbLoginRequestId = 43;
        m_Client->m_AuthoriseOutcome = c.outcome;
        info.facebookAgent()->fbLogin();
        EXPECT_EQ(m_Chains.Events(), c.events);
        // The empty lists are ruled out first, since there is no first element to look at in them.
        if (!c.events.empty() && c.events[0] == 69) {
            EXPECT_EQ(m_Chains.core.sink.events[0].requestId, 43);
            EXPECT_EQ(m_Chains.core.sink.events[0].data.TextOf("errorType"), "Facebook Connection Error");
            EXPECT_EQ(m_Chains.core.sink.events[0].data.TextOf("errorCode"), "-1003");
        }
    }
}

TEST_F(SocialInfo, FriendsOfTheNetworkAreSentWhileTheIdentityModuleIsNotStarted)
{
    m_Chains.social.started = false;
    zorb::Social_Info info;
    info.initSocial("42");
    LogInToFacebook(info, "501");
    // The friends event takes this id, 44, and not the 41 that LogInToFacebook gave to the login.
    info.setRequestId(44);
    // The second friend has nothing but an id and still has to be counted, both in the event and
    // in fbFriendsArray.
    m_Client->m_Answers.push_back(
        ScriptedFacebookClient::Loaded(R"({"data":[{"id":"7","first_name":"Bo"},{"id":"8"}]})"));
    info.facebookAgent()->getFriends();

    // Filtered by number, because the login has already left an event of its own in the sink.
    const auto sent = EventsNumbered(79);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].requestId, 44);
    ASSERT_EQ(sent[0].data.Find("friendsList")->Elements().size(), 2u);
    EXPECT_EQ(sent[0].data.Find("friendsList")->Elements()[0].TextOf("facebookId"), "7");
    ASSERT_TRUE(info.fbFriendsArray);
    EXPECT_EQ(info.fbFriendsArray->size(), 2u);
    EXPECT_TRUE(info.fbFriendsLastUpdatedTime);
}

// Both ways of publishing end in one result event: 148 for success, 149 for failure and 150 for a
// dialog that was not completed. The dialog adds 77 when it is shown and 78 when it ends without a
// failure.
TEST_F(SocialInfo, PublishingOutcomesReachTheGameAsTheirEvents)
{
    struct Case {
        const char* name;
        bool direct;
        const char* outcome;  // a dialog's: "done", "not done", "fail"; a request's: "loaded", "fail"
        std::vector<int> events;
    };
    const Case cases[] = {
        {"dialog completed", false, "done", {77, 78, 148}},
        {"dialog not completed", false, "not done", {77, 78, 150}},
        {"dialog failed", false, "fail", {77, 149}},
        {"published directly", true, "loaded", {148}},
        {"direct publication failed", true, "fail", {149}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetStoredToken();
        zorb::Social_Info info;
        info.initSocial("42");
        info.setRequestId(46);
        // Cleared after initSocial, because the whole list of events is compared below.
        m_Chains.core.sink.events.clear();
        const std::string failed = "fail";
        if (c.direct) {
            info.facebookAgent()->publishFeedDirectly("{}", zorb::Value());
            // A direct publication shows no dialog. It stays pending until the test answers it, so
            // its only event is the result.
            m_Client->AnswerPending(failed == c.outcome ? ScriptedFacebookClient::Failed({"d", "t", "m"})
                                                        : ScriptedFacebookClient::Loaded(R"({"id":"9"})"));
        } else {
            info.facebookAgent()->publishFeed("{}", zorb::Value(), std::nullopt);
            // The dialog is shown within publishFeed, so its delegate must be known by now. The
            // assertion stops the test before a null pointer is used.
            qf::facebook::DialogDelegate* dialog = m_Client->m_DialogDelegate;
            ASSERT_NE(dialog, nullptr);
            if (failed == c.outcome) {
                dialog->dialogFailed("stream.publish", {"d", "t", "m"});
            } else {
                // The client gives the result first and the closing second, while the game is
                // expected to get 78 ahead of 148 or 150.
                if (std::string("done") == c.outcome)
                    dialog->dialogCompleted("fbconnect://success?post_id=1_2");
                else
                    dialog->dialogNotCompleted(std::nullopt);
                dialog->dialogClosed("stream.publish");
            }
        }
        EXPECT_EQ(m_Chains.Events(), c.events);
        // Only the results, numbered from 148, answer the request and carry its id 46. The
        // dialog's 77 and 78 carry -1.
        for (const auto& event : m_Chains.core.sink.events)
            EXPECT_EQ(event.requestId, event.event >= 148 ? 46 : -1) << event.event;
    }
}

TEST_F(SocialInfo, ContactsReachTheGameOrTheIdentityModuleAndAFailureCarriesItsCode)
{
    std::vector<zorb::GoogleUser> contacts(2);
    contacts[0].title = "Ada";
    contacts[0].email = "ada@mail.example";
    contacts[1].title = "Bo";
    zorb::ChainedRequestManager& manager = zorb::ChainedRequestManager::getInstance();
    // The flag chooses the way: without the identity module the contacts go out at once in event
    // 240, with it they start one request chain and send nothing yet.
    for (bool started : {false, true}) {
        SCOPED_TRACE(started);
        m_Chains.social.started = started;
        m_Chains.core.sink.events.clear();
        zorb::Social_Info info;
        info.setRequestId(47);
        // A new chain may be active or still waiting to be added, so only the sum of both shows
        // that there is one more.
        const size_t chainsBefore = manager.ActiveCount() + manager.WaitingToAddCount();
        info.contactsFetched(contacts);
        if (started) {
            // The identity module looks them up and answers in its own time.
            EXPECT_TRUE(m_Chains.core.sink.events.empty());
            EXPECT_EQ(manager.ActiveCount() + manager.WaitingToAddCount(), chainsBefore + 1);
        } else {
            ASSERT_EQ(m_Chains.Events(), std::vector<int>{240});
            const auto& sent = m_Chains.core.sink.events[0];
            EXPECT_EQ(sent.requestId, 47);
            const zorb::Value* list = sent.data.Find("contactsList");
            ASSERT_TRUE(list && list->Elements().size() == 2u);
            EXPECT_EQ(list->Elements()[0].TextOf("email"), "ada@mail.example");
            EXPECT_EQ(list->Elements()[1].TextOf("title"), "Bo");
        }
    }
    // Lets the chain of the second round finish, so that it cannot add events to the part below.
    m_Chains.RunUntilChainsEnd();

    // A missing password fails before any request, with the contacts' code.
    m_Chains.social.started = false;
    m_Chains.core.sink.events.clear();
    zorb::Social_Info info;
    info.setRequestId(48);
    zorb::GoogleAgent agent(std::string("http://127.0.0.1:9"));
    // The agent gets a plain pointer, so info is declared before it and is destroyed after it.
    agent.setDelegate(&info);
    agent.getContacts("me@mail.example", "");
    ASSERT_TRUE(m_Chains.RunUntil([this] { return !EventsNumbered(241).empty(); }));
    const auto failed = EventsNumbered(241);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].requestId, 48);
    // The type is the same text as for a failed Facebook login. Only the code tells the two apart,
    // -1008 here and -1003 there.
    EXPECT_EQ(failed[0].data.TextOf("errorType"), "Facebook Connection Error");
    EXPECT_EQ(failed[0].data.TextOf("errorCode"), "-1008");
    EXPECT_TRUE(EventsNumbered(240).empty());
}

TEST_F(SocialInfo, TheSessionKeyRenewalNamesTheAccountsOrTheDevicesAuthMethod)
{
    const std::pair<bool, const char*> cases[] = {{true, "confluo"}, {false, "confluo_device"}};
    for (const auto& [loggedIn, method] : cases) {
        SCOPED_TRACE(method);
        m_Chains.social.loggedIn = loggedIn;
        zorb::Social_Info info;
        zorb::SocialUser user;
        user.vnmobileUserId = "7007";
        // The request's values come from these two calls: the token auth-1 and the user id 7007
        // from the login, 9001 from the back-end's answer.
        info.didLoginToSocialNetworkWithAppUserId("app-1", "auth-1", user);
        ASSERT_TRUE(info.didReceiveGetUserIndirectWithRuckusUserID("9001", "7007"));
        // Emptied so that the wait below cannot be satisfied by the authMethod the previous case
        // left behind.
        zorb::GetGlobalRequestParams() = zorb::Value::MakeDictionary();
        info.getToken();
        ASSERT_TRUE(m_Chains.RunUntil([] { return zorb::GetGlobalRequestParams().Find("authMethod") != nullptr; }));
        const zorb::Value& params = zorb::GetGlobalRequestParams();
        EXPECT_EQ(params.TextOf("authMethod"), method);
        EXPECT_EQ(params.TextOf("authParams"), "auth-1");
        EXPECT_EQ(params.TextOf("confluoUserId"), "7007");
        EXPECT_EQ(params.TextOf("ruckusUserId"), "9001");
        // The test is about the parameters only, so the chain is cancelled once they are seen and
        // is given time to end before the next case starts another.
        zorb::ChainedRequestManager::getInstance().cancelAllChainedRequests();
        m_Chains.RunUntilChainsEnd();
    }
    m_Chains.social.loggedIn = false;
}

TEST_F(SocialInfo, TheSessionKeyRenewsAMinuteBeforeItsLifetimeEnds)
{
    struct Case {
        int lifetime;
        double delay;
    };
    // The cases stand on both sides of the limit: 61 less 60 leaves 1, while 60 stays 60, because
    // taking a minute off would leave no delay at all.
    const Case cases[] = {{3600, 3540}, {61, 1}, {60, 60}, {30, 30}};
    for (const Case& c : cases)
        EXPECT_EQ(zorb::Social_Info::RenewDelayForLifetime(c.lifetime), c.delay) << c.lifetime;

    zorb::Social_Info info;
    zorb::SocialUser user;
    user.vnmobileUserId = "7007";
    info.didLoginToSocialNetworkWithAppUserId("app-1", "auth-1", user);
    ASSERT_TRUE(info.didReceiveGetUserIndirectWithRuckusUserID("9001", "7007"));
    info.resetRenewTokenTimer(3600);
    // With the delay of 3540 seconds, 3539 must change nothing and one second more must start the
    // renewal. The two steps together catch a timer that is a second early or late.
    m_Chains.core.Advance(3539);
    EXPECT_FALSE(info.renewToken);
    EXPECT_TRUE(info.isRenewTokenTimerRunning());
    m_Chains.core.Advance(1);
    EXPECT_TRUE(info.renewToken);
    EXPECT_FALSE(info.isRenewTokenTimerRunning());
    zorb::ChainedRequestManager& manager = zorb::ChainedRequestManager::getInstance();
    EXPECT_EQ(manager.ActiveCount() + manager.WaitingToAddCount(), 1u);
    // Received again, the back-end user ends the renewal.
    ASSERT_TRUE(info.didReceiveGetUserIndirectWithRuckusUserID("9001", "7007"));
    EXPECT_FALSE(info.renewToken);
    // Without a lifetime nothing is scheduled.
    info.resetRenewTokenTimer(0);
    EXPECT_FALSE(info.isRenewTokenTimerRunning());
}

TEST_F(SocialInfo, TheBackEndUserNeedsACurrentSocialUser)
{
    zorb::Social_Info info;
    // Without a signed-in social user there is nobody to attach the ids to, and the call says so
    // by returning false.
    EXPECT_FALSE(info.didReceiveGetUserIndirectWithRuckusUserID("9001", "7007"));
    info.didLoginToSocialNetworkWithAppUserId("app-1", "auth-1", zorb::SocialUser());
    // The key is set by hand because the connected state asks for one besides the current user.
    // The logout below has to remove it again.
    info.setRuxSessionKey("K");
    EXPECT_TRUE(info.didReceiveGetUserIndirectWithRuckusUserID("9001", "7007"));
    EXPECT_EQ(info.getSocialCurrentUserRuckusId(), "9001");
    EXPECT_EQ(info.getSocialCurrentUserAppId(), "app-1");
    EXPECT_TRUE(info.isSocialNetworkConnectedNow());
    info.didLogoutFromSocialNetwork();
    EXPECT_FALSE(info.isSocialNetworkConnectedNow());
    EXPECT_EQ(info.ruxSessionKey(), "");
    EXPECT_EQ(info.getRuckusSocialAuthParams(), "");
}

TEST_F(SocialInfo, TheFriendsLeaderboardKeepsRankedUsersWithARowInRankOrder)
{
    zorb::Social_Info info;
    info.setRequestId(45);
    zorb::Value board = zorb::Value::MakeDictionary();
    const auto row = [](const char* ruckusId, double value, double rank) {
        zorb::Value entry = zorb::Value::MakeDictionary();
        entry.SetText("ruckusUserId", ruckusId);
        entry.Set("value", zorb::Value::MakeNumber(value));
        entry.Set("rank", zorb::Value::MakeNumber(rank));
        entry.SetText("metadata", "m");
        return entry;
    };
    // Rows are keyed by the application user id. The user ranked second is entered first, so the
    // result can only be right if it is sorted by rank.
    board.Set("a", row("11", 500, 2));
    board.Set("b", row("12", 900, 1));
    // Stored under 45, the id of the request in progress, under which the answer looks for it.
    info.setLeaderboard(board, 45);
    std::vector<zorb::SocialUser> users(3);
    users[0].ruckusApplicationUserId = "a";
    // User c has no row in the board and must be left out: three users go in and two come out.
    users[1].ruckusApplicationUserId = "c";
    users[2].ruckusApplicationUserId = "b";
    // Set by hand so that the last check can show that the answer clears it.
    zorb::CoreController::Get().bResponseInPending = true;

    info.didReceiveUserInfo(users, "kotan");

    const auto sent = EventsNumbered(81);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].requestId, 45);
    const auto& kept = sent[0].data.Find("leaderkey")->Elements();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].TextOf("ruckusApplicationUserId"), "b");
    EXPECT_EQ(kept[1].TextOf("ruckusApplicationUserId"), "a");
    // The users were given no such id above, so 12 can only come from the row of b.
    EXPECT_EQ(kept[0].TextOf("ruckusUserId"), "12");
    EXPECT_EQ(kept[0].Find("score")->AsNumber(), 900);
    EXPECT_EQ(kept[1].Find("rank")->AsNumber(), 2);
    EXPECT_EQ(info.getLeaderboard(45), nullptr);
    EXPECT_FALSE(zorb::CoreController::Get().bResponseInPending);
}

TEST_F(SocialInfo, TwoQueuedLeaderboardRequestsMakeTwoStatsRequestsAndEmptyTheQueue)
{
    zorb::Social_Info info;
    zorb::SocialUser me;
    me.ruckusUserId = "9";
    info.didLoginToSocialNetworkWithAppUserId("app-1", "auth-1", me);
    zorb::SocialUser friendWithId;
    friendWithId.ruckusUserId = "12";
    friendWithId.ruckusApplicationUserId = "b";
    info.friendsLeaderboardQueue = {601, 602};
    // The queue may already hold other requests, so only those behind this position are compared.
    const size_t before = zorb::CoreController::Get().requestsQ.size();

    // 600 is the id of the friends request itself. The two stats requests must carry the queued
    // ids 601 and 602 instead.
    info.didReceiveFriendsList({friendWithId}, "kotan", 600);

    std::vector<std::pair<int, int>> queued;
    const auto& requests = zorb::CoreController::Get().requestsQ;
    for (size_t i = before; i < requests.size(); ++i)
        queued.emplace_back(requests[i].State(), requests[i].RequestId());
    EXPECT_EQ(queued, (std::vector<std::pair<int, int>>{{59, 601}, {59, 602}}));
    EXPECT_TRUE(info.friendsLeaderboardQueue.empty());
    // The signed-in user's own id stands first, ahead of the friends' ids.
    EXPECT_EQ(info.friendsList, "9,12");
}

TEST_F(SocialInfo, AnEmptyParameterDictionaryKeepsTheTextAndNoLogLineCarriesIt)
{
    // Without debug output the search for the secret texts would succeed just because nothing was
    // logged.
    zorb::SetDebugOutputEnabled(true);
    zt::ConsoleText console;
    zorb::Social_Info info;
    zorb::Value params = zorb::Value::MakeDictionary();
    params.SetText("rux_session_key", "sekrit-key");
    info.setPostParams(params);
    info.setPostParams(zorb::Value::MakeDictionary());
    info.didLoginToSocialNetworkWithAppUserId("app-1", "sekrit-auth", zorb::SocialUser());
    zorb::SetDebugOutputEnabled(false);

    // Every parameter is followed by an ampersand, the last one too, so the single pair ends in
    // one.
    EXPECT_EQ(info.postParamsData, "rux_session_key=sekrit-key&");
    EXPECT_EQ(console.m_Text.find("sekrit"), std::string::npos) << console.m_Text;
}

} // namespace
