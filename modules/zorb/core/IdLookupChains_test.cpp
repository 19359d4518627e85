// Back-end id lookups and the owned-game record: what is cached answers
// without a request, the rest is asked for once, and every way the server
// answers ends the chain.
#include "zorb/core/IdLookupChains.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/FlatRequests.h"

#include "SocialChainTesting.h"
#include "ZorbChainHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace id_lookup_test {

using zorb::Value;
using Answer = zt::ScriptedZorbWire::Answer;

// Builds an answer in the shape the back-end id lookup reads: a dictionary whose "idPairs" is an
// array of small dictionaries. The pairs keep the order they are written in, so a row can answer
// in a different order from the one asked.
Value Pairs(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    Value list = Value::MakeArray();
    for (const auto& [confluoId, ruckusId] : pairs) {
        Value pair = Value::MakeDictionary();
        pair.SetText("confluoId", confluoId);
        pair.SetText("ruckusId", ruckusId);
        list.Append(std::move(pair));
    }
    Value answer = Value::MakeDictionary();
    answer.Set("idPairs", std::move(list));
    return answer;
}

// Flattens an outcome to strings such as "U3=R3" in list order, so comparing with a row checks
// order as well as content. Data without "idPairs", as a refusal carries, gives an empty list
// instead of failing.
std::vector<std::string> PairsOf(const Value& data)
{
    std::vector<std::string> pairs;
    if (const Value* list = data.Find("idPairs"))
        for (const Value& pair : list->Elements())
            pairs.push_back(pair.TextOf("confluoId") + "=" + pair.TextOf("ruckusId"));
    return pairs;
}

// Finds the first event recorded under the request id, or null while the chain has reported
// nothing, which makes it the stop condition for RunUntil. Later events under the same id are not
// seen here. The pointer refers into the sink's own list, so the tests look it up again after
// running.
const zt::RecordingZorbSink::Event* OutcomeOf(const zt::ZorbChainHarness& chains, int requestId)
{
    for (const auto& event : chains.core.sink.events)
        if (event.requestId == requestId)
            return &event;
    return nullptr;
}

struct LookupRow {
    const char* name;
    std::vector<std::string> input;
    // The request states expected on the wire, in order. An empty list means the cache must answer
    // alone, and the test then scripts no answer.
    std::vector<int> sent;
    Answer answer;
    int event;
    std::vector<std::string> pairs;
    std::string errorCode;
};

// Each row seeds U1 and U2, runs one lookup to its outcome and compares what was sent with what
// was reported. Cached and fetched ids are merged in the caller's order: asked for U3, U1, U4 and
// answered U4 then U3, the lookup reports U3, U1, U4.
TEST(CRLookups, BackEndIdsAnswerFromTheCacheAndAskForTheRestOnce)
{
    // The answer arrives under the success event 105 but holds a number where the list belongs.
    // The lookup must turn that into its error event 106 with code -21003.
    Value notAList = Value::MakeDictionary();
    notAList.SetNumber("idPairs", 3);
    // Only the first pair is usable: U4 comes with a value containing a slash, and "../U5" is
    // itself malformed and was never asked for. The row expects U3 alone, so one bad pair must not
    // spoil the good ones.
    Value oddPairs = Pairs({{"U3", "R3"}, {"U4", "no/slash"}, {"../U5", "R5"}});
    const std::vector<LookupRow> rows = {
        {"all cached", {"U2", "U1"}, {}, {}, 105, {"U2=R2", "U1=R1"}, ""},
        {"answer in another order", {"U3", "U1", "U4"}, {70}, {105, Pairs({{"U4", "R4"}, {"U3", "R3"}})}, 105,
         {"U3=R3", "U1=R1", "U4=R4"}, ""},
        {"ids the server did not know are left out", {"U3", "U4"}, {70}, {105, Pairs({{"U3", "R3"}})}, 105,
         {"U3=R3"}, ""},
        {"ids not of an id's form are not cached", {"U3", "U4"}, {70}, {105, oddPairs}, 105, {"U3=R3"}, ""},
        {"refused", {"U3"}, {70}, {106, Value()}, 106, {}, ""},
        {"id pairs not a list", {"U3"}, {70}, {105, notAList}, 106, {}, "-21003"},
        // Server-level failures end the lookup with its error event rather
        // than leave it waiting.
        {"server error", {"U3"}, {70}, {37, Value()}, 106, {}, ""},
        {"server unavailable", {"U3"}, {70}, {57, Value()}, 106, {}, ""},
        {"platform server error", {"U3"}, {70}, {111, Value()}, 106, {}, ""},
    };
    for (const LookupRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new harness for every row keeps the rows independent. The second row learns U3, yet
        // the third expects U3 to be requested again, which holds only if nothing learned carries
        // over.
        zt::ZorbChainHarness chains;
        chains.social.updateConfluoIdRuckusIdMap("U1", "R1");
        chains.social.updateConfluoIdRuckusIdMap("U2", "R2");
        if (!row.sent.empty())
            chains.core.wire.answers[70] = row.answer;
        const int requestId = zorb::GetRuckusIds(row.input);
        ASSERT_TRUE(chains.RunUntil([&] { return OutcomeOf(chains, requestId) != nullptr; }));
        EXPECT_EQ(chains.core.wire.SentStates(), row.sent);
        const auto* outcome = OutcomeOf(chains, requestId);
        EXPECT_EQ(outcome->event, row.event);
        EXPECT_EQ(PairsOf(outcome->data), row.pairs);
        EXPECT_EQ(outcome->data.TextOf("errorCode"), row.errorCode);
        // The result code is checked on success only. The fully cached row passes through here
        // too, so an answer made without the server must still carry "0".
        if (row.event == 105) {
            EXPECT_EQ(outcome->data.TextOf("resultCode"), "0");
        }
    }
}

// Drives the chain object directly, without the manager, so the list of ids to request can be read
// before anything is sent.
TEST(CRLookups, OnlyMissingAndStaleIdsAreRequestedEachOnce)
{
    zt::ZorbChainHarness chains;
    chains.social.updateConfluoIdRuckusIdMap("U1", "R1");
    // The clock moves in two steps so that the entries differ in age. At the end U1 is two half
    // lifetimes and one unit old and counts as stale, while U2, stored between the steps, is only
    // one half and one unit old.
    chains.core.Advance(zt::FakeZorbSocial::kRuckusIdLifetime / 2);
    chains.social.updateConfluoIdRuckusIdMap("U2", "R2");
    chains.core.Advance(zt::FakeZorbSocial::kRuckusIdLifetime / 2 + 1);
    zorb::CRGetRuckusIds lookup;
    lookup.initWithConfluoIds({"U1", "U3", "U2", "U3", "U1"});
    // Of U1, U3, U2, U3, U1 the fresh U2 drops out and the repeats collapse, leaving U1 and U3 in
    // order of first appearance.
    EXPECT_EQ(lookup.m_ConfluoIdsToRequest, (zorb::IdList{"U1", "U3"}));
    // State 1 is the one in which isWaitingToSendNextRequest holds, so with ids still missing the
    // chain must stay there; from 3 on it would count as complete.
    EXPECT_EQ(lookup.m_State, 1);
}

// The local record that the user owns the game may change only after event 254. Both a refusal and
// a server error end as 255 and must leave it alone, so that a failed attempt is not taken for a
// recorded one.
TEST(CRLookups, TheOwnedGameIsRecordedForTheUserOnlyOnSuccess)
{
    const struct {
        const char* name;
        int answer;
        int event;
        bool recorded;
    } rows[] = {{"recorded", 254, 254, true}, {"refused", 255, 255, false}, {"server error", 37, 255, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        zt::ZorbChainHarness chains;
        // The request takes no user argument; the record is checked against this id from the
        // shared user info, so it has to be set before SetOwnedGame is called.
        zorb::mtxUserInfo().m_VNUID = "U7";
        Value answer = Value::MakeDictionary();
        answer.SetText("resultCode", row.answer == 254 ? "0" : "9");
        chains.core.wire.answers[zorb::MTX_STATE_SETOWNEDGAME] = {row.answer, answer};
        const int requestId = zorb::SetOwnedGame();
        ASSERT_TRUE(chains.RunUntil([&] { return OutcomeOf(chains, requestId) != nullptr; }));
        EXPECT_EQ(OutcomeOf(chains, requestId)->event, row.event);
        // The server's data is handed on unchanged whatever the outcome, even when event 37 is
        // reported to the caller as 255.
        EXPECT_EQ(OutcomeOf(chains, requestId)->data, answer);
        EXPECT_EQ(chains.social.compareLastUIDBySetOwnedGameWith("U7"), row.recorded);
    }
}

// Builds a game-info answer keyed by sell id in text form: "32" gives gamesData with the entry
// "32" holding "game 32". The same dictionary, taken out of the answer, also seeds the cache.
Value Games(std::initializer_list<const char*> sellIds)
{
    Value games = Value::MakeDictionary();
    for (const char* sellId : sellIds)
        games.Set(sellId, Value::MakeText(std::string("game ") + sellId));
    Value answer = Value::MakeDictionary();
    answer.Set("gamesData", std::move(games));
    return answer;
}

// Lists the games as "32=game 32" in the dictionary's own iteration order, not in the order the
// caller asked. Data without "gamesData" gives an empty list.
std::vector<std::string> GamesOf(const Value& data)
{
    std::vector<std::string> games;
    if (const Value* list = data.Find("gamesData"))
        for (const auto& [key, info] : list->Entries())
            games.push_back(key + "=" + info.AsText());
    return games;
}

// One distinct missing id goes out as state 45 and two as state 46: 30, 32, 32 is three entries
// but two ids, so 46. An empty input succeeds at once with no games. The "x" entry in the server's
// answer was not asked for and must not reach the result.
TEST(CRLookups, GameInfoAnswersFromTheCacheAndAsksOnlyForWhatIsMissingOrStale)
{
    Value notADictionary = Value::MakeDictionary();
    notADictionary.Set("gamesData", Value::MakeArray());
    const struct {
        const char* name;
        std::vector<int> sellIds;
        std::vector<int> sent;
        Answer answer;
        int event;
        std::vector<std::string> games;
        std::string errorCode;
    } rows[] = {
        {"all cached", {31}, {}, {}, 182, {"31=game 31"}, ""},
        {"no sell ids", {}, {}, {}, 182, {}, ""},
        {"one missing", {31, 32}, {45}, {182, Games({"32", "x"})}, 182, {"31=game 31", "32=game 32"}, ""},
        {"a stale and a missing one", {30, 32, 32}, {46}, {182, Games({"30", "32"})}, 182,
         {"30=game 30", "32=game 32"}, ""},
        {"refused", {32}, {45}, {183, Value()}, 183, {}, ""},
        {"server error", {32}, {45}, {37, Value()}, 183, {}, ""},
        {"server unavailable", {32}, {45}, {57, Value()}, 183, {}, ""},
        {"games not a dictionary", {32}, {45}, {182, notADictionary}, 183, {}, "-21003"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        zt::ZorbChainHarness chains;
        // Game 30 is stored a full lifetime before game 31. After the final step of 1 it is just
        // past its lifetime and must be fetched again, while 31 is only 1 old and still answers
        // from the cache.
        chains.social.updateGameInfoWithDictionary(*Games({"30"}).Find("gamesData"));
        chains.core.Advance(zt::FakeZorbSocial::kGameInfoLifetime);
        chains.social.updateGameInfoWithDictionary(*Games({"31"}).Find("gamesData"));
        chains.core.Advance(1);
        // Both request states get the same answer, so a chain that picks the wrong one still ends
        // and fails on the comparison of sent states instead of on the wait.
        for (int state : {45, 46})
            chains.core.wire.answers[state] = row.answer;
        const int requestId = zorb::GetGameInfo(row.sellIds);
        ASSERT_TRUE(chains.RunUntil([&] { return OutcomeOf(chains, requestId) != nullptr; }));
        EXPECT_EQ(chains.core.wire.SentStates(), row.sent);
        const auto* outcome = OutcomeOf(chains, requestId);
        EXPECT_EQ(outcome->event, row.event);
        EXPECT_EQ(GamesOf(outcome->data), row.games);
        EXPECT_EQ(outcome->data.TextOf("errorCode"), row.errorCode);
    }
}

// Uses the same "idPairs" key as Pairs but with other fields inside, since this lookup goes from
// nodusId to confluoId.
Value IdPairs(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    Value list = Value::MakeArray();
    for (const auto& [nodusId, confluoId] : pairs) {
        Value pair = Value::MakeDictionary();
        pair.SetText("nodusId", nodusId);
        pair.SetText("confluoId", confluoId);
        list.Append(std::move(pair));
    }
    Value answer = Value::MakeDictionary();
    answer.Set("idPairs", std::move(list));
    return answer;
}

// A pair that carries no user id comes out as "13=", which keeps an id reported as unknown
// distinct from one left out altogether.
std::vector<std::string> NodusPairsOf(const Value& data)
{
    std::vector<std::string> pairs;
    if (const Value* list = data.Find("idPairs"))
        for (const Value& pair : list->Elements())
            pairs.push_back(pair.TextOf("nodusId") + "=" + pair.TextOf("confluoId"));
    return pairs;
}

// Unlike the back-end id lookup, an id the server does not know stays in the result with an empty
// user id, and the unrequested "x" is dropped. Events 307, 37 and 57 all reach the caller as 37;
// only a malformed answer is reported as 307, with code -21003.
TEST(CRLookups, UserIdsOfIdentityIdsComeFromTheCacheOrOneRequestAndFailuresReportAServerError)
{
    Value notAList = Value::MakeDictionary();
    notAList.SetText("idPairs", "11=21");
    const struct {
        const char* name;
        std::vector<std::string> input;
        std::vector<int> sent;
        Answer answer;
        int event;
        std::vector<std::string> pairs;
        std::string errorCode;
    } rows[] = {
        {"all cached", {"11"}, {}, {}, 306, {"11=21"}, ""},
        {"answer in another order", {"13", "11", "12"}, {51}, {306, IdPairs({{"12", "22"}, {"13", "23"}})}, 306,
         {"13=23", "11=21", "12=22"}, ""},
        {"unknown to the server: no user id", {"12", "13"}, {51}, {306, IdPairs({{"12", "22"}, {"x", "9"}})}, 306,
         {"12=22", "13="}, ""},
        // The service's own refusal reports a server error, as every failed
        // answer does.
        {"refused by the service", {"12"}, {51}, {307, Value()}, 37, {}, ""},
        {"server error", {"12"}, {51}, {37, Value()}, 37, {}, ""},
        {"server unavailable", {"12"}, {51}, {57, Value()}, 37, {}, ""},
        {"id pairs not a list", {"12"}, {51}, {306, notAList}, 307, {}, "-21003"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        zt::ZorbChainHarness chains;
        // Seeds the one cached user, 11 with user id 21. The rows that include 11 expect "11=21"
        // although their scripted answers never mention it.
        zorb::SocialUser known;
        known.nodusId = "11";
        known.vnmobileUserId = "21";
        known.isVnmobileUserIdFetched = true;
        chains.social.updateBasicUserInfoWithSocialUsers({known});
        chains.core.wire.answers[51] = row.answer;
        const int requestId = zorb::GetConfluoIdsWithNodusIds(row.input);
        ASSERT_TRUE(chains.RunUntil([&] { return OutcomeOf(chains, requestId) != nullptr; }));
        EXPECT_EQ(chains.core.wire.SentStates(), row.sent);
        const auto* outcome = OutcomeOf(chains, requestId);
        EXPECT_EQ(outcome->event, row.event);
        EXPECT_EQ(NodusPairsOf(outcome->data), row.pairs);
        EXPECT_EQ(outcome->data.TextOf("errorCode"), row.errorCode);
        if (row.event == 306) {
            EXPECT_EQ(outcome->data.TextOf("resultCode"), "0");
        }
    }
}

TEST(CRLookups, ALearnedUserIdIsCachedForTheNextLookup)
{
    zt::ZorbChainHarness chains;
    chains.core.wire.answers[51] = {306, IdPairs({{"12", "22"}})};
    int first = zorb::GetConfluoIdsWithNodusIds({"12"});
    ASSERT_TRUE(chains.RunUntil([&] { return OutcomeOf(chains, first) != nullptr; }));
    int second = zorb::GetConfluoIdsWithNodusIds({"12"});
    ASSERT_TRUE(chains.RunUntil([&] { return OutcomeOf(chains, second) != nullptr; }));
    // The wire's record covers both lookups, so a single 51 shows that the second was answered
    // from what the first had learned.
    EXPECT_EQ(chains.core.wire.SentStates(), (std::vector<int>{51}));
    EXPECT_EQ(OutcomeOf(chains, second)->event, 306);
    // Besides the pairs, the outcome carries the user ids alone in "confluoIds". The asserts on
    // null and size come first because the element is dereferenced straight after.
    const Value* ids = OutcomeOf(chains, second)->data.Find("confluoIds");
    ASSERT_NE(ids, nullptr);
    ASSERT_EQ(ids->Size(), 1u);
    EXPECT_EQ(ids->At(0)->AsText(), "22");
}

// Builds an owned-games answer: "uids" maps each user id to an array of sell ids. These are
// numbers here, while the game-info dictionary is keyed by their text.
Value OwnedGames(std::initializer_list<std::pair<const char*, std::vector<int>>> owners)
{
    Value uids = Value::MakeDictionary();
    for (const auto& [userId, sellIds] : owners) {
        Value games = Value::MakeArray();
        for (int sellId : sellIds)
            games.Append(Value::MakeNumber(sellId));
        uids.Set(userId, std::move(games));
    }
    Value answer = Value::MakeDictionary();
    answer.Set("uids", std::move(uids));
    return answer;
}

// Follows both steps. For 22, 21, 23 the cached 21 is left out, so two users go out as state 44.
// Their games with those of 21 come to 31 and 32; 31 is already described, so only 32 is asked
// for, as state 45. A failure in either step ends the whole chain with 181, except that event 37
// in the first step stays 37.
TEST(CRLookups, OwnedGamesAskForUncachedUsersOnceThenDescribeTheirGames)
{
    Value notADictionary = Value::MakeDictionary();
    notADictionary.Set("uids", Value::MakeArray());
    const struct {
        const char* name;
        std::vector<std::string> input;
        Answer owned;
        Answer info;
        std::vector<int> sent;
        int event;
        std::vector<std::string> games;
        std::string errorCode;
    } rows[] = {
        {"all cached", {"21"}, {}, {}, {}, 180, {"31=game 31"}, ""},
        {"the same user twice is asked once", {"22", "22"}, {180, OwnedGames({{"22", {32}}})},
         {182, Games({"32"})}, {43, 45}, 180, {"32=game 32"}, ""},
        {"two users and a cached one", {"22", "21", "23"}, {180, OwnedGames({{"22", {32}}, {"23", {31, 32}}})},
         {182, Games({"32"})}, {44, 45}, 180, {"31=game 31", "32=game 32"}, ""},
        {"no games: no game-info request", {"22"}, {180, OwnedGames({{"22", {}}})}, {}, {43}, 180, {}, ""},
        {"owned games refused", {"22"}, {181, Value()}, {}, {43}, 181, {}, ""},
        {"owned games not a dictionary", {"22"}, {180, notADictionary}, {}, {43}, 181, {}, "-21003"},
        {"owned games server error", {"22"}, {37, Value()}, {}, {43}, 37, {}, ""},
        // "Unavailable" ends it as a failed step instead of leaving it
        // waiting for ever.
        {"owned games unavailable", {"22"}, {57, Value()}, {}, {43}, 181, {}, ""},
        {"game info refused", {"22"}, {180, OwnedGames({{"22", {32}}})}, {183, Value()}, {43, 45}, 181, {}, ""},
        {"game info unavailable", {"22"}, {180, OwnedGames({{"22", {32}}})}, {57, Value()}, {43, 45}, 181, {}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        zt::ZorbChainHarness chains;
        chains.social.updateGamesOwnedWithArray(*OwnedGames({{"21", {31}}}).Find("uids"));
        chains.social.updateGameInfoWithDictionary(*Games({"31"}).Find("gamesData"));
        for (int state : {43, 44})
            chains.core.wire.answers[state] = row.owned;
        for (int state : {45, 46})
            chains.core.wire.answers[state] = row.info;
        const int requestId = zorb::GetGamesOwned(row.input);
        ASSERT_TRUE(chains.RunUntil([&] { return OutcomeOf(chains, requestId) != nullptr; }));
        // Waits for the game-info chain as well as the outer one, so an event sent late would
        // already be in the sink when the next checks run.
        EXPECT_TRUE(chains.RunUntilChainsEnd());
        EXPECT_EQ(chains.core.wire.SentStates(), row.sent);
        // Requires exactly one event under the caller's id. OutcomeOf looks only at the first, so
        // a second report, or the sub-chain's own outcome arriving under this id, would otherwise
        // go unnoticed.
        EXPECT_EQ(zt::EventsUnder(chains, requestId), (std::vector<int>{row.event}));
        const auto* outcome = OutcomeOf(chains, requestId);
        EXPECT_EQ(GamesOf(outcome->data), row.games);
        EXPECT_EQ(outcome->data.TextOf("errorCode"), row.errorCode);
    }
}

// Only the outer chain's id is cancelled, at the point where it depends on its sub-chain. Neither
// of the two may report anything afterwards.
TEST(CRLookups, CancelledOwnedGamesCancelTheirGameInfoChainAndSendNothing)
{
    zt::ZorbChainHarness chains;
    chains.core.wire.answers[43] = {180, OwnedGames({{"22", {32}}})};
    const int requestId = zorb::GetGamesOwned({"22"});
    // The game-info request is never answered: the chain waits for its
    // sub-chain.
    ASSERT_TRUE(chains.RunUntil([&] {
        std::vector<int> sent = chains.core.wire.SentStates();
        return sent == std::vector<int>{43, 45};
    }));
    zorb::ChainedRequestManager& manager = zorb::ChainedRequestManager::getInstance();
    // Confirms that the outer chain and its game-info chain are both active before the cancel;
    // without this the later count of one would prove little.
    ASSERT_EQ(manager.ActiveCount(), 2u);
    manager.cancelChainedRequest(requestId);
    // The owned-games chain ends; its game-info chain, cancelled, waits on
    // with its outcome suppressed.
    EXPECT_TRUE(chains.RunUntil([&] { return manager.ActiveCount() == 1; }));
    // The condition never holds, so the harness runs on up to the bound of 10 and its result is
    // ignored. This gives a stray event time to appear before the sink is checked.
    chains.RunUntil([] { return false; }, 10);
    EXPECT_TRUE(chains.core.sink.events.empty());
}

} // namespace id_lookup_test
