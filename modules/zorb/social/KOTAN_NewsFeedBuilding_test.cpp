// The news records the data layer builds from the SDK's feed items: the
// type by the exact category label, the first action link only, the game's
// ids as decimal text, and damaged items that still give records.
#include "zorb/overlay/KOTAN_NewsFeed.h"
#include "zorb/social/KOTAN_DataManager.h"

#include "DataManagerHarness.h"

#include <gtest/gtest.h>

namespace {

using zt::Json;
using zorb::KOTAN_NewsFeed;
using zorb::Value;

std::vector<KOTAN_NewsFeed> BuiltFrom(const char* items)
{
    zt::DataManagerHarness h;
    h.manager().fetchNewsUpdates();
    h.Answer(43, h.sdk.IdOf("SBGetUserFeeds"), Json(std::string(R"({"newsFeedData": )") + items + "}"));
    std::vector<KOTAN_NewsFeed> feeds;
    for (const auto& posted : h.posted)
        if (const Value* list = posted.userInfo.Find("fetchNewsUpdates"))
            for (size_t i = 0; i < list->Size(); ++i)
                feeds.push_back(KOTAN_NewsFeed::fromValue(*list->At(i)));
    return feeds;
}

TEST(NewsFeedRecord, StoriesTakeTheirTypeTheFirstLinkAndTheirIdsAsText)
{
    const std::vector<KOTAN_NewsFeed> feeds = BuiltFrom(R"([
        {"m_newsFeedId": "a", "m_categoryLabel": "velora_news", "m_sellId": 0, "m_productId": 0,
         "m_actionLinks": [{"m_link": "first"}, {"m_link": "second"}]},
        {"m_newsFeedId": "b", "m_categoryLabel": "news"},
        {"m_newsFeedId": "c", "m_categoryLabel": "Velora_News", "m_actionLinks": []},
        {"m_title": 5, "m_actionLinks": [{"m_action": "no link"}]}])");
    ASSERT_EQ(feeds.size(), 4u);
    const struct {
        int type;
        const char* link;
    } rows[] = {{10, "first"}, {0, ""}, {0, ""}, {0, ""}};
    for (size_t i = 0; i < feeds.size(); ++i) {
        EXPECT_EQ(feeds[i].mFeedType, rows[i].type) << i;
        EXPECT_EQ(feeds[i].mTargetLink, rows[i].link) << i;
    }
    EXPECT_EQ(feeds[0].mSellId, "0");
    EXPECT_EQ(feeds[0].mProductId, "0");
    // Missing fields give empty texts, never a crash.
    EXPECT_TRUE(feeds[3].mNewsFeedId.empty());
    EXPECT_FALSE(feeds[3].isEqual(KOTAN_NewsFeed::fromValue(feeds[3].toValue())));
}

} // namespace
