// The dev cloud save service: its answers to each sub-request the client
// writes, through the client's own builder, in process and through the
// program itself.
#include "DevNimboxService.h"
#include "DevServicesProcess.h"
#include "DevServicesRouter.h"
#include "TestSupport.h"
#include "network/nimbox/NB_BinaryBlob_Class.h"
#include "network/nimbox/NimboxRequestBuilder.h"
#include "ruckus/RuckusSession.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace qf::app::nimbox;
using qf::Ref;
using zt::DevNimboxService;

// Checks the service from the client's side: the builder writes the sub-requests, and the same
// request objects then read the answers. NimboxExchange carries a bulk request to
// DevNimboxService::Answer and back without a socket, while the last test sends one through a
// session to the running program. The request objects are made before the exchange and hold
// results only after it. The expected values rest on this table: member 1 has both logins, member
// 2 has none, and member 3 has no Facebook id.
constexpr const char* kNimboxMembers = "# id token facebook-id player town zebs level friends\n"
                                 "1 tok-1 1001 G:one 500 5 3 2,3\n"
                                 "2 - 1002 - 600 6 4 1\n"
                                 "3 tok-3 - G:three 700 7 5 -\n";

// The builder's bulk request posted to the service in process and its
// answer read back into the sub-requests, as the worker would.
bool NimboxExchange(DevNimboxService& service, NimboxRequestBuilder& builder)
{
    // The request object keeps the bulk request's own sub-requests, so the answer read into it
    // below fills the objects the test holds.
    const Ref<BulkRequest>& bulk = builder.GetBulkRequest();
    qf::ruckus::RequestBuilder request(nullptr, nullptr, "http://dev");
    bulk->CreateRequest(request);
    zt::HttpRequest http;
    http.m_Method = "POST";
    http.m_Target = "/QTL_Sync.php";
    // Nothing connects to this host; the service only copies it into the save URLs.
    http.m_Headers = {{"Host", "127.0.0.1:9"}};
    http.m_Body = request.m_Body;
    zt::HttpAnswer answer = service.Answer(http);
    // False covers a refused message and an answer the client cannot read. A refused sub-request
    // is neither, so its result has to be checked by the test.
    if (answer.m_Status != 200 || !bulk->SetNimboxResponse(answer.m_Body.data(), answer.m_Body.size()))
        return false;
    // With no session to finish the request, its result is set and its callback run by hand.
    bulk->SetRequestResult(BulkRequest::ResultSuccess);
    bulk->InvokeCallback();
    return true;
}

TEST(DevNimboxService, AuthenticatesByTheMembersLoginsAndAnswersForTheMember)
{
    // The folder does not exist, so the service starts with no members and knows just those loaded
    // on the next line.
    DevNimboxService service("/nonexistent");
    ASSERT_TRUE(service.LoadMembers(kNimboxMembers));
    NimboxRequestBuilder builder;
    Ref<AuthenticateMemberRequest> authentication = builder.AuthenticateMember(nullptr);
    // The login that fails comes first, which shows that it does not keep the second one from
    // naming the member.
    Ref<AuthenticateWithGameCenterLoginRequest> unknown = authentication->AuthenticateWithGameCenter(L"G:nobody", nullptr);
    Ref<AuthenticateWithFacebookLoginRequest> facebook = authentication->AuthenticateWithFacebook("tok-1", nullptr);
    Ref<GetSavegameDownloadUrlsRequest> urls = builder.GetSavegameDownloadUrls(nullptr);
    Ref<GetSavegameUploadUrlRequest> upload = builder.GetSavegameUploadUrl({"md5", 3}, nullptr);
    // Nobody has 1003, so the answer must hold -1 between the ids of members 2 and 1.
    Ref<LookUpFriendsByFacebookIdRequest> facebookIds = builder.LookUpFriendsByFacebookId({1002, 1003, 1001}, nullptr);
    Ref<LookUpFriendsByGameCenterIdRequest> players = builder.LookUpFriendsByGameCenterId({L"G:three"}, nullptr);
    // These values go to member 1 itself, who is not among its own friends, so the leaderboard
    // asked for in the same message does not show them.
    LeaderboardStat stat;
    stat.m_TownValue = 900;
    stat.m_ZebCount = 9;
    stat.m_Level = 6;
    builder.UpdateLeaderboardStat(stat, nullptr);
    Ref<GetFriendsLeaderboardRequest> board = builder.GetFriendsLeaderboard(0, 5000, nullptr);
    ASSERT_TRUE(NimboxExchange(service, builder));
    EXPECT_EQ(unknown->GetRequestResult(), DevNimboxService::kBadToken);
    EXPECT_EQ(facebook->GetRequestResult(), 0);
    EXPECT_TRUE(facebook->IsConnected());
    EXPECT_EQ(authentication->GetRequestResult(), 0);
    EXPECT_EQ(authentication->GetMemberId(), 1);
    // The host comes from NimboxExchange and the number from the member the Facebook login found.
    EXPECT_EQ(urls->GetHeadersUrl(), "http://127.0.0.1:9/storage/member-1.sav");
    EXPECT_EQ(urls->GetDownloadUrl(), urls->GetHeadersUrl());
    EXPECT_EQ(upload->GetUploadUrl(), urls->GetHeadersUrl());
    EXPECT_EQ(facebookIds->GetAnswerIds(), (std::vector<int32_t> {2, -1, 1}));
    EXPECT_EQ(players->GetAnswerIds(), (std::vector<int32_t> {3}));
    ASSERT_EQ(board->GetEntries().size(), 2u);
    EXPECT_EQ(board->GetEntries()[0].m_MemberId, 2);
    // Both values come straight from the table: 600 is member 2's town value and 5 is member 3's
    // level.
    EXPECT_EQ(board->GetEntries()[0].m_TownValue, 600);
    EXPECT_EQ(board->GetEntries()[1].m_Level, 5);

    // Member 3, whom the file gives no friends, sets member 1 as its friend
    // and sees member 1's stat as it was sent up.
    NimboxRequestBuilder second;
    second.AuthenticateMember(nullptr)->AuthenticateWithGameCenter(L"G:three", nullptr);
    second.SetFriendsByQtlccId({1}, nullptr);
    Ref<GetFriendsLeaderboardRequest> seen = second.GetFriendsLeaderboard(0, 5000, nullptr);
    ASSERT_TRUE(NimboxExchange(service, second));
    ASSERT_EQ(seen->GetEntries().size(), 1u);
    EXPECT_EQ(seen->GetEntries()[0].m_MemberId, 1);
    // The table gave member 1 the values 500, 5 and 3, so 900, 9 and 6 show that the update
    // outlived the message that sent it.
    EXPECT_EQ(seen->GetEntries()[0].m_TownValue, 900);
    EXPECT_EQ(seen->GetEntries()[0].m_ZebCount, 9);
    EXPECT_EQ(seen->GetEntries()[0].m_Level, 6);
}

TEST(DevNimboxService, RefusesWhatItCannotAnswer)
{
    DevNimboxService service("/nonexistent");
    ASSERT_TRUE(service.LoadMembers(kNimboxMembers));
    // Without an authentication, or with one no login of which holds.
    for (bool authenticate : {false, true}) {
        SCOPED_TRACE(authenticate);
        NimboxRequestBuilder builder;
        // Stays null in the first pass, and the check further down uses that to tell the two
        // passes apart.
        Ref<AuthenticateMemberRequest> authentication;
        if (authenticate) {
            authentication = builder.AuthenticateMember(nullptr);
            authentication->AuthenticateWithFacebook("tok-wrong", nullptr);
        }
        Ref<GetSavegameDownloadUrlsRequest> urls = builder.GetSavegameDownloadUrls(nullptr);
        // The exchange itself succeeds: a missing login is told in the result of the sub-request,
        // not in the HTTP status.
        ASSERT_TRUE(NimboxExchange(service, builder));
        EXPECT_EQ(urls->GetRequestResult(), DevNimboxService::kNeedsAuthentication);
        if (authentication) {
            EXPECT_EQ(authentication->GetRequestResult(), DevNimboxService::kNeedsAuthentication);
            EXPECT_EQ(authentication->GetMemberId(), -1);
        }
    }
    // Bytes that are no bulk request.
    zt::HttpRequest junk;
    junk.m_Method = "POST";
    junk.m_Body = "not boxed";
    // These bytes already fail at the unboxing, before a count is read.
    EXPECT_EQ(service.Answer(junk).m_Status, 400);
    // A file line short of its fields loads nothing.
    EXPECT_FALSE(service.LoadMembers("1 tok 1001 G:one 500 5 3\n"));
}

TEST(DevNimboxService, ASubRequestItDoesNotKnowIsNotUnderstood)
{
    class Unknown : public SubRequest<Unknown> {
    public:
        // The name is all that is written. The service gives up at the name, so it never asks for
        // fields.
        void CreateNimboxRequest(NB_BinaryBlob_Class& blob) override { blob.PackString("QTL_Nothing_Class"); }
    };
    // No members are loaded and no login is sent, yet the result must be 2 and not 4: the name is
    // judged before the member is looked up.
    DevNimboxService service("/nonexistent");
    NimboxRequestBuilder builder;
    Ref<Unknown> unknown(new Unknown());
    builder.GetBulkRequest()->AddSubRequest(unknown);
    ASSERT_TRUE(NimboxExchange(service, builder));
    EXPECT_EQ(unknown->GetRequestResult(), DevNimboxService::kNotUnderstood);
}

TEST(DevNimboxService, ConnectionThreadsSendingStatsAndReadingTheLeaderboardAtOnceEachGetWholeAnswers)
{
    DevNimboxService service("/nonexistent");
    ASSERT_TRUE(service.LoadMembers(kNimboxMembers));
    std::vector<std::thread> threads;
    // Each thread counts in a slot of its own, so the counters need no lock.
    std::vector<int> whole(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&service, &whole, t] {
            for (int round = 0; round < 20; ++round) {
                NimboxRequestBuilder builder;
                // Threads 1 and 3 log in as member 1, threads 0 and 2 as member 3, so two threads
                // at a time write the same member's stats and friends.
                builder.AuthenticateMember(nullptr)->AuthenticateWithFacebook(t % 2 ? "tok-1" : "tok-3", nullptr);
                LeaderboardStat stat;
                stat.m_TownValue = t * 100 + round;
                stat.m_ZebCount = t;
                stat.m_Level = round;
                builder.UpdateLeaderboardStat(stat, nullptr);
                // The friends are set in the same message that reads the leaderboard, and the
                // service answers a message under one lock, so three entries must come back in
                // every round.
                builder.SetFriendsByQtlccId({1, 2, 3}, nullptr);
                Ref<GetFriendsLeaderboardRequest> board = builder.GetFriendsLeaderboard(0, 5000, nullptr);
                if (NimboxExchange(service, builder) && board->GetEntries().size() == 3)
                    ++whole[size_t(t)];
            }
        });
    }
    // The counters are read only after every thread has ended.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(whole, (std::vector<int> {20, 20, 20, 20}));
}

TEST(DevServicesProgram, TheClientAuthenticatesAndGetsItsSaveUrlsFromTheProgram)
{
    const std::string answers = zt::MakeTempDir("answers");
    // The output stream below creates the file but not its folder.
    ASSERT_EQ(system(("mkdir -p '" + answers + "/nimbox'").c_str()), 0);
    // The stream is a temporary, closed at the end of this statement, so the table is on disk
    // before the program starts and reads it.
    std::ofstream(answers + "/nimbox/members.txt") << kNimboxMembers;
    zt::DevServicesProcess server(ZDEVSERVICES_BINARY, {"--answers", answers});
    ASSERT_NE(server.GetPort(), 0);
    qf::ruckus::RuckusSession session(qf::ruckus::RuckusSettings {});
    session.SetNimboxBaseURL(server.GetBaseURL());
    NimboxRequestBuilder builder;
    Ref<AuthenticateMemberRequest> authentication = builder.AuthenticateMember(nullptr);
    authentication->AuthenticateWithFacebook("tok-3", nullptr);
    Ref<GetSavegameDownloadUrlsRequest> urls = builder.GetSavegameDownloadUrls(nullptr);
    const Ref<BulkRequest>& bulk = builder.GetBulkRequest();
    session.SubmitRequest(bulk);
    // The request runs apart from this thread, so the test waits on its monitor and looks again
    // after each wait, since a change need not be the last one.
    while (!bulk->IsDone())
        bulk->GetMonitor().WaitForChange(bulk->GetMonitor().Get(), 100);
    session.FlushEvents();
    EXPECT_EQ(bulk->GetRequestResult(), BulkRequest::ResultSuccess);
    EXPECT_EQ(authentication->GetMemberId(), 3);
    // The address must equal the program's own, which shows that the session's Host header found
    // its way into the URL.
    EXPECT_EQ(urls->GetDownloadUrl(), server.GetBaseURL() + "/storage/member-3.sav");
}

} // namespace
