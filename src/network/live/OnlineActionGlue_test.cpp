// The completion glue of an action's requests: a success reaches the step,
// a failure halts the action with its error, and the answer of an action
// that no longer runs is dropped.
#include "network/live/OnlineActionGlue.h"

#include "facebook/Facebook.h"
#include "network/nimbox/SavegameUrlRequests.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

// Calls the glue's callbacks directly with requests whose results are set by hand, so the choice
// of error is tested without a session or a server. Running supplies a live manager with one
// running action and a step counter; a test builds a callback for that action, invokes it and
// compares the counter with the action's state and error. Because a halted or cancelled action
// ignores further answers, table rows do not share a Running.
class StepAction final : public OnlineAction {
public:
    StepAction() : OnlineAction(OnlineAction_Type_UploadSave, OnlineAction_LoginType_Facebook) {}
    void Run() override {}
    void Retry() override {}
};

// A storage transfer as the glue reads it.
struct FakeTransfer {
    static constexpr int32_t ResultSuccess = 3;
    int32_t m_State;
    int32_t m_Curl;
    int32_t m_Status;
    int32_t GetRequestResult() const { return m_State; }
    int32_t GetCurlError() const { return m_Curl; }
    int32_t GetResponseCode() const { return m_Status; }
};

// The glue reaches the manager through GetInstalled and not through a parameter, so the manager
// has to live as long as the callbacks are called.
struct Running {
    LiveOnlineManager m_Manager;
    Ref<StepAction> m_Action {new StepAction()};
    int m_Steps = 0;
    Running() { m_Manager.RunAction(m_Action, {}, OnlineAction_Interactive); }
};

TEST(OnlineActionGlue, StorageTransfersHaltWithTheirErrors)
{
    struct Case {
        FakeTransfer transfer;
        int steps;
        OnlineAction_State state;
        OnlineAction_Error error;
    };
    // The rows follow the order of the glue's checks. In {1, 7, 0} the state is not 3 and the curl
    // error is not 0, so it is a connection failure and the status is not looked at; {1, 0, 403}
    // passes the curl check and stops at the status.
    const Case cases[] = {
        {{3, 0, 200}, 1, OnlineAction_State_Running, OnlineAction_Error_None},
        {{1, 7, 0}, 0, OnlineAction_State_Halted, OnlineAction_Error_AmazonConnectionFailed},
        {{1, 0, 403}, 0, OnlineAction_State_Halted, OnlineAction_Error_AmazonForbidden},
        {{1, 0, 500}, 0, OnlineAction_State_Halted, OnlineAction_Error_Unknown_Cloud},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.transfer.m_State << " " << c.transfer.m_Curl << " " << c.transfer.m_Status);
        Running run;
        // The callback takes a pointer to a non-const transfer, so the const table row is copied
        // first.
        FakeTransfer transfer = c.transfer;
        auto callback = AmazonRequestCallback<FakeTransfer>(run.m_Action, [&run](FakeTransfer*) { ++run.m_Steps; });
        callback(&transfer);
        EXPECT_EQ(run.m_Steps, c.steps);
        EXPECT_EQ(run.m_Action->GetState(), c.state);
        EXPECT_EQ(run.m_Action->GetError(), c.error);
        if (c.state == OnlineAction_State_Halted) {
            // Once halted, a late answer is dropped.
            callback(&transfer);
            EXPECT_EQ(run.m_Steps, 0);
        }
    }
}

TEST(OnlineActionGlue, SubRequestResultsHaltThroughTheNimboxMapping)
{
    // Here the error comes from the manager's HaltWithNimboxError, not from the glue: 3 and 5 have
    // login errors of their own, while 4 and the negative -2 end as the general cloud error.
    const std::pair<int32_t, OnlineAction_Error> rows[] = {
        {3, OnlineAction_Error_LoginInvalid},
        {5, OnlineAction_Error_LoginNotTrusted},
        {4, OnlineAction_Error_Unknown_Cloud},
        {-2, OnlineAction_Error_Unknown_Cloud},
    };
    for (const auto& [result, error] : rows) {
        SCOPED_TRACE(result);
        Running run;
        Ref<nimbox::GetSavegameDownloadUrlsRequest> request(new nimbox::GetSavegameDownloadUrlsRequest());
        request->SetRequestResult(result);
        NimboxSubRequestCallback<nimbox::GetSavegameDownloadUrlsRequest>(
            run.m_Action, [&run](nimbox::GetSavegameDownloadUrlsRequest*) { ++run.m_Steps; })(request.get());
        EXPECT_EQ(run.m_Steps, 0);
        EXPECT_EQ(run.m_Action->GetError(), error);
    }
    Running run;
    Ref<nimbox::GetSavegameDownloadUrlsRequest> request(new nimbox::GetSavegameDownloadUrlsRequest());
    request->SetRequestResult(0);
    // Calling an empty std::function throws, so the glue has to test the handler before it hands
    // over the request.
    NimboxSubRequestCallback<nimbox::GetSavegameDownloadUrlsRequest>(run.m_Action, {})(request.get());
    EXPECT_EQ(run.m_Action->GetState(), OnlineAction_State_Running) << "an empty handler is allowed";
}

TEST(OnlineActionGlue, ABulkRequestHaltsByTransportOrServiceFailure)
{
    struct Case {
        int32_t state;
        int32_t curl;
        int steps;
        OnlineAction_Error error;
    };
    // Result and curl error are set separately, which tells the two failures apart: failed with 7
    // is the transport's, failed with 0 is the service's.
    const Case cases[] = {
        {nimbox::BulkRequest::ResultSuccess, 0, 1, OnlineAction_Error_None},
        {nimbox::BulkRequest::ResultFailed, 7, 0, OnlineAction_Error_NimboxConnectionFailed},
        {nimbox::BulkRequest::ResultFailed, 0, 0, OnlineAction_Error_Unknown_Cloud},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.curl);
        Running run;
        Ref<nimbox::BulkRequest> bulk(new nimbox::BulkRequest());
        bulk->SetRequestResult(c.state);
        bulk->SetCurlError(c.curl);
        NimboxBulkRequestCallback(run.m_Action, [&run](nimbox::BulkRequest*) { ++run.m_Steps; })(bulk.get());
        EXPECT_EQ(run.m_Steps, c.steps);
        EXPECT_EQ(run.m_Action->GetError(), c.error);
    }
    // An action cancelled meanwhile takes no step.
    Running run;
    // The bulk request below is a success, so the abort check alone keeps the step from running.
    run.m_Manager.Cancel(run.m_Action.get());
    Ref<nimbox::BulkRequest> bulk(new nimbox::BulkRequest());
    bulk->SetRequestResult(nimbox::BulkRequest::ResultSuccess);
    NimboxBulkRequestCallback(run.m_Action, [&run](nimbox::BulkRequest*) { ++run.m_Steps; })(bulk.get());
    EXPECT_EQ(run.m_Steps, 0);
}

TEST(OnlineActionGlue, FacebookErrorsHaltCancelOrAreIgnored)
{
    struct Case {
        int32_t error;
        OnlineAction_State state;
        OnlineAction_Result result;
        OnlineAction_Error actionError;
    };
    // A cancel ends the action as Done with a Cancelled result and no error, whereas a halt leaves
    // the result at None and sets the error. Code 0 halts too, because the function is meant for
    // futures that have already failed. Code 7 reaches the default branch and leaves the action
    // running.
    const Case cases[] = {
        {facebook::Error_TokenInvalid, OnlineAction_State_Halted, OnlineAction_Result_None,
         OnlineAction_Error_LoginInvalid},
        {facebook::Error_PermissionDenied, OnlineAction_State_Halted, OnlineAction_Result_None,
         OnlineAction_Error_InsufficientPermission},
        {facebook::Error_UserCancelled, OnlineAction_State_Done, OnlineAction_Result_Cancelled,
         OnlineAction_Error_None},
        {0, OnlineAction_State_Halted, OnlineAction_Result_None, OnlineAction_Error_FacebookFailed},
        {3, OnlineAction_State_Halted, OnlineAction_Result_None, OnlineAction_Error_FacebookFailed},
        {facebook::Error_LoginIncomplete, OnlineAction_State_Halted, OnlineAction_Result_None,
         OnlineAction_Error_FacebookFailed},
        {facebook::Error_GeneralError, OnlineAction_State_Halted, OnlineAction_Result_None,
         OnlineAction_Error_FacebookFailed},
        {7, OnlineAction_State_Running, OnlineAction_Result_None, OnlineAction_Error_None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        Running run;
        HandleFacebookError(run.m_Action.get(), c.error);
        EXPECT_EQ(run.m_Action->GetState(), c.state);
        // Checked along with the state, since a cancelled action is told from a halted one by its
        // result and not by an error.
        EXPECT_EQ(run.m_Action->GetResult(), c.result);
        EXPECT_EQ(run.m_Action->GetError(), c.actionError);
    }
}

} // namespace
} // namespace qf::app
