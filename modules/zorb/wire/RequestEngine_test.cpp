/*
 * Checks the request engine's dispatch against a loopback HTTP server: which requests open a
 * connection, which are answered or refused on the spot, and what the caller hears. Most cases
 * build a queue record by hand, send it through the engine, pump transfers until an answer lands
 * in the controller's response queue, and pass that answer back to the engine. Engine, controller
 * and start-up state are shared by the whole process, so the fixture resets the parts the cases
 * rely on before each one. One case goes through the controller's own tick, and the closing one
 * checks the content configuration without the fixture.
 */
#include "zorb/wire/RequestEngine.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/PushTemplateEntries.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/TelemetryRecording.h"
#include "zorb/core/ISocialInfo.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/core/ZorbStore.h"

#include "LoopbackHttpServer.h"
#include "ScriptedZorbWire.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using zorb::RequestEngine;
using zorb::Value;
using zt::LoopbackHttpServer;

// A store with a catalogue in memory and a transaction observer.
class ObservedStore : public zorb::DefaultZorbStore {
public:
    std::map<std::string, zorb::MTXProduct> products;
    zorb::MTXTransObserver observer;
    std::map<std::string, zorb::MTXProduct>* mtxProdsList() override { return &products; }
    zorb::MTXTransObserver* GetTransObserver() override { return &observer; }
};

class SdkRequestDispatch : public ::testing::Test {
protected:
    // Declared first, so it is destroyed last: TearDown points the wire back at core.wire, which
    // outlives the server and the store.
    zt::ZorbCoreHarness core;
    LoopbackHttpServer server;
    ObservedStore store;
    RequestEngine& engine = RequestEngine::Get();
    zorb::CoreController& controller = zorb::CoreController::Get();

    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, but GoogleTest still runs TearDown, so
        // nothing there may depend on the steps below.
        ASSERT_TRUE(server.IsRunning());
        engine.Reset();
        zorb::SetZorbWire(&engine);
        zorb::SetZorbStore(&store);
        // -1 means that no choice was made yet; the first request of a listed state then settles
        // it as 0.
        zorb::sdkStartUpState().mIACConfig = -1;
        // The states that need the downloaded configuration, kept as text; a state outside the
        // list, such as 10, is let through even under the other one.
        zorb::sdkStartUpState().mIACDLStates = {"26", "27", "34", "35", "36", "38"};
        controller.unpausePendingRequests();
        controller.bResponseInPending = false;
        controller.responseQ.clear();
        server.SetResponse("/ok", 200, "{\"resultCode\":0}");
        LoopbackHttpServer::Response stalled;
        // The cancel and resume tests need a connection that is still running when they look at
        // it; /ok could be answered first.
        stalled.m_Body = std::string(4000, 'p');
        stalled.m_Behaviour = LoopbackHttpServer::Behaviour::Stall;
        stalled.m_Headers = "Content-Type: application/octet-stream\r\n";
        server.SetResponse("/stall", stalled);
    }
    void TearDown() override
    {
        // Connections are dropped while the store and the engine's wire are still installed, and
        // only then are those two replaced.
        engine.Reset();
        zorb::SetZorbStore(nullptr);
        zorb::SetZorbWire(&core.wire);
        // This flag lives outside the fixture and the login test raises it; cleared here, it does
        // not reach the next case.
        zorb::SetWaitingForFacebookLogin(false);
    }

    // Gives the record the keys that PrepareAndQueueRequestForCurrentState writes, numbers as
    // decimal text, without the optional itemIdentifier and postData. The sell id 55 is what the
    // download test and the cancelled item's event expect back.
    Value Record(int state, int requestId, const std::string& path = "/ok", const char* method = "GET") const
    {
        Value record = Value::MakeDictionary();
        record.SetText("url", server.GetBaseURL() + path);
        record.SetText("currState", std::to_string(state));
        record.SetText("returnState", "0");
        record.SetText("moduleId", "0");
        record.SetText("moduleState", "0");
        record.SetText("sellId", "55");
        record.SetText("requestId", std::to_string(requestId));
        record.Set("requestHeaders", Value::MakeDictionary());
        record.SetText("requestType", method);
        return record;
    }
    bool Send(int state, int requestId, const std::string& path = "/ok")
    {
        Value record = Record(state, requestId, path);
        return engine.SendQueuedRequest(record);
    }
    bool RunUntilAnswered()
    {
        // The pass limit turns an answer that does not come into a failed test instead of an
        // endless loop.
        for (int pass = 0; pass < 4000 && controller.responseQ.empty(); ++pass)
            zorb::CoreNetwork::PumpTransfers(20);
        return !controller.responseQ.empty();
    }
    void HandleAnswer()
    {
        ASSERT_TRUE(RunUntilAnswered());
        // Copied out before the erase, which ends the life of the queued element, and taken off
        // the queue first, so the queue no longer holds it when SendQueuedResponse runs.
        Value response = controller.responseQ.front();
        controller.responseQ.erase(controller.responseQ.begin());
        engine.SendQueuedResponse(response);
    }
    std::vector<zt::RecordingZorbSink::Event> EventsOf(int requestId) const
    {
        std::vector<zt::RecordingZorbSink::Event> events;
        for (const auto& e : core.sink.events) {
            if (e.requestId == requestId)
                events.push_back(e);
        }
        return events;
    }
};

TEST_F(SdkRequestDispatch, TheAppsSellIdIsAnsweredOnTheSameTickWithoutAConnection)
{
    // True says that the engine has dealt with the record, not that anything was sent: the aborted
    // restore and the refused catalogue request below return it as well.
    ASSERT_TRUE(Send(zorb::MTX_STATE_GETAPPSELLID, 31));
    EXPECT_EQ(engine.RunningConnectionCount(), 0u);
    EXPECT_EQ(controller.iCurrState, zorb::MTX_STATE_GETAPPSELLID);
    ASSERT_EQ(controller.responseQ.size(), 1u);
    const Value& answer = controller.responseQ.front();
    // 12 is the state that BuildRequest leaves without an address.
    EXPECT_EQ(answer.TextOf("state"), "12");
    EXPECT_EQ(answer.TextOf("requestId"), "31");
    EXPECT_EQ(answer.TextOf("response"), "{\"resultCode\":0}");
}

TEST_F(SdkRequestDispatch, BootstrapStatesHoldTheQueueUntilTheirAnswerIsHandled)
{
    int requestId = 100;
    for (int state : {1, 3, 4, 5, 8, 52, 81, 82, 10, 26, 33}) {
        SCOPED_TRACE(state);
        ++requestId;
        ASSERT_TRUE(Send(state, requestId));
        EXPECT_EQ(controller.iCurrState, zorb::MTX_STATE_PROCESSING);
        EXPECT_EQ(controller.isPendingRequestsPaused(), zorb::PausesRequestQueue(state));
        EXPECT_NE(engine.ConnectionOf(requestId), nullptr);
        HandleAnswer();
        EXPECT_FALSE(controller.isPendingRequestsPaused());
        EXPECT_FALSE(controller.bResponseInPending);
        EXPECT_EQ(engine.ConnectionOf(requestId), nullptr);
        EXPECT_FALSE(controller.IsRequestIdInUse(requestId));
        // An unforced events post, the sell-id status and the profile
        // answer tell nobody of their success; the direction tells its
        // upgrade state and then that the addresses came; every other
        // answer reaches its owner once.
        const bool silent = state == zorb::MTX_STATE_LOGSERVER || state == zorb::MTX_STATE_GETPROFILE ||
                            state == zorb::MTX_STATE_GETSELLIDSTATUS;
        const size_t expected = silent ? 0u : state == zorb::MTX_STATE_GETHWID ? 2u : 1u;
        EXPECT_EQ(EventsOf(requestId).size(), expected);
    }
    // The loop above compares the queue with the predicate itself, so the eight bootstrap states
    // are named here to pin the predicate down.
    for (int state : {1, 3, 4, 5, 8, 52, 81, 82})
        EXPECT_TRUE(zorb::PausesRequestQueue(state));
}

// The dispatch leaves the queue held for the friends' stats answer; its
// handling releases it when done, whatever the answer held.
TEST_F(SdkRequestDispatch, TheFriendsStatsAnswerReleasesTheResponseQueueWhenItsHandlingEnds)
{
    ASSERT_TRUE(Send(zorb::MTX_STATE_POST_USER_LIST_STATS, 41));
    HandleAnswer();
    EXPECT_FALSE(controller.bResponseInPending);
}

TEST_F(SdkRequestDispatch, ARestoreAfterTheAbortLeavesWithoutACallOrAnEvent)
{
    store.observer.restoreAborted = true;
    ASSERT_TRUE(Send(zorb::MTX_STATE_RESTOREITEMS, 42));
    EXPECT_EQ(engine.RunningConnectionCount(), 0u);
    EXPECT_TRUE(controller.responseQ.empty());
    EXPECT_TRUE(EventsOf(42).empty());
    EXPECT_EQ(server.GetRequestCount(), 0);
}

TEST_F(SdkRequestDispatch, TheFirstCatalogueRequestChoosesTheDownloadConfigurationAndUiRefusesIt)
{
    // IsValidRequest is more than a query: the first listed state it sees while the configuration
    // is open fixes it to 0, so the order of these calls matters.
    EXPECT_TRUE(zorb::IsValidRequest(1, 10));
    EXPECT_EQ(zorb::sdkStartUpState().mIACConfig, -1) << "a state outside the list decides nothing";
    EXPECT_TRUE(zorb::IsValidRequest(1, 26));
    EXPECT_EQ(zorb::sdkStartUpState().mIACConfig, 0);

    zorb::sdkStartUpState().mIACConfig = 1;
    for (int state : {26, 27, 34, 35, 36, 38})
        EXPECT_FALSE(zorb::IsValidRequest(1, state)) << state;
    EXPECT_TRUE(zorb::IsValidRequest(1, 10));

    // Refused, the request is not sent, and its caller hears how it ended.
    ASSERT_TRUE(Send(zorb::MTX_STATE_GETITEMS, 43));
    EXPECT_EQ(engine.RunningConnectionCount(), 0u);
    const auto events = EventsOf(43);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, zorb::Event_GetAvailableItemsError);
    EXPECT_EQ(events[0].data.AsText(), "-1");
}

TEST_F(SdkRequestDispatch, ACancelledRequestSendsItsStatesErrorEvent)
{
    // In a row, downloadType -1 sets no download type, event -1 expects silence, and a null
    // dataKey means that the event's data is itself the code rather than a dictionary holding it.
    const struct {
        int state;
        int downloadType;
        int event;
        const char* dataKey;
    } rows[] = {
        {zorb::MTX_STATE_GETITEMS, -1, zorb::Event_GetAvailableItemsError, nullptr},
        {zorb::MTX_STATE_LOGSERVER, -1, zorb::Event_PostEventsError, nullptr},
        {zorb::MTX_STATE_RESTOREITEMS, -1, zorb::Event_RestoreItemsError, "resultCode"},
        {zorb::MTX_STATE_CLEAR_USERFEEDS, -1, zorb::Event_ClearFeedsError, "errorCode"},
        {zorb::MTX_STATE_DOWNLOADITEM, 0, zorb::Event_DownloadItemError, "resultCode"},
        {zorb::MTX_STATE_DOWNLOADITEM, 1, zorb::Event_DownloadAssetError, "resultCode"},
        {zorb::MTX_STATE_DOWNLOADITEM, 2, zorb::Event_DownloadDescPackError, "resultCode"},
        {zorb::MTX_STATE_POST_USER_LIST, -1, zorb::Event_SocialServerError, nullptr},
        {zorb::MTX_STATE_GETVNUID, -1, -1, nullptr},
    };
    int requestId = 200;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.state);
        ++requestId;
        // The type is filed under the request id and must be there before the cancel, which picks
        // the error event by it: type 1, for instance, gives Event_DownloadAssetError.
        if (row.downloadType >= 0)
            zorb::SetDownloadTypeForRequestId(requestId, row.downloadType);
        ASSERT_TRUE(Send(row.state, requestId, "/stall"));
        engine.CancelNetworkRequest(requestId);
        EXPECT_EQ(engine.ConnectionOf(requestId), nullptr);
        // The events and user id rows paused the queue on sending, so the cancel has to release
        // it, there being no answer to do so.
        EXPECT_FALSE(controller.isPendingRequestsPaused());
        const auto events = EventsOf(requestId);
        if (row.event < 0) {
            EXPECT_TRUE(events.empty());
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].event, row.event);
        const std::string code = row.dataKey ? events[0].data.TextOf(row.dataKey) : events[0].data.AsText();
        // -1111 is the code of a cancel in every row that sends an event; only its place differs.
        EXPECT_EQ(code, "-1111");
        if (row.event == zorb::Event_DownloadItemError) {
            EXPECT_EQ(events[0].data.TextOf("itemSellId"), "55");
        }
    }
    EXPECT_TRUE(controller.responseQ.empty());
}

TEST_F(SdkRequestDispatch, CancellingTheDirectionDuringAFacebookLoginResumesTheQueueAndFailsTheLogin)
{
    zorb::SetWaitingForFacebookLogin(true);
    // Ties the store's observer to request 51, so that the failure is expected to reach the store
    // too: both its states must read 2 afterwards.
    store.observer.requestId = 51;
    ASSERT_TRUE(Send(zorb::MTX_STATE_GETHWID, 51, "/stall"));
    EXPECT_TRUE(controller.isPendingRequestsPaused());
    engine.CancelNetworkRequest(51);
    EXPECT_FALSE(controller.isPendingRequestsPaused());
    EXPECT_FALSE(zorb::IsWaitingForFacebookLogin());
    const auto events = EventsOf(51);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, zorb::Event_FBLoginError);
    // A failed login has its own code, -1003, in place of the cancel code -1111.
    EXPECT_EQ(events[0].data.TextOf("errorCode"), "-1003");
    EXPECT_EQ(store.observer.restoreState, 2);
    EXPECT_EQ(store.observer.purchaseState, 2);

    // The switches request resumes the queue as well, with no login waiting.
    ASSERT_TRUE(Send(zorb::MTX_STATE_GET_VELORA_DEFENSIVE_SWITCHES, 52, "/stall"));
    engine.CancelNetworkRequest(52);
    EXPECT_FALSE(controller.isPendingRequestsPaused());
    EXPECT_TRUE(EventsOf(52).empty());
}

TEST_F(SdkRequestDispatch, CancellingEverythingSparesTheAutoLogin)
{
    const int autoLogin = controller.getNextRequestId();
    const int other = controller.getNextRequestId();
    zorb::SetAutoLoginRequestId(autoLogin);
    ASSERT_TRUE(Send(zorb::MTX_STATE_GETITEMS, autoLogin, "/stall"));
    // This one pauses the queue; its cancel must lift the pause even though the auto-login's
    // connection keeps running.
    ASSERT_TRUE(Send(zorb::MTX_STATE_GETHWID, other, "/stall"));
    controller.addRequestWithDictionary(Record(zorb::MTX_STATE_GETTICKER, controller.getNextRequestId()));

    engine.MTX_CancelAllRequests();
    EXPECT_NE(engine.ConnectionOf(autoLogin), nullptr);
    EXPECT_TRUE(controller.IsRequestIdInUse(autoLogin));
    EXPECT_EQ(engine.ConnectionOf(other), nullptr);
    EXPECT_FALSE(controller.IsRequestIdInUse(other));
    EXPECT_TRUE(controller.requestsQ.empty());
    EXPECT_FALSE(controller.isPendingRequestsPaused());
    EXPECT_TRUE(EventsOf(autoLogin).empty());
    // TearDown does not touch this id, so it is cleared here; a later request with the same number
    // would otherwise be spared as well.
    zorb::SetAutoLoginRequestId(-1);
}

TEST_F(SdkRequestDispatch, AStoreItemDownloadResumesTheHeldBytesOfTheSameItemOnly)
{
    zorb::MTXProduct item;
    item.m_iSellId = 55;
    item.m_iPackSize = 5000;
    store.products["55"] = item;
    zorb::MTXProduct other;
    other.m_iSellId = 56;
    other.m_iPackSize = 800;
    store.products["56"] = other;

    // m_iDSellId says which item the held bytes belong to; here 1000 of item 55's 5000 bytes are
    // already held.
    engine.m_iDSellId = 55;
    zorb::CoreNetwork::dCachedData().assign(1000, 'x');
    zorb::SetDownloadTypeForRequestId(61, 0);
    ASSERT_TRUE(Send(zorb::MTX_STATE_DOWNLOADITEM, 61, "/stall"));
    const zorb::CoreNetwork* same = engine.ConnectionOf(61);
    ASSERT_NE(same, nullptr);
    EXPECT_TRUE(same->resumingDownload);
    // The 1000 held bytes are numbers 0 to 999, so the range starts at 1000 and ends at 5000 - 1 =
    // 4999.
    EXPECT_EQ(same->startingByteIdx, 1000);
    EXPECT_EQ(same->endingByteIdx, 4999);
    engine.CancelNetworkRequest(61);

    // Item 56 differs from m_iDSellId, so the held bytes are thrown away and the range is the
    // whole pack, 0 to 800 - 1 = 799.
    Value record = Record(zorb::MTX_STATE_DOWNLOADITEM, 62, "/stall");
    record.SetText("sellId", "56");
    zorb::SetDownloadTypeForRequestId(62, 0);
    ASSERT_TRUE(engine.SendQueuedRequest(record));
    const zorb::CoreNetwork* another = engine.ConnectionOf(62);
    ASSERT_NE(another, nullptr);
    EXPECT_FALSE(another->resumingDownload);
    EXPECT_EQ(another->startingByteIdx, 0);
    EXPECT_EQ(another->endingByteIdx, 799);
    EXPECT_EQ(engine.m_iDSellId, 56);
    EXPECT_TRUE(zorb::CoreNetwork::dCachedData().empty());
}

TEST_F(SdkRequestDispatch, ARefusedAddressAnswersItsCallerAsAFailedConnection)
{
    Value record = Record(zorb::MTX_STATE_GETTICKER, 71);
    record.SetText("url", "http://example.com/m2u/api/core/getTickers");
    ASSERT_TRUE(engine.SendQueuedRequest(record));
    // The answer is there as soon as the send returns, with no transfer pumped, and its error "1"
    // marks the failure.
    ASSERT_EQ(controller.responseQ.size(), 1u);
    EXPECT_EQ(controller.responseQ.front().TextOf("error"), "1");
    EXPECT_EQ(server.GetRequestCount(), 0);
}

TEST_F(SdkRequestDispatch, AModuleRequestIsQueuedAsStateSeventyTwo)
{
    Value params = Value::MakeDictionary();
    params.SetText("a", "1");
    const int requestId = zorb::MTX_AddModuleState(0x10001, 4, params, -1);
    EXPECT_GE(requestId, 0);
    ASSERT_FALSE(controller.requestsQ.empty());
    EXPECT_EQ(controller.requestsQ.back().State(), zorb::MTX_STATE_MODULE);
    EXPECT_EQ(controller.requestsQ.back().RequestId(), requestId);
}

} // namespace

namespace {

// Through the controller's own tick: at most one request starts and one
// answer is handled per tick, and a bootstrap request holds the requests
// queued behind it until its answer was handled.
TEST_F(SdkRequestDispatch, EachTickStartsOneRequestAndHandlesOneAnswer)
{
    // SetUp leaves requestsQ as it is and the module test queues a record without sending it, so
    // the queue is emptied here for the counts of 2, 1 and 0 below to hold.
    controller.requestsQ.clear();
    controller.addRequestWithDictionary(Record(zorb::MTX_STATE_GETHWID, 301));
    controller.addRequestWithDictionary(Record(zorb::MTX_STATE_GETTICKER, 302));
    controller.addRequestWithDictionary(Record(zorb::MTX_STATE_GETAPPSELLID, 303));

    controller.Run();
    EXPECT_NE(engine.ConnectionOf(301), nullptr);
    EXPECT_EQ(controller.requestsQ.size(), 2u);
    EXPECT_TRUE(controller.isPendingRequestsPaused());
    controller.Run();
    EXPECT_EQ(controller.requestsQ.size(), 2u) << "held behind the direction request";

    ASSERT_TRUE(RunUntilAnswered());
    controller.Run();
    // The upgrade state, then the addresses.
    EXPECT_EQ(EventsOf(301).size(), 2u);
    EXPECT_FALSE(controller.isPendingRequestsPaused());
    EXPECT_EQ(controller.requestsQ.size(), 2u) << "the answer's tick started nothing, the queue being held then";

    controller.Run();
    EXPECT_NE(engine.ConnectionOf(302), nullptr);
    EXPECT_EQ(controller.requestsQ.size(), 1u);
    // The app's sell id is answered on the tick that sends it.
    controller.Run();
    EXPECT_TRUE(controller.requestsQ.empty());
    EXPECT_EQ(EventsOf(303).size(), 1u);
}

} // namespace

namespace {

TEST_F(SdkRequestDispatch, TheEndOfASocialNetworkLogInFreesItsRequestId)
{
    zorb::CheckMTXController();
    zorb::ISocialInfo* social = zorb::GetSocialInfo();
    ASSERT_NE(social, nullptr);
    // Three events end a login; the -1 entry sends a server error instead, after which the id must
    // still be in use.
    for (int event : {int(zorb::Event_FBLoginDone), int(zorb::Event_FBLoginError), int(zorb::Event_LoginCancelled), -1}) {
        social->fbLoginRequestId = controller.getNextRequestId();
        // Sent under the unrelated id 500, so the id that is freed can only have come from
        // fbLoginRequestId.
        zorb::MTX_Events_Send(event < 0 ? zorb::Event_ServerError : event, 500, Value());
        EXPECT_EQ(controller.IsRequestIdInUse(social->fbLoginRequestId), event < 0) << event;
        controller.RemoveRequestId(social->fbLoginRequestId);
    }
    social->fbLoginRequestId = -1;
}

} // namespace

namespace {

// The tick clears its own force flag as it queues the post, long before the
// answer comes: the answer still tells whoever forced it.
TEST_F(SdkRequestDispatch, AForcedTelemetryPostsAnswerReachesItsCaller)
{
    // Status 200 with a negative resultCode: the post fails by what the body says, not by the HTTP
    // status.
    server.SetResponse("/refused", 200, "{\"resultCode\":-5}");
    const struct {
        const char* path;
        int event;
    } rows[] = {{"/ok", zorb::Event_PostEventsDone}, {"/refused", zorb::Event_PostEventsError}};
    int requestId = 700;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        ++requestId;
        zorb::PostEventsData();
        // Does what the tick does on queueing, so the flag is down well before the answer; the
        // event must come all the same, and forcePosting must be down once the answer was handled.
        controller.bForcePostEventsData = false;
        ASSERT_TRUE(Send(zorb::MTX_STATE_LOGSERVER, requestId, row.path));
        HandleAnswer();
        const auto events = EventsOf(requestId);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].event, row.event);
        EXPECT_FALSE(zorb::forcePosting());
    }
}

TEST(SdkIACConfig, TheConfigurationIsFixedOnce)
{
    const struct {
        int before;
        int config;
        bool accepted;
        int after;
    } rows[] = {
        {-1, zorb::kIACConfigDL, true, zorb::kIACConfigDL},
        {zorb::kIACConfigDL, zorb::kIACConfigDL, true, zorb::kIACConfigDL},
        {zorb::kIACConfigDL, zorb::kIACConfigUI, false, zorb::kIACConfigDL},
        {zorb::kIACConfigUI, zorb::kIACConfigDL, false, zorb::kIACConfigUI},
        {-1, zorb::kIACConfigUI, true, zorb::kIACConfigUI},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.config);
        zorb::sdkStartUpState().mIACConfig = row.before;
        EXPECT_EQ(zorb::SetIACConfig(row.config), row.accepted);
        EXPECT_EQ(zorb::sdkStartUpState().mIACConfig, row.after);
    }
    // Leaves the choice open again, as this case has no fixture to reset it.
    zorb::sdkStartUpState().mIACConfig = -1;
}

} // namespace
