// The dev services' games catalogue, owned games and feed stories over their
// shipped files: each route's answer, the paging of the feeds to their end,
// and requests the services cannot read.
#include "DevGamesFeedsService.h"
#include "DevServicesRouter.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <set>
#include <string>
#include <vector>

namespace zt {
namespace {

// Builds the request by hand, as if a connection had parsed it. The Host header is needed, not
// decoration: the icon case expects an address that begins with this host and port. GET cases
// leave the body out and get an empty one.
HttpRequest GamesFeedsRequest(const std::string& method, const std::string& target, const std::string& body = "")
{
    HttpRequest request;
    request.m_Method = method;
    request.m_Target = target;
    request.m_Body = body;
    request.m_Headers.emplace_back("Host", "127.0.0.1:8123");
    return request;
}

// The friends of the test identity and the stories for everyone.
const std::string kGamesFeedsAnnsOwners = "owners=900000002%2C900000003%2C900000007&includeGlobal=true";
// The commas are sent as "%2C", so these cases also check that the service decodes a parameter
// before splitting it. The challenge category is left out on purpose of the list, and stories of
// that kind therefore never show up in the pages that use it.
const std::string kGamesFeedsNewsCategories =
    "categories=velora_promotion%2Cvelora_score%2Cvelora_achievement%2Cvelora_news%2Cvelora_info%2Cvelora_gameplay";

// GoogleTest constructs a new fixture for each test, so each one starts with a new router that
// reads the files again. Ownership recorded by one test is therefore not seen by the next, and the
// tests can run in any order.
class DevGamesFeeds : public ::testing::Test {
protected:
    // Requests go through the router instead of straight to the service, so a path the router
    // fails to pass on breaks these tests too.
    DevServicesRouter m_Router{ZT_SHIPPED_ANSWERS};
    HttpAnswer Ask(const HttpRequest& request) { return m_Router.Route(request); }

    // The stories of one feed page, as the answer lists them.
    std::vector<rapidjson::Document> Page(const std::string& query)
    {
        const HttpAnswer answer = Ask(GamesFeedsRequest("GET", "/m2u/api/core/getUserFeedsForAllGames?" + query));
        rapidjson::Document document;
        document.Parse(answer.m_Body.c_str());
        std::vector<rapidjson::Document> stories;
        // A fatal assertion cannot be used in a function that returns a value, so the check is
        // made twice: here to report the failure with the body, and below to leave before a
        // missing or wrong member is read.
        EXPECT_TRUE(document.IsObject() && document.HasMember("newsFeed") && document["newsFeed"].IsArray())
            << answer.m_Body;
        if (!document.IsObject() || !document.HasMember("newsFeed") || !document["newsFeed"].IsArray())
            return stories;
        EXPECT_EQ(document["resultCode"].GetInt(), 0);
        for (const rapidjson::Value& entry : document["newsFeed"].GetArray()) {
            // The entries belong to the allocator of the parsed document, which is gone once this
            // method returns. Each story is copied deep into a document with an allocator of its
            // own, and then moved, since a rapidjson document cannot be copied.
            rapidjson::Document copy;
            copy.CopyFrom(entry, copy.GetAllocator());
            stories.push_back(std::move(copy));
        }
        return stories;
    }
};

TEST_F(DevGamesFeeds, RoutesAnswerFromTheCatalogueAndTheOwnedGames)
{
    struct Case {
        const char* name;
        HttpRequest request;
        std::string expected;
        // Text that must not be in the body; empty when the case has nothing to rule out.
        std::string absent;
    };
    // The expected text is matched as part of the raw body, so it also fixes the order of the
    // members and that ids in the catalogue and the owned lists are numbers, while user ids are
    // strings. A change in how the service writes its JSON fails here even when the meaning is the
    // same.
    const Case cases[] = {
        {"one game by its sell id", GamesFeedsRequest("GET", "/product/api/core/getGameInfo?hwId=1&apiVer=1.0.1&sellId=2001&langCode=en"),
         R"("quobSellId":2001,"tarnixPVQId":7,"quobProductId":1001,"bundleId":"org.zebtown.game")", "Pebble Pond"},
        {"its icon at the services' own address", GamesFeedsRequest("GET", "/product/api/core/getGameInfo?sellId=2001"),
         R"("pvqIconURL":"http://127.0.0.1:8123/assets/games/zebtown.png")", "{base}"},
        {"several games, an unknown one left out",
         GamesFeedsRequest("POST", "/product/api/core/getGameInfo", R"({"sellIds":["2002","2003","9999"],"langCode":"en"})"),
         R"("title":"Pebble Pond")", "\"title\":\"Zebtown\""},
        {"one user's owned games", GamesFeedsRequest("GET", "/drm/api/core/getOwnedGamesById?hwId=1&apiVer=1.0.0&uid=900000002"),
         R"({"resultCode":0,"games":{"900000002":[2001,2003]}})", ""},
        {"several users, one owning nothing",
         GamesFeedsRequest("POST", "/drm/api/core/getOwnedGamesById", R"({"hwId":"1","uids":["900000003","900000004"]})"),
         R"({"resultCode":0,"games":{"900000003":[2004],"900000004":[]}})", ""},
        {"the users who own a game of the product",
         GamesFeedsRequest("POST", "/drm/api/core/isAppUser", R"({"productId":"1001","uids":["900000002","900000003","900000007"]})"),
         R"({"resultCode":0,"uids":["900000002","900000007"]})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpAnswer answer = Ask(c.request);
        EXPECT_EQ(answer.m_Status, 200);
        EXPECT_EQ(answer.m_ContentType, "application/json");
        EXPECT_NE(answer.m_Body.find(c.expected), std::string::npos) << answer.m_Body;
        // An empty text is found at position 0 of any body, so without this check the cases that
        // rule nothing out would fail.
        if (!c.absent.empty()) {
            EXPECT_EQ(answer.m_Body.find(c.absent), std::string::npos) << answer.m_Body;
        }
    }
}

// Sends the same ownership twice and then looks at it through two routes, the list of owned games
// and the app-user check, which must agree.
TEST_F(DevGamesFeeds, AGameSetAsOwnedIsOwnedFromThenOnOnce)
{
    const HttpRequest owned = GamesFeedsRequest("GET", "/drm/api/core/getOwnedGamesById?uid=900000003");
    const HttpRequest set = GamesFeedsRequest("POST", "/drm/api/core/setOwnedGame",
                                              R"({"hwId":"1","uid":"900000003","sellId":"2001","buildId":"1.0"})");
    EXPECT_EQ(Ask(set).m_Body, R"({"resultCode":0})");
    EXPECT_EQ(Ask(set).m_Body, R"({"resultCode":0})");
    // The user starts with 2004 from the files; 2001 is added behind it, and the second request
    // adds nothing. The second call in the message only prints the body when the check fails.
    EXPECT_NE(Ask(owned).m_Body.find(R"("900000003":[2004,2001])"), std::string::npos) << Ask(owned).m_Body;
    // Product 1001 is the product of sell id 2001. The catalogue test asks the same question and
    // does not get this user back, so the id appears here only because of the game set above.
    const HttpAnswer appUser = Ask(GamesFeedsRequest("POST", "/drm/api/core/isAppUser",
                                                     R"({"productId":"1001","uids":["900000003"]})"));
    EXPECT_NE(appUser.m_Body.find(R"("uids":["900000003"])"), std::string::npos) << appUser.m_Body;
}

// The set of ids and the last date are kept outside the page loop, so a story repeated on a later
// page, or one newer than the end of the page before, is caught as well as a fault within one
// page.
TEST_F(DevGamesFeeds, TheTestIdentitysNewsPagesToItsEndNewestFirst)
{
    std::set<std::string> seen;
    std::vector<size_t> sizes;
    // The largest value lets the first story pass, whatever its date.
    int64_t previous = INT64_MAX;
    // The stories end on the third page; the fourth is asked for to see that a page past the end
    // is an empty list and not an error.
    for (int page = 0; page < 4; ++page) {
        const std::vector<rapidjson::Document> stories =
            Page(kGamesFeedsAnnsOwners + "&" + kGamesFeedsNewsCategories + "&locale=en&page=" + std::to_string(page) +
                 "&pageSize=20");
        sizes.push_back(stories.size());
        for (const rapidjson::Document& story : stories) {
            EXPECT_TRUE(seen.insert(story["newsFeedId"].GetString()).second) << story["newsFeedId"].GetString();
            EXPECT_EQ(std::string(story["categoryLabel"].GetString()).rfind("velora_", 0), 0u);
            // Equal dates are allowed: only a story newer than the one before it breaks the order.
            EXPECT_LE(story["createdDate"].GetInt64(), previous);
            previous = story["createdDate"].GetInt64();
        }
    }
    // 45 stories in all, at 20 a page: two full pages, the remaining 5, then none. Adding or
    // removing a matching story in the shipped file changes these numbers.
    EXPECT_EQ(sizes, (std::vector<size_t>{20, 20, 5, 0}));
}

// Owners and categories are gathered into sets and compared whole, so a story that should have
// been left out fails the test just as a missing one does.
TEST_F(DevGamesFeeds, StoriesAreChosenByOwnerCategoryAndLastUpdate)
{
    struct Case {
        const char* name;
        std::string query;
        std::set<std::string> owners;
        std::set<std::string> categories;
    };
    // Stories for everyone carry the owner "0". The challenge case asks for them as well, yet gets
    // only owner 900000001, because a story must pass both the owner and the category choice and
    // none for everyone is a challenge.
    const Case cases[] = {
        {"one friend's scores", "owners=900000002&includeGlobal=false&categories=velora_score&page=0&pageSize=100",
         {"900000002"}, {"velora_score"}},
        {"the stories for everyone only", "owners=&includeGlobal=true&" + kGamesFeedsNewsCategories + "&page=0&pageSize=100",
         {"0"}, {"velora_news", "velora_promotion", "velora_info"}},
        {"the challenges sent to the test identity, a friend's and a stranger's",
         "owners=900000001&categories=velora_challenge&includeGlobal=true&page=0&pageSize=100", {"900000001"},
         {"velora_challenge"}},
        {"nobody's", "owners=900000004&includeGlobal=false&" + kGamesFeedsNewsCategories + "&page=0&pageSize=100", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<std::string> owners;
        std::set<std::string> categories;
        for (const rapidjson::Document& story : Page(c.query)) {
            owners.insert(story["owner"].GetString());
            categories.insert(story["categoryLabel"].GetString());
        }
        EXPECT_EQ(owners, c.owners);
        EXPECT_EQ(categories, c.categories);
    }
    // The owner of a challenge is the user it was sent to and the actor is the one who sent it, so
    // the two senders can be told apart only by actor.
    std::set<std::string> actors;
    for (const rapidjson::Document& story :
         Page("owners=900000001&categories=velora_challenge&includeGlobal=false&page=0&pageSize=10"))
        actors.insert(story["actor"].GetString());
    EXPECT_EQ(actors, (std::set<std::string>{"900000002", "900000005"}));

    const std::vector<rapidjson::Document> all = Page(kGamesFeedsAnnsOwners + "&" + kGamesFeedsNewsCategories + "&page=0&pageSize=100");
    // Fatal, because the next line reads the third story.
    ASSERT_GE(all.size(), 3u);
    // With the newest first, the third story's date has two stories before it. Asking for stories
    // since that date must give exactly those 2, which shows that a story dated at the given time
    // itself is left out. This needs the second and third stories of the file to have different
    // dates.
    const int64_t since = all[2]["createdDate"].GetInt64();
    EXPECT_EQ(Page(kGamesFeedsAnnsOwners + "&" + kGamesFeedsNewsCategories + "&page=0&pageSize=100&lastUpdatedTime=" +
                   std::to_string(since))
                  .size(),
              2u);
}

// Each refusal is looked for by a part of its message, so the wording around that part may change
// freely.
TEST_F(DevGamesFeeds, ARequestTheServicesCannotReadGetsItsMessage)
{
    struct Case {
        const char* name;
        HttpRequest request;
        const char* message;
    };
    // Valid but for the page and its size, so each case that adds to it has a single thing wrong
    // and cannot pass on another check's message.
    const std::string feeds = "/m2u/api/core/getUserFeedsForAllGames?owners=900000002&" + kGamesFeedsNewsCategories;
    const Case cases[] = {
        {"no sell id", GamesFeedsRequest("GET", "/product/api/core/getGameInfo?langCode=en"), "no sell id"},
        {"a sell id that is no number", GamesFeedsRequest("GET", "/product/api/core/getGameInfo?sellId=-3"), "no sell id"},
        {"a body that is no JSON", GamesFeedsRequest("POST", "/product/api/core/getGameInfo", "{sellIds"), "not a JSON object"},
        {"sell ids that are no list", GamesFeedsRequest("POST", "/product/api/core/getGameInfo", R"({"sellIds":"2001"})"),
         "no list"},
        {"a user id that is no id", GamesFeedsRequest("GET", "/drm/api/core/getOwnedGamesById?uid=ann"), "no user id"},
        {"a user id in a list that is no id",
         GamesFeedsRequest("POST", "/drm/api/core/getOwnedGamesById", R"({"uids":["900000002",{"a":1}]})"), "not an id"},
        {"an app-user check without a product", GamesFeedsRequest("POST", "/drm/api/core/isAppUser", R"({"uids":[]})"),
         "no product id"},
        {"a game set as owned without its sell id",
         GamesFeedsRequest("POST", "/drm/api/core/setOwnedGame", R"({"uid":"900000003"})"), "no sell id"},
        {"a game set as owned with no game's sell id",
         GamesFeedsRequest("POST", "/drm/api/core/setOwnedGame", R"({"uid":"900000003","sellId":"0"})"), "no sell id"},
        {"an app-user check for no product", GamesFeedsRequest("POST", "/drm/api/core/isAppUser", R"({"productId":"0","uids":[]})"),
         "no product id"},
        {"a game set as owned with a sell id past the range",
         GamesFeedsRequest("POST", "/drm/api/core/setOwnedGame", R"({"uid":"900000003","sellId":"99999999999"})"),
         "no sell id"},
        {"no page", GamesFeedsRequest("GET", feeds + "&pageSize=20"), "The page is not"},
        {"a page before the first", GamesFeedsRequest("GET", feeds + "&page=-1&pageSize=20"), "The page is not"},
        {"a page size of 0", GamesFeedsRequest("GET", feeds + "&page=0&pageSize=0"), "The page size"},
        {"a page size past the largest", GamesFeedsRequest("GET", feeds + "&page=0&pageSize=101"), "The page size"},
        {"no categories", GamesFeedsRequest("GET", "/m2u/api/core/getUserFeedsForAllGames?owners=1&page=0&pageSize=5"),
         "no categories"},
        {"a last update that is no time", GamesFeedsRequest("GET", feeds + "&page=0&pageSize=5&lastUpdatedTime=soon"),
         "last update"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpAnswer answer = Ask(c.request);
        EXPECT_EQ(answer.m_Status, 200);
        // The position 0 given to rfind makes this a test of how the body begins. The HTTP status
        // stays 200 for a refused request, and the client has to look at the result code.
        EXPECT_EQ(answer.m_Body.rfind(R"({"resultCode":-20001,"message":")", 0), 0u) << answer.m_Body;
        EXPECT_NE(answer.m_Body.find(c.message), std::string::npos) << answer.m_Body;
    }
    // A page far past the end is empty, not an overflow.
    EXPECT_TRUE(Page("owners=900000002&" + kGamesFeedsNewsCategories + "&page=999999999999999999&pageSize=100").empty());
    // A known path with a method it does not take is refused by HTTP status, unlike the unreadable
    // requests above.
    EXPECT_EQ(Ask(GamesFeedsRequest("DELETE", "/drm/api/core/setOwnedGame")).m_Status, 405);
}

// Uses the service without the router, because it has to call Load itself with texts of its own.
TEST_F(DevGamesFeeds, DamagedFilesAnswerUnavailable)
{
    DevGamesFeedsService service("/nonexistent");
    EXPECT_EQ(service.Answer(GamesFeedsRequest("GET", "/product/api/core/getGameInfo?sellId=1")).m_Status, 503);
    // The games text is fine and only the feeds text is broken, yet nothing is kept: the owned
    // games route, which needs no stories, still answers 503 below.
    EXPECT_FALSE(service.Load(R"({"games":[]})", "[not an object"));
    EXPECT_EQ(service.Answer(GamesFeedsRequest("GET", "/drm/api/core/getOwnedGamesById?uid=1")).m_Status, 503);
    // Entries of the wrong shape are left out, the rest is answered.
    EXPECT_TRUE(service.Load(R"({"games":[{"quobSellId":"1"},{"quobSellId":5,"quobProductId":6,"title":"T"}],
                                 "owned":{"1":[5,"x"]}})",
                             R"({"newsFeed":[{"owner":"1"},{"owner":"1","categoryLabel":"velora_news","createdDate":3}]})"));
    // The "x" in the user's list is dropped and the 5 beside it stays.
    EXPECT_EQ(service.Answer(GamesFeedsRequest("GET", "/drm/api/core/getOwnedGamesById?uid=1")).m_Body,
              R"({"resultCode":0,"games":{"1":[5]}})");
    // The first game has its sell id as a string and was left out at loading, so asking for 1
    // finds nothing and only game 5 comes back, without members its entry did not have.
    EXPECT_EQ(service.Answer(GamesFeedsRequest("POST", "/product/api/core/getGameInfo", R"({"sellIds":[1,5]})")).m_Body,
              R"({"resultCode":0,"games":[{"quobSellId":5,"quobProductId":6,"title":"T"}]})");
    // The first story has no category or date and is gone; the second comes back just as it was
    // loaded.
    EXPECT_EQ(service
                  .Answer(GamesFeedsRequest(
                      "GET", "/m2u/api/core/getUserFeedsForAllGames?owners=1&categories=velora_news&page=0&pageSize=5"))
                  .m_Body,
              R"({"resultCode":0,"newsFeed":[{"owner":"1","categoryLabel":"velora_news","createdDate":3}]})");
}

} // namespace
} // namespace zt
