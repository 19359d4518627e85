// The news record's identity: equal by story id alone, a record without an
// id equal only to itself, a hash that agrees, and its text form.
#include "zorb/overlay/KOTAN_NewsFeed.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace {

using zorb::KOTAN_NewsFeed;

// The title goes into the user name as well, which is why the expected log text further down shows
// it twice, in second place and next to last.
KOTAN_NewsFeed Story(const char* id, const char* title)
{
    KOTAN_NewsFeed feed;
    feed.mNewsFeedId = id;
    feed.mUserName = title;
    feed.mTitle = title;
    feed.mFeedType = KOTAN_NewsFeed::kFeedTypeNews;
    return feed;
}

TEST(NewsFeedRecord, RecordsAreEqualByStoryIdAloneAndIdlessOnesOnlyToThemselves)
{
    KOTAN_NewsFeed first = Story("n1", "First fetch");
    first.mMessage = "old text";
    KOTAN_NewsFeed again = Story("n1", "Second fetch");
    // The two fetches of "n1" now differ in user name, title, message and type, so nothing but the
    // id can make them equal.
    again.mFeedType = KOTAN_NewsFeed::kFeedTypeChallenge;
    KOTAN_NewsFeed other = Story("n2", "First fetch");
    // The reverse case: this record matches the first in the fields set here and differs in its id
    // alone.
    other.mMessage = "old text";
    KOTAN_NewsFeed placeholder = KOTAN_NewsFeed::loadMorePlaceholder();
    KOTAN_NewsFeed secondPlaceholder = KOTAN_NewsFeed::loadMorePlaceholder();
    KOTAN_NewsFeed request;
    request.mFeedType = KOTAN_NewsFeed::kFeedTypeFriendRequest;
    // A friend request carries a user's id but no story id, so it must not match the placeholder,
    // whose story id is empty too.
    request.mNodusId = "77";
    const struct {
        const char* name;
        const KOTAN_NewsFeed& a;
        const KOTAN_NewsFeed& b;
        bool equal;
    } rows[] = {
        {"two fetches of one story", first, again, true},
        {"different stories with the same other fields", first, other, false},
        {"a story and itself", first, first, true},
        {"the placeholder and itself", placeholder, placeholder, true},
        {"two placeholders", placeholder, secondPlaceholder, false},
        {"the placeholder and a friend request", placeholder, request, false},
        {"a story and the placeholder", first, placeholder, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.a.isEqual(row.b), row.equal) << row.name;
        // Equality has to be symmetric for use in hashed containers, so each pair is also tried
        // the other way round.
        EXPECT_EQ(row.b.isEqual(row.a), row.equal) << row.name << ", turned round";
        EXPECT_EQ(row.a.isEqualNewsFeed(row.b), row.equal) << row.name;
        // Equal records must hash alike, while unequal ones may collide, so the hashes are
        // compared for the equal rows and nothing is asked of the others.
        if (row.equal) {
            EXPECT_EQ(zorb::KOTAN_NewsFeedHash()(row.a), zorb::KOTAN_NewsFeedHash()(row.b)) << row.name;
        }
    }
    EXPECT_EQ(placeholder.mFeedType, KOTAN_NewsFeed::kFeedTypeLoadMore);
    EXPECT_TRUE(placeholder.mNewsFeedId.empty());
}

TEST(NewsFeedRecord, ASetKeyedByTheHashFindsAStoryFromAnotherFetch)
{
    // The record defines no operator==, so the set needs its equality spelled out; it must agree
    // with the hash given beside it.
    struct SameStory {
        bool operator()(const KOTAN_NewsFeed& a, const KOTAN_NewsFeed& b) const { return a.isEqual(b); }
    };
    std::unordered_set<KOTAN_NewsFeed, zorb::KOTAN_NewsFeedHash, SameStory> shown;
    shown.insert(Story("n1", "a"));
    shown.insert(Story("n2", "b"));
    // The probe is a new record with other texts; it is found because hash and equality both look
    // at the id.
    EXPECT_EQ(shown.count(Story("n1", "changed since")), 1u);
    EXPECT_EQ(shown.count(Story("n3", "a")), 0u);
    // Records without an id never collapse into one another.
    shown.insert(KOTAN_NewsFeed::loadMorePlaceholder());
    // Both placeholders hash the empty id to the same value, yet isEqual tells the two objects
    // apart, so the set keeps both: two stories and two placeholders make 4.
    shown.insert(KOTAN_NewsFeed::loadMorePlaceholder());
    EXPECT_EQ(shown.size(), 4u);
}

TEST(NewsFeedRecord, TheTextFormListsTheFourteenFieldsInOrderWithNullForUnset)
{
    KOTAN_NewsFeed feed = Story("n1", "Title");
    // The text "0" is not empty, so it must print as 0 and not as "(null)".
    feed.mSellId = "0";
    feed.mChallengeable = true;
    EXPECT_EQ(feed.description(),
              "n1 Title (null) (null) (null) 10 (null) (null) (null) 0 (null) (null) Title 1");
    EXPECT_EQ(KOTAN_NewsFeed::loadMorePlaceholder().description(),
              "(null) (null) (null) (null) (null) 13 (null) (null) (null) (null) (null) (null) (null) 0");
}

TEST(NewsFeedRecord, CategoryLabelsMatchExactly)
{
    // The near misses cover a missing prefix, upper case, one capital letter, a trailing space and
    // the empty label; each must fall back to 0.
    const struct {
        const char* label;
        int type;
    } rows[] = {
        {"velora_promotion", 7}, {"velora_score", 8}, {"velora_achievement", 9}, {"velora_news", 10},
        {"velora_info", 11},     {"velora_gameplay", 12}, {"news", 0}, {"VELORA_NEWS", 0},
        {"Velora_news", 0},      {"velora_news ", 0},  {"", 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(KOTAN_NewsFeed::feedTypeOfCategory(row.label), row.type) << '"' << row.label << '"';
}

TEST(NewsFeedRecord, TheScreensFormKeepsEveryField)
{
    KOTAN_NewsFeed feed = Story("n9", "T");
    feed.mPictureLink = "http://127.0.0.1/p.png";
    feed.mMessage = "M";
    feed.mCreatedTime = "Jun 15, 2026";
    feed.mTargetLink = "vnvelora://feeds/invites";
    // The ids get different values, so a key written from one id field and read into another would
    // change the text compared below.
    feed.mNodusId = "5";
    feed.mConfluoId = "6";
    feed.mSellId = "0";
    feed.mProductId = "8";
    feed.mMetadata = "{}";
    feed.mChallengeable = true;
    // description prints all fourteen fields, so one comparison of texts checks the whole round
    // trip.
    EXPECT_EQ(KOTAN_NewsFeed::fromValue(feed.toValue()).description(), feed.description());
    // A damaged form gives empty fields and the default type, not a crash.
    const KOTAN_NewsFeed empty = KOTAN_NewsFeed::fromValue(zorb::Value::MakeText("not a record"));
    EXPECT_EQ(empty.mFeedType, 0);
    EXPECT_TRUE(empty.mNewsFeedId.empty());
}

} // namespace
