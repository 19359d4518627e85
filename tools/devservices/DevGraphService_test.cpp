// The dev services' social network: its Graph routes and batch form over a
// small account, the authorisation and dialog outcomes, and the larger body
// limit of the photo upload alone.
#include "DevGraphService.h"
#include "DevServicesRouter.h"
#include "HttpRequestParser.h"

#include <rapidjson/document.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace zt {
namespace {

// Runs a DevGraphService over the small account below and checks what its routes, batch form and
// dialogs answer, then checks the account and routes reached through DevServicesRouter. Tests of
// the DevGraph fixture each start from a fresh service that SetUp loads with this text, so a
// deletion or photo in one test is not seen by the next. Within a test the order of calls matters:
// a batch changes the account for the parts after it, a controlled outcome is used up by the next
// dialog, and photos need an authorisation before them. The numbers expected further down (user
// 11, requests r1 and r2, photo 500) come from this text.
const char kAccount[] = R"({
  "token": "tok",
  "expires_in": 3600,
  "user": {"id": "11", "name": "Ann", "first_name": "Ann", "installed": true},
  "permissions": {"installed": 1},
  "friends": [{"id": "12", "name": "Bo", "installed": true}, {"id": "13", "name": "Cy"}],
  "apprequests": [{"id": "r1"}, {"id": "r2", "data": "gift"}],
  "next_photo_id": 500
})";

// Builds the request by hand, without the parser. An empty token leaves the Authorization header
// out altogether, which is a different case from a wrong token; both appear among the rows below.
HttpRequest GraphRequest(const std::string& method, const std::string& target, const std::string& body = "",
                         const std::string& token = "tok")
{
    HttpRequest request;
    request.m_Method = method;
    request.m_Target = target;
    request.m_Body = body;
    if (!token.empty())
        request.m_Headers.emplace_back("Authorization", "Bearer " + token);
    return request;
}

// A rapidjson Document can be moved but not copied, so it is returned by value. Text that does not
// parse yields no object, so callers look at the status or the type before they index into it.
rapidjson::Document Json(const std::string& text)
{
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    return document;
}

class DevGraph : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_Graph.LoadAccount(kAccount)); }
    HttpAnswer Ask(const HttpRequest& request) { return m_Graph.Answer(request); }

    // The folder does not exist, so the constructor finds no account and the one in use is the one
    // SetUp loads.
    DevGraphService m_Graph{"/nonexistent"};
};

TEST_F(DevGraph, RoutesAnswerTheAccount)
{
    const struct {
        const char* m_Name;
        HttpRequest m_Request;
        int m_Status;
        // A piece the body must contain, not the whole body, so a row can name the one detail that
        // matters to it.
        const char* m_Contains;
    } rows[] = {
        {"me", GraphRequest("GET", "/graph/me"), 200, "\"name\":\"Ann\""},
        {"permissions", GraphRequest("GET", "/graph/me/permissions"), 200, "{\"data\":[{\"installed\":1}]}"},
        {"app requests", GraphRequest("GET", "/graph/me/apprequests"), 200, "\"r2\""},
        {"friends with fields", GraphRequest("GET", "/graph/me/friends?fields=installed,name,first_name"), 200,
         "\"Cy\""},
        {"token extension", GraphRequest("POST", "/graph/oauth/extend_token", "client_id=77"), 200,
         "{\"access_token\":\"tok\",\"expires_in\":3600}"},
        {"extension of a token the account never gave", GraphRequest("POST", "/graph/oauth/extend_token", "", "other"),
         400, "Error validating access token"},
        {"wrong token", GraphRequest("GET", "/graph/me", "", "other"), 400, "Error validating access token"},
        {"no token", GraphRequest("GET", "/graph/me", "", ""), 400, "OAuthException"},
        {"photo without the publish permission", GraphRequest("POST", "/graph/me/photos", "source=x"), 403,
         "(#200)"},
        {"unknown path", GraphRequest("GET", "/graph/me/feed"), 404, "GraphMethodException"},
        {"delete of an unknown object", GraphRequest("DELETE", "/graph/r9"), 404, "GraphMethodException"},
        {"batch that is not JSON", GraphRequest("POST", "/graph", "batch=%5Bnope"), 400, "GraphBatchException"},
    };
    // The rows share one service. The photo row is refused because kAccount grants "installed" and
    // not "publish_stream".
    for (const auto& row : rows) {
        SCOPED_TRACE(row.m_Name);
        const HttpAnswer answer = Ask(row.m_Request);
        EXPECT_EQ(answer.m_Status, row.m_Status);
        EXPECT_NE(answer.m_Body.find(row.m_Contains), std::string::npos) << answer.m_Body;
    }
}

TEST_F(DevGraph, ABatchAnswersEachSubRequestAndDeletesForGood)
{
    // A percent-encoded JSON list of three parts: GET me, DELETE r1, GET me/apprequests. The order
    // is the point, since the last part must already see the deletion made by the second.
    const std::string batch = "batch=" + std::string("%5B%7B%22method%22%3A%22GET%22%2C%22relative_url%22%3A%22me%22%7D%2C"
                                                     "%7B%22method%22%3A%22DELETE%22%2C%22relative_url%22%3A%22r1%22%7D%2C"
                                                     "%7B%22method%22%3A%22GET%22%2C%22relative_url%22%3A%22me%2Fapprequests%22%7D%5D");
    // Sent to "/graph/" here and to "/graph" at the end of the test, so the batch form is checked
    // with and without the closing slash.
    const HttpAnswer answer = Ask(GraphRequest("POST", "/graph/", batch));
    ASSERT_EQ(answer.m_Status, 200);
    const rapidjson::Document parts = Json(answer.m_Body);
    ASSERT_TRUE(parts.IsArray());
    ASSERT_EQ(parts.Size(), 3u);
    for (const auto& part : parts.GetArray())
        EXPECT_EQ(part["code"].GetInt(), 200);
    // Each part's body is itself JSON held in a string, so it is parsed a second time. Comparing
    // with a std::string compares the text; two bare char pointers would compare addresses.
    EXPECT_EQ(Json(parts[0]["body"].GetString())["id"].GetString(), std::string("11"));
    EXPECT_STREQ(parts[1]["body"].GetString(), "true");
    const rapidjson::Document left = Json(parts[2]["body"].GetString());
    // The account starts with r1 and r2, so after the deletion one entry is left and it must be
    // r2.
    ASSERT_EQ(left["data"].Size(), 1u);
    EXPECT_STREQ(left["data"][0]["id"].GetString(), "r2");
    EXPECT_EQ(m_Graph.GetAppRequestCount(), 1u);
    EXPECT_EQ(Ask(GraphRequest("DELETE", "/graph/r1")).m_Status, 404) << "deleted for good";
    EXPECT_EQ(Ask(GraphRequest("POST", "/graph", batch, "other")).m_Status, 400) << "a batch needs the token";
}

TEST_F(DevGraph, TheNextAuthorisationTakesTheControlledOutcomeOnce)
{
    const std::string oauth = "/graph/dialog/oauth?client_id=77&redirect_uri=fb77%3A%2F%2Fauthorize&scope=publish_stream";
    const struct {
        const char* m_Control;
        // Null when the player gives no answer and the result must carry no url.
        const char* m_Url;
    } rows[] = {
        {"authorise=cancel", "fb77://authorize?error_reason=user_denied&error=access_denied"},
        {"authorise=fail", "fb77://authorize?error=server_error"},
        {"authorise=none", nullptr},
        {"authorise=allow", "fb77://authorize#access_token=tok&expires_in=3600"},
        // Back to allowing once the controlled one is used.
        {nullptr, "fb77://authorize#access_token=tok&expires_in=3600"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.m_Control ? row.m_Control : "no control");
        // A row without a control follows a controlled one and must get the default, which shows
        // that an outcome does not stay set.
        if (row.m_Control) {
            ASSERT_EQ(m_Graph.AnswerControl(row.m_Control).m_Status, 204);
        }
        // Asked without a token, because this dialog is where the game gets its first one.
        const HttpAnswer answer = Ask(GraphRequest("GET", oauth, "", ""));
        ASSERT_EQ(answer.m_Status, 200);
        const rapidjson::Document result = Json(answer.m_Body);
        if (row.m_Url) {
            EXPECT_STREQ(result["url"].GetString(), row.m_Url);
        } else {
            EXPECT_FALSE(result.HasMember("url"));
        }
    }
    // This rests on the allowed rows above: their scope asked for publish_stream, which kAccount
    // did not grant at the start.
    EXPECT_NE(Ask(GraphRequest("GET", "/graph/me/permissions")).m_Body.find("\"publish_stream\":1"), std::string::npos)
        << "an allowed authorisation grants what it asked for";
    // The same upload is refused with 403 in the route test. Here the permission is held, and the
    // first photo takes next_photo_id, 500.
    EXPECT_EQ(Ask(GraphRequest("POST", "/graph/me/photos", "source=%FF%D8&message=hi")).m_Body, "{\"id\":\"500\"}");
    EXPECT_EQ(m_Graph.GetPhotoCount(), 1u);

    EXPECT_EQ(Ask(GraphRequest("GET", "/graph/dialog/oauth?client_id=77&redirect_uri=http%3A%2F%2Felsewhere", "", ""))
                  .m_Status,
              400)
        << "the answer goes back only to the application's own scheme";
    // An unknown outcome, an unknown key, a key without a value and an empty body must each be
    // refused.
    for (const char* bad : {"authorise=maybe", "other=allow", "dialog", ""})
        EXPECT_EQ(m_Graph.AnswerControl(bad).m_Status, 400) << bad;
}

TEST_F(DevGraph, DialogsCompleteCancelFailOrCloseUnanswered)
{
    const struct {
        const char* m_Outcome;
        int m_Status;
        const char* m_Body;
    } rows[] = {
        {"allow", 200, "{\"url\":\"fbconnect://success?request=1\"}"},
        {"cancel", 200, "{\"cancelled\":true}"},
        {"fail", 500, "DialogException"},
        {"none", 200, "{}"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.m_Outcome);
        // Set again in every pass, since each dialog uses up the outcome it was given.
        ASSERT_EQ(m_Graph.AnswerControl(std::string("dialog=") + row.m_Outcome).m_Status, 204);
        const HttpAnswer answer = Ask(GraphRequest("GET", "/graph/dialog/apprequests?message=hi&filters=app_non_users"));
        EXPECT_EQ(answer.m_Status, row.m_Status);
        EXPECT_NE(answer.m_Body.find(row.m_Body), std::string::npos) << answer.m_Body;
    }
    // The outcome set in the last pass is used up and no new one is set, so this dialog completes.
    // The 11 in post_id is the user id of kAccount.
    EXPECT_NE(Ask(GraphRequest("GET", "/graph/dialog/feed?name=x")).m_Body.find("post_id=11_2"), std::string::npos);
}

TEST_F(DevGraph, ConnectionThreadsShareTheAccount)
{
    // As the server's connection threads do: reads, uploads, control
    // changes and deletions at once; every upload gets an id of its own.
    ASSERT_EQ(Ask(GraphRequest("GET", "/graph/dialog/oauth?client_id=7&redirect_uri=fb7%3A%2F%2Fauthorize&scope=publish_stream",
                               "", "")).m_Status, 200);
    // Atomic because four threads add to it at once.
    std::atomic<int> uploads { 0 };
    std::vector<std::thread> threads;
    // Four threads with 50 uploads each make 200 photos, so the ids 500 to 699 are used and the
    // next upload must get 700. Two uploads sharing an id would leave that last number too low.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t, &uploads] {
            for (int i = 0; i < 50; ++i) {
                EXPECT_EQ(Ask(GraphRequest("GET", "/graph/me")).m_Status, 200);
                uploads += Ask(GraphRequest("POST", "/graph/me/photos", "source=x")).m_Status == 200 ? 1 : 0;
                m_Graph.AnswerControl(t % 2 ? "dialog=cancel" : "authorise=allow");
                // Odd threads delete r1 and even ones r2, over and over. The status is not
                // checked, because once an object is gone the later attempts find nothing.
                Ask(GraphRequest("DELETE", t % 2 ? "/graph/r1" : "/graph/r2"));
            }
        });
    }
    // The counts below are settled only after every thread has ended.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(uploads.load(), 200);
    EXPECT_EQ(m_Graph.GetPhotoCount(), 200u);
    EXPECT_EQ(m_Graph.GetAppRequestCount(), 0u);
    EXPECT_EQ(Ask(GraphRequest("POST", "/graph/me/photos", "source=x")).m_Body, "{\"id\":\"700\"}");
}

TEST(DevGraphServiceAccount, TheShippedAccountHasFriendsAndRequestsAndAnUnreadableOneServesNothing)
{
    DevServicesRouter router(ZT_SHIPPED_ANSWERS);
    const HttpAnswer friends = router.Route(GraphRequest("GET", "/graph/me/friends", "", "dev-facebook-token"));
    ASSERT_EQ(friends.m_Status, 200);
    const rapidjson::Document list = Json(friends.m_Body);
    ASSERT_EQ(list["data"].Size(), 5u);
    int installed = 0;
    // HasMember comes first because rapidjson asserts when a missing member is indexed, and a
    // friend's entry may leave "installed" out, as Cy's does in kAccount.
    for (const auto& entry : list["data"].GetArray())
        installed += entry.HasMember("installed") && entry["installed"].GetBool() ? 1 : 0;
    EXPECT_EQ(installed, 3);
    EXPECT_EQ(router.GetGraph().GetAppRequestCount(), 2u);

    DevGraphService broken("/nonexistent");
    // A user without a token is refused, and the service is left without an account, hence the 503
    // that follows.
    EXPECT_FALSE(broken.LoadAccount("{\"user\":{}}")) << "an account needs its token";
    EXPECT_EQ(broken.Answer(GraphRequest("GET", "/graph/me")).m_Status, 503);
}

TEST(DevGraphServiceAccount, OnlyThePhotoUploadMayCarryALargeBody)
{
    // 1,048,576 bytes: well under the 24 MiB of a photo upload but over the limit the other
    // targets get.
    const std::string photo(1 << 20, 'p');
    const struct {
        const char* m_Target;
        HttpParseResult m_Result;
    } rows[] = {
        {"/graph/me/photos", HttpParseResult::Complete},
        {"/graph/me/feed", HttpParseResult::Bad},
        {"/QTL_Sync.php", HttpParseResult::Bad},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.m_Target);
        // A new parser for each row, so that no state from the row before is left in it.
        HttpRequestParser parser(&DevServicesRouter::BodyLimit);
        const std::string bytes = std::string("POST ") + row.m_Target + " HTTP/1.1\r\nContent-Length: "
                                  + std::to_string(photo.size()) + "\r\n\r\n" + photo;
        EXPECT_EQ(parser.Feed(bytes.data(), bytes.size()), row.m_Result);
    }
    HttpRequestParser parser(&DevServicesRouter::BodyLimit);
    // Declares 25,165,825 bytes, one over the limit, and sends no body at all: the refusal has to
    // come from the Content-Length alone.
    const std::string tooLarge = "POST /graph/me/photos HTTP/1.1\r\nContent-Length: "
                                 + std::to_string(DevGraphService::kMaxPhotoRequestBytes + 1) + "\r\n\r\n";
    EXPECT_EQ(parser.Feed(tooLarge.data(), tooLarge.size()), HttpParseResult::Bad) << "bounded all the same";
}

} // namespace
} // namespace zt
