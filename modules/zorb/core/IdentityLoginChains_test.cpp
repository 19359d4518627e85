// The identity log-ins: each step's answers, the identity stored only after
// the last one, the failed stage in front of the result's stages, log-ins
// switched off by the server, cancelling, and the anonymous log-in.
#include "zorb/core/IdentityLoginChains.h"

#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SocialEntries.h"

#include "SocialChainTesting.h"
#include "ZorbChainHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace identity_login_test {

using zorb::Value;
using Answer = zt::FakeZorbSocial::Answer;



// The list comes back in its stored order, so a row can check which stage stands in front. An
// answer without "errorStages" gives an empty vector, just as an empty list would.
std::vector<std::string> StagesOf(const Value& data)
{
    std::vector<std::string> stages;
    if (const Value* list = data.Find("errorStages"))
        for (const Value& stage : list->Elements())
            stages.push_back(stage.AsText());
    return stages;
}

// The back-end log-in answers: the user found and a session key; and the
// owned game every log-in records.
void ScriptBackEnd(zt::ZorbChainHarness& chains)
{
    // Each key is a request state, the same number SentStates() reports, and each answer pairs an
    // event number with its data. A test that wants a failure replaces one entry after calling
    // this.
    chains.core.wire.answers[47] = {254, Value()};
    chains.core.wire.answers[54] = {282, zt::TextsValue({{"ruckusUserId", "R1"}})};
    chains.core.wire.answers[57] = {286, zt::TextsValue({{"sessionKey", "K"}, {"secondsToExpiration", "60"}})};
}

// Each row scripts two module answers, the token log-in and the auth token, and may also make the
// back-end fail. The checks then show that user id, token caches and logged-in flag change
// together on success and stay untouched otherwise.
TEST(CRIdentityLogin, EncryptedTokenLogInStoresTheIdentityOnlyAfterItsLastStep)
{
    // Rows that end at the log-in leave authToken as {}, since the chain does not get that far.
    // sentStates lists only back-end requests, in order, and stays empty when a module answer
    // already ended the chain.
    const struct {
        const char* name;
        bool socialAuthentication;
        Answer login;
        Answer authToken;
        bool backEndFails;
        int event;
        std::vector<int> sentStates;
        std::vector<std::string> stages;
        std::string errorCode;
    } rows[] = {
        // The auth-token step names the user id the identity is stored under.
        {"with the back-end log-in", true, {169, zt::LoginAnswer("11", "21", "T2")},
         {270, zt::TextsValue({{"authToken", "A"}, {"uid", "22"}})}, false, 169, {54, 57, 47}, {}, ""},
        {"without social authentication", false, {169, zt::LoginAnswer("11", "21", "T2")},
         {270, zt::TextsValue({{"authToken", "A"}, {"uid", "22"}})}, false, 169, {47}, {}, ""},
        {"log-in refused", true, {168, zt::TextsValue({{"errorCode", "9"}})}, {}, false, 168, {},
         {"AuthenticateEncryptedToken"}, "9"},
        {"auth token refused", true, {169, zt::LoginAnswer("11", "21", "T2")},
         {271, zt::TextsValue({{"errorCode", "8"}})},
         false, 168, {}, {"GetAuthToken"}, "8"},
        {"auth token without a user id", true, {169, zt::LoginAnswer("11", "21", "T2")},
         {270, zt::TextsValue({{"authToken", "A"}})}, false, 168, {}, {"GetAuthToken"}, ""},
        {"log-in answer without a user", true, {169, zt::TextsValue({{"encryptedToken", "T2"}})}, {}, false, 168, {},
         {"AuthenticateEncryptedToken"}, ""},
        {"back-end log-in fails", true, {169, zt::LoginAnswer("11", "21", "T2")},
         {270, zt::TextsValue({{"authToken", "A"}, {"uid", "22"}})}, true, 168, {54, 54},
         {"AuthenticateSocial", "RuckusGetUser"}, "500"},
        {"server unavailable", true, {57, Value()}, {}, false, 57, {}, {}, ""},
        {"server error", true, {111, Value()}, {}, false, 37, {}, {}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        zt::ZorbChainHarness chains;
        zt::SetSocialAuthentication(row.socialAuthentication);
        // "20" differs from the "21" passed in and from the "22" of the auth-token step, so the
        // check below tells an untouched id from one stored too early or taken from the wrong
        // step.
        zorb::mtxUserInfo().m_VNUID = "20";
        chains.social.answers["AuthenticateKotanUser"] = {row.login};
        chains.social.answers["GetAuthToken"] = {row.authToken};
        ScriptBackEnd(chains);
        // Has to follow ScriptBackEnd, which would put the good answer back. With 54 failing the
        // row expects it sent twice, {54, 54}, and neither 57 nor 47 after it.
        if (row.backEndFails)
            chains.core.wire.answers[54] = {283, zt::TextsValue({{"errorCode", "500"}})};
        // RunChain fills this in through the pointer, and the result is looked up under it
        // afterwards.
        int requestId = -1;
        EXPECT_EQ(zt::RunChain(chains, [] { return zorb::AuthenticateEncryptedTokenPrivate("21", "T1"); }, &requestId),
                  (std::vector<int>{row.event}));
        // Compared as a whole sequence: {54, 57, 47} has the user found, then the session key, and
        // the owned game recorded last. Without social authentication only 47 remains.
        EXPECT_EQ(chains.core.wire.SentStates(), row.sentStates);
        const Value result = zt::DataUnder(chains, requestId);
        EXPECT_EQ(StagesOf(result), row.stages);
        EXPECT_EQ(result.TextOf("errorCode"), row.errorCode);
        // Only 169 is a success. 168, 57 and 37 all count as failures and must leave the identity
        // alone, even where the log-in step itself was accepted.
        const bool succeeded = row.event == 169;
        EXPECT_EQ(zorb::mtxUserInfo().m_VNUID, succeeded ? "22" : "20");
        EXPECT_EQ(chains.social.loggedIn, succeeded);
        // "T2" comes from the log-in's answer and replaces the "T1" the chain was started with.
        // The failing rows expect no cached token at all, though several of them had already
        // received "T2".
        EXPECT_EQ(chains.social.cachedEncryptedToken, succeeded ? std::optional<std::string>("T2") : std::nullopt);
        EXPECT_EQ(chains.social.cachedConfluoId, succeeded ? std::optional<std::string>("22") : std::nullopt);
        EXPECT_EQ(chains.social.authToken, succeeded ? std::optional<std::string>("A") : std::nullopt);
        if (succeeded) {
            // ASSERT stops the test here, because the next line reads through the optional.
            ASSERT_TRUE(chains.social.currentUserInfo.has_value());
            EXPECT_EQ(chains.social.currentUserInfo->first, 11);
            // The log-in answer was built with "21", yet the result must name "22", the uid of the
            // auth-token answer.
            EXPECT_EQ(result.Find("userInfo")->TextOf("vnmobileUserId"), "22");
            EXPECT_EQ(result.TextOf("resultCode"), "0");
            ASSERT_NE(result.Find("authenticated"), nullptr);
            EXPECT_TRUE(result.Find("authenticated")->AsBool(false));
        }
        // However the chain ends, it must give back its share of the logging-in count.
        EXPECT_EQ(zorb::GetIsLoggingInCount(), 0);
        zorb::ResetSocialEntries();
    }
}

// A module that refuses a call sends no answer later, so the chain has to end itself. Without
// that, the run would wait for an event that does not come.
TEST(CRIdentityLogin, ARefusedModuleCallFailsTheLogInInsteadOfWaiting)
{
    zt::ZorbChainHarness chains;
    chains.social.refused["AuthenticateKotanUser"] = -1;
    int requestId = -1;
    EXPECT_EQ(zt::RunChain(chains, [] { return zorb::AuthenticateEncryptedTokenPrivate("21", "T1"); }, &requestId),
              (std::vector<int>{168}));
    // No answer was scripted, so this code can only come from the handling of the refusal itself.
    EXPECT_EQ(zt::DataUnder(chains, requestId).TextOf("errorCode"), "-21003");
    EXPECT_EQ(zorb::GetIsLoggingInCount(), 0);
}

// Both log-ins first get a token and then run a sub-chain that ends with the auth token. The
// manual one names its own stage in front of the sub-chain's; the identity-only one adds none, so
// its refusal reports an empty list.
TEST(CRIdentityLogin, ManualAndIdentityOnlyLogInsPutTheirStageBeforeTheSubChains)
{
    const Answer authToken = {270, zt::TextsValue({{"authToken", "A"}, {"uid", "21"}})};
    // For example, the manual row whose auth token answers 271 ends in 168 with
    // "AuthenticateEncryptedToken" before "GetAuthToken", while the identity-only row with the
    // same answer reports "GetAuthToken" alone. A good identity-only token arrives as 296, but the
    // finished log-in still ends in 169.
    const struct {
        const char* name;
        bool identityOnly;
        Answer token;
        Answer authToken;
        std::vector<int> events;
        std::vector<std::string> stages;
    } rows[] = {
        {"manual", false, {169, zt::LoginAnswer("11", "21", "T1")}, authToken, {169}, {}},
        {"manual token refused", false, {168, Value()}, authToken, {168}, {"AuthenticateVeloraUser"}},
        {"manual sub-chain fails", false, {169, zt::LoginAnswer("11", "21", "T1")}, {271, Value()}, {168},
         {"AuthenticateEncryptedToken", "GetAuthToken"}},
        {"manual server unavailable", false, {57, Value()}, authToken, {57}, {}},
        {"identity only", true, {296, zt::LoginAnswer("11", "21", "T1")}, authToken, {169}, {}},
        {"identity only refused: no stage", true, {297, zt::TextsValue({{"errorCode", "4"}})}, authToken, {168}, {}},
        {"identity only sub-chain fails", true, {296, zt::LoginAnswer("11", "21", "T1")}, {271, Value()}, {168},
         {"GetAuthToken"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        zt::ZorbChainHarness chains;
        // Keeps the back-end log-in out of these rows, so that a failure can only come from the
        // token step or the auth-token step.
        zt::SetSocialAuthentication(false);
        ScriptBackEnd(chains);
        // The two kinds differ in their first module call only; the two answers scripted after it
        // serve the sub-chain of both.
        chains.social.answers[row.identityOnly ? "AuthenticateNodusOnlyUser" : "AuthenticateKotanUserWithEmail"] = {
            row.token};
        chains.social.answers["AuthenticateKotanUser"] = {{169, zt::LoginAnswer("11", "21", "T2")}};
        chains.social.answers["GetAuthToken"] = {row.authToken};
        int requestId = -1;
        EXPECT_EQ(zt::RunChain(chains,
                               [&] {
                                   return row.identityOnly ? zorb::AuthenticateNodusOnlyUser("a@b.c", "pw", "name")
                                                           : zorb::AuthenticateKotanUser("a@b.c", "pw");
                               },
                               &requestId),
                  row.events);
        EXPECT_EQ(StagesOf(zt::DataUnder(chains, requestId)), row.stages);
        // A successful log-in tells the game a user logged in.
        bool toldGame = false;
        // Filtered by route as well as by event, so the same event sent on another route would not
        // count as telling the game.
        for (const auto& event : chains.core.sink.events)
            toldGame = toldGame || (event.route == 'g' && event.event == zorb::Event_UserLoggedIn);
        // front() may be read because each row expects exactly one event.
        EXPECT_EQ(toldGame, row.events.front() == 169);
        EXPECT_EQ(zorb::GetIsLoggingInCount(), 0);
        zorb::ResetSocialEntries();
    }
}

TEST(CRIdentityLogin, LogInSwitchedOffEndsAtOnceWithoutARequest)
{
    zt::ZorbChainHarness chains;
    // Uses the harness's clock as the time of the update, so the harness has to exist first.
    zorb::UpdateIfNewer_VeloraLoginDisabled(true, chains.core.now);
    int requestId = -1;
    // The caller gets the ordinary log-in error event, 168, and tells this case apart by the error
    // code in the data.
    EXPECT_EQ(zt::RunChain(chains, [] { return zorb::AuthenticateKotanUser("a@b.c", "pw"); }, &requestId),
              (std::vector<int>{168}));
    const Value result = zt::DataUnder(chains, requestId);
    EXPECT_EQ(result.TextOf("errorCode"), "-1013");
    EXPECT_EQ(result.TextOf("errorReason"), "Velora login disabled for this app.");
    // The switch is checked before the first module call, so the e-mail and password are not
    // handed over.
    EXPECT_TRUE(chains.social.calls.empty());
    EXPECT_EQ(zorb::GetIsLoggingInCount(), 0);
}

// The identity steps have already succeeded when the cancel comes, which makes this the latest
// point where something could still be stored by mistake.
TEST(CRIdentityLogin, CancellingWhileTheBackEndLogsInCancelsTheSubChainAndSendsNothing)
{
    zt::ZorbChainHarness chains;
    chains.social.answers["AuthenticateKotanUser"] = {{169, zt::LoginAnswer("11", "21", "T2")}};
    chains.social.answers["GetAuthToken"] = {{270, zt::TextsValue({{"authToken", "A"}, {"uid", "21"}})}};
    // The back-end never answers: the log-in waits for its sub-chain.
    const int requestId = zorb::AuthenticateEncryptedTokenPrivate("21", "T1");
    // Waits until the back-end's first request is out. Cancelling earlier would test the identity
    // steps and not the sub-chain.
    ASSERT_TRUE(chains.RunUntil([&] { return chains.core.wire.SentStates() == std::vector<int>{54}; }));
    zorb::ChainedRequestManager::getInstance().cancelChainedRequest(requestId);
    // The good answers are scripted only after the cancel: a sub-chain that had survived would now
    // pick them up, finish and show itself in the checks below.
    chains.core.wire.answers[54] = {282, zt::TextsValue({{"ruckusUserId", "R1"}})};
    chains.core.wire.answers[57] = {286, zt::TextsValue({{"sessionKey", "K"}})};
    // The condition cannot become true, so the harness keeps running until RunUntil gives up,
    // which leaves time for a late event.
    chains.RunUntil([] { return false; }, 20);
    EXPECT_TRUE(zt::EventsUnder(chains, requestId).empty());
    // The back-end chain was cancelled too: its outcome reached nobody.
    for (const auto& event : chains.core.sink.events)
        EXPECT_NE(event.event, zorb::Event_AuthenticateSocialDone);
    EXPECT_EQ(zorb::GetIsLoggingInCount(), 0);
    // Both module steps were answered with success, yet the identity is not stored, since the last
    // step did not finish.
    EXPECT_FALSE(chains.social.loggedIn);
}

// Two listeners are checked for each row: the caller under its request id and the game under -1.
// They can differ: with the server unavailable the caller gets 57, while the game gets the same
// 124 as for other failures.
TEST(CRIdentityLogin, AnonymousLogInGivesTheDeviceANewUserOrReportsWhyNot)
{
    // The answer "3 1" arrives with the success event 164 but holds a space, so it is refused like
    // a missing id and the old user "20" stays.
    const struct {
        const char* name;
        bool socialAuthentication;
        zt::ScriptedZorbWire::Answer anonymousId;
        bool backEndFails;
        int event;
        int gameEvent;
        std::string confluoId;
    } rows[] = {
        {"without social authentication", false, {164, Value::MakeText("31")}, false, 112, 123, "31"},
        {"with the back-end log-in", true, {164, Value::MakeText("31")}, false, 112, 123, "31"},
        {"the back-end log-in fails", true, {164, Value::MakeText("31")}, true, 113, 124, "20"},
        {"no id", false, {165, Value()}, false, 113, 124, "20"},
        {"an id not of an id's form", false, {164, Value::MakeText("3 1")}, false, 113, 124, "20"},
        {"server unavailable", false, {57, Value()}, false, 57, 124, "20"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        zt::ZorbChainHarness chains;
        zt::SetSocialAuthentication(row.socialAuthentication);
        // The user the device had before. Rows that fail, the back-end failure included, must
        // leave it in place.
        zorb::mtxUserInfo().m_VNUID = "20";
        chains.core.wire.answers[4] = row.anonymousId;
        ScriptBackEnd(chains);
        if (row.backEndFails)
            chains.core.wire.answers[54] = {283, Value()};
        // This chain is started directly and not through an entry function, so the test chooses
        // the request id 600 and the success and error events, 112 and 113. It is initialised
        // before Start takes it over.
        auto chain = std::make_unique<zorb::CRAnonymousLogin>();
        chain->initWithUpdatePriority(false);
        chains.Start(std::move(chain), 600, 112, 113);
        ASSERT_TRUE(chains.RunUntilChainsEnd());
        EXPECT_EQ(zt::EventsUnder(chains, 600), (std::vector<int>{row.event}));
        EXPECT_EQ(zt::EventsUnder(chains, -1), (std::vector<int>{row.gameEvent}));
        EXPECT_EQ(zorb::mtxUserInfo().m_VNUID, row.confluoId);
        if (row.event == 112) {
            // The result is the bare id as text, not a dictionary.
            EXPECT_EQ(zt::DataUnder(chains, 600).AsText(), "31");
        }
        zorb::ResetSocialEntries();
    }
}

} // namespace identity_login_test
