// The news feed chains as tables: the friends or users the cache and the
// module give, the core's scripted answer of the feed step → the outcome,
// the owners and paging asked for, and what the cache was told.
#include "zorb/core/NewsFeedChains.h"

#include "zorb/core/FlatRequests.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/ZorbWire.h"

#include "SocialChainTesting.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace news_feed_test {

using zorb::Value;
using Answer = zt::FakeZorbSocial::Answer;
using zt::TextsValue;

// Runs the news feed, challenge and story chains against a fake social module and a scripted core
// wire, then compares the events they end with, their results, the states sent and what the module
// was told. A case fills chains.social and chains.core.wire before it starts its chain, since the
// fakes answer from that script. The helpers build the module's users and user-info answers, and
// Param reads back the request that went out. That request is kept globally and not in the
// harness, so a case reads it only after its own chain has sent one.
zorb::SocialUser User(const char* nodusId, const char* confluoId)
{
    zorb::SocialUser user;
    user.nodusId = nodusId;
    user.vnmobileUserId = confluoId;
    user.displayname = std::string("user") + nodusId;
    user.username = user.displayname;
    user.isUsernameFetched = true;
    return user;
}

// Has the shape of a GetUserInfo answer: a dictionary with the users as a list under userInfo.
// With no users the list is present but empty, which stands for a lookup that succeeds and finds
// nobody.
Value UserInfos(std::initializer_list<std::pair<const char*, const char*>> users)
{
    Value list = Value::MakeArray();
    for (const auto& [nodusId, confluoId] : users)
        list.Append(TextsValue({{"nodusId", nodusId}, {"vnmobileUserId", confluoId}}));
    Value answer = Value::MakeDictionary();
    answer.Set("userInfo", std::move(list));
    return answer;
}

// A value of the request parameters the last core request was built from.
std::string Param(const std::string& name)
{
    const std::string params = zorb::GetGlobalRequestParams().TextOf("params");
    // The equals sign is part of what is compared, so page finds page=0 and does not stop at
    // pageSize=100.
    const std::string key = name + "=";
    // Walks the pieces between ampersands. Without a further ampersand the rest of the text is the
    // last piece; start then becomes size + 1 and ends the loop.
    for (size_t start = 0; start <= params.size();) {
        size_t end = params.find('&', start);
        if (end == std::string::npos)
            end = params.size();
        if (params.compare(start, key.size(), key) == 0)
            return params.substr(start + key.size(), end - start - key.size());
        start = end + 1;
    }
    // Differs from an empty value: owners= gives an empty text, as the row without friends
    // expects, while an absent parameter gives this.
    return "(none)";
}

// One case of the feed table. The ids, page and pageSize go to the entry as they stand; owners and
// pageParams are what the request must carry, compared only when sentStates is not empty.
struct FeedRow {
    const char* name;
    bool challenges;
    const char* ids;
    int page;
    int pageSize;
    // The cached friends; none leaves the friend list without a cache.
    std::vector<zorb::SocialUser> friends;
    // Keyed by the module call's name, each answer an event number with its value. In the rows 171
    // brings user infos and 170 a refusal.
    std::map<std::string, std::deque<Answer>> moduleAnswers;
    // The core's answer to the feed step; 0 leaves it unanswered.
    int feedEvent;
    // What the chain must end with, which can differ from feedEvent: a 57 from the core ends the
    // chain with 37.
    std::vector<int> events;
    std::vector<int> sentStates;
    const char* owners;
    const char* pageParams;
    // Each as page/pageSize. The challenge rows expect none; the feed rows expect one even where
    // the chain fails before its feed step.
    std::vector<std::string> pagings;
    // Of a failure: a key of its results and the text expected there.
    const char* failureKey;
    const char* failureText;
};

// Rows that reach the feed step send state 14 for feeds and 42 for challenges. The first row shows
// the paging rule: page -1 with size 5 is both asked for and recorded as 0/100, while page 1 with
// size 5 stays 1/5.
TEST(CRFeeds, AsksForThePageOfTheOwnersItFound)
{
    const Value feedAnswer = TextsValue({{"feeds", "page"}, {"resultCode", "0"}});
    const Value refused = TextsValue({{"resultCode", "-4"}});
    // User 2 has a nodusId but no vnmobileUserId, so the owners made from these three are 11,33.
    const std::vector<zorb::SocialUser> friends = {User("1", "11"), User("2", ""), User("3", "33")};
    const std::vector<FeedRow> rows = {
        {"friends' feed, page -1: page 0 of 100, recorded; friends without device id left out", false, "", -1, 5,
         friends, {{"GetUserInfo", {{171, UserInfos({{"1", "11"}, {"2", ""}, {"3", "33"}})}}}}, 43, {43}, {14},
         "11,33", "0/100", {"0/100"}, "", ""},
        {"given users' challenges: the paging is not recorded", true, "11,33", 2, 10, {},
         {{"GetUserInfo", {{171, UserInfos({{"1", "11"}, {"3", "33"}})}}}}, 160, {160}, {42}, "11,33", "2/10", {},
         "", ""},
        {"no friends: the feed step asks with empty owners", false, "", 0, 20, {{}}, {}, 43, {43}, {14}, "", "0/20",
         {"0/20"}, "", ""},
        {"the feed's error passes the answer on", false, "7", 1, 5, {},
         {{"GetUserInfo", {{171, UserInfos({{"4", "7"}})}}}}, 44, {44}, {14}, "7", "1/5", {"1/5"}, "resultCode", "-4"},
        {"a server failure of the feed: 37", false, "7", 1, 5, {}, {{"GetUserInfo", {{171, UserInfos({{"4", "7"}})}}}},
         37, {37}, {14}, "7", "1/5", {"1/5"}, "", ""},
        {"the core cannot deliver the feed request (57): 37", true, "7", 1, 5, {},
         {{"GetUserInfo", {{171, UserInfos({{"4", "7"}})}}}}, 57, {37}, {42}, "7", "1/5", {}, "", ""},
        {"no user info for the given users: the formatted error", false, "7", 1, 5, {},
         {{"GetUserInfo", {{171, UserInfos({})}}}}, 43, {44}, {}, "(none)", "", {"1/5"}, "errorCode", "0"},
        {"the user infos fail: 37 and no results", false, "7", 1, 5, {}, {{"GetUserInfo", {{170, refused}}}}, 43,
         {37}, {}, "(none)", "", {"1/5"}, "", ""},
    };
    for (const FeedRow& row : rows) {
        SCOPED_TRACE(row.name);
        zt::ZorbChainHarness chains;
        if (!row.friends.empty()) {
            std::vector<std::string> ids;
            for (const zorb::SocialUser& user : row.friends) {
                // The row with {{}} holds one user without a nodusId. Skipping it leaves ids empty
                // but still calls SetFriendIds, so that row has a cached list of no friends and
                // not a missing cache.
                if (user.nodusId.empty())
                    continue;
                chains.social.users[user.nodusId] = user;
                ids.push_back(user.nodusId);
            }
            chains.social.SetFriendIds(ids);
        }
        chains.social.answers = row.moduleAnswers;
        // Both feed states get the same script, so a row need not say which of them its entry
        // uses. The server failure 37 comes with a null value.
        for (int state : {14, 42})
            chains.core.wire.answers[state] = {row.feedEvent, row.feedEvent == 37 ? Value() : feedAnswer};
        if (row.feedEvent == 44)
            chains.core.wire.answers[14] = {44, refused};
        int requestId = -1;
        EXPECT_EQ(zt::RunChain(
                      chains,
                      [&] {
                          return row.challenges
                                     ? zorb::GetChallenges(row.ids, true, row.page, row.pageSize, std::nullopt)
                                     : zorb::GetUserFeeds(row.ids, "", true, row.page, row.pageSize, std::nullopt);
                      },
                      &requestId),
                  row.events);
        EXPECT_EQ(chains.core.wire.SentStates(), row.sentStates);
        EXPECT_EQ(chains.social.feedPagings, row.pagings);
        // Without a sent request the global parameters could still be those of an earlier row, so
        // they are not looked at.
        if (!row.sentStates.empty()) {
            EXPECT_EQ(Param("owners"), row.owners);
            EXPECT_EQ(Param("page") + "/" + Param("pageSize"), row.pageParams);
        }
        Value data = zt::DataUnder(chains, requestId);
        // Event 37 must come without results even in the 57 row, where the wire's scripted answer
        // does hold a feeds text.
        if (row.events == std::vector<int>{43} || row.events == std::vector<int>{160})
            EXPECT_EQ(data.TextOf("feeds"), "page");
        else if (row.events == std::vector<int>{37})
            EXPECT_TRUE(data.IsNull());
        else
            EXPECT_EQ(data.TextOf(row.failureKey), row.failureText);
    }
}

TEST(CRFeeds, TheFriendsFeedLooksUpTheFriendsItKnowsOnlyByIdentity)
{
    // Fresh friend ids but no user infos cached for them: the owners' device
    // ids come from the user-info lookup of the friend list.
    zt::ZorbChainHarness chains;
    chains.social.SetFriendIds({"1", "2"});
    chains.social.answers["GetUserInfo"] = {{171, UserInfos({{"1", "11"}, {"2", "22"}})}};
    chains.core.wire.answers[14] = {43, Value::MakeDictionary()};
    EXPECT_EQ(zt::RunChain(chains, [] { return zorb::GetUserFeeds("", "", true, 0, 20, std::nullopt); }),
              std::vector<int>{43});
    // A single state 14 shows that the lookup goes through the social module and sends nothing
    // over the core's wire.
    EXPECT_EQ(chains.core.wire.SentStates(), std::vector<int>{14});
    EXPECT_EQ(Param("owners"), "11,22");
}

// The x and the empty piece are dropped, so 11,x,,12 is looked up as 11,12. Only 11 is answered
// and the chain still ends with 43: a user missing from the answer is no failure.
TEST(CRFeeds, GivenUsersAreLookedUpByDeviceUserIdAlone)
{
    zt::ZorbChainHarness chains;
    chains.social.answers["GetUserInfo"] = {{171, UserInfos({{"1", "11"}})}};
    chains.core.wire.answers[14] = {43, Value::MakeDictionary()};
    EXPECT_EQ(zt::RunChain(chains, [] { return zorb::GetUserFeeds("11,x,,12", "", false, 0, 5, std::nullopt); }),
              std::vector<int>{43});
    // Ids are cache keys: only well-formed ones are looked up.
    EXPECT_EQ(chains.social.calls, std::vector<std::string>{"GetUserInfo(;11,12)"});
}

TEST(CRFeeds, CancelledWhileTheFriendListIsAwaitedSendsNothing)
{
    zt::ZorbChainHarness chains;
    // The friend names are never answered: the friend list stays awaited.
    bool released = false;
    auto feeds = std::make_unique<zt::ReleaseWatched<zorb::CRGetUserFeeds>>(released);
    feeds->initWithConfluoIdsString("", "", true, 0, 20, std::nullopt);
    // Only a reference to the chain handed over to the harness; it must not be used once released
    // is true. 900 is the request id cancelled below.
    zt::ReleaseWatched<zorb::CRGetUserFeeds>& chain = chains.Start(std::move(feeds), 900, 43, 44);
    // Waits for the module call as well as the state, so that the cancel meets a friend list
    // request that is really under way.
    ASSERT_TRUE(chains.RunUntil([&] { return chain.m_State == 2 && !chains.social.calls.empty(); }));
    // Copied before the cancel, because the chain may be gone when the id is compared.
    const int friendListId = chain.m_PendingRequestId;

    zorb::CancelNetworkRequest(900);

    // The friend list it waited for is cancelled too and waits on, silently,
    // for its own answer.
    EXPECT_TRUE(chains.RunUntil([&] { return released; }));
    // The order counts: the chain's own id is cancelled first, then the request it waited for.
    EXPECT_EQ(chains.core.wire.cancelled, (std::vector<int>{900, friendListId}));
    EXPECT_TRUE(zt::EventsUnder(chains, 900).empty());
}

// The answer is the event the core's wire gives and event the one the chain must end with. The
// delete table leaves owner empty and does not use it.
struct StoryRow {
    const char* name;
    const char* owner;
    int answer;
    int event;
};

TEST(CRFeeds, APostedStoryEndsWithItsAnswer)
{
    const std::vector<StoryRow> rows = {
        {"posted", "11", 46, 46},
        {"refused by the server", "11", 47, 47},
        {"server failure", "11", 37, 37},
        {"the core cannot deliver it (57)", "11", 57, 37},
        {"no owner: nothing sent, 47", "", 46, 47},
    };
    for (const StoryRow& row : rows) {
        SCOPED_TRACE(row.name);
        zt::ZorbChainHarness chains;
        chains.core.wire.answers[15] = {row.answer, TextsValue({{"resultCode", "5"}})};
        const Value overrides = TextsValue({{"NAME", "bo"}});
        int requestId = -1;
        EXPECT_EQ(zt::RunChain(chains,
                               [&] { return zorb::PostStory(row.owner, "velora_info", "t", overrides, "l", "m", "i"); },
                               &requestId),
                  std::vector<int>{row.event});
        Value data = zt::DataUnder(chains, requestId);
        // With an owner the wire's value is passed on, for 37 and 57 too, unlike in the feed
        // table. Without one the chain makes its own error, -2000.
        if (*row.owner)
            EXPECT_EQ(data.TextOf("resultCode"), "5");
        else
            EXPECT_EQ(data.TextOf("errorCode"), "-2000");
        EXPECT_EQ(chains.core.wire.SentStates().size(), *row.owner ? 1u : 0u);
    }
}

// Any end other than 48 must leave both the cached feeds and the challenge marks alone; 37 and 57
// both turn into the chain's 49.
TEST(CRFeeds, ADeletedStoryLeavesTheCachedFeedsOnlyOnSuccess)
{
    const std::vector<StoryRow> rows = {
        {"deleted", "", 48, 48},
        {"refused", "", 49, 49},
        {"server failure: the chain's own error", "", 37, 49},
        {"the core cannot deliver it (57)", "", 57, 49},
    };
    for (const StoryRow& row : rows) {
        SCOPED_TRACE(row.name);
        zt::ZorbChainHarness chains;
        // The value is the same in each row, resultCode 0, so the outcome has to follow the event
        // and not the value.
        chains.core.wire.answers[16] = {row.answer, TextsValue({{"resultCode", "0"}})};
        EXPECT_EQ(zt::RunChain(chains, [] { return zorb::DeleteStory("9"); }), std::vector<int>{row.event});
        const std::vector<std::string> dropped = row.event == 48 ? std::vector<std::string>{"9"}
                                                                 : std::vector<std::string>{};
        EXPECT_EQ(chains.social.deletedFeeds, dropped);
        EXPECT_EQ(chains.social.deletedChallengeMarks, dropped);
        EXPECT_EQ(Param("newsFeedId"), "9");
    }
}

} // namespace news_feed_test
