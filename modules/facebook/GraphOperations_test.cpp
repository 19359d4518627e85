// The Graph operations and dialogs over the scripted client: what each
// asks, what its answers give, and the batch answers' bodies.
#include "facebook/GraphOperations.h"

#include "facebook/BatchRequestBuilder.h"
#include "facebook/Module.h"
#include "ScriptedFacebookClient.h"

#include "qf/Platform.h"

#include <gtest/gtest.h>

namespace {

using namespace qf::facebook;
using qf::facebook::scripted::ScriptedFacebookClient;

// Runs the operations against a scripted client that the fixture installs through the client
// factory before it initialises the module. A test either lists the answers in advance or leaves a
// request pending and answers it by hand. It then checks both sides: the requests, dialogs and
// time-outs the client recorded, and the state, error and fields of the future. The batch test at
// the end needs no client and gives JSON straight to the parser.
class FacebookGraph : public ::testing::Test {
protected:
    void SetUp() override
    {
        qf::Platform::GetPlatform();
        // The client is to be called on the main thread, so the thread running the test is
        // declared to be that one before Init.
        qf::Platform::SetMainThread();
        SetClientFactory([this](const qf::String& appId, SessionDelegate& session) {
            auto client = std::make_unique<ScriptedFacebookClient>(qf::StringToCString(appId).c_str(), session);
            // m_Client only observes; ownership leaves with the returned pointer. The test can
            // therefore use it only while the module keeps this client.
            m_Client = client.get();
            return client;
        });
        // The factory must have run by the time Init returns, since the next line already uses
        // m_Client.
        Init(FacebookEnvironment_Live);
        m_Client->m_Token = "t";
        // In seconds since 1970 this falls in the year 2096, so the session does not expire during
        // a run.
        m_Client->m_Expiry = 4e9;
    }
    void TearDown() override
    {
        // The factory captures this fixture, so it is removed before the second Init, which would
        // otherwise build a client tied to an object about to go away.
        SetClientFactory(nullptr);
        Init(FacebookEnvironment_Live);
    }

    ScriptedFacebookClient* m_Client = nullptr;
};

std::shared_ptr<const qf::PlatformImage> SmallImage()
{
    // Two by two pixels at four bytes each make the 16 bytes.
    return std::make_shared<qf::PlatformImage>(2, 2, std::vector<uint8_t>(16, 90));
}

TEST_F(FacebookGraph, FriendsComeFromTheFirstPageInOrder)
{
    // One answer covers a text id, an entry that is no object, a numeric id and missing fields.
    // Its "next" link is there to show that a second page is not requested.
    m_Client->m_Answers = { ScriptedFacebookClient::Loaded(
        R"({"data":[{"id":"11","name":"B","installed":true},7,{"id":12,"first_name":"C"}],"paging":{"next":"x"}})") };
    qf::Ref<GetFriendsFuture> friends = GetFriends();
    ASSERT_EQ(friends->GetState(), qf::FutureStateFinished);
    ASSERT_EQ(m_Client->m_Requests.size(), 1u) << "no further page";
    EXPECT_EQ(m_Client->m_Requests[0].m_Path, "me/friends");
    EXPECT_EQ(m_Client->m_Requests[0].m_Parameters, (Parameters{ { "fields", "installed,name,first_name" } }));
    ASSERT_EQ(friends->m_Friends.size(), 2u);
    EXPECT_EQ(friends->m_Friends[0]->m_Id, 11);
    EXPECT_TRUE(friends->m_Friends[0]->m_Installed);
    EXPECT_EQ(friends->m_Friends[1]->m_Id, 12);
    EXPECT_EQ(friends->m_Friends[1]->m_FirstName, L"C");
    EXPECT_FALSE(friends->m_Friends[1]->m_Installed);

    // Without "data" the request still finishes, with no friends.
    m_Client->m_Answers = { ScriptedFacebookClient::Loaded(R"({"paging":{}})") };
    EXPECT_TRUE(GetFriends()->m_Friends.empty());

    // This error is categorised as a permission failure, the one category that does not end the
    // session.
    m_Client->m_Answers = { ScriptedFacebookClient::Failed(ClientError{ "facebookErrDomain", "OAuthException", "(#200) x" }) };
    qf::Ref<GetFriendsFuture> denied = GetFriends();
    EXPECT_EQ(denied->GetState(), qf::FutureStateFailed);
    EXPECT_EQ(denied->m_Error, Error_PermissionDenied);
    EXPECT_TRUE(IsAuthenticated()) << "a permission failure keeps the session";
}

TEST_F(FacebookGraph, AnUploadNeedsThePublishPermissionSendsJpegAndWaitsLongerForItsAnswer)
{
    // No permission has been granted yet, so the future has failed by the time UploadPhoto
    // returns.
    qf::Ref<UploadPhotoFuture> refused = UploadPhoto(SmallImage(), L"");
    EXPECT_EQ(refused->GetState(), qf::FutureStateFailed);
    EXPECT_EQ(refused->m_Error, Error_PermissionDenied);
    EXPECT_TRUE(m_Client->m_Requests.empty()) << "nothing sent without the permission";

    GetPermissions().AddGrantedPermission(Permission_PublishStream);
    // No answer is scripted, so the upload stays pending and the request and its time-out can be
    // checked before the answer arrives.
    qf::Ref<UploadPhotoFuture> upload = UploadPhoto(SmallImage(), L"My town");
    ASSERT_EQ(m_Client->m_Requests.size(), 1u);
    const GraphRequest& sent = m_Client->m_Requests[0];
    EXPECT_EQ(sent.m_Path, "me/photos");
    EXPECT_EQ(sent.m_Method, "POST");
    ASSERT_EQ(sent.m_Parameters.size(), 2u);
    EXPECT_EQ(sent.m_Parameters[0].first, "source");
    // FF D8 is the marker that opens every JPEG stream, so this shows that the picture was encoded
    // and not sent as raw pixels.
    EXPECT_EQ(sent.m_Parameters[0].second.substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(sent.m_Parameters[1], (std::pair<std::string, std::string>{ "message", "My town" }));
    EXPECT_EQ(m_Client->m_Timeouts, (std::vector<float>{ 180.0f }));
    EXPECT_EQ(upload->GetState(), qf::FutureStatePending);

    // The id is 2^53 + 1, the first whole number a double cannot hold; a conversion through double
    // would give ...992.
    m_Client->AnswerPending(ScriptedFacebookClient::Loaded(R"({"id":"9007199254740993"})"));
    EXPECT_EQ(upload->GetState(), qf::FutureStateFinished);
    EXPECT_EQ(upload->m_PhotoId, 9007199254740993);
    EXPECT_EQ(m_Client->m_Timeouts, (std::vector<float>{ 180.0f, -1.0f })) << "the default is back";

    // Without a caption there is no "message"; without a picture nothing is sent.
    UploadPhoto(SmallImage(), L"");
    EXPECT_EQ(m_Client->m_Requests.back().m_Parameters.size(), 1u);
    // An answer without an id ends this upload, so that no request is still running when the next
    // one starts.
    m_Client->AnswerPending(ScriptedFacebookClient::Loaded("{}"));
    const size_t sentBefore = m_Client->m_Requests.size();
    qf::Ref<UploadPhotoFuture> empty = UploadPhoto(nullptr, L"x");
    EXPECT_EQ(empty->GetState(), qf::FutureStateFailed);
    EXPECT_EQ(empty->m_Error, Error_GeneralError);
    EXPECT_EQ(m_Client->m_Requests.size(), sentBefore);
}

TEST_F(FacebookGraph, FeedDialogParametersInTheirOrder)
{
    FeedPostFuture plain;
    // A future on the stack will do here, because GetParameters only reads it and nothing is
    // queued.
    EXPECT_EQ(GetParameters(plain), (Parameters{ { "description", " " } }));

    FeedPostFuture full;
    full.m_Message = L"m";
    full.m_Picture = L"p";
    full.m_Link = L"l";
    full.m_Name = L"n";
    full.m_Caption = L"c";
    full.m_Description = L"d";
    // The quotes inside the first link check the escaping in the "actions" text.
    full.m_ActionLinks = { { L"Play", L"https://x/\"q\"" }, { L"Gift", L"g" } };
    full.m_To = 42;
    EXPECT_EQ(GetParameters(full), (Parameters{ { "message", "m" },
                                                { "picture", "p" },
                                                { "link", "l" },
                                                { "name", "n" },
                                                { "caption", "c" },
                                                { "description", "d" },
                                                { "actions", R"([{"name":"Play","link":"https://x/\"q\""},{"name":"Gift","link":"g"}])" },
                                                { "to", "42" } }));
}

TEST_F(FacebookGraph, DialogOutcomesAsRows)
{
    // Only the feed dialog needs this permission; granting it lets both dialogs go through the
    // same rows.
    GetPermissions().AddGrantedPermission(Permission_PublishStream);
    // Each row plays the client's calls on the delegate and names the expected end. A completion
    // URL with a query finishes the future, while a bare success URL counts as cancelled. The
    // dialogClosed call that follows must not change the outcome already reported.
    const struct {
        const char* m_Name;
        void (*m_Answer)(DialogDelegate&);
        int m_State;
        int m_Error;
    } rows[] = {
        { "completed", [](DialogDelegate& d) { d.dialogCompleted("fbconnect://success?request=5"); d.dialogClosed("x"); },
          qf::FutureStateFinished, Error_None },
        { "success without parameters", [](DialogDelegate& d) { d.dialogCompleted("fbconnect://success"); d.dialogClosed("x"); },
          qf::FutureStateFailed, Error_UserCancelled },
        { "cancelled", [](DialogDelegate& d) { d.dialogNotCompleted(std::nullopt); d.dialogClosed("x"); },
          qf::FutureStateFailed, Error_UserCancelled },
        { "failed", [](DialogDelegate& d) { d.dialogFailed("x", ClientError{ "net", "", "" }); },
          qf::FutureStateFailed, Error_GeneralError },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.m_Name);
        qf::Ref<AppRequestFuture> invite = ShowInviteDialog(L"Come and play");
        ASSERT_EQ(m_Client->m_Dialogs.back().first, "apprequests");
        EXPECT_EQ(m_Client->m_Dialogs.back().second,
                  (Parameters{ { "message", "Come and play" }, { "filters", "app_non_users" } }));
        row.m_Answer(*m_Client->m_DialogDelegate);
        EXPECT_EQ(invite->GetState(), row.m_State);
        if (row.m_State == qf::FutureStateFailed) {
            EXPECT_EQ(invite->m_Error, row.m_Error);
        }

        qf::Ref<FeedPostFuture> post(new FeedPostFuture);
        ShowFeedDialog(post.get());
        ASSERT_EQ(m_Client->m_Dialogs.back().first, "feed");
        row.m_Answer(*m_Client->m_DialogDelegate);
        EXPECT_EQ(post->GetState(), row.m_State);
        EXPECT_TRUE(IsAuthenticated()) << "a dialog never touches the session";
    }

    // Without the permission the feed dialog is not shown.
    GetPermissions().ClearGrantedPermissions();
    // The count is taken before the refused call, so an unchanged number proves that no dialog was
    // opened.
    const size_t shown = m_Client->m_Dialogs.size();
    qf::Ref<FeedPostFuture> refused(new FeedPostFuture);
    ShowFeedDialog(refused.get());
    EXPECT_EQ(refused->m_Error, Error_PermissionDenied);
    EXPECT_EQ(m_Client->m_Dialogs.size(), shown);
}

TEST(FacebookBatch, OneBodyPerSubAnswerInOrder)
{
    // The first row gives five slots for five entries. An entry without a readable body keeps an
    // empty slot, so positions still match the requests. The body "null" is valid JSON and counts
    // as parsed. A result that is not an array gives no slots.
    const struct {
        const char* m_Result;
        std::vector<bool> m_Parsed;
    } rows[] = {
        { R"([{"body":"{\"a\":1}"},7,{"body":"not json"},{"code":200},{"body":"null"}])", { true, false, false, false, true } },
        { R"({"body":"{}"})", {} },
        { "null", {} },
        { "[]", {} },
    };
    for (const auto& row : rows) {
        rapidjson::Document result;
        result.Parse(row.m_Result);
        const BatchRequestBuilder::Bodies bodies = BatchRequestBuilder::parseResultBodies(&result);
        // Has to stop the test on a mismatch, because the loop below indexes m_Parsed by the
        // number of bodies.
        ASSERT_EQ(bodies.size(), row.m_Parsed.size()) << row.m_Result;
        for (size_t i = 0; i < bodies.size(); ++i)
            EXPECT_EQ(static_cast<bool>(bodies[i]), row.m_Parsed[i]) << row.m_Result << " #" << i;
    }
    EXPECT_TRUE(BatchRequestBuilder::parseResultBodies(nullptr).empty());
}

} // namespace
