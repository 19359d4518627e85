// The automatic log-in over its ways in: the cached token, the server's
// token, the anonymous id with and without the back-end log-in, the server's
// bypass and switches, the fallbacks and their error outcome, cancelling,
// and two auto-logins at once.
#include "zorb/core/AutoLoginChain.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SocialEntries.h"

#include "SocialChainTesting.h"
#include "TestProcess.h"
#include "ZorbChainHarness.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace auto_login_test {

using zorb::Value;
using WireAnswer = zt::ScriptedZorbWire::Answer;
using SocialAnswer = zt::FakeZorbSocial::Answer;


// Drives the automatic log-in against scripted answers and checks what comes out. The wire answers
// the requests for the latest id, the server's token and the anonymous id, while the fake social
// side answers the identity log-ins and records each call. The tests set the previous id, the
// cached values and the switches before starting a chain, because its constructor reads them. They
// then run the harness until an event under the chain's request id has gone to every owner, and
// compare events, log-in calls and the final user id.
Value LatestId(const char* uid, bool byPass = false, bool isAnon = false)
{
    Value answer = Value::MakeDictionary();
    if (uid)
        answer.SetText("uid", uid);
    answer.Set("byPass", Value::MakeBool(byPass));
    answer.Set("isAnon", Value::MakeBool(isAnon));
    answer.SetText("resultCode", "0");
    return answer;
}

SocialAnswer LoggedIn(const char* confluoId)
{
    // "RENEWED" differs from the "CACHED" token the tests start with, so a test can see whether a
    // log-in replaced the kept token.
    return {169, zt::LoginAnswer("11", confluoId, "RENEWED")};
}

// Events under `requestId` that went to every owner.
std::vector<int> ToAllOwners(const zt::ZorbChainHarness& chains, int requestId)
{
    // The order of sending is kept, so a comparison also checks which event came first.
    std::vector<int> events;
    for (const auto& event : chains.core.sink.events)
        if (event.requestId == requestId && event.route == 'a')
            events.push_back(event.event);
    return events;
}

// One way through the chain. An empty optional among the answers leaves that request unscripted,
// and latestId also says whether the latest id may be asked for at all. The logins are used up in
// order, one for each token tried.
struct Row {
    const char* name;
    const char* previousId;
    std::optional<std::string> cachedId;
    std::optional<std::string> cachedToken;
    bool socialAuthentication;
    bool loginDisabled;
    std::optional<WireAnswer> latestId;
    std::optional<WireAnswer> serverToken;
    std::optional<WireAnswer> anonymousId;
    std::deque<SocialAnswer> logins;
    // Each event expected under the request id, in order: 119 is success, 120 success with another
    // identity, 121 the error.
    std::vector<int> events;
    std::vector<std::string> loginCalls;
    std::string finalId;
};

// Runs each row through a fresh harness. The row where both tokens fail walks the longest way: 22
// is the latest id but 21 is cached, so the server's token is asked for and refused, the cached
// one is refused too, and the anonymous id 31 is fetched. With social authentication off the chain
// then ends in state 16, which gives 121 although there is a user id.
TEST(CRAutoLogin, EachWayInAndItsFallbacks)
{
    const Value token = zt::TextsValue({{"encryptedToken", "SERVER"}});
    // The anonymous id is the whole answer, a plain text, where the latest id comes in a
    // dictionary under "uid".
    const WireAnswer anonymous{164, Value::MakeText("31")};
    const std::vector<Row> rows = {
        {"the latest id is the cached one: the cached token", "21", "21", "CACHED", false, false,
         WireAnswer{166, LatestId("21")}, std::nullopt, std::nullopt, {LoggedIn("21")}, {119},
         {"AuthenticateKotanUser(21,CACHED)"}, "21"},
        {"another latest id: the server's token first", "21", "21", "CACHED", false, false,
         WireAnswer{166, LatestId("22")}, WireAnswer{268, token}, std::nullopt, {LoggedIn("22")}, {120},
         {"AuthenticateKotanUser(22,SERVER)"}, "22"},
        {"bypass with a cached token: the cached token and id", "21", "21", "CACHED", false, false,
         WireAnswer{166, LatestId("99", true)}, std::nullopt, std::nullopt, {LoggedIn("21")}, {119},
         {"AuthenticateKotanUser(21,CACHED)"}, "21"},
        // A previous id "0" is nobody: a new id is no change of identity.
        {"bypass without a cached token: an anonymous id", "0", std::nullopt, std::nullopt, false, false,
         WireAnswer{166, LatestId(nullptr, true)}, std::nullopt, anonymous, {}, {119}, {}, "31"},
        {"log-in switched off: an anonymous id at once", "0", "21", "CACHED", false, true, std::nullopt,
         std::nullopt, anonymous, {}, {119}, {}, "31"},
        {"an anonymous latest id without social authentication", "41", std::nullopt, std::nullopt, false, false,
         WireAnswer{166, LatestId("41", false, true)}, std::nullopt, std::nullopt, {}, {119}, {}, "41"},
        {"both tokens fail once each: the anonymous fallback is an error", "21", "21", "CACHED", false, false,
         WireAnswer{166, LatestId("22")}, WireAnswer{268, token}, anonymous, {{168, Value()}, {168, Value()}},
         {121}, {"AuthenticateKotanUser(22,SERVER)", "AuthenticateKotanUser(22,CACHED)"}, "31"},
        {"no token at all and the back-end log-in of the fallback succeeds: still an error", "21", std::nullopt,
         std::nullopt, true, false, WireAnswer{166, LatestId("22")}, WireAnswer{269, Value()}, anonymous, {}, {121},
         {}, "31"},
        {"unavailable while asking for the latest id", "21", "21", "CACHED", false, false, WireAnswer{57, Value()},
         std::nullopt, std::nullopt, {}, {57, 121}, {}, "21"},
        {"a latest id without its id", "21", "21", "CACHED", false, false, WireAnswer{166, LatestId(nullptr)},
         std::nullopt, std::nullopt, {}, {121}, {}, "21"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        zt::ZorbChainHarness chains;
        zt::SetSocialAuthentication(row.socialAuthentication);
        if (row.loginDisabled)
            zorb::UpdateIfNewer_VeloraLoginDisabled(true, chains.core.now);
        // Must be set before the chain is built, as its constructor copies this id and later
        // compares it with the final one to choose between 119 and 120.
        zorb::mtxUserInfo().m_VNUID = row.previousId;
        chains.social.cachedConfluoId = row.cachedId;
        chains.social.cachedEncryptedToken = row.cachedToken;
        if (row.latestId)
            chains.core.wire.answers[zorb::MTX_STATE_GETLATESTVNUID] = *row.latestId;
        if (row.serverToken)
            chains.core.wire.answers[zorb::MTX_STATE_GET_ENCRYPTED_TOKEN] = *row.serverToken;
        if (row.anonymousId)
            chains.core.wire.answers[zorb::MTX_STATE_GETANONVNUID] = *row.anonymousId;
        // The keys are wire states, so 57 here has nothing to do with the event 57 that answers
        // the row for an unavailable server.
        chains.core.wire.answers[54] = {282, zt::TextsValue({{"ruckusUserId", "R1"}})};
        chains.core.wire.answers[57] = {286, zt::TextsValue({{"sessionKey", "K"}})};
        chains.core.wire.answers[47] = {254, Value()};
        chains.social.answers["AuthenticateKotanUser"] = row.logins;
        chains.social.answers["GetAuthToken"] = {{270, zt::TextsValue({{"authToken", "A"}, {"uid", "22"}})}};
        // Keeps the uid of this answer in step with the user who logs in: 22 in the row that ends
        // as 22, and 21 in the other rows with log-ins.
        if (!row.logins.empty() && row.finalId != "22")
            chains.social.answers["GetAuthToken"] = {{270, zt::TextsValue({{"authToken", "A"}, {"uid", "21"}})}};

        const int requestId = zorb::AutoLogin();
        // The id is published as soon as the chain starts, not when its first answer arrives.
        EXPECT_EQ(zorb::GetAutoLoginRequestId(), requestId);
        ASSERT_TRUE(chains.RunUntil([&] { return !ToAllOwners(chains, requestId).empty(); }));
        // The condition never holds, so this just lets the chains run on a little. An event too
        // many would then show up in the comparison below, as would the 121 that follows 57.
        chains.RunUntil([] { return false; }, 5);
        EXPECT_EQ(ToAllOwners(chains, requestId), row.events);
        // Only the identity log-ins are of interest; each recorded call shows the id and token it
        // was made with, so the order of the fallbacks can be checked.
        std::vector<std::string> loginCalls;
        for (const std::string& call : chains.social.calls)
            if (call.rfind("AuthenticateKotanUser(", 0) == 0)
                loginCalls.push_back(call);
        EXPECT_EQ(loginCalls, row.loginCalls);
        EXPECT_EQ(zorb::mtxUserInfo().m_VNUID, row.finalId);
        const std::vector<int> sent = chains.core.wire.SentStates();
        // State 5 is the request for the latest id. The row with the log-in switched off has no
        // answer for it and must not send it.
        const bool askedLatest = std::find(sent.begin(), sent.end(), 5) != sent.end();
        EXPECT_EQ(askedLatest, row.latestId.has_value());
        // The progress log goes out with a result that is a dictionary;
        // an anonymous id's text goes out as it came.
        const Value result = zt::DataUnder(chains, requestId);
        if (result.IsDictionary()) {
            ASSERT_NE(result.Find("log"), nullptr);
            EXPECT_GT(result.Find("log")->Size(), 0u);
        } else {
            EXPECT_EQ(result.AsText(), row.finalId);
        }
        EXPECT_EQ(zorb::GetAutoLoginRequestId(), -1);
        // The rows share one process, so the entries are reset before the next row builds its
        // harness.
        zorb::ResetSocialEntries();
    }
}

// With social authentication off, an anonymous latest id ends the chain after a single request.
// The server's dictionary is passed on as the result, so its "uid" can still be read, and the
// logging-in count must be back at 0.
TEST(CRAutoLogin, AnAnonymousLatestIdResultIsTheLatestIdAnswer)
{
    zt::ZorbChainHarness chains;
    zt::SetSocialAuthentication(false);
    chains.core.wire.answers[zorb::MTX_STATE_GETLATESTVNUID] = {166, LatestId("41", false, true)};
    const int requestId = zorb::AutoLogin();
    ASSERT_TRUE(chains.RunUntil([&] { return !ToAllOwners(chains, requestId).empty(); }));
    EXPECT_EQ(zt::DataUnder(chains, requestId).TextOf("uid"), "41");
    EXPECT_EQ(zorb::GetIsLoggingInCount(), 0);
    zorb::ResetSocialEntries();
}

// The run property "ZorbAutoLogin" of 0 starts the run logged out at once,
// without asking the server and without the kept token; any other value
// leaves the automatic log-in as it is.
TEST(CRAutoLogin, TheRunPropertySwitchesTheAutomaticLogInOff)
{
    // Each case starts with user 21 and a kept token. With "0" the anonymous id 31 replaces 21,
    // which makes it 120; with "1" the latest id matches the cached one and the log-in as 21 gives
    // 119.
    struct Case {
        const char* value;
        bool askedLatest;
        std::vector<std::string> loginCalls;
        std::string finalId;
        int event;  // 120: another identity than the previous run's
        const char* keptToken;
    };
    const Case cases[] = {
        {"0", false, {}, "31", 120, "CACHED"},
        {"1", true, {"AuthenticateKotanUser(21,CACHED)"}, "21", 119, "RENEWED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // A child process keeps the property override away from the other tests.
        zt::RunInChildProcess([&c] {
            // Set before the platform is first asked for in this process, so the override is in
            // place by then.
            qf::PlatformSettings::Get().m_PropertyOverrides = {{"ZorbAutoLogin", c.value}};
            ASSERT_NE(qf::Platform::GetPlatform(), nullptr);
            zt::ZorbChainHarness chains;
            zt::SetSocialAuthentication(false);
            zorb::mtxUserInfo().m_VNUID = "21";
            chains.social.cachedConfluoId = "21";
            chains.social.cachedEncryptedToken = "CACHED";
            // Scripted in both cases, so if the switched-off run does not ask for the latest id,
            // that is the chain's choice and not a lack of an answer.
            chains.core.wire.answers[zorb::MTX_STATE_GETLATESTVNUID] = {166, LatestId("21")};
            chains.core.wire.answers[zorb::MTX_STATE_GETANONVNUID] = {164, Value::MakeText("31")};
            chains.social.answers["AuthenticateKotanUser"] = {LoggedIn("21")};
            chains.social.answers["GetAuthToken"] = {{270, zt::TextsValue({{"authToken", "A"}, {"uid", "21"}})}};
            const int requestId = zorb::AutoLogin();
            ASSERT_TRUE(chains.RunUntil([&] { return !ToAllOwners(chains, requestId).empty(); }));
            EXPECT_EQ(ToAllOwners(chains, requestId), std::vector<int>{c.event});
            const std::vector<int> sent = chains.core.wire.SentStates();
            EXPECT_EQ(std::find(sent.begin(), sent.end(), 5) != sent.end(), c.askedLatest);
            std::vector<std::string> loginCalls;
            for (const std::string& call : chains.social.calls)
                if (call.rfind("AuthenticateKotanUser(", 0) == 0)
                    loginCalls.push_back(call);
            EXPECT_EQ(loginCalls, c.loginCalls);
            EXPECT_EQ(zorb::mtxUserInfo().m_VNUID, c.finalId);
            // "CACHED" shows that the switched-off run cleared nothing, so a later run can still
            // use the token; "RENEWED" comes from the answer of the log-in that took place.
            EXPECT_EQ(chains.social.cachedEncryptedToken, std::optional<std::string>(c.keptToken));
            zorb::ResetSocialEntries();
        });
    }
}

// Cancels while the chain waits in state 8 for the cached token's log-in. The chain must then end
// with the cancelled event alone, without success or error events under its id.
TEST(CRAutoLogin, CancellingWhileTheLogInRunsCancelsItAndEndsWith122)
{
    zt::ZorbChainHarness chains;
    zt::SetSocialAuthentication(false);
    chains.social.cachedConfluoId = "21";
    chains.social.cachedEncryptedToken = "CACHED";
    zorb::mtxUserInfo().m_VNUID = "21";
    chains.core.wire.answers[zorb::MTX_STATE_GETLATESTVNUID] = {166, LatestId("21")};
    // The identity log-in is never answered.
    const int requestId = zorb::AutoLogin();
    // The first social call shows that the log-in is under way, so the cancel meets a pending
    // request and not one about to be sent.
    ASSERT_TRUE(chains.RunUntil([&] { return !chains.social.calls.empty(); }));
    zorb::ChainedRequestManager::getInstance().cancelChainedRequest(requestId);
    ASSERT_TRUE(chains.RunUntil([&] { return !ToAllOwners(chains, requestId).empty(); }));
    EXPECT_EQ(ToAllOwners(chains, requestId), (std::vector<int>{122}));
    // Only the anonymous log-in of the forced log-out still holds a count
    // of its own: none of the auto-login's or its log-in's are left.
    EXPECT_EQ(zorb::GetIsLoggingInCount(), 0);
    // The cancelled outcome stops the renewal timer after the forced log-out, and does so once.
    EXPECT_EQ(chains.social.renewTimerStops, 1);
    // The log-in that was cancelled along with the chain must not report an error of its own to
    // anyone.
    for (const auto& event : chains.core.sink.events)
        EXPECT_NE(event.event, zorb::Event_AuthenticateVeloraUserError);
    zorb::ResetSocialEntries();
}

// Starts two chains under chosen ids to check the comparison in ClearPublishedId: the end of 700
// must leave the published 701 in place, and only the end of 701 may set it back to -1.
TEST(CRAutoLogin, OnlyThePublishedAutoLoginClearsThePublishedId)
{
    zt::ZorbChainHarness chains;
    zt::SetSocialAuthentication(false);
    // A refused latest id ends a chain after one request, which keeps both runs short.
    chains.core.wire.answers[zorb::MTX_STATE_GETLATESTVNUID] = {167, Value()};
    chains.Start(std::make_unique<zorb::CRAutoLogin>(), 700, 119, 121);
    chains.Start(std::make_unique<zorb::CRAutoLogin>(), 701, 119, 121);
    // The second start has overwritten 700 while that chain still runs.
    EXPECT_EQ(zorb::GetAutoLoginRequestId(), 701);
    // The earlier one ends first; the later one still runs.
    ASSERT_TRUE(chains.RunUntil([&] { return !ToAllOwners(chains, 700).empty(); }));
    // Makes sure the two ends are apart; if both had finished, the next check would say nothing
    // about the first one.
    EXPECT_TRUE(ToAllOwners(chains, 701).empty());
    EXPECT_EQ(zorb::GetAutoLoginRequestId(), 701);
    ASSERT_TRUE(chains.RunUntil([&] { return !ToAllOwners(chains, 701).empty(); }));
    EXPECT_EQ(zorb::GetAutoLoginRequestId(), -1);
    zorb::ResetSocialEntries();
}

} // namespace auto_login_test
