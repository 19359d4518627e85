// The module over a scripted client: the staged login as a table of rows,
// invites, logout, errors, the token record, opened links and start-up
// facts. This thread is the main thread, so requests run as they are added.
#include "facebook/Facebook.h"

#include "facebook/Module.h"
#include "ScriptedFacebookClient.h"

#include "qf/Platform.h"
#include "qf/SealedText.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qf::facebook;
using qf::facebook::scripted::ScriptedFacebookClient;
using Answer = ScriptedFacebookClient::Answer;
using Authorise = ScriptedFacebookClient::Authorise;

// The id is a JSON string here, yet the login tests expect the number 1001 in FacebookUser::m_Id,
// so this body also covers the conversion from text.
const std::string kMe = R"({"id":"1001","name":"Ada Lovely","first_name":"Ada","installed":true})";
const std::string kNoPermissions = R"({"data":[{"installed":1}]})";
// One permission is granted with 1 and the other with true. The row that uses this body finishes
// without an authorisation, so this mix has to count as granted.
const std::string kPublishGranted = R"({"data":[{"installed":1,"publish_stream":1,"publish_actions":true}]})";
const std::string kNoRequests = R"({"data":[]})";

// The type is empty because nothing came back from the Graph API. That is what separates this
// error from a GraphError when CategoriseError picks a category.
ClientError NetworkError() { return ClientError{ "NSURLErrorDomain", "", "offline" }; }
ClientError GraphError(const char* type, const char* message) { return ClientError{ "facebookErrDomain", type, message }; }

// Each test gets a fresh module over a scripted client. Init calls the factory, the factory leaves
// a borrowed pointer in m_Client, and the tests then set the token, the expiry and the answers
// straight on that client.
class FacebookModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        qf::Platform::GetPlatform();
        // Marking this thread as the main one makes requests run while they are added, so the
        // tests can check a future's state right after Login or Logout.
        qf::Platform::SetMainThread();
        // The key source gives the same key on each call, so a token sealed by SaveAccessToken can
        // be opened again by LoadAccessToken.
        qf::SealedText::SetKeySource([] { return std::optional<qf::SealedText::Key>(qf::SealedText::Key{ 7 }); });
        // The factory has to be in place before Init, which asks it for the client. Ownership goes
        // to the module with the returned pointer, and m_Client only borrows it.
        SetClientFactory([this](const qf::String& appId, SessionDelegate& session) {
            auto client = std::make_unique<ScriptedFacebookClient>(qf::StringToCString(appId).c_str(), session);
            m_Client = client.get();
            return client;
        });
        Init(FacebookEnvironment_Live);
    }
    void TearDown() override
    {
        // The factory captures this fixture, so it is removed before the fixture goes away. The
        // Init after it replaces the module state that still holds the scripted client.
        SetClientFactory(nullptr);
        Init(FacebookEnvironment_Live);
        qf::SealedText::SetKeySource(nullptr);
    }

    // Gives the client a token that runs out ten minutes from now, so the session counts as valid
    // without a login. The expiry is in seconds on the same clock as std::time.
    void ValidSession()
    {
        m_Client->m_Token = "stored-token";
        m_Client->m_Expiry = static_cast<double>(std::time(nullptr)) + 600.0;
    }
    // Runs what is queued for the game thread, which is where the futures' callbacks wait.
    void Flush() { GetGameThreadQueue().Flush(); }

    // Borrowed from the module and replaced by each Init that uses the fixture's factory, so a
    // copy of the pointer must not be kept across an Init.
    ScriptedFacebookClient* m_Client = nullptr;
};

// Each row sets up a token, a wanted permission and the client's replies, then states how the
// login must end and how many authorisations it takes. A valid token leads to a refresh first;
// without one, or when that refresh is not enough, the login needs the authorisation screen,
// followed by another refresh.
TEST_F(FacebookModule, TheStagedLoginAsRows)
{
    // The three bodies stand in the order of the refresh batch: the user, the permissions, then
    // the app requests.
    const Answer refreshed = ScriptedFacebookClient::Batch({ kMe, kNoPermissions, kNoRequests });
    const Answer refreshedWithPublish = ScriptedFacebookClient::Batch({ kMe, kPublishGranted, kNoRequests });
    // The third body is left out, so the refresh gets two results for its three requests and must
    // fail instead of reading past the end.
    const Answer shortAnswer = ScriptedFacebookClient::Batch({ kMe, kNoPermissions });
    const Answer nullBody = ScriptedFacebookClient::Batch({ kMe, "null", kNoRequests });
    const struct {
        const char* m_Name;
        bool m_ValidToken;
        bool m_WantPublish;
        bool m_NoAuthorise;
        Authorise m_Outcome;
        // Handed out in order, one per request. A row with two answers therefore expects two
        // requests, and an empty list expects none.
        std::vector<Answer> m_Answers;
        int m_State;
        int m_Error;
        // How many times the client is asked to authorise; 0 means the login had to end without
        // the screen.
        size_t m_Authorisations;
    } rows[] = {
        { "valid token, nothing wanted", true, false, true, Authorise::Allow, { refreshed }, qf::FutureStateFinished, Error_None, 0 },
        { "valid token, publish granted", true, true, true, Authorise::Allow, { refreshedWithPublish }, qf::FutureStateFinished, Error_None, 0 },
        { "publish missing, authorise allowed, user declines", true, true, false, Authorise::Allow, { refreshed, refreshed },
          qf::FutureStateFinished, Error_None, 1 },
        { "publish missing, no screen allowed", true, true, true, Authorise::Allow, { refreshed }, qf::FutureStateFailed,
          Error_LoginIncomplete, 0 },
        { "no token, no screen allowed", false, false, true, Authorise::Allow, {}, qf::FutureStateFailed, Error_LoginIncomplete, 0 },
        { "no token, authorised", false, false, false, Authorise::Allow, { refreshed }, qf::FutureStateFinished, Error_None, 1 },
        { "no token, cancelled", false, false, false, Authorise::Cancel, {}, qf::FutureStateFailed, Error_UserCancelled, 1 },
        { "no token, failed", false, false, false, Authorise::Fail, {}, qf::FutureStateFailed, Error_GeneralError, 1 },
        // The refresh's own failure is the login's: nothing said the token was bad.
        { "first refresh fails, no screen allowed", true, false, true, Authorise::Allow,
          { ScriptedFacebookClient::Failed(NetworkError()) }, qf::FutureStateFailed, Error_GeneralError, 0 },
        { "first refresh token rejected, no screen allowed", true, false, true, Authorise::Allow,
          { ScriptedFacebookClient::Failed(GraphError("OAuthException", "Error validating access token: expired")) },
          qf::FutureStateFailed, Error_LoginIncomplete, 0 },
        { "first refresh fails, authorised", true, false, false, Authorise::Allow,
          { ScriptedFacebookClient::Failed(NetworkError()), refreshed }, qf::FutureStateFinished, Error_None, 1 },
        { "second refresh short", false, false, false, Authorise::Allow, { shortAnswer }, qf::FutureStateFailed, Error_GeneralError, 1 },
        { "second refresh with a null body", false, false, false, Authorise::Allow, { nullBody }, qf::FutureStateFailed,
          Error_GeneralError, 1 },
        { "second refresh token rejected", false, false, false, Authorise::Allow,
          { ScriptedFacebookClient::Failed(GraphError("OAuthException", "Error validating access token: expired")) },
          qf::FutureStateFailed, Error_TokenInvalid, 1 },
    };
    // In the declined row the first refresh lacks the publish permission, one authorisation
    // follows, and the second refresh lacks it too. The login still finishes, so a permission that
    // is missing after the screen is not an error.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.m_Name);
        // A new Init per row drops the permissions, session and leftover answers of the row
        // before. It also changes m_Client, so the client is set up only after it.
        Init(FacebookEnvironment_Live);
        if (row.m_ValidToken)
            ValidSession();
        if (row.m_WantPublish)
            AddAdditionalPermission(Permission_PublishStream);
        m_Client->m_AuthoriseOutcome = row.m_Outcome;
        m_Client->m_Answers.assign(row.m_Answers.begin(), row.m_Answers.end());

        int callbacks = 0;
        qf::Ref<LoginFuture> login = Login(row.m_NoAuthorise);
        // The future is already settled at this point, because the request ran inside Login. The
        // callback is still held back until Flush, as the two counts below show.
        login->SetCallback([&](LoginFuture*) { ++callbacks; });
        EXPECT_EQ(login->GetState(), row.m_State);
        if (row.m_State == qf::FutureStateFailed) {
            EXPECT_EQ(login->m_Error, row.m_Error);
            // This holds for the rows that began with a valid token too, even when the failure was
            // only a network error.
            EXPECT_FALSE(IsAuthenticated()) << "a failed login ends the session";
        } else {
            ASSERT_TRUE(login->m_User);
            EXPECT_EQ(login->m_User->m_Id, 1001);
            EXPECT_EQ(login->m_User->m_FirstName, L"Ada");
            EXPECT_TRUE(login->m_User->m_Installed);
        }
        EXPECT_EQ(m_Client->m_Authorisations.size(), row.m_Authorisations);
        if (row.m_WantPublish && !m_Client->m_Authorisations.empty()) {
            // Only the additional permission is asked for, and only on the first authorisation is
            // the list checked.
            EXPECT_EQ(m_Client->m_Authorisations[0], (std::vector<std::string>{ "publish_stream" }));
        }
        EXPECT_TRUE(m_Client->m_Answers.empty()) << "every scripted answer was asked for";
        EXPECT_EQ(callbacks, 0);
        Flush();
        EXPECT_EQ(callbacks, 1) << "the callback runs on the game thread's flush";
    }
}

TEST_F(FacebookModule, TheRefreshBatchAndReceivedInvitesCountedAndDeletedOnce)
{
    ValidSession();
    // Only requests with empty, absent or null data count as invites: r1, r2 and r4 make three. r3
    // carries data, so it is neither counted nor deleted.
    const std::string requests = R"({"data":[{"id":"r1","data":""},{"id":"r2"},{"id":"r3","data":"gift"},{"id":"r4","data":null}]})";
    // The second answer goes to the deletion batch. It fails on purpose, to show that the login
    // finishes and the invites count all the same.
    m_Client->m_Answers = { ScriptedFacebookClient::Batch({ kMe, kNoPermissions, requests }),
                            ScriptedFacebookClient::Failed(NetworkError()) };
    qf::Ref<LoginFuture> login = Login(true);
    EXPECT_EQ(login->GetState(), qf::FutureStateFinished) << "the deletion's answer is not examined";
    ASSERT_EQ(m_Client->m_Requests.size(), 2u);
    EXPECT_EQ(m_Client->m_Requests[0].m_Method, "POST");
    EXPECT_EQ(m_Client->m_Requests[0].m_Parameters,
              (Parameters{ { "batch", R"([{"method":"GET","relative_url":"me"},{"method":"GET","relative_url":"me/permissions"},)"
                                      R"({"method":"GET","relative_url":"me/apprequests"}])" } }));
    EXPECT_EQ(m_Client->m_Requests[1].m_Parameters,
              (Parameters{ { "batch", R"([{"method":"DELETE","relative_url":"r1"},{"method":"DELETE","relative_url":"r2"},)"
                                      R"({"method":"DELETE","relative_url":"r4"}])" } }));
    EXPECT_EQ(GetInviteCount(), 3);
    EXPECT_EQ(GetInviteCount(), 0) << "reading clears the count";

    // r5 has no data, like r2 above, so this login has an invite to count. The 0 read after the
    // logout then comes from the clearing and not from an empty list.
    m_Client->m_Answers = { ScriptedFacebookClient::Batch({ kMe, kNoPermissions, R"({"data":[{"id":"r5"}]})" }), ScriptedFacebookClient::Loaded("[]") };
    ValidSession();
    Login(true);
    qf::Ref<FacebookFuture> logout = Logout();
    EXPECT_EQ(logout->GetState(), qf::FutureStateFinished);
    EXPECT_EQ(GetInviteCount(), 0) << "a logout clears the count";
    EXPECT_FALSE(GetUser());
    EXPECT_FALSE(IsAuthenticated());
}

// The type is looked at before the message: "(#200)" under GraphMethodException stays a general
// error, while under OAuthException it means permission denied. The prefix must open the message,
// since one leading space turns the same text into a plain OAuth error.
TEST_F(FacebookModule, ErrorsAreCategorisedAndOnlyAPermissionFailureKeepsTheSession)
{
    const struct {
        ClientError m_Error;
        Error m_Category;
        bool m_SessionKept;
    } rows[] = {
        { NetworkError(), Error_GeneralError, false },
        { GraphError("GraphMethodException", "(#200) no"), Error_GeneralError, false },
        { GraphError("OAuthException", "Error validating access token: gone"), Error_TokenInvalid, false },
        { GraphError("OAuthException", "(#200) The user hasn't authorized"), Error_PermissionDenied, true },
        { GraphError("OAuthException", " (#200) leading space"), Error_OAuth, false },
        { GraphError("OAuthException", ""), Error_OAuth, false },
    };
    EXPECT_EQ(CategoriseError(nullptr), Error_GeneralError);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.m_Error.m_Message);
        // The session is renewed for each row, because the row before may have ended it.
        ValidSession();
        qf::Ref<FacebookFuture> future(new FacebookFuture);
        // The operation does nothing, so the future stays pending and the outcome can only come
        // from HandleError.
        AddRequest(future.get(), [](qf::FutureBase*) {});
        HandleError(&row.m_Error, future.get());
        EXPECT_EQ(future->GetState(), qf::FutureStateFailed);
        EXPECT_EQ(future->m_Error, row.m_Category);
        EXPECT_EQ(IsAuthenticated(), row.m_SessionKept);
    }
}

TEST_F(FacebookModule, TheTokenRecordIsSealedAndReadBack)
{
    qf::serialization::Database database;
    qf::serialization::Object record = database.CreateObject();
    m_Client->m_Token = "secret-token";
    // Seconds since 1970, a moment in 2033, so the session read back below has not expired.
    m_Client->m_Expiry = 2e9;
    SaveAccessToken(record);
    const qf::CString stored = qf::StringToCString(record.Get<qf::String>("accessToken", qf::String()));
    EXPECT_TRUE(qf::SealedText::IsSealed(stored));
    EXPECT_EQ(stored.find("secret-token"), qf::CString::npos) << "never plain";
    EXPECT_EQ(record.Get<double>("expirationDate", 0.0), 2e9);

    // The client is emptied first, so the token and expiry seen after loading can only come from
    // the record.
    m_Client->m_Token.clear();
    m_Client->m_Expiry.reset();
    LoadAccessToken(record);
    EXPECT_EQ(GetAuthToken(), "secret-token");
    EXPECT_TRUE(IsAuthenticated());

    // A token without an expiry is no session; one that does not open is none.
    record.Unset("expirationDate");
    LoadAccessToken(record);
    EXPECT_FALSE(IsAuthenticated());
    record.Set("accessToken", qf::String(L"sealed:1:AAAA"));
    LoadAccessToken(record);
    EXPECT_EQ(GetAuthToken(), "");

    // Without a device key the token is not stored at all; after a logout
    // both fields go.
    m_Client->m_Token = "secret-token";
    qf::SealedText::SetKeySource([] { return std::optional<qf::SealedText::Key>(); });
    SaveAccessToken(record);
    EXPECT_FALSE(record.HasField("accessToken"));
    Logout();
    SaveAccessToken(record);
    EXPECT_FALSE(record.HasField("accessToken"));
    EXPECT_FALSE(record.HasField("expirationDate"));
}

TEST_F(FacebookModule, OpenedLinksResumesAndActivationsInTheirOrder)
{
    qf::Platform* platform = qf::Platform::GetPlatform();
    const std::string authorize = m_Client->AuthorizeURL();
    // Goes through the platform's event, so the module's own registration as a delegate is tested
    // along with its handling of the link.
    auto open = [&](const std::string& url) {
        platform->OnPlatformEvent(&qf::IPlatformDelegate::OnOpenURL, qf::StringFromCString(url.c_str()));
    };

    // Outside a login, the network's own link carries the start-up facts.
    open(authorize + "#fb_ref=ref%20one&lone&fb_message=hi");
    EXPECT_TRUE(StartedFromFacebook());
    EXPECT_FALSE(StartedFromFacebook()) << "reading clears";
    // The earlier reads of StartedFromFacebook did not clear the context; each fact is cleared by
    // its own getter.
    EXPECT_EQ(GetStartupContext(), L"ref one");
    EXPECT_EQ(GetStartupContext(), L"");
    EXPECT_EQ(GetStartupContextExtra(), L"hi");
    open("https://elsewhere.example/#fb_ref=x");
    EXPECT_FALSE(StartedFromFacebook()) << "not the network's link";

    // A login waiting for its answer takes the link: no start-up facts.
    m_Client->m_AuthoriseOutcome = Authorise::NoAnswer;
    // Used only once the link has brought the token, for the refresh that completes the login.
    m_Client->m_Answers = { ScriptedFacebookClient::Batch({ kMe, kNoPermissions, kNoRequests }) };
    qf::Ref<LoginFuture> login = Login(false);
    EXPECT_EQ(login->GetState(), qf::FutureStatePending);
    // The order matters: resume, link, activation. The link settles the login before the
    // activation, which would otherwise count it as abandoned.
    platform->OnPlatformEvent(&qf::IPlatformDelegate::OnResume);
    open(authorize + "#access_token=t&fb_ref=y");
    platform->OnPlatformEvent(&qf::IPlatformDelegate::OnActivate);
    EXPECT_EQ(login->GetState(), qf::FutureStateFinished) << "the activation after the link fails nothing";
    EXPECT_FALSE(StartedFromFacebook());

    // Back in the game without an answer: the activation fails the login.
    m_Client->InvalidateSession();
    qf::Ref<LoginFuture> abandoned = Login(false);
    platform->OnPlatformEvent(&qf::IPlatformDelegate::OnResume);
    platform->OnPlatformEvent(&qf::IPlatformDelegate::OnActivate);
    EXPECT_EQ(abandoned->GetState(), qf::FutureStateFailed);
    EXPECT_EQ(abandoned->m_Error, Error_LoginIncomplete);
    // An activation without a resume does nothing.
    qf::Ref<LoginFuture> waiting = Login(false);
    platform->OnPlatformEvent(&qf::IPlatformDelegate::OnActivate);
    EXPECT_EQ(waiting->GetState(), qf::FutureStatePending);
}

TEST_F(FacebookModule, WithoutAClientLoginsFailAndTheEnvironmentIsKept)
{
    // The factory is consulted by Init, so it must be removed first for Init to fall back to the
    // client that fails requests.
    SetClientFactory(nullptr);
    Init(FacebookEnvironment_Stage);
    EXPECT_EQ(GetEnvironment(), FacebookEnvironment_Stage);
    // The screen is allowed here, so the error is the client's general failure and not
    // Error_LoginIncomplete.
    qf::Ref<LoginFuture> login = Login(false);
    EXPECT_EQ(login->GetState(), qf::FutureStateFailed);
    EXPECT_EQ(login->m_Error, Error_GeneralError);
    EXPECT_EQ(Logout()->GetState(), qf::FutureStateFinished);
    SetStartup(true, L"request", L"extra");
    EXPECT_TRUE(StartedFromFacebook());
    EXPECT_EQ(GetStartupContextExtra(), L"extra");
}

} // namespace
