/*
 * Exercises the news feed cache, the challenge and invitation flags and their badges through
 * VNMTX_KOTANData, reading some of its fields directly. Small helpers build items and answers and
 * reduce results to their ids, so order and content can be compared in one step. The fixture
 * supplies a clock that moves only when a test changes it, which makes time stamps and expiry
 * exact. Each test creates its own cache and runs calls in a deliberate sequence, since most
 * expectations depend on what earlier answers left behind.
 */
#include "zorb/social/VNMTX_KOTANData.h"

#include "zorb/core/CoreUserInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zorb::NewsFeed;
using zorb::NewsFeed_Content;
using zorb::VNMTX_KOTANData;

// The defaults leave every item with the same date and no owner, so a test names only what it
// depends on.
NewsFeed_Content Item(const std::string& id, double date = 0, const std::string& owner = "")
{
    NewsFeed_Content item;
    item.m_newsFeedId = id;
    item.m_createdDate = date;
    item.m_owner = owner;
    return item;
}

NewsFeed Feed(const std::vector<NewsFeed_Content>& items)
{
    NewsFeed feed;
    feed.m_newsFeed = items;
    return feed;
}

std::vector<std::string> Ids(const std::vector<NewsFeed_Content>& items)
{
    std::vector<std::string> ids;
    for (const NewsFeed_Content& item : items)
        ids.push_back(item.m_newsFeedId);
    return ids;
}

// The clock reads m_Now at each call, so a test moves time by changing the field. The lambda
// captures this, so TearDown has to replace it before the fixture is destroyed.
class NewsFeedCache : public ::testing::Test {
protected:
    void SetUp() override { VNMTX_KOTANData::SetClock([this] { return m_Now; }); }
    void TearDown() override { VNMTX_KOTANData::SetClock({}); }
    double m_Now = 1'700'000'000;
};

TEST_F(NewsFeedCache, AFullCacheEvictsTheSmallestIdWhateverItsTextSoItNeverGrowsPastAHundred)
{
    // Each case puts one odd key beside 99 consecutive ids. In the last, 4294967296 is 2 to the
    // power 32, which would become 0 if cut to 32 bits and be evicted in place of 10.
    struct Case {
        const char* name;
        // The 99 ids cached beside the odd one, and the odd one.
        long long firstId;
        std::string odd;
        std::string evicted;
    } cases[] = {
        {"decimal ids", 1000, "5", "5"},
        {"leading zeros", 1000, "007", "007"},
        {"a plus sign", 1000, "+7", "+7"},
        {"text before every number", 1000, "abc", "abc"},
        {"beyond 32 bits compared as 64", 10, "4294967296", "10"},
    };
    for (const Case& c : cases) {
        VNMTX_KOTANData cache;
        std::vector<NewsFeed_Content> items;
        for (long long id = c.firstId; id < c.firstId + 99; ++id)
            items.push_back(Item(std::to_string(id)));
        items.push_back(Item(c.odd));
        cache.updateNewsFeeds(Feed(items));
        // The hundredth item arrives while 99 are stored, so filling the cache evicts nothing yet.
        ASSERT_EQ(cache.mNewsFeeds.size(), 100u) << c.name;
        // Each round adds one new large id and so evicts one item. The first round removes the
        // expected key, and the later ones show that the size holds at 100.
        for (int round = 0; round < 3; ++round)
            cache.updateNewsFeeds(Feed({Item(std::to_string(900000 + round))}));
        EXPECT_EQ(cache.mNewsFeeds.size(), 100u) << c.name;
        EXPECT_EQ(cache.mNewsFeeds.count(c.evicted), 0u) << c.name;
        // Every round's answer held one new item, and the badge reflects only the last of them.
        EXPECT_EQ(cache.getNewsFeedsBadgeCounter(), 1) << c.name;
    }
}

TEST_F(NewsFeedCache, TheBadgeCountsTheLastAnswersNewItemsAndNeverGoesBelowZero)
{
    VNMTX_KOTANData cache;
    cache.updateNewsFeeds(Feed({Item("1"), Item("2")}));
    EXPECT_EQ(cache.getNewsFeedsBadgeCounter(), 2);
    // Item 2 is already cached, so only 3 and 4 count.
    cache.updateNewsFeeds(Feed({Item("2"), Item("3"), Item("4")}));
    EXPECT_EQ(cache.getNewsFeedsBadgeCounter(), 2) << "replaced by the new count, not added";
    cache.updateNewsFeeds(Feed({Item("1"), Item("4")}));
    EXPECT_EQ(cache.getNewsFeedsBadgeCounter(), 0);
    EXPECT_EQ(cache.mNewsFeedsLastReceivedTime, m_Now);

    // The badge is set to 1 so that the two successful deletions below would take it to -1 if it
    // could pass zero.
    cache.setNewsFeedsBadgeCounter(1);
    cache.deleteNewsFeed("9");
    EXPECT_EQ(cache.getNewsFeedsBadgeCounter(), 1) << "an item not cached changes nothing";
    EXPECT_EQ(cache.mNewsFeeds.size(), 4u);
    cache.deleteNewsFeed("1");
    cache.deleteNewsFeed("2");
    EXPECT_EQ(cache.getNewsFeedsBadgeCounter(), 0);
    EXPECT_EQ(cache.mNewsFeeds.size(), 2u);
    cache.clearNewsFeeds();
    EXPECT_FALSE(cache.hasNewsFeedsCache());
}

TEST_F(NewsFeedCache, ALanguageChangeMakesTheNextAnswerReplaceCachedItems)
{
    VNMTX_KOTANData cache;
    NewsFeed_Content hello = Item("1");
    hello.m_message = "hello";
    cache.updateNewsFeeds(Feed({hello}));
    NewsFeed_Content bonjour = Item("1");
    bonjour.m_message = "bonjour";
    // The id is cached and no language change is pending, so the new text is ignored.
    cache.updateNewsFeeds(Feed({bonjour}));
    EXPECT_EQ(cache.getNewsFeeds().at(0).m_message, "hello");
    // Passing back the language the cache already holds must not ask for a replacement.
    cache.setFeedsLanguage(*cache.getFeedsLanguage());
    EXPECT_FALSE(cache.mMustUpdateNewsFeedsLanguage);
    cache.setFeedsLanguage("xx");
    cache.updateNewsFeeds(Feed({bonjour}));
    EXPECT_EQ(cache.getNewsFeeds().at(0).m_message, "bonjour");
    EXPECT_FALSE(cache.mMustUpdateNewsFeedsLanguage);
    // The message was replaced, but the id was already cached, so nothing counts as new.
    EXPECT_EQ(cache.getNewsFeedsBadgeCounter(), 0);
}

// Item 1 has date 999 and item 45 has date 955, so by date the ids run from 1 to 45 and by id from
// 45 to 1. Page 2 of size 20 covers places 40 to 44, which gives 41 to 45 in the first order and 5
// to 1 in the second.
TEST_F(NewsFeedCache, PagesAreCutFromTheSortedItems)
{
    VNMTX_KOTANData cache;
    std::vector<NewsFeed_Content> items;
    // Dates run against ids, so the two orders differ.
    for (int id = 1; id <= 45; ++id)
        items.push_back(Item(std::to_string(id), 1000.0 - id));
    cache.updateNewsFeeds(Feed(items));

    struct Case {
        int page;
        int size;
        int sorting;
        std::vector<std::string> ids;
    } cases[] = {
        {2, 20, 1, {"41", "42", "43", "44", "45"}},
        {2, 20, 0, {"5", "4", "3", "2", "1"}},
        {3, 20, 1, {}},
        {0, 3, 0, {"45", "44", "43"}},
        {0, 0, 1, {}},
        {-1, 20, 1, {}},
    };
    for (const Case& c : cases) {
        cache.setUserFeedsPaginationNum(c.page, c.size, c.sorting);
        EXPECT_EQ(Ids(cache.getNewsFeeds()), c.ids) << c.page << "/" << c.size << "/" << c.sorting;
    }
    // Page 4 of size 7 starts at place 28, yet the first item is still 1, because
    // getFirstNewsFeeds does not look at the page.
    cache.setUserFeedsPaginationNum(4, 7);
    EXPECT_EQ(cache.mFeedSorting, 1) << "the two-argument form sorts by date";
    EXPECT_EQ(cache.getFirstNewsFeeds()->m_newsFeedId, "1");

    // The first id does not fit in 32 bits, and as text it would sort after "9", so this holds
    // only for a 64-bit numeric comparison.
    EXPECT_LT(zorb::SortFeedById(Item("9000000000"), Item("9"), nullptr), 0);
    EXPECT_EQ(zorb::SortFeedByDate(Item("1", 5), Item("2", 5), nullptr), 0);
}

TEST_F(NewsFeedCache, NewsSinceLoginCountsLaterItemsAndKeepsThePaging)
{
    VNMTX_KOTANData cache;
    cache.updateNewsFeeds(Feed({Item("1", m_Now - 10), Item("2", m_Now + 5), Item("3", m_Now + 6)}));
    EXPECT_EQ(cache.getNewsFeedsCountNewerThanLoginTime(), 0) << "no login yet";
    cache.setLoginTime();
    // Three items have no page 3 of size 2, so a count that used the current page would be 0
    // instead of 2.
    cache.setUserFeedsPaginationNum(3, 2, 0);
    EXPECT_EQ(cache.getNewsFeedsCountNewerThanLoginTime(), 2);
    EXPECT_EQ(cache.mFeedPageNum, 3);
    EXPECT_EQ(cache.mFeedPageSize, 2);
}

TEST_F(NewsFeedCache, ChallengeAndInviteFlagsDriveTheirBadges)
{
    VNMTX_KOTANData cache;
    cache.updateChallengesFeedsDisplayed(Feed({Item("1"), Item("2")}));
    EXPECT_EQ(cache.getChallengesFeedsBadgeCounter(), 2);
    cache.setAllChallengesFeedsAlreadyDisplayed();
    // Item 2 keeps its "true" flag from the call before, and item 3 enters as "false".
    cache.updateChallengesFeedsDisplayed(Feed({Item("2"), Item("3")}));
    EXPECT_EQ(cache.getChallengesFeedsBadgeCounter(), 1) << "only the new one counts";
    EXPECT_EQ(cache.mChallengesFeedsDisplayed.count("1"), 0u) << "an id the answer dropped goes";
    cache.deleteChallengesFeedsDisplayed("3");
    EXPECT_EQ(cache.getChallengesFeedsBadgeCounter(), 0);

    cache.updateInvites({"11", "12"});
    EXPECT_EQ(cache.getInvitesBadgeCounter(), 2);
    cache.setInviteAlreadyDisplayed("11");
    EXPECT_EQ(cache.getInvitesBadgeCounter(), 2) << "no recount until the next";
    // Id 11 keeps its "true" flag, and 12 stays cached although this list leaves it out, so the
    // recount finds one.
    cache.updateInvites({"11"});
    EXPECT_EQ(cache.getInvitesBadgeCounter(), 1);
    // Sets the challenge badge directly; with the one open invitation the friends badge is 4 + 1 =
    // 5.
    cache.setChallengesFeedsBadgeCounter(4);
    EXPECT_EQ(cache.getFriendsBadgeCounter(), 5);
    cache.setCurrentInviter("12");
    cache.removeCurrentInviter();
    // Only 11 is left, and it is already displayed.
    EXPECT_EQ(cache.getInvitesBadgeCounter(), 0);
    EXPECT_FALSE(cache.mInviterAcceptedOrDeclined);
    EXPECT_EQ(cache.mInvitesCached->count("12"), 0u);
    cache.updateInvites({"13"});
    cache.setAllInvitesAlreadyDisplayed();
    EXPECT_EQ(cache.getInvitesBadgeCounter(), 0);
    EXPECT_EQ(cache.mInvitesCached->at("13"), "true");
}

// Stories name their owner by vnmobileUserId (22, 23), while the friend list holds nodusId (12,
// 13). Owner 24 has no user record and owner "0" is skipped, so only the story of 23 can be
// removed.
TEST_F(NewsFeedCache, OnlyAFreshFriendListRemovesTheStoriesOfFormerFriends)
{
    VNMTX_KOTANData cache;
    zorb::SocialUser stillFriend;
    stillFriend.nodusId = "12";
    stillFriend.vnmobileUserId = "22";
    zorb::SocialUser former;
    former.nodusId = "13";
    former.vnmobileUserId = "23";
    cache.updateBasicUserInfoWithSocialUsers({stillFriend, former});
    cache.updateNewsFeeds(Feed({Item("1", 0, "22"), Item("2", 0, "23"), Item("3", 0, "24"), Item("4", 0, "0")}));

    // At start the list is gone: a feed answered before it comes back keeps
    // what it brought.
    cache.deleteNewsFeedsFromRemovedFriends();
    EXPECT_EQ(cache.mNewsFeeds.size(), 4u);
    EXPECT_EQ(cache.getNewsFeedsBadgeCounter(), 4);

    cache.setCachedAllFriendsIds({"12"});
    cache.deleteNewsFeedsFromRemovedFriends();
    // All dates are equal, so the date order falls back to the map's key order, 1, 3, 4.
    EXPECT_EQ(Ids(cache.getNewsFeeds()), std::vector<std::string>({"1", "3", "4"}))
        << "the former friend's story goes; an owner not known yet stays";
    EXPECT_EQ(cache.getNewsFeedsBadgeCounter(), 3);

    m_Now += 1201;
    // This list is empty, so neither user is on it. Time then moves on until it is stale, and the
    // story of owner 22 must survive even though 12 is no longer listed.
    cache.setCachedAllFriendsIds({});
    m_Now += 1201;
    cache.deleteNewsFeedsFromRemovedFriends();
    EXPECT_EQ(cache.mNewsFeeds.size(), 3u) << "a stale list removes nothing";
}

// The clock steps by 1 between the calls, so the list, the news and the second list get three
// different times, and the answer goes from true to false and back to true.
TEST_F(NewsFeedCache, AFriendListNewerThanTheNewsAsksForNews)
{
    VNMTX_KOTANData cache;
    EXPECT_TRUE(cache.isFriendListUpdatedSinceLastNewsFeedUpdate());
    cache.setCachedAllFriendsIds({"12"});
    EXPECT_TRUE(cache.isFriendListUpdatedSinceLastNewsFeedUpdate()) << "no news received yet";
    m_Now += 1;
    cache.updateNewsFeeds(Feed({Item("1")}));
    EXPECT_FALSE(cache.isFriendListUpdatedSinceLastNewsFeedUpdate());
    m_Now += 1;
    cache.setCachedAllFriendsIds({"12"});
    EXPECT_TRUE(cache.isFriendListUpdatedSinceLastNewsFeedUpdate());
}

} // namespace
