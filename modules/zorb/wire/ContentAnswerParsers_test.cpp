/*
 * Calls the content parsers directly with JSON answers and compares the event each one sends with
 * the expected records. The parsers with the plain three-argument form share one table of rows.
 * The feed parser is tested apart, since it also works on the social cache; a fake cache,
 * installed for the length of each test, notes the calls made to it and in what order.
 */
#include "zorb/wire/ContentAnswerParsers.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/ValueJson.h"
#include "zorb/core/ZorbSocial.h"
#include "zorb/wire/ContentRecordArchive.h"

#include "ZorbChainHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zorb::Value;

// The social cache's feed calls, as the parsers make them.
class FeedCache : public zt::FakeZorbSocial {
public:
    using FakeZorbSocial::FakeZorbSocial;
    // Names the calls in the order they arrive, so one comparison shows which merge ran, that it
    // came before the removal, and that no other feed call was made.
    std::vector<std::string> feedCalls;
    // Keeps the archived feeds as the parser handed them over, to be unarchived and checked record
    // by record.
    std::vector<Value> merged;
    // Returned as it is and never changed by a merge, so a test can tell the cache's page from the
    // answer's own list.
    Value page = Value::MakeArray();

    void updateChallengesFeedsDisplayed(const Value& feed) override
    {
        feedCalls.push_back("challenges");
        merged.push_back(feed);
    }
    void updateNewsFeeds(const Value& feed) override
    {
        feedCalls.push_back("news");
        merged.push_back(feed);
    }
    void deleteNewsFeedsFromRemovedFriends() override { feedCalls.push_back("removedFriends"); }
    Value getNewsFeeds() override { return page; }
};

class ContentAnswer : public ::testing::Test {
protected:
    zt::ZorbChainHarness harness;
    // Reads its clock from the harness through the fixture, so the harness must be declared first:
    // it is then built before the cache and destroyed after it.
    FeedCache cache{[this] { return harness.core.now; }};

    void SetUp() override { zorb::SetZorbSocial(&cache); }
    // The cache is destroyed with the fixture, so the pointer to it must not stay installed beyond
    // the test.
    void TearDown() override { zorb::SetZorbSocial(nullptr); }

    static Value Json(const std::string& text)
    {
        Value value;
        // An EXPECT and not an ASSERT, because GoogleTest allows fatal assertions only in
        // functions that return void.
        EXPECT_TRUE(zorb::ParseJson(text, value)) << text;
        return value;
    }
    // Returns the latest event after checking that it is the sole one, so clear the sink before
    // each further parser call in the same test. The reference ends with that clear.
    const zt::RecordingZorbSink::Event& Only() const
    {
        EXPECT_EQ(harness.core.sink.events.size(), 1u);
        return harness.core.sink.events.back();
    }
};

// The rows cover the conversions as well as the lists. In the first, "12" becomes 12, the unknown
// key "extra" is dropped and the label 7 becomes empty. In the second, "2001" as text replaces
// 2001 as a number, and "challengeable" falls back to false because nothing of the first entry
// survives; the bare 4 is no dictionary and is skipped.
TEST_F(ContentAnswer, EachListBecomesItsRecordsWithTheResultCode)
{
    const struct {
        const char* name;
        // FillFeedItems takes a fourth argument and so does not fit this type; it has its own test
        // below.
        void (*parse)(const Value&, int, int);
        const char* answer;
        int event;
        const char* key;
        const char* records;  // the records' JSON
    } rows[] = {
        {"registration fields", &zorb::FillOptionalRegistrationFields,
         R"({"optionalRegistrationFields":[{"fieldId":"12","fieldType":2,"label":"Age","position":1,"extra":1},
             {"label":7}]})",
         244, "optionalRegistrationFieldsData",
         R"([{"fieldId":12,"fieldType":2,"label":"Age","position":1,"screenType":0,"textMsg":""},
             {"fieldId":0,"fieldType":0,"label":"","position":0,"screenType":0,"textMsg":""}])"},
        {"game info, the second of a sell id kept", &zorb::FillGetGameInfo,
         R"({"games":[{"quobSellId":2001,"title":"First","challengeable":true},
             {"quobSellId":"2001","title":"Second","tarnixPVQId":5},{"quobSellId":2002}, 4]})",
         zorb::Event_GetGameInfoDone, "gamesData",
         R"({"2001":{"bundleId":"","bundleIdentifier":"","challengeable":false,"gameURL":"","pvqIconURL":"",
               "quobProductId":0,"quobSellId":2001,"storeURL":"","tarnixPVQId":5,"title":"Second"},
             "2002":{"bundleId":"","bundleIdentifier":"","challengeable":false,"gameURL":"","pvqIconURL":"",
               "quobProductId":0,"quobSellId":2002,"storeURL":"","tarnixPVQId":0,"title":""}})"},
        {"logo messages, the last of a type kept", &zorb::FillLogoMessages,
         R"({"logoMessages":[{"messageId":1,"messageType":"news","body":"old"},
             {"messageId":2,"messageType":"news","body":"new","requiredLoginStatusToView":"1"}]})",
         zorb::Event_GetLogoMessagesDone, "logoMessagesData",
         R"({"news":{"actionLink":"","body":"new","buttonTitle":"","imageURL":"","messageId":2,
               "messageType":"news","requiredLoginStatusToView":1,"title":""}})"},
        {"games owned, passed on", &zorb::FillGetGamesOwned, R"({"games":{"900":[2001,2002]}})",
         zorb::Event_GetGamesOwnedDone, "uids", R"({"900":[2001,2002]})"},
        {"a missing list", &zorb::FillLogoMessages, R"({"other":[]})", zorb::Event_GetLogoMessagesDone,
         "logoMessagesData", "{}"},
        {"a list of another kind", &zorb::FillOptionalRegistrationFields, R"({"optionalRegistrationFields":{"a":1}})",
         244, "optionalRegistrationFieldsData", "[]"},
    };
    int requestId = 30;
    for (const auto& row : rows) {
        harness.core.sink.events.clear();
        row.parse(Json(row.answer), ++requestId, 3);
        const auto& sent = Only();
        EXPECT_EQ(sent, (zt::RecordingZorbSink::Event{'o', row.event, requestId, {}})) << row.name;
        EXPECT_EQ(sent.data.TextOf("resultCode"), "3") << row.name;
        const Value* records = sent.data.Find(row.key);
        ASSERT_NE(records, nullptr) << row.name;
        // Both sides are written by ToJson, so the spacing of the expected text does not matter.
        // Its keys stand in another order than the parsers set them, so the comparison relies on
        // dictionaries being written in an order that does not depend on insertion.
        EXPECT_EQ(zorb::ToJson(*records), zorb::ToJson(Json(row.records))) << row.name;
    }
}

// Three calls cover the paths: an empty news answer, a challenge answer with two entries, and a
// news answer with one. The removal of former friends' items must appear in all three, last in
// each.
TEST_F(ContentAnswer, AFeedIsMergedWhenNotEmptyAndFormerFriendsFeedsAlwaysGo)
{
    // Holds an item that no answer contains, so finding it in the event proves that the data came
    // from the cache.
    cache.page = Json(R"([{"m_newsFeedId":"cached"}])");
    zorb::FillFeedItems(Json(R"({"newsFeed":[]})"), 50, 0, false);
    EXPECT_EQ(cache.feedCalls, (std::vector<std::string>{"removedFriends"}));
    const auto& news = Only();
    EXPECT_EQ(news.event, zorb::Event_GetUserFeedsDone);
    EXPECT_EQ(news.data.TextOf("resultCode"), "0");
    EXPECT_EQ(zorb::ToJson(*news.data.Find("newsFeedData")), zorb::ToJson(cache.page)) << "the cache's page";

    harness.core.sink.events.clear();
    cache.feedCalls.clear();
    // The first id is too large for 32 bits and the second is text, so both forms of an id are
    // covered. The action id comes as the text "3" and must be stored as the number 3.
    zorb::FillFeedItems(Json(R"({"newsFeed":[{"newsFeedId":123456789012,"owner":900000001,"title":"Beat me",
        "createdDate":1735566300,"challengeable":true,"actionLinks":[{"actionId":"3","action":"play","link":"vn2001://x"}]},
        {"newsFeedId":"f-2"}]})"),
                        51, 0, true);
    EXPECT_EQ(cache.feedCalls, (std::vector<std::string>{"challenges", "removedFriends"}));
    // The merged feed is in archived form, so it is turned back into records before its fields are
    // compared.
    const zorb::NewsFeed merged = zorb::UnarchiveNewsFeed(cache.merged.back());
    ASSERT_EQ(merged.m_newsFeed.size(), 2u);
    EXPECT_EQ(merged.m_newsFeed[0].m_newsFeedId, "123456789012");
    EXPECT_EQ(merged.m_newsFeed[0].m_owner, "900000001");
    EXPECT_EQ(merged.m_newsFeed[0].m_createdDate, 1735566300);
    ASSERT_EQ(merged.m_newsFeed[0].m_actionLinks.size(), 1u);
    EXPECT_EQ(merged.m_newsFeed[0].m_actionLinks[0].m_actionId, 3);
    EXPECT_EQ(merged.m_newsFeed[0].m_actionLinks[0].m_link, "vn2001://x");
    EXPECT_EQ(merged.m_newsFeed[1].m_newsFeedId, "f-2");
    const auto& challenges = Only();
    EXPECT_EQ(challenges.event, zorb::Event_GetChallengesDone);
    const Value* parsed = challenges.data.Find("challengesFeedData");
    ASSERT_NE(parsed, nullptr);
    ASSERT_EQ(parsed->Size(), 2u) << "this answer's list";
    // The event's list uses the answer's keys, "newsFeedId" here, and carries the id as text
    // although it was sent as a number.
    EXPECT_EQ(parsed->At(0)->TextOf("newsFeedId"), "123456789012");
    EXPECT_TRUE(parsed->At(0)->Find("challengeable")->AsBool());
    EXPECT_EQ(parsed->At(0)->Find("actionLinks")->At(0)->TextOf("action"), "play");

    harness.core.sink.events.clear();
    cache.feedCalls.clear();
    zorb::FillFeedItems(Json(R"({"newsFeed":[{"newsFeedId":7}]})"), 52, 0, false);
    // With an entry present, the same news call that merged nothing at first now reaches
    // updateNewsFeeds, and not the call for challenges.
    EXPECT_EQ(cache.feedCalls, (std::vector<std::string>{"news", "removedFriends"}));
}

} // namespace
