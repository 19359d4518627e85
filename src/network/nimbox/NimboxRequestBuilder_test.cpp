// The cloud save service's sub-requests as the builder adds them: the bytes
// each one sends, the answer each one reads, the order of the callbacks,
// and the authentication's results over its logins.
#include "network/nimbox/NimboxRequestBuilder.h"

#include "network/nimbox/NB_BinaryBlob_Class.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace qf::app::nimbox;
using qf::Ref;

// Checks what the builder's sub-requests write and read, without a network: expected messages are
// packed by hand with the blob class and compared byte for byte. For answers, BuilderAnswer packs
// and boxes the service's reply, gives it to the bulk request, sets the result and invokes the
// callback. Sub-answers carry no name or index, so a test must list them in the order it added its
// requests. AuthenticationProbe is the shared setup for nested logins and logs the callbacks as
// they run.
std::string BuilderTextOf(const NB_BinaryBlob_Class& blob)
{
    return std::string(reinterpret_cast<const char*>(blob.GetData()), blob.GetSize());
}

// Writes into a new blob on each call, so the message starts at byte 0 and shows the request's
// present state; the authentication test calls it before and after adding logins.
std::string BuilderMessageOf(SubRequestBase& request)
{
    NB_BinaryBlob_Class blob;
    request.CreateNimboxRequest(blob);
    return BuilderTextOf(blob);
}

using BuilderWriter = std::function<void(NB_BinaryBlob_Class&)>;

// The bytes a writer packs.
std::string BuilderBytes(const BuilderWriter& write)
{
    NB_BinaryBlob_Class blob;
    write(blob);
    return BuilderTextOf(blob);
}

// One scripted sub-answer. The writer runs only for result 0, so a refusal may be given as {4,
// nullptr}.
struct BuilderSubAnswer {
    int32_t m_Result;
    BuilderWriter m_Write;
};

// Gives the builder's bulk request the service's answer of status 0 with
// these sub-answers and completes it as the worker and the run loop would.
void BuilderAnswer(NimboxRequestBuilder& builder, const std::vector<BuilderSubAnswer>& answers)
{
    NB_BinaryBlob_Class payload;
    payload.PackInt32(0);
    for (const BuilderSubAnswer& answer : answers) {
        payload.PackInt32(answer.m_Result);
        // A refusal is just its four-byte result, with no length or body. Calling its empty writer
        // would throw std::bad_function_call.
        if (answer.m_Result == 0) {
            // The body is packed in a blob of its own because its length goes in front: two
            // integers, for example, give the length 8.
            const std::string bytes = BuilderBytes(answer.m_Write);
            payload.PackInt32(int32_t(bytes.size()));
            payload.PackData(bytes.data(), unsigned(bytes.size()));
        }
    }
    // The order matters: the compressed box becomes the content of the scrambled one, so a reader
    // unboxes the scrambled layer first. A failed ASSERT leaves only this helper, and the calling
    // test goes on.
    ASSERT_TRUE(payload.BoxData(NB_BinaryBlob_Class::BoxCompressed));
    ASSERT_TRUE(payload.BoxData(NB_BinaryBlob_Class::BoxScrambled));
    std::string wire = BuilderTextOf(payload);
    const Ref<BulkRequest>& bulk = builder.GetBulkRequest();
    ASSERT_TRUE(bulk->SetNimboxResponse(wire.data(), wire.size()));
    // Set before the callbacks run: with ResultFailed in its place, only the bulk request's own
    // callback is called, as a test below shows.
    bulk->SetRequestResult(BulkRequest::ResultSuccess);
    bulk->InvokeCallback();
}

TEST(NimboxRequestBuilder, EachSubRequestSendsItsClassNameAndArguments)
{
    NimboxRequestBuilder builder;
    qf::app::s3::SavegameFileInfo info("bWQ1", 1700000000);
    // The nine characters are ten bytes in UTF-8, since the accented letter takes two, and Base64
    // makes 16 characters of them.
    info.m_DeviceName = L"Zo\u00e9's pad";
    info.m_SaveVersionNumber = 7;
    LeaderboardStat stat;
    // Set to a value of its own so that it would show up in the message if it were sent.
    stat.m_MemberId = 99;
    stat.m_TownValue = 12345;
    stat.m_ZebCount = 8;
    stat.m_Level = -3;
    struct Case {
        const char* name;
        Ref<SubRequestBase> request;
        BuilderWriter expected;
    };
    // A braced list is evaluated from first to last, so these calls add the sub-requests in the
    // order of the table, and the loop below can compare the two by index.
    const Case cases[] = {
        {"download URLs", builder.GetSavegameDownloadUrls(nullptr),
         [](NB_BinaryBlob_Class& b) {
             b.PackString("QTL_GetSavegameDownloadUrls_v2_Class");
             b.PackInt32(0);
         }},
        {"upload URL", builder.GetSavegameUploadUrl(info, nullptr),
         [](NB_BinaryBlob_Class& b) {
             b.PackString("QTL_GetSavegameUploadUrl_v2_Class");
             b.PackString("bWQ1");
             // "Zoé's pad" in UTF-8, then Base64.
             b.PackString("Wm/DqSdzIHBhZA==");
             b.PackInt32(1700000000);
             b.PackInt32(7);
             b.PackInt32(0);
         }},
        {"friends leaderboard", builder.GetFriendsLeaderboard(0, 5000, nullptr),
         [](NB_BinaryBlob_Class& b) {
             b.PackString("QTL_GetFriendsLeaderboard_Class");
             b.PackInt32(0);
             b.PackInt32(5000);
         }},
        {"leaderboard stat without its member id", builder.UpdateLeaderboardStat(stat, nullptr),
         [](NB_BinaryBlob_Class& b) {
             b.PackString("QTL_UpdateLeaderboardStat_Class");
             b.PackInt32(12345);
             b.PackInt32(8);
             b.PackInt32(-3);
         }},
        {"game center look-up in UTF-8", builder.LookUpFriendsByGameCenterId({L"G:1", L"G:\u00e9"}, nullptr),
         [](NB_BinaryBlob_Class& b) {
             b.PackString("QTL_LookUpFriendsByGameCenterId_Class");
             // The number of ids goes first, then the ids.
             b.PackInt32(2);
             b.PackString("G:1");
             b.PackString("G:\xc3\xa9");
         }},
        {"three facebook ids as decimal texts",
         builder.LookUpFriendsByFacebookId({100001234567890, -5, 0}, nullptr),
         [](NB_BinaryBlob_Class& b) {
             b.PackString("QTL_LookUpFriendsByFacebookId_Class");
             b.PackInt32(3);
             // This id needs more than 32 bits, so PackInt32 could not carry it; as text, any
             // 64-bit value fits.
             b.PackString("100001234567890");
             b.PackString("-5");
             b.PackString("0");
         }},
        {"friends by member id", builder.SetFriendsByQtlccId({4, 8}, nullptr),
         [](NB_BinaryBlob_Class& b) {
             b.PackString("QTL_SetFriendsByQtlccId_Class");
             b.PackInt32(2);
             b.PackInt32(4);
             b.PackInt32(8);
         }},
    };
    ASSERT_EQ(builder.GetBulkRequest()->GetSubRequests().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // The very object that was returned is queued, not a copy.
        EXPECT_EQ(builder.GetBulkRequest()->GetSubRequests()[i].get(), cases[i].request.get());
        EXPECT_EQ(BuilderMessageOf(*cases[i].request), BuilderBytes(cases[i].expected));
        // Creating the message does not touch the result, which stays in progress until an answer
        // or a failure is set.
        EXPECT_EQ(cases[i].request->GetRequestResult(), RequestResult_InProgress);
    }
}

TEST(NimboxRequestBuilder, TheAuthenticationBoxesEachLoginInABlobOfItsOwn)
{
    NimboxRequestBuilder builder;
    Ref<AuthenticateMemberRequest> authentication = builder.AuthenticateMember(nullptr);
    // Without logins the class name is followed by the count 0.
    EXPECT_EQ(BuilderMessageOf(*authentication), BuilderBytes([](NB_BinaryBlob_Class& b) {
                  b.PackString("QTL_AuthenticateMember_Class");
                  b.PackInt32(0);
              }));
    authentication->AuthenticateWithFacebook("token-1", nullptr);
    authentication->AuthenticateWithGameCenter(L"G:\u00e9", nullptr);
    // A login's bytes have the form of a sub-request: class name, then arguments. Here that is 4 +
    // 37 for the name and 4 + 7 for the token, 52 in all.
    const std::string facebook = BuilderBytes([](NB_BinaryBlob_Class& b) {
        b.PackString("QTL_AuthenticateWithFacebook_v2_Class");
        b.PackString("token-1");
    });
    const std::string gameCenter = BuilderBytes([](NB_BinaryBlob_Class& b) {
        b.PackString("QTL_AuthenticateWithGameCenter_Class");
        b.PackString("G:\xc3\xa9");
    });
    EXPECT_EQ(BuilderMessageOf(*authentication), BuilderBytes([&](NB_BinaryBlob_Class& b) {
                  b.PackString("QTL_AuthenticateMember_Class");
                  // The count of logins, then for each one its length and bytes, in the order of
                  // the calls above.
                  b.PackInt32(2);
                  for (const std::string& login : {facebook, gameCenter}) {
                      b.PackInt32(int32_t(login.size()));
                      b.PackData(login.data(), unsigned(login.size()));
                  }
              }));
}

// An authentication with a Facebook and a Game Center login, then a
// download-URL request, each noting its callback.
struct AuthenticationProbe {
    NimboxRequestBuilder m_Builder;
    // One entry per callback: a name and the result the request had at that moment, so the log
    // shows order and results together. The bulk request's entry is the bare name.
    std::vector<std::string> m_Calls;
    Ref<AuthenticateMemberRequest> m_Authentication;
    Ref<AuthenticateWithFacebookLoginRequest> m_Facebook;
    Ref<AuthenticateWithGameCenterLoginRequest> m_GameCenter;
    Ref<GetSavegameDownloadUrlsRequest> m_Urls;

    AuthenticationProbe()
    {
        // The callbacks capture this, so a probe must stay where it was built: do not copy or move
        // one.
        m_Authentication = m_Builder.AuthenticateMember([this](AuthenticateMemberRequest* r) {
            m_Calls.push_back("member " + std::to_string(r->GetRequestResult()));
        });
        // The logins hang on the authentication and are not sub-requests of the bulk request,
        // which therefore holds only two.
        m_Facebook = m_Authentication->AuthenticateWithFacebook("t", [this](AuthenticateWithFacebookLoginRequest* r) {
            m_Calls.push_back("facebook " + std::to_string(r->GetRequestResult()));
        });
        m_GameCenter = m_Authentication->AuthenticateWithGameCenter(
            L"p", [this](AuthenticateWithGameCenterLoginRequest* r) {
                m_Calls.push_back("gamecenter " + std::to_string(r->GetRequestResult()));
            });
        m_Urls = m_Builder.GetSavegameDownloadUrls([this](GetSavegameDownloadUrlsRequest* r) {
            m_Calls.push_back("urls " + std::to_string(r->GetRequestResult()));
        });
        m_Builder.GetBulkRequest()->SetCallback([this](BulkRequest*) { m_Calls.push_back("bulk"); });
    }
};

TEST(NimboxRequestBuilder, TheLoginsAnswerFirstThenTheMemberAndTheCallbacksRunInOrder)
{
    AuthenticationProbe probe;
    // Two sub-answers serve four requests, because the logins' answers lie inside the
    // authentication's body.
    BuilderAnswer(probe.m_Builder, {{0,
                              [](NB_BinaryBlob_Class& b) {
                                  b.PackInt32(0); // the Facebook login: connected
                                  b.PackInt32(1);
                                  // A login that failed has no connected flag after its result, so
                                  // the next integer is already the authentication's own result.
                                  // The body is 0, 1, 3, 0, 42.
                                  b.PackInt32(3); // the Game Center login: bad token
                                  b.PackInt32(0); // authenticated
                                  b.PackInt32(42);
                              }},
                             {0, [](NB_BinaryBlob_Class& b) {
                                  b.PackString("http://s/h");
                                  b.PackString("http://s/d");
                              }}});
    // The logins report before the authentication that owns them, then the next sub-request, and
    // the bulk request last.
    EXPECT_EQ(probe.m_Calls,
              (std::vector<std::string> {"facebook 0", "gamecenter 3", "member 0", "urls 0", "bulk"}));
    EXPECT_TRUE(probe.m_Facebook->IsConnected());
    EXPECT_FALSE(probe.m_GameCenter->IsConnected());
    EXPECT_EQ(probe.m_Authentication->GetMemberId(), 42);
    EXPECT_EQ(probe.m_Authentication->GetAuthenticationResult(), 0);
    EXPECT_EQ(probe.m_Urls->GetHeadersUrl(), "http://s/h");
    EXPECT_EQ(probe.m_Urls->GetDownloadUrl(), "http://s/d");
}

TEST(NimboxRequestBuilder, AFailedAuthenticationBecomesTheAuthenticationsOwnResult)
{
    const struct {
        const char* name;
        int32_t authentication;
    } cases[] = {{"trusted authentication required", 5}, {"bad token", 3}, {"generic failure", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new probe for each case, since the log and the results would otherwise carry over.
        AuthenticationProbe probe;
        // A plain local copy, because a lambda cannot capture a member of c by its name alone.
        const int32_t authentication = c.authentication;
        BuilderAnswer(probe.m_Builder, {{0,
                                  [authentication](NB_BinaryBlob_Class& b) {
                                      // Both logins succeed but are not connected: a 0 result and
                                      // a 0 flag for each.
                                      b.PackInt32(0);
                                      b.PackInt32(0);
                                      b.PackInt32(0);
                                      b.PackInt32(0);
                                      // The body ends here: after a failed authentication no
                                      // member id follows, and GetMemberId keeps its -1.
                                      b.PackInt32(authentication);
                                  }},
                                 {4, nullptr}});
        const std::string member = "member " + std::to_string(authentication);
        EXPECT_EQ(probe.m_Calls, (std::vector<std::string> {"facebook 0", "gamecenter 0", member, "urls 4", "bulk"}));
        // The service's result for the sub-request was 0; the failure inside the body replaces it,
        // so a caller has one result to look at.
        EXPECT_EQ(probe.m_Authentication->GetRequestResult(), authentication);
        EXPECT_EQ(probe.m_Authentication->GetMemberId(), -1);
        EXPECT_FALSE(probe.m_Facebook->IsConnected());
        // A sub-request the service refused reads no answer.
        EXPECT_EQ(probe.m_Urls->GetHeadersUrl(), "");
    }
}

TEST(NimboxRequestBuilder, AnAuthenticationWithoutLoginsReadsOnlyItsResultAndMember)
{
    NimboxRequestBuilder builder;
    Ref<AuthenticateMemberRequest> authentication = builder.AuthenticateMember(nullptr);
    // With no logins to read, the first integer is taken as the authentication's result and the
    // second as the member id.
    BuilderAnswer(builder, {{0, [](NB_BinaryBlob_Class& b) {
                          b.PackInt32(0);
                          b.PackInt32(7);
                      }}});
    EXPECT_EQ(authentication->GetRequestResult(), 0);
    EXPECT_EQ(authentication->GetMemberId(), 7);
}

TEST(NimboxRequestBuilder, AFailedBulkLeavesTheAuthenticationAndItsLoginsAtMinusTwoWithoutCallbacks)
{
    AuthenticationProbe probe;
    const Ref<BulkRequest>& bulk = probe.m_Builder.GetBulkRequest();
    // No response is set before this, as when the exchange itself failed.
    bulk->SetRequestResult(BulkRequest::ResultFailed);
    bulk->InvokeCallback();
    // The four other callbacks stay silent, so code waiting on a sub-request has to handle failure
    // in the bulk request's callback.
    EXPECT_EQ(probe.m_Calls, (std::vector<std::string> {"bulk"}));
    // The failure also reaches the logins, which the bulk request does not hold directly.
    for (const Ref<SubRequestBase>& request :
         {Ref<SubRequestBase>(probe.m_Authentication), Ref<SubRequestBase>(probe.m_Facebook),
          Ref<SubRequestBase>(probe.m_GameCenter), Ref<SubRequestBase>(probe.m_Urls)})
        EXPECT_EQ(request->GetRequestResult(), RequestResult_NotExecuted);
    // This value is separate from the request's result and comes only from an answer, so the
    // failure leaves it at its starting value.
    EXPECT_EQ(probe.m_Authentication->GetAuthenticationResult(), RequestResult_InProgress);
}

TEST(NimboxRequestBuilder, TheOtherAnswersFillTheirFields)
{
    NimboxRequestBuilder builder;
    Ref<GetSavegameUploadUrlRequest> upload = builder.GetSavegameUploadUrl({}, nullptr);
    Ref<LookUpFriendsByFacebookIdRequest> facebook = builder.LookUpFriendsByFacebookId({1, 2, 3}, nullptr);
    Ref<LookUpFriendsByGameCenterIdRequest> gameCenter = builder.LookUpFriendsByGameCenterId({L"a"}, nullptr);
    Ref<GetFriendsLeaderboardRequest> empty = builder.GetFriendsLeaderboard(0, 5000, nullptr);
    Ref<GetFriendsLeaderboardRequest> two = builder.GetFriendsLeaderboard(0, 5000, nullptr);
    Ref<SetFriendsByQtlccIdRequest> friends = builder.SetFriendsByQtlccId({5}, nullptr);
    BuilderAnswer(builder, {{0, [](NB_BinaryBlob_Class& b) { b.PackString("http://s/up"); }},
                     {0,
                      [](NB_BinaryBlob_Class& b) {
                          // Look-up answers have no count: as many integers are read as ids were
                          // asked for, three here and one for the next request. The -1 is kept in
                          // its place, so positions still match the ids sent.
                          b.PackInt32(11);
                          b.PackInt32(-1);
                          b.PackInt32(13);
                      }},
                     {0, [](NB_BinaryBlob_Class& b) { b.PackInt32(21); }},
                     {0, [](NB_BinaryBlob_Class& b) { b.PackInt32(0); }},
                     {0,
                      [](NB_BinaryBlob_Class& b) {
                          // The leaderboard does send a count, then four integers per entry:
                          // member id, town value, zeb count and level.
                          b.PackInt32(2);
                          for (int32_t v : {1, 100, 3, 4, 2, 200, 6, 8})
                              b.PackInt32(v);
                      }},
                     {0, [](NB_BinaryBlob_Class&) {}}});
    EXPECT_EQ(upload->GetUploadUrl(), "http://s/up");
    EXPECT_EQ(facebook->GetAnswerIds(), (std::vector<int32_t> {11, -1, 13}));
    EXPECT_EQ(gameCenter->GetAnswerIds(), (std::vector<int32_t> {21}));
    EXPECT_TRUE(empty->GetEntries().empty());
    ASSERT_EQ(two->GetEntries().size(), 2u);
    // The second entry is the one that shows the step between entries is right: 2, 200, 6, 8.
    EXPECT_EQ(two->GetEntries()[1].m_MemberId, 2);
    EXPECT_EQ(two->GetEntries()[1].m_TownValue, 200);
    EXPECT_EQ(two->GetEntries()[1].m_ZebCount, 6);
    EXPECT_EQ(two->GetEntries()[1].m_Level, 8);
    EXPECT_EQ(friends->GetRequestResult(), 0);
}

TEST(NimboxRequestBuilder, AnAnswerShortOfItsValuesLeavesTheFieldsAsTheyWere)
{
    NimboxRequestBuilder builder;
    Ref<LookUpFriendsByFacebookIdRequest> facebook = builder.LookUpFriendsByFacebookId({1, 2, 3}, nullptr);
    Ref<GetFriendsLeaderboardRequest> lying = builder.GetFriendsLeaderboard(0, 5000, nullptr);
    Ref<GetSavegameDownloadUrlsRequest> urls = builder.GetSavegameDownloadUrls(nullptr);
    BuilderAnswer(builder, {{0,
                      [](NB_BinaryBlob_Class& b) {
                          // Two ids for three asked: none is kept, because a partial list could
                          // not be matched to the request.
                          b.PackInt32(11);
                          b.PackInt32(12);
                      }},
                     // A count of a billion entries with one entry's bytes.
                     {0,
                      [](NB_BinaryBlob_Class& b) {
                          // That many entries would take 16 billion bytes, while 16 follow.
                          b.PackInt32(1000000000);
                          for (int i = 0; i < 4; ++i)
                              b.PackInt32(1);
                      }},
                     {0, [](NB_BinaryBlob_Class& b) { b.PackString("http://s/h"); }}});
    EXPECT_TRUE(facebook->GetAnswerIds().empty());
    EXPECT_TRUE(lying->GetEntries().empty());
    // The first URL did arrive, but without the second neither is stored.
    EXPECT_EQ(urls->GetHeadersUrl(), "");
}

} // namespace
