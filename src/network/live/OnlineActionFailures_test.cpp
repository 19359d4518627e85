// The failures of the cloud save service and the storage, as the dev
// services' switchable variants give them on a loopback port, reach an
// action as its error through the completion glue; a failed bulk request
// runs none of its sub-requests' steps.
#include "network/live/OnlineActionGlue.h"

#include "DevServicesRouter.h"
#include "HttpService.h"
#include "TestSupport.h"
#include "network/nimbox/SavegameUrlRequests.h"
#include "network/s3/GetSavegameRequest.h"
#include "ruckus/RuckusSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qf::app {
namespace {

// Runs real requests over HTTP against a local service that has been switched to a named failure,
// then checks which error the glue leaves on the action. DevBackend owns the whole path: a request
// goes from the session to the service, the router answers it, and the completion callback halts
// the action or lets its step run. The service has to be listening before the session gets its
// URL, and the action has to be running before a request is submitted, because the glue drops the
// answer of an action that is not.
class TransferAction final : public OnlineAction {
public:
    TransferAction() : OnlineAction(OnlineAction_Type_DownloadSave, OnlineAction_LoginType_Facebook) {}
    void Run() override {}
    void Retry() override {}
};

// Short pauses between the worker's passes, so that a hung-up connection's
// retries end soon.
class QuickBulkRequest final : public nimbox::BulkRequest {
public:
    float GetRetrySleep() const override { return 0.01f; }
};

class QuickHeadersRequest final : public s3::GetSavegameRequest {
public:
    explicit QuickHeadersRequest(std::string url) : s3::GetSavegameRequest(std::move(url), nullptr) {}
    float GetRetrySleep() const override { return 0.01f; }
};

// The service's handler captures this object and calls its router, so a DevBackend must stay where
// it was built while the service runs.
struct DevBackend {
    zt::DevServicesRouter m_Router {zt::MakeTempDir("answers")};
    zt::HttpService m_Service;
    std::unique_ptr<ruckus::RuckusSession> m_Session;
    LiveOnlineManager m_Manager;
    Ref<TransferAction> m_Action {new TransferAction()};

    DevBackend()
    {
        std::string error;
        // Port 0 lets the system pick a free port, which is why the session's base URL can be set
        // only after this call.
        EXPECT_TRUE(
            m_Service.Start(0, [this](const zt::HttpRequest& request) { return m_Router.Route(request); }, error))
            << error;
        m_Session = std::make_unique<ruckus::RuckusSession>(ruckus::RuckusSettings {});
        m_Session->SetNimboxBaseURL(GetBaseURL());
        m_Manager.RunAction(m_Action, {}, OnlineAction_Interactive);
    }
    ~DevBackend()
    {
        // The session goes first, while the service it talks to is still up, and the service stops
        // before the router its handler uses is destroyed.
        m_Session.reset();
        m_Service.Stop();
    }
    std::string GetBaseURL() const { return "http://127.0.0.1:" + std::to_string(m_Service.GetPort()); }
    // Switches the dev services to a failure variant by its name.
    bool Switch(const char* name)
    {
        zt::BackendAnswer variant;
        // An unknown name leaves the router's answer alone. The tests assert the result, so a
        // misspelt variant ends the test and is not run against the normal answers.
        if (!zt::ParseBackendAnswer(name, variant))
            return false;
        m_Router.SetBackendAnswer(variant);
        return true;
    }

    void Run(ruckus::RuckusRequestBase& request)
    {
        m_Session->SubmitRequest(Ref<ruckus::RuckusRequestBase>(&request));
        // Blocks the test's thread until the request is done. The wait is bounded, so the done
        // flag is looked at again even when no change is reported.
        while (!request.IsDone())
            request.GetMonitor().WaitForChange(request.GetMonitor().Get(), 100);
        // The expectations read the action right after Run returns, so the completion has to be
        // delivered before then.
        m_Session->FlushEvents();
    }
};

TEST(OnlineActionFailures, TheCloudSaveServicesFailuresHaltTheActionAndSkipTheSubRequests)
{
    struct Case {
        const char* variant;
        OnlineAction_Error error;
        bool transport;
    };
    // The bulk glue tests the curl error before it falls back to the general one: "close" leaves a
    // curl error and becomes NimboxConnectionFailed, while "status-500" arrives as an answer with
    // curl error 0 and becomes Unknown_Cloud.
    const Case cases[] = {
        {"status-500", OnlineAction_Error_Unknown_Cloud, false},
        {"close", OnlineAction_Error_NimboxConnectionFailed, true},
        {"wrong-checksum", OnlineAction_Error_Unknown_Cloud, false},
        {"bulk-status-1", OnlineAction_Error_Unknown_Cloud, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        // A new backend for each case, since an action halted by the case before would drop this
        // one's answer.
        DevBackend backend;
        ASSERT_TRUE(backend.Switch(c.variant));
        Ref<QuickBulkRequest> bulk(new QuickBulkRequest());
        Ref<nimbox::GetSavegameDownloadUrlsRequest> urls(new nimbox::GetSavegameDownloadUrlsRequest());
        int steps = 0;
        urls->SetCallback(NimboxSubRequestCallback<nimbox::GetSavegameDownloadUrlsRequest>(
            backend.m_Action, [&steps](nimbox::GetSavegameDownloadUrlsRequest*) { ++steps; }));
        bulk->AddSubRequest(urls);
        bulk->SetCallback(NimboxBulkRequestCallback(backend.m_Action));
        backend.Run(*bulk);
        EXPECT_EQ(bulk->GetRequestResult(), nimbox::BulkRequest::ResultFailed);
        EXPECT_EQ(bulk->GetCurlError() != 0, c.transport);
        // The sub-request glue calls its step on RequestResult_Success alone, so a request left at
        // NotExecuted cannot have counted one.
        EXPECT_EQ(urls->GetRequestResult(), nimbox::RequestResult_NotExecuted);
        EXPECT_EQ(steps, 0);
        EXPECT_EQ(backend.m_Action->GetState(), OnlineAction_State_Halted);
        EXPECT_EQ(backend.m_Action->GetError(), c.error);
    }
}

TEST(OnlineActionFailures, TheStoragesFailuresHaltTheActionWithTheirErrors)
{
    struct Case {
        const char* variant;
        OnlineAction_Error error;
    };
    // Status 403 has an error of its own; 500 falls through to the last branch of the glue, and
    // "close" is caught earlier by its curl error.
    const Case cases[] = {
        {"status-403", OnlineAction_Error_AmazonForbidden},
        {"status-500", OnlineAction_Error_Unknown_Cloud},
        {"close", OnlineAction_Error_AmazonConnectionFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        DevBackend backend;
        ASSERT_TRUE(backend.Switch(c.variant));
        Ref<QuickHeadersRequest> headers(new QuickHeadersRequest(backend.GetBaseURL() + "/storage/member-1.sav"));
        int steps = 0;
        headers->SetCallback(
            AmazonRequestCallback<s3::GetSavegameRequest>(backend.m_Action, [&steps](s3::GetSavegameRequest*) {
                ++steps;
            }));
        backend.Run(*headers);
        EXPECT_EQ(steps, 0);
        EXPECT_EQ(backend.m_Action->GetState(), OnlineAction_State_Halted);
        EXPECT_EQ(backend.m_Action->GetError(), c.error);
    }
    // Without a variant a save never put is "exists false", a success.
    DevBackend backend;
    Ref<QuickHeadersRequest> headers(new QuickHeadersRequest(backend.GetBaseURL() + "/storage/member-1.sav"));
    // Starts as true so that the false expected below proves the handler ran and read the file
    // info.
    bool exists = true;
    headers->SetCallback(AmazonRequestCallback<s3::GetSavegameRequest>(
        backend.m_Action, [&exists](s3::GetSavegameRequest* request) { exists = request->GetFileInfo().m_Exists; }));
    backend.Run(*headers);
    EXPECT_FALSE(exists);
    // A success does not end the action; the glue leaves its state to the handler.
    EXPECT_EQ(backend.m_Action->GetState(), OnlineAction_State_Running);
}

} // namespace
} // namespace qf::app
