// The back-end log-in and the two renewals, each as a table of scripted
// answers → requests made, the outcome and what the social side was told.
#include "zorb/core/BackendLoginChains.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/ISocialInfo.h"

#include "ZorbChainHarness.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace backend_login_test {

using zorb::Value;
using Answer = zt::ScriptedZorbWire::Answer;

// Every value is stored as text, the numeric ones too, so "3600" and "404" reach the chain as
// strings and it has to convert them itself.
Value Texts(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    Value dictionary = Value::MakeDictionary();
    for (const auto& [key, text] : entries)
        dictionary.SetText(key, text);
    return dictionary;
}

// The found and the created user carry different ids, which lets a row tell which of the two
// requests supplied the id that was cached.
const Value kFound = Texts({{"ruckusUserId", "R1"}});
const Value kCreated = Texts({{"ruckusUserId", "R2"}});
const Value kKey = Texts({{"sessionKey", "K9"}, {"secondsToExpiration", "3600"}});
// This and kRefused both arrive under event 283. Only the contents differ: this one leads straight
// to request 55, which creates the user, while kRefused leads to a second request 54.
const Value kMissing = Texts({{"errorCode", "404"}, {"errorType", "NO_SUCH_RESOURCE"}});
const Value kRefused = Texts({{"errorCode", "500"}});

// The outcomes the chain sent under its request id.
std::vector<int> EventsFor(const zt::ZorbChainHarness& chains, int requestId)
{
    // The order of sending is kept and repeats are kept too, so comparing with a one-element list
    // also proves that no second outcome was sent. An empty list means no outcome yet, which the
    // log-in test uses as its waiting condition.
    std::vector<int> events;
    for (const auto& event : chains.core.sink.events)
        if (event.requestId == requestId)
            events.push_back(event.event);
    return events;
}

// Gives the data of the first event under this id, or null when there is none. The pointer leads
// into the harness's own record, so it must not outlive the harness.
const Value* DataOf(const zt::ZorbChainHarness& chains, int requestId)
{
    for (const auto& event : chains.core.sink.events)
        if (event.requestId == requestId)
            return &event.data;
    return nullptr;
}

// Null data and data without "errorStages" both give an empty list, so rows that expect no stages
// need no special case.
std::vector<std::string> StagesOf(const Value* data)
{
    std::vector<std::string> stages;
    if (const Value* list = data ? data->Find("errorStages") : nullptr)
        for (const Value& stage : list->Elements())
            stages.push_back(stage.AsText());
    return stages;
}

// The answers are keyed by request state, each queue being used up in order as that request is
// repeated. The states are the requests expected on the wire, in order, and an empty
// cachedRuckusId means that nothing may have been cached.
struct LoginRow {
    const char* name;
    std::map<int, std::deque<Answer>> answers;
    std::vector<int> states;
    int event;
    std::vector<std::string> stages;
    std::string cachedRuckusId;
};

// Each step has its own retry. In "get-user retried once", request 54 is answered with 37 and sent
// again, 282 then moves on to 57, and 286 ends the chain with 94, giving 54, 54, 57. After two
// failures the last one picks the outcome: 37 or 67 ends as 37, the step's own error as 95. Event
// 57 is not retried and names no stage.
TEST(CRBackendLogin, FindsOrCreatesTheUserRetryingEachStepOnce)
{
    const std::vector<LoginRow> rows = {
        {"existing user", {{54, {{282, kFound}}}, {57, {{286, kKey}}}}, {54, 57}, 94, {}, ""},
        {"missing user is created without a get-user retry",
         {{54, {{283, kMissing}}}, {55, {{284, kCreated}}}, {57, {{286, kKey}}}},
         {54, 55, 57},
         94,
         {},
         "R2"},
        {"get-user retried once", {{54, {{37, Value()}, {282, kFound}}}, {57, {{286, kKey}}}}, {54, 54, 57}, 94, {}, ""},
        {"67 twice ends as a server error", {{54, {{67, kRefused}, {67, kRefused}}}}, {54, 54}, 37,
         {"RuckusGetUser"}, ""},
        {"own error twice", {{54, {{283, kRefused}, {283, kRefused}}}}, {54, 54}, 95, {"RuckusGetUser"}, ""},
        {"creation fails twice",
         {{54, {{283, kMissing}}}, {55, {{285, kRefused}, {37, kRefused}}}},
         {54, 55, 55},
         37,
         {"RuckusPostUser"},
         ""},
        {"token fails twice", {{54, {{282, kFound}}}, {57, {{287, kRefused}, {287, kRefused}}}}, {54, 57, 57}, 95,
         {"RuckusGetToken"}, ""},
        {"server unavailable at any step", {{54, {{282, kFound}}}, {57, {{57, Value()}}}}, {54, 57}, 57, {}, ""},
        // A found user without an id or a key without its key are failed
        // steps, not a log-in with empty ids.
        {"found without an id", {{54, {{282, Value()}, {282, Texts({{"ruckusUserId", "a b"}})}}}}, {54, 54}, 95,
         {"RuckusGetUser"}, ""},
        {"token without its key", {{54, {{282, kFound}}}, {57, {{286, Value()}, {286, Value()}}}}, {54, 57, 57}, 95,
         {"RuckusGetToken"}, ""},
    };
    for (const LoginRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new harness for each row keeps cached ids and leftover answers of one row from
        // deciding the next.
        zt::ZorbChainHarness chains;
        chains.core.wire.answersInOrder = row.answers;
        zorb::ISocialInfo* socialInfo = zorb::GetSocialInfo();
        ASSERT_NE(socialInfo, nullptr);
        // Set beforehand so that a failing row proves the chain cleared the flag, not merely that
        // it was never set.
        socialInfo->isSocialNetworkConnected = true;
        const int requestId = zorb::AuthenticateSocialPrivate("U5", "confluo", "T0K");
        ASSERT_TRUE(chains.RunUntil([&] { return !EventsFor(chains, requestId).empty(); }));
        EXPECT_EQ(chains.core.wire.SentStates(), row.states);
        EXPECT_EQ(EventsFor(chains, requestId), std::vector<int>{row.event});
        EXPECT_EQ(StagesOf(DataOf(chains, requestId)), row.stages);
        const bool success = row.event == 94;
        EXPECT_EQ(socialInfo->isSocialNetworkConnected, success);
        EXPECT_EQ(socialInfo->ruxSessionKey(), success ? "K9" : "");
        EXPECT_EQ(socialInfo->renewTokenSeconds(), success ? 3600 : 0);
        // The user is checked for presence before it is read. Its id is compared with the getter
        // and not with a fixed text, since some successful rows end with R1 and one with R2.
        if (success) {
            ASSERT_TRUE(socialInfo->mUser.has_value());
            EXPECT_EQ(socialInfo->mUser->vnmobileUserId, "U5");
            EXPECT_EQ(socialInfo->getRuckusUserId(), socialInfo->mUser->ruckusUserId);
            EXPECT_TRUE(DataOf(chains, requestId)->IsNull());
        }
        // Only the created user's id is expected in the cache. A row that finds R1 leaves the
        // mapping empty even though the log-in succeeds.
        EXPECT_EQ(chains.social.getConfluoIdRuckusIdMapping("U5").value_or(""), row.cachedRuckusId);
    }
}

TEST(CRBackendLogin, IdsAreReadAsTextOrWholeNumbersOfAnIdsForm)
{
    EXPECT_EQ(zorb::BackendIdOf(nullptr), "");
    const Value number = Value::MakeNumber(12345);
    EXPECT_EQ(zorb::BackendIdOf(&number), "12345");
    // A number counts as an id only when it is whole: 12345 becomes "12345", while 1.5 gives an
    // empty id instead of a rounded one.
    const Value fraction = Value::MakeNumber(1.5);
    EXPECT_EQ(zorb::BackendIdOf(&fraction), "");
    const Value text = Value::MakeText("ab-9_Z");
    EXPECT_EQ(zorb::BackendIdOf(&text), "ab-9_Z");
    // Dots and a slash are refused, whereas letters, digits, the hyphen and the underscore passed
    // above.
    const Value path = Value::MakeText("../x");
    EXPECT_EQ(zorb::BackendIdOf(&path), "");
    // The form limits the length as well: 65 digits are too many although each character is
    // allowed.
    const Value huge = Value::MakeText(std::string(65, '1'));
    EXPECT_EQ(zorb::BackendIdOf(&huge), "");
    const Value list = Value::MakeArray();
    EXPECT_EQ(zorb::BackendIdOf(&list), "");
}

// An empty events list means the renewal must end silently. The key is the session key expected
// afterwards, whether replaced or kept.
struct RenewRow {
    const char* name;
    Answer answer;
    std::vector<int> events;
    std::string key;
    bool loggedOut;
};

// The renewal has no retry: a single request 57 is expected in each row. A 37 is passed on as 37,
// while 287 and 67 both come out as the chain's failure event 117.
TEST(CRBackendLogin, KeyRenewalSendsNothingOnSuccessAndLogsOutOnFailure)
{
    const std::vector<RenewRow> rows = {
        {"renewed", {286, kKey}, {}, "K9", false},
        {"server error", {37, Value()}, {37}, "OLD", true},
        {"refused", {287, kRefused}, {117}, "OLD", true},
        {"social server error", {67, kRefused}, {117}, "OLD", true},
    };
    for (const RenewRow& row : rows) {
        SCOPED_TRACE(row.name);
        zt::ZorbChainHarness chains;
        chains.core.wire.answersInOrder[57] = {row.answer};
        zorb::ISocialInfo* socialInfo = zorb::GetSocialInfo();
        socialInfo->isSocialNetworkConnected = true;
        // An old key is planted so that a failed renewal can be seen to leave it alone, while
        // success replaces it with K9.
        socialInfo->setRuxSessionKey("OLD");
        auto chain = std::make_unique<zorb::CRRenewRuckusToken>();
        chain->initWithConfluoId("U5", "R1", "confluo", "T0K");
        chain->removeRequestIdOnFinish(false);
        chains.Start(std::move(chain), -1, 116, 117);
        // Success sends no event, so the test waits for the chain to end; waiting for an outcome
        // would never finish in the first row.
        ASSERT_TRUE(chains.RunUntilChainsEnd());
        EXPECT_EQ(chains.core.wire.SentStates(), std::vector<int>{57});
        EXPECT_EQ(EventsFor(chains, -1), row.events);
        EXPECT_EQ(socialInfo->ruxSessionKey(), row.key);
        EXPECT_EQ(socialInfo->isSocialNetworkConnected, !row.loggedOut);
    }
}

// The token is compared only in rows without a log-out, because a log-out must leave none. Refuse
// makes the social side turn the request down, so such a row scripts no answers.
struct AuthRow {
    const char* name;
    std::deque<zt::FakeZorbSocial::Answer> answers;
    bool refuse;
    std::vector<int> events;
    std::string token;
    int logOuts;
};

// An attempt fails on 271, on 37 or 111, or on a 270 whose token is absent or empty. The first
// failure asks again and the second logs out, so 271 followed by 270 still ends with the token
// "NEW" and no log-out.
TEST(CRBackendLogin, AuthTokenRenewalRetriesOnceThenLogsOut)
{
    const Value token = Texts({{"authToken", "NEW"}});
    const std::vector<AuthRow> rows = {
        {"renewed", {{270, token}}, false, {}, "NEW", 0},
        {"renewed on the retry", {{271, kRefused}, {270, token}}, false, {}, "NEW", 0},
        // The game hears the log-out (133) and the anonymous log-in that
        // follows it (here failing, 124) before the renewal's failure.
        {"refused twice logs out", {{271, kRefused}, {271, kRefused}}, false, {133, 124, 115}, "OLD", 1},
        {"server errors twice log out", {{37, Value()}, {111, Value()}}, false, {133, 124, 115}, "OLD", 1},
        {"an answer without a token", {{270, Value()}, {270, Texts({{"authToken", ""}})}}, false, {133, 124, 115},
         "OLD", 1},
        // A request the module refuses is answered by nobody: it counts as
        // a failed attempt rather than waiting for ever.
        {"module refuses the request", {}, true, {133, 124, 115}, "OLD", 1},
    };
    for (const AuthRow& row : rows) {
        SCOPED_TRACE(row.name);
        zt::ZorbChainHarness chains;
        chains.social.loggedIn = true;
        chains.social.authToken = "OLD";
        chains.social.answers["GetAuthToken"] = row.answers;
        // The log-out starts an anonymous log-in, which needs an answer as well or the chain would
        // not come to its end. The failure 165 given here is what the game hears as 124.
        chains.core.wire.answers[zorb::MTX_STATE_GETANONVNUID] = {165, Value()};
        // The telemetry recorded on the way asks for the user id nobody
        // holds yet.
        chains.core.wire.answers[zorb::MTX_STATE_GETVNUID] = {163, Value()};
        // The fake hands out -1 in place of a request id, so no answer can ever arrive for this
        // attempt.
        if (row.refuse)
            chains.social.refused["GetAuthToken"] = -1;
        auto chain = std::make_unique<zorb::CRRenewAuthToken>();
        chain->initWithConfluoId("U5", "ENC");
        chains.Start(std::move(chain), -1, 114, 115);
        ASSERT_TRUE(chains.RunUntilChainsEnd());
        EXPECT_EQ(EventsFor(chains, -1), row.events);
        EXPECT_EQ(chains.social.authToken.value_or(""), row.logOuts ? "" : row.token);
        EXPECT_EQ(chains.social.logOuts, row.logOuts);
        // The renewal timer is restarted once by a successful renewal, however many attempts it
        // took, and not at all when the user is logged out.
        EXPECT_EQ(chains.social.renewTimerResets, row.logOuts ? 0 : 1);
        // Each scripted answer stands for one attempt. The refused row has no answers but must
        // still have tried twice.
        EXPECT_EQ(chains.social.calls.size(), row.answers.empty() ? 2u : row.answers.size());
    }
}

// The anonymous log-in after the log-out may end with "unavailable" (the
// stand-in wire answers every request so): the renewal still ends.
TEST(CRBackendLogin, AuthTokenRenewalEndsWhenItsAnonymousLogInIsUnavailable)
{
    zt::ZorbChainHarness chains;
    chains.social.loggedIn = true;
    chains.social.answers["GetAuthToken"] = {{271, kRefused}, {271, kRefused}};
    // Here the anonymous log-in gets 57 instead of the 165 used above, which the renewal has to
    // accept as an end of that step too.
    chains.core.wire.answers[zorb::MTX_STATE_GETANONVNUID] = {57, Value()};
    chains.core.wire.answers[zorb::MTX_STATE_GETVNUID] = {163, Value()};
    auto chain = std::make_unique<zorb::CRRenewAuthToken>();
    chain->initWithConfluoId("U5", "ENC");
    chains.Start(std::move(chain), -1, 114, 115);
    ASSERT_TRUE(chains.RunUntilChainsEnd());
    EXPECT_EQ(chains.social.logOuts, 1);
}

// Which failure the log-out step hears of decides the anonymous log-in's
// priority: only the second attempt's event counts.
TEST(CRBackendLogin, AuthTokenRenewalFailingWithServerErrorsLogsOutWithoutPriority)
{
    // The pairs 271, 37 and 37, 271 hold the same events in opposite order and expect opposite
    // results, so a flag that merely remembered some server error would fail the third row.
    const struct {
        int first;
        int second;
        bool serverError;
    } rows[] = {{271, 37, true}, {271, 111, true}, {37, 271, false}, {271, 271, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.first) + " then " + std::to_string(row.second));
        zt::ZorbChainHarness chains;
        chains.social.loggedIn = true;
        // The chain is driven by hand, without the manager, so that it can be examined after the
        // second failure and before the log-out step is sent.
        zorb::CRRenewAuthToken renewal;
        renewal.initWithConfluoId("U5", "ENC");
        // After the first failure the chain must be ready to send again, which the first check of
        // the second round proves. The data is null both times, so the event alone decides.
        for (int event : {row.first, row.second}) {
            ASSERT_TRUE(renewal.isWaitingToSendNextRequest());
            renewal.sendNextRequest();
            ASSERT_TRUE(renewal.isWaitingForResponseFromRequestId(renewal.m_PendingRequestId, event));
            renewal.handleResponseFromRequestId(renewal.m_PendingRequestId, event, Value());
        }
        // State 3 means that the log-out step is due but not yet sent.
        EXPECT_EQ(renewal.m_State, 3);
        EXPECT_EQ(renewal.m_RenewFailedWithServerError, row.serverError);
    }
}

} // namespace backend_login_test
