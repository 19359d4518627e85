// The user info and app-user chains as tables: the cache and the scripted
// answers → requests made, the outcome and the cache after.
#include "zorb/core/UserInfoChains.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ISocialInfo.h"

#include "SocialChainTesting.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace user_info_test {

using zorb::Value;
using Answer = zt::FakeZorbSocial::Answer;
using zt::TextsValue;

// An empty personaId makes the kind of record the chain does not accept as an answer and asks for
// again.
zorb::SocialUser Cached(const char* nodusId, const char* confluoId, const char* personaId)
{
    zorb::SocialUser user;
    user.nodusId = nodusId;
    user.vnmobileUserId = confluoId;
    user.personaId = personaId;
    user.displayname = std::string("user ") + nodusId;
    return user;
}

// Wraps the users the way the server's answer does, as a list under userInfo, which is the key the
// chain looks for.
Value UserInfo(std::vector<Value> users)
{
    Value list = Value::MakeArray();
    for (Value& user : users)
        list.Append(std::move(user));
    Value answer = Value::MakeDictionary();
    answer.Set("userInfo", std::move(list));
    return answer;
}

// Returns the ids in the order of the answer, so a comparison checks the order too. Data without
// userInfo gives an empty list.
std::vector<std::string> IdsOf(const Value& data, const char* key)
{
    std::vector<std::string> ids;
    if (const Value* users = data.Find("userInfo"))
        for (const Value& user : users->Elements())
            ids.push_back(user.TextOf(key));
    return ids;
}

// A refusal of 0 means the module takes the request. Calls are written as GetUserInfo(nodus
// ids;confluo ids), so "(;20)" has only a confluo id. `users` is compared when the event is 171
// and `errorCode` otherwise.
struct Row {
    const char* name;
    std::vector<std::string> nodusIds;
    std::vector<std::string> confluoIds;
    std::deque<Answer> answers;
    int refusal;
    std::vector<std::string> calls;
    int event;
    std::vector<std::string> users;
    std::string errorCode;
};

// In the first row the same user is asked for by both kinds of id and comes back once for each,
// hence "1", "1". In the third, 1 has a persona and is left out of the request, while 2 is unknown
// and 3 has no persona. Only 2 is answered, yet 3 is still returned from its cached record.
TEST(CRUserInfo, AsksOnlyForUsersWithoutACachedPersona)
{
    // The second user was not asked for in any row, so its id must not turn up in the expected
    // users.
    const Value kFresh = UserInfo({TextsValue({{"nodusId", "2"}, {"vnmobileUserId", "20"}, {"personaId", "9"}}),
                                   TextsValue({{"nodusId", "bad"}})});
    const std::vector<Row> rows = {
        {"all cached with a persona: no request", {"1"}, {"10"}, {}, 0, {}, 171, {"1", "1"}, ""},
        {"only device-user ids: only they are sent", {}, {"20"}, {{171, kFresh}}, 0, {"GetUserInfo(;20)"}, 171,
         {"2"}, ""},
        {"cached and fresh users come back together", {"1", "2", "3"}, {}, {{171, kFresh}}, 0,
         {"GetUserInfo(2,3;)"}, 171, {"1", "2", "3"}, ""},
        {"refused by the server, though some were cached", {"1", "2"}, {}, {{170, TextsValue({{"error", "7"}})}},
         0, {"GetUserInfo(2;)"}, 170, {}, "7"},
        {"refused by the module", {"2"}, {}, {}, -2, {"GetUserInfo(2;)"}, 170, {}, "-21003"},
        {"a server-level failure ends it too", {"2"}, {}, {{37, Value()}}, 0, {"GetUserInfo(2;)"}, 37, {}, ""},
        {"an answer without its list", {"2"}, {}, {{171, TextsValue({{"userInfo", "2"}})}}, 0,
         {"GetUserInfo(2;)"}, 170, {}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        zt::ZorbChainHarness chains;
        chains.social.users["1"] = Cached("1", "10", "5");
        // Cached, but without a persona: asked again.
        chains.social.users["3"] = Cached("3", "30", "");
        chains.social.answers["GetUserInfo"] = row.answers;
        // With -2 the module returns no usable request id and no server answer is scripted, so the
        // 170 with code -21003 can only come from the chain's own error event.
        if (row.refusal)
            chains.social.refused["GetUserInfo"] = row.refusal;
        int requestId = -1;
        std::vector<std::string> nodusIds = row.nodusIds;
        std::vector<std::string> confluoIds = row.confluoIds;
        // The whole list of events is compared, so a second completion event would fail the row as
        // well.
        EXPECT_EQ(zt::RunChain(chains, [&] { return zorb::GetUserInfo(nodusIds, confluoIds); }, &requestId),
                  std::vector<int>{row.event});
        EXPECT_EQ(chains.social.calls, row.calls);
        Value data = zt::DataUnder(chains, requestId);
        if (row.event == 171) {
            EXPECT_EQ(IdsOf(data, "nodusId"), row.users);
        } else {
            EXPECT_EQ(data.TextOf("errorCode"), row.errorCode);
        }
    }
}

// `flagsAfter` is compared with the entire flag cache, so a flag written by mistake fails the row
// just as a missing one does.
struct AppUserRow {
    const char* name;
    std::vector<std::string> ids;
    std::vector<zt::ScriptedZorbWire::Answer> answers;
    size_t sent;
    int event;
    std::map<std::string, bool> flagsAfter;
};

// Id 10 is cached as an app user in every row. In the third row it is asked for together with 30
// and 31 and the server names nobody, yet it must stay true while the other two become false.
TEST(CRIsAppUser, StoresWhoPlaysAndWhoDoesNot)
{
    Value noneOfThem = Value::MakeDictionary();
    // An empty list and not a missing one: the chain takes this as a success that names no app
    // users.
    noneOfThem.Set("uids", Value::MakeArray());
    Value one = Value::MakeDictionary();
    one.Set("uids", Value::MakeArray());
    one.Find("uids")->Append(Value::MakeText("31"));
    const std::vector<AppUserRow> rows = {
        {"an empty list succeeds at once", {}, {}, 0, 107, {{"10", true}}},
        {"every flag cached: no request", {"10"}, {}, 0, 107, {{"10", true}}},
        {"the server names none: the others are not app users", {"10", "30", "31"}, {{107, noneOfThem}}, 1, 107,
         {{"10", true}, {"30", false}, {"31", false}}},
        {"the server names one", {"30", "31"}, {{107, one}}, 1, 107, {{"10", true}, {"30", false}, {"31", true}}},
        {"refused by the server", {"30"}, {{108, TextsValue({{"resultCode", "3"}})}}, 1, 108, {{"10", true}}},
        {"a server-level failure ends it with 37", {"30"}, {{37, Value()}}, 1, 37, {{"10", true}}},
    };
    for (const AppUserRow& row : rows) {
        SCOPED_TRACE(row.name);
        zt::ZorbChainHarness chains;
        chains.social.appUsers["10"] = true;
        for (const auto& answer : row.answers)
            chains.core.wire.answersInOrder[39].push_back(answer);
        std::vector<std::string> ids = row.ids;
        int requestId = -1;
        EXPECT_EQ(zt::RunChain(chains, [&] { return zorb::IsAppUser(ids); }, &requestId),
                  std::vector<int>{row.event});
        EXPECT_EQ(chains.core.wire.sent.size(), row.sent);
        // In the two failing rows the cache must still hold nothing but 10. A failed request says
        // nothing about 30, so storing false for it would be wrong.
        EXPECT_EQ(chains.social.appUsers, row.flagsAfter);
        if (row.event == 107) {
            EXPECT_EQ(zt::DataUnder(chains, requestId).TextOf("resultCode"), "0");
        }
    }
}

// The persona is filled in, so the user counts as complete once it is cached.
Value OneUserInfo(const char* nodusId, const char* confluoId)
{
    Value list = Value::MakeArray();
    list.Append(TextsValue({{"nodusId", nodusId}, {"vnmobileUserId", confluoId}, {"personaId", "3"}}));
    Value answer = Value::MakeDictionary();
    answer.Set("userInfo", std::move(list));
    return answer;
}

// Success shows only in the social info object, and failure only as an event under 600. Each row
// therefore checks both the events and the request id the object holds.
TEST(CRUserInfoScores, TheScoresUsersGoToTheSocialInfoAndAFailureToTheScoresOwner)
{
    struct Row {
        const char* name;
        Answer answer;
        std::vector<int> events;
    };
    const std::vector<Row> rows = {
        {"found: no event, the social info is on the scores request", {171, OneUserInfo("1", "11")}, {}},
        {"refused: 82", {170, TextsValue({{"errorCode", "4"}})}, {82}},
        // The user infos end on a server failure too; so does this step.
        {"server failure: 82", {37, Value()}, {82}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        zt::ZorbChainHarness chains;
        chains.social.answers["GetUserInfo"] = {row.answer};
        zorb::ISocialInfo* socialInfo = zorb::GetSocialInfo();
        ASSERT_NE(socialInfo, nullptr);
        // Reset for each row, so that a 600 found at the end was set by this row's chain and not
        // left by an earlier one.
        socialInfo->setRequestId(-1);
        auto chain = std::make_unique<zorb::CRPostUserListStatsGetUserInfo>();
        chain->initWithNodusIds({}, {"11"});
        chain->removeRequestIdOnFinish(false);
        // The success event is -1 because this chain does not send one; only the error event
        // matters here.
        chains.Start(std::move(chain), 600, -1, zorb::Event_GetFriendsScoresError);
        EXPECT_TRUE(chains.RunUntilChainsEnd());
        EXPECT_EQ(zt::EventsUnder(chains, 600), row.events);
        EXPECT_EQ(chains.social.calls, std::vector<std::string>{"GetUserInfo(;11)"});
        EXPECT_EQ(socialInfo->requestId, row.events.empty() ? 600 : -1);
    }
}

// The chain runs under 600, while 601 and 602 wait in the queue. On failure both waiting ids must
// get 37 and 600 must get nothing, which shows that the queue is served and not the chain's own
// id.
TEST(CRUserInfoSocialFriends, AFailedFriendListReachesEveryWaitingScoresRequest)
{
    struct Row {
        const char* name;
        bool freshFriends;
        std::vector<int> eachWaiting;
    };
    const std::vector<Row> rows = {
        {"the friends found: nothing sent, the queue kept", true, {}},
        // The friend names are no list: the friend list fails at server level.
        {"the friend list fails at server level: 37 to each", false, {37}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        zt::ZorbChainHarness chains;
        zorb::SocialUser known;
        known.nodusId = "1";
        known.username = "bo";
        known.isUsernameFetched = true;
        chains.social.users["1"] = known;
        // With the friend ids fresh and the friend's name already known, the list succeeds even
        // though the answer scripted below is unusable. Without them that answer decides the
        // outcome, as its users entry is text and no list.
        if (row.freshFriends)
            chains.social.SetFriendIds({"1"});
        chains.social.answers["GetFriendListWithVeloraInfo"] = {{304, TextsValue({{"users", "1"}})}};
        zorb::ISocialInfo* socialInfo = zorb::GetSocialInfo();
        ASSERT_NE(socialInfo, nullptr);
        // Two ids are queued, so that a chain answering only the first one would fail.
        socialInfo->friendsLeaderboardQueue = {601, 602};
        auto chain = std::make_unique<zorb::CRSocialInfoGetFriendInfo>();
        chain->initWithNodusIds({"ignored"}, {});
        chains.Start(std::move(chain), 600, 104, 103);
        EXPECT_TRUE(chains.RunUntilChainsEnd());
        EXPECT_TRUE(zt::EventsUnder(chains, 600).empty());
        EXPECT_EQ(zt::EventsUnder(chains, 601), row.eachWaiting);
        EXPECT_EQ(zt::EventsUnder(chains, 602), row.eachWaiting);
        // The chain empties the queue only after a failure, so a success must leave both ids in
        // place.
        EXPECT_EQ(socialInfo->friendsLeaderboardQueue.size(), row.eachWaiting.empty() ? 2u : 0u);
        // The success row leaves its two ids queued, so they are removed here before anything else
        // uses the object.
        socialInfo->clearFriendsLeaderboardQueue();
    }
}

// The wire is scripted and checked by state number: 70 is the lookup of the back-end id and 67 the
// achievements. The expected 70, 67 thus proves the order of the two steps, and a lone 67 proves
// that a cached id skips the lookup.
TEST(CRUserInfoAchievements, AFriendsAchievementsGoByTheFriendsBackEndId)
{
    Value pairs = Value::MakeDictionary();
    pairs.Set("idPairs", Value::MakeArray());
    pairs.Find("idPairs")->Append(TextsValue({{"confluoId", "11"}, {"ruckusId", "77"}}));
    // The lookup succeeds but brings no pair, so the mapping stays empty and the chain must stop
    // with -1006 before it asks for achievements.
    Value noPairs = Value::MakeDictionary();
    noPairs.Set("idPairs", Value::MakeArray());
    struct Row {
        const char* name;
        bool authenticated;
        bool cachedBackendId;
        std::map<int, zt::ScriptedZorbWire::Answer> answers;
        int event;
        const char* errorCode;
        std::vector<int> sentStates;
    };
    const Value achievements = TextsValue({{"achievements", "many"}});
    const std::vector<Row> rows = {
        {"not logged in to the back-end: -1001, nothing asked", false, true, {}, 86, "-1001", {}},
        {"back-end id cached: the achievements only", true, true, {{67, {85, achievements}}}, 85, "", {67}},
        {"back-end id looked up first", true, false, {{70, {105, pairs}}, {67, {85, achievements}}}, 85, "", {70, 67}},
        {"no back-end id for the friend: -1006", true, false, {{70, {105, noPairs}}}, 86, "-1006", {70}},
        {"the achievements refused", true, true, {{67, {86, TextsValue({{"errorCode", "5"}})}}}, 86, "5", {67}},
        {"the core cannot deliver the achievements (57)", true, true, {{67, {57, Value()}}}, 86, "", {67}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        zt::ZorbChainHarness chains;
        // The login flag and the cached id have to be in place before initWithConfluoId, because
        // that call reads both and picks the starting state from them. The first row has a cached
        // id as well, to show that the missing login wins.
        zorb::GetSocialInfo()->isRuckusAuthenticated = row.authenticated;
        // Cleared so that an id left from an earlier row cannot satisfy the last check.
        zorb::GetSocialInfo()->setAchievementsUserId("");
        if (row.cachedBackendId)
            chains.social.updateConfluoIdRuckusIdMap("11", "77");
        chains.core.wire.answers = row.answers;
        auto chain = std::make_unique<zorb::CRGetFriendAchievements>();
        chain->initWithConfluoId("11");
        chains.Start(std::move(chain), 600, 85, 86);
        EXPECT_TRUE(chains.RunUntilChainsEnd());
        EXPECT_EQ(zt::EventsUnder(chains, 600), std::vector<int>{row.event});
        EXPECT_EQ(zt::DataUnder(chains, 600).TextOf("errorCode"), row.errorCode);
        EXPECT_EQ(chains.core.wire.SentStates(), row.sentStates);
        // True only if the achievements request was the last one sent: 70, 67 gives "77", while a
        // lone 70 leaves the id empty. The test for empty comes first because back() must not be
        // called on an empty vector.
        const bool asked = !row.sentStates.empty() && row.sentStates.back() == 67;
        EXPECT_EQ(zorb::GetSocialInfo()->achievementsUserId, asked ? "77" : "");
    }
}

} // namespace user_info_test
