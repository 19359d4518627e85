// Back-end id lookups and the owned-game record: what is cached answers
// without a request, the rest is asked for once, and every way the server
// answers ends the chain.
#include "zorb/core/IdLookupChains.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/FlatRequests.h"

#include "ZorbChainHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace id_lookup_test {

using zorb::Value;
using Answer = zt::ScriptedZorbWire::Answer;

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

std::vector<std::string> PairsOf(const Value& data)
{
    std::vector<std::string> pairs;
    if (const Value* list = data.Find("idPairs"))
        for (const Value& pair : list->Elements())
            pairs.push_back(pair.TextOf("confluoId") + "=" + pair.TextOf("ruckusId"));
    return pairs;
}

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
    std::vector<int> sent;
    Answer answer;
    int event;
    std::vector<std::string> pairs;
    std::string errorCode;
};

TEST(CRLookups, BackEndIdsAnswerFromTheCacheAndAskForTheRestOnce)
{
    Value notAList = Value::MakeDictionary();
    notAList.SetNumber("idPairs", 3);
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
        if (row.event == 105) {
            EXPECT_EQ(outcome->data.TextOf("resultCode"), "0");
        }
    }
}

TEST(CRLookups, OnlyMissingAndStaleIdsAreRequestedEachOnce)
{
    zt::ZorbChainHarness chains;
    chains.social.updateConfluoIdRuckusIdMap("U1", "R1");
    chains.core.Advance(zt::FakeZorbSocial::kRuckusIdLifetime / 2);
    chains.social.updateConfluoIdRuckusIdMap("U2", "R2");
    chains.core.Advance(zt::FakeZorbSocial::kRuckusIdLifetime / 2 + 1);
    zorb::CRGetRuckusIds lookup;
    lookup.initWithConfluoIds({"U1", "U3", "U2", "U3", "U1"});
    EXPECT_EQ(lookup.m_ConfluoIdsToRequest, (zorb::IdList{"U1", "U3"}));
    EXPECT_EQ(lookup.m_State, 1);
}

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
        zorb::mtxUserInfo().m_VNUID = "U7";
        Value answer = Value::MakeDictionary();
        answer.SetText("resultCode", row.answer == 254 ? "0" : "9");
        chains.core.wire.answers[zorb::MTX_STATE_SETOWNEDGAME] = {row.answer, answer};
        const int requestId = zorb::SetOwnedGame();
        ASSERT_TRUE(chains.RunUntil([&] { return OutcomeOf(chains, requestId) != nullptr; }));
        EXPECT_EQ(OutcomeOf(chains, requestId)->event, row.event);
        EXPECT_EQ(OutcomeOf(chains, requestId)->data, answer);
        EXPECT_EQ(chains.social.compareLastUIDBySetOwnedGameWith("U7"), row.recorded);
    }
}

Value Games(std::initializer_list<const char*> sellIds)
{
    Value games = Value::MakeDictionary();
    for (const char* sellId : sellIds)
        games.Set(sellId, Value::MakeText(std::string("game ") + sellId));
    Value answer = Value::MakeDictionary();
    answer.Set("gamesData", std::move(games));
    return answer;
}

std::vector<std::string> GamesOf(const Value& data)
{
    std::vector<std::string> games;
    if (const Value* list = data.Find("gamesData"))
        for (const auto& [key, info] : list->Entries())
            games.push_back(key + "=" + info.AsText());
    return games;
}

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
        chains.social.updateGameInfoWithDictionary(*Games({"30"}).Find("gamesData"));
        chains.core.Advance(zt::FakeZorbSocial::kGameInfoLifetime);
        chains.social.updateGameInfoWithDictionary(*Games({"31"}).Find("gamesData"));
        chains.core.Advance(1);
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

} // namespace id_lookup_test
