// The social network's client against the dev services' own Graph routes
// and account, served on the loopback address in this process: the module's
// login over it (with and without an authorisation), Graph requests, the
// photo upload past the server's small body limit, dialogs, and the
// addresses it refuses. This thread is the main thread and the game thread.
#include "platform/linux/facebook/LoopbackFacebookClient.h"

#include "DevServicesRouter.h"
#include "HttpService.h"

#include "facebook/BatchRequestBuilder.h"
#include "facebook/Facebook.h"
#include "facebook/GraphOperations.h"
#include "facebook/Module.h"

#include "qf/Platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace qf::facebook;

// The same digits are written out in the dialog address and in the expected user ids further down,
// so a change here must be made there too.
const char kAppId[] = "100000000000001";
const char kDevToken[] = "dev-facebook-token";

// What the dev services' next outcome makes of a future.
struct OutcomeRow {
    // The word put after "authorise=" or "dialog=" in a control request.
    const char* m_Outcome;
    int m_State;
    // Compared only in rows whose state is Failed; the Error_None of an "allow" row is there to
    // fill the field.
    int m_Error;
};

// The router answers both the service's HTTP requests and the control posts that a test makes
// directly. The module owns the client under test, and the fixture drives it through a plain
// pointer. m_LogLock guards m_Log, which the service's callback fills while a test reads it.
class LoopbackFacebook : public ::testing::Test {
protected:
    void SetUp() override
    {
        qf::Platform::GetPlatform();
        // The client's calls, except for session reads, belong to the main thread, so this thread
        // must take that role before a client is made.
        qf::Platform::SetMainThread();
        m_Router = std::make_unique<zt::DevServicesRouter>(ZT_SHIPPED_ANSWERS);
        // Without this limit function the photo test's upload would meet the server's usual 64 KB
        // limit.
        m_Service.SetBodyLimit(&zt::DevServicesRouter::BodyLimit);
        std::string error;
        // Port 0 lets the system choose a free port, so the graph address can be built only after
        // the start has succeeded.
        ASSERT_TRUE(m_Service.Start(
            0, [this](const zt::HttpRequest& request) { return m_Router->Route(request); }, error,
            [this](const std::string& line) {
                std::lock_guard<std::mutex> hold(m_LogLock);
                m_Log.push_back(line);
            }))
            << error;
        UseGraph("http://127.0.0.1:" + std::to_string(m_Service.GetPort()) + "/graph");
    }
    void TearDown() override
    {
        // The factory captures this fixture, so it has to be removed before the fixture goes. The
        // Init that follows sets the module up without it while the service is still running.
        SetClientFactory(nullptr);
        Init(FacebookEnvironment_Live);
        m_Service.Stop();
    }

    // Points the module at another graph address. The factory notes each client it makes in
    // m_Client, so after this call or a later Init the pointer means the new client, and a pointer
    // kept from before must not be used.
    void UseGraph(const std::string& graph)
    {
        SetClientFactory([this, graph](const qf::String&, SessionDelegate& session) {
            auto client = std::make_unique<qf::LoopbackFacebookClient>(kAppId, graph, session);
            m_Client = client.get();
            return client;
        });
        Init(FacebookEnvironment_Live);
    }
    // Writes a session straight into the client, with no login. The expiry lies ten minutes ahead,
    // so the token does not run out during a test.
    void StoredDevToken()
    {
        m_Client->SetAccessToken(kDevToken);
        m_Client->SetExpirationDate(static_cast<double>(std::time(nullptr)) + 600.0);
    }
    // Moves the exchanges and the game thread's queue on until the future
    // has an outcome.
    template <class F>
    void WaitFor(const qf::Ref<F>& future)
    {
        while (future->GetState() == qf::FutureStatePending) {
            // Waits up to 20 ms for the network, which keeps the loop from spinning. The client's
            // answers arrive through this call, and the two queues are then emptied because an
            // answer may have put work there.
            m_Client->Pump(20);
            qf::Platform::PumpMainThreadQueue();
            GetGameThreadQueue().Flush();
        }
        // The loop ends as soon as the outcome is set, so work queued along with it may still be
        // waiting.
        GetGameThreadQueue().Flush();
    }
    // Calls the router directly instead of going through the service, so a control post leaves no
    // line in the log that Asked counts.
    void Control(const std::string& body) { ASSERT_EQ(m_Router->Route(Post("/_control/facebook", body)).m_Status, 204); }
    static zt::HttpRequest Post(const std::string& target, const std::string& body)
    {
        zt::HttpRequest request;
        request.m_Method = "POST";
        request.m_Target = target;
        request.m_Body = body;
        return request;
    }
    // Counts the logged lines that begin with the prefix. A prefix may stop before the query, to
    // match any parameters, or run on through " -> 200", to count only answers with that status.
    size_t Asked(const std::string& prefix)
    {
        std::lock_guard<std::mutex> hold(m_LogLock);
        size_t count = 0;
        for (const std::string& line : m_Log)
            count += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }

    std::unique_ptr<zt::DevServicesRouter> m_Router;
    zt::HttpService m_Service;
    std::mutex m_LogLock;
    std::vector<std::string> m_Log;
    // Not owned: the module holds the client, and the next Init may replace it.
    qf::LoopbackFacebookClient* m_Client = nullptr;
};

TEST_F(LoopbackFacebook, TheDevAccountRefreshesWithoutAScreenCountsAndDeletesOneInvite)
{
    StoredDevToken();
    qf::Ref<LoginFuture> login = Login(true);
    WaitFor(login);
    ASSERT_EQ(login->GetState(), qf::FutureStateFinished) << login->m_Error;
    ASSERT_TRUE(login->m_User);
    EXPECT_EQ(login->m_User->m_Id, 100000000000001);
    EXPECT_EQ(login->m_User->m_FirstName, qf::String(L"Dana"));
    EXPECT_TRUE(login->m_User->m_Installed);
    EXPECT_EQ(GetInviteCount(), 1);
    EXPECT_EQ(m_Router->GetGraph().GetAppRequestCount(), 1u) << "the invite without data is deleted, the gift stays";
    EXPECT_EQ(Asked("GET /graph/dialog/oauth"), 0u) << "no authorisation screen";
    // Batches are posted to the graph root. With the status in the prefix, posts to longer paths
    // such as "/graph/oauth/extend_token" are not counted.
    EXPECT_EQ(Asked("POST /graph/ -> 200"), 2u) << "the refresh batch and the deletion batch";
    // Taken only after the Asked calls above, since Asked locks the same mutex and it is not
    // recursive.
    std::lock_guard<std::mutex> hold(m_LogLock);
    for (const std::string& line : m_Log)
        EXPECT_EQ(line.find(kDevToken), std::string::npos) << "no address carries the token: " << line;
}

TEST_F(LoopbackFacebook, AGameThreadLogsInWhileTheMainThreadRunsTheExchanges)
{
    StoredDevToken();
    std::atomic<bool> done { false };
    // These three results are plain variables: the game thread writes them, and this thread reads
    // them only after the join.
    int state = qf::FutureStatePending;
    int64_t user = 0;
    std::string token;
    // The game thread queues the login and reads the session the main
    // thread's exchanges change, as the game's run loop does.
    std::thread game([&] {
        qf::Ref<LoginFuture> login = Login(true);
        while (login->GetState() == qf::FutureStatePending) {
            (void)IsAuthenticated();
            (void)GetAuthToken();
            (void)GetUser();
            std::this_thread::yield();
        }
        state = login->GetState();
        user = login->m_User ? login->m_User->m_Id : 0;
        token = GetAuthToken();
        // Set last, so that this thread keeps pumping until the login has ended and its results
        // are stored.
        done = true;
    });
    while (!done) {
        m_Client->Pump(5);
        qf::Platform::PumpMainThreadQueue();
    }
    game.join();
    // Flushed only once the game thread has ended, so the login above has to reach its state
    // without a flush from this test.
    GetGameThreadQueue().Flush();
    EXPECT_EQ(state, qf::FutureStateFinished);
    EXPECT_EQ(user, 100000000000001);
    EXPECT_EQ(token, kDevToken);
    EXPECT_EQ(GetInviteCount(), 1);
}

TEST_F(LoopbackFacebook, AnAuthorisationComesBackThroughTheOpenedURL)
{
    const OutcomeRow rows[] = {
        {"allow", qf::FutureStateFinished, Error_None},
        {"cancel", qf::FutureStateFailed, Error_UserCancelled},
        {"fail", qf::FutureStateFailed, Error_GeneralError},
        {"none", qf::FutureStateFailed, Error_LoginIncomplete},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.m_Outcome);
        // Each row starts with a new client and an empty session; otherwise the token gained by
        // "allow" would carry over into "cancel".
        Init(FacebookEnvironment_Live);
        // The outcome applies to the next authorisation, so it is set before the login begins.
        Control(std::string("authorise=") + row.m_Outcome);
        qf::Ref<LoginFuture> login = Login(false);
        WaitFor(login);
        EXPECT_EQ(login->GetState(), row.m_State);
        if (row.m_State == qf::FutureStateFailed) {
            EXPECT_EQ(login->m_Error, row.m_Error);
        } else {
            EXPECT_EQ(GetAuthToken(), kDevToken);
            EXPECT_TRUE(IsAuthenticated());
        }
        EXPECT_FALSE(StartedFromFacebook()) << "a login's answer is no opening link";
    }
    // One authorisation request for each of the four rows, including those that fail.
    EXPECT_EQ(Asked("GET /graph/dialog/oauth"), 4u);
}

TEST_F(LoopbackFacebook, GraphRequestsAndALargePhotoUpload)
{
    StoredDevToken();
    qf::Ref<GetFriendsFuture> friends = GetFriends();
    WaitFor(friends);
    ASSERT_EQ(friends->GetState(), qf::FutureStateFinished);
    ASSERT_EQ(friends->m_Friends.size(), 5u);
    int installed = 0;
    for (const auto& user : friends->m_Friends)
        installed += user->m_Installed ? 1 : 0;
    EXPECT_EQ(installed, 3);

    // Publishing asks for its permission once; the photo is noise, so that
    // its JPEG is far past the server's usual 64 KB.
    AddAdditionalPermission(Permission_PublishStream);
    qf::Ref<LoginFuture> login = Login(false);
    WaitFor(login);
    ASSERT_EQ(login->GetState(), qf::FutureStateFinished) << login->m_Error;
    // Four bytes a pixel: 256 * 256 * 4 = 262144 bytes. The fixed seed below gives the same noise
    // on every run.
    std::vector<uint8_t> pixels(256 * 256 * 4);
    std::mt19937 noise(7);
    for (uint8_t& byte : pixels)
        byte = static_cast<uint8_t>(noise());
    auto image = std::make_shared<qf::PlatformImage>(256, 256, std::move(pixels));
    // Guards the test's own premise: with a JPEG of 65536 bytes or less, the upload would pass
    // without ever crossing the usual limit.
    ASSERT_GT(image->ToJPEG(1.0f).size(), 64u * 1024u);
    qf::Ref<UploadPhotoFuture> upload = UploadPhoto(image, qf::String(L"My town"));
    WaitFor(upload);
    ASSERT_EQ(upload->GetState(), qf::FutureStateFinished) << upload->m_Error;
    EXPECT_EQ(upload->m_PhotoId, 400000000000001);
    EXPECT_EQ(m_Router->GetGraph().GetPhotoCount(), 1u);

    // A token the network no longer takes ends the session.
    m_Client->SetAccessToken("stale");
    // Only the token was changed, not the expiry, so it is the network's answer that has to end
    // the session.
    qf::Ref<GetFriendsFuture> rejected = GetFriends();
    WaitFor(rejected);
    EXPECT_EQ(rejected->GetState(), qf::FutureStateFailed);
    EXPECT_EQ(rejected->m_Error, Error_TokenInvalid);
    EXPECT_FALSE(IsAuthenticated());
}

TEST_F(LoopbackFacebook, DialogsCompleteOrAreCancelledOrFail)
{
    // A dialog with the outcome "none" counts as cancelled by the user, whereas an authorisation
    // with the same outcome ends as Error_LoginIncomplete.
    const OutcomeRow rows[] = {
        {"allow", qf::FutureStateFinished, Error_None},
        {"cancel", qf::FutureStateFailed, Error_UserCancelled},
        {"none", qf::FutureStateFailed, Error_UserCancelled},
        {"fail", qf::FutureStateFailed, Error_GeneralError},
    };
    StoredDevToken();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.m_Outcome);
        Control(std::string("dialog=") + row.m_Outcome);
        qf::Ref<AppRequestFuture> invite = ShowInviteDialog(qf::String(L"Come and play"));
        WaitFor(invite);
        EXPECT_EQ(invite->GetState(), row.m_State);
        if (row.m_State == qf::FutureStateFailed) {
            EXPECT_EQ(invite->m_Error, row.m_Error);
        }
    }
    // The prefix fixes the order of the parameters and the encoding of spaces as %20. Every row
    // opens the dialog once, whatever its outcome, which makes four.
    EXPECT_EQ(Asked("GET /graph/dialog/apprequests?app_id=100000000000001&message=Come%20and%20play&filters=app_non_users"),
              4u);
}

TEST_F(LoopbackFacebook, AnExtensionRenewsTheSessionAndAFailedOneLeavesItAsItWas)
{
    const struct {
        const char* m_Name;
        const char* m_Token;
        bool m_LogoutMeanwhile;
        bool m_Extended;
    } rows[] = {
        {"the account's token", kDevToken, false, true},
        {"a token the network refuses", "stale", false, false},
        // The answer comes after the session ended and must not revive it.
        {"logged out while asking", kDevToken, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.m_Name);
        // Kept in a variable so that a refused extension can be checked to have left exactly this
        // value in place.
        const double expiry = static_cast<double>(std::time(nullptr)) + 600.0;
        m_Client->SetAccessToken(row.m_Token);
        m_Client->SetExpirationDate(expiry);
        // Empty until the completion runs, which tells "no answer yet" from an answer of false.
        // The completion holds a reference to it, so the loop below must see the answer before the
        // row ends.
        std::optional<bool> extended;
        m_Client->ExtendAccessToken([&](bool done) { extended = done; });
        // The logout comes before the first Pump of this row, so the answer meets a session that
        // has already ended.
        if (row.m_LogoutMeanwhile)
            m_Client->InvalidateSession();
        while (!extended)
            m_Client->Pump(20);
        EXPECT_EQ(*extended, row.m_Extended);
        if (row.m_LogoutMeanwhile) {
            EXPECT_EQ(m_Client->GetAccessToken(), "");
            EXPECT_FALSE(m_Client->GetExpirationDate());
        } else if (row.m_Extended) {
            EXPECT_EQ(m_Client->GetAccessToken(), kDevToken);
            // The account's lifetime (a day) from now.
            EXPECT_GT(*m_Client->GetExpirationDate(), expiry + 80000.0);
        } else {
            EXPECT_EQ(m_Client->GetAccessToken(), row.m_Token);
            EXPECT_EQ(m_Client->GetExpirationDate(), expiry);
        }
    }
    // The logged-out row counts as well: the network granted its extension and the client dropped
    // the answer. The refused token gets another status.
    EXPECT_EQ(Asked("POST /graph/oauth/extend_token -> 200"), 2u);
    std::lock_guard<std::mutex> hold(m_LogLock);
    for (const std::string& line : m_Log)
        EXPECT_EQ(line.find(kDevToken), std::string::npos) << "no address carries the token: " << line;
}

TEST_F(LoopbackFacebook, AnAddressThatIsNeitherHttpsNorLoopbackFailsAtOnce)
{
    const struct {
        const char* m_Url;
        bool m_Sendable;
    } rows[] = {
        {"https://graph.example.org", true},
        {"http://127.0.0.1:8079/graph", true},
        {"http://localhost/graph", true},
        {"http://[::1]:80/graph", true},
        {"http://example.org/graph", false},
        {"http://127.0.0.1@example.org/graph", false},
        {"ftp://127.0.0.1/graph", false},
        {"", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.m_Url);
        EXPECT_EQ(qf::LoopbackFacebookClient::IsSendableURL(row.m_Url), row.m_Sendable);
        if (row.m_Sendable)
            continue;
        // Only refused addresses get this far; the sendable ones are judged by IsSendableURL alone
        // and never contacted.
        UseGraph(row.m_Url);
        StoredDevToken();
        qf::Ref<GetFriendsFuture> friends = GetFriends();
        // A flush without any Pump: the failure has to be there already, with no exchange to wait
        // for.
        GetGameThreadQueue().Flush();
        EXPECT_EQ(friends->GetState(), qf::FutureStateFailed) << "failed before any exchange";
        EXPECT_EQ(friends->m_Error, Error_GeneralError);
        qf::Ref<LoginFuture> login = Login(false);
        GetGameThreadQueue().Flush();
        EXPECT_EQ(login->GetState(), qf::FutureStateFailed);
        EXPECT_EQ(login->m_Error, Error_GeneralError);
        EXPECT_EQ(m_Client->GetRunningCount(), 0u);
    }
}

TEST_F(LoopbackFacebook, AnAnswerPastTheGraphLimitFails)
{
    // A second server that gives the same oversized answer to every request, whatever its path.
    zt::HttpService huge;
    std::string error;
    ASSERT_TRUE(huge.Start(
        0,
        [](const zt::HttpRequest&) {
            zt::HttpAnswer answer;
            answer.m_ContentType = "application/json";
            // The brackets and quotes add four bytes to kMaxBodyBytes, which puts the body just
            // past the limit. It is still valid JSON, so its size is what makes the request fail,
            // not its form.
            answer.m_Body = "[\"" + std::string(BatchRequestBuilder::kMaxBodyBytes, 'x') + "\"]";
            return answer;
        },
        error))
        << error;
    UseGraph("http://127.0.0.1:" + std::to_string(huge.GetPort()) + "/graph");
    StoredDevToken();
    qf::Ref<GetFriendsFuture> friends = GetFriends();
    WaitFor(friends);
    EXPECT_EQ(friends->GetState(), qf::FutureStateFailed);
    EXPECT_EQ(friends->m_Error, Error_GeneralError);
    huge.Stop();
}

} // namespace
