// The request controller over a scripted wire on a hand-moved clock: ids,
// the states that queue nothing, the director and device-id requests put in
// front, free space, pausing, stopping, the time-out and the queue rewrites.
#include "zorb/core/CoreController.h"

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/RequestBookkeeping.h"

#include "ScriptedZorbWire.h"

#include <gtest/gtest.h>

namespace {

using zorb::CoreController;
using zorb::Value;

// Pairs run (state, id), the reverse of the argument order of Record below.
std::vector<std::pair<int, int>> QueuedStatesAndIds()
{
    std::vector<std::pair<int, int>> queued;
    for (const zorb::QueuedRequest& record : CoreController::Get().requestsQ)
        queued.emplace_back(zorb::IntOf(record.Find("currState")), zorb::IntOf(record.Find("requestId")));
    return queued;
}

// Ids and states go in as text, which IntOf turns back into numbers on reading. postData exists
// only when a body is given, so BodyText must not be called on a record made without one: it
// dereferences what Find returns.
Value Record(int requestId, int state, std::string url, std::string body = {})
{
    Value record = Value::MakeDictionary();
    record.SetText("requestId", std::to_string(requestId));
    record.SetText("currState", std::to_string(state));
    record.SetText("moduleId", "0");
    record.SetText("url", std::move(url));
    if (!body.empty())
        record.Set("postData", Value::MakeData(Value::Bytes(body.begin(), body.end())));
    return record;
}

std::string BodyText(const Value& record)
{
    const Value::Bytes& bytes = record.Find("postData")->AsData();
    return std::string(bytes.begin(), bytes.end());
}

TEST(CoreController, IdsRunToNineThousandNineHundredNinetyNineThenWrapSkippingIdsInUse)
{
    zt::ZorbCoreHarness core;
    CoreController& controller = CoreController::Get();
    EXPECT_EQ(controller.getNextRequestId(), 1);
    controller.RemoveRequestId(1);
    controller.networkRequests.SetText("0", "0");
    controller.networkRequests.SetText("2", "2");
    // Counting from 9998 gives 9999 and then wraps. 0 and 2 are registered as in use and 1 was
    // released above, so the next two ids are 1 and 3.
    controller.SetLastRequestId(9998);
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(controller.getNextRequestId());
    EXPECT_EQ(ids, (std::vector<int>{9999, 1, 3}));
    // Handing out an id also registers it; it stays taken until the request is removed.
    EXPECT_TRUE(controller.IsRequestIdInUse(9999));
    zorb::RemoveRequestFromController(9999);
    EXPECT_FALSE(controller.IsRequestIdInUse(9999));
}

TEST(CoreController, StatesThatOnlyBecomeTheCurrentStateQueueNothing)
{
    zt::ZorbCoreHarness core;
    // Each state takes over iCurrState although no record is made, -4 included, so a caller can't
    // infer a queued request from iCurrState.
    for (int state : {53, 0, 83, 2, 7, 9, 71, -4}) {
        CoreController::Get().addState(state, 5);
        EXPECT_EQ(CoreController::Get().iCurrState, state);
        EXPECT_TRUE(CoreController::Get().requestsQ.empty()) << state;
    }
}

// A hardware id of 9879, 0 or -1 counts as missing, and state 8 then goes in ahead of the request
// with the request's own id. A direction request already queued, here under id 9, is not doubled.
// States 8 and 13 go without one in front even though the id is missing.
TEST(CoreController, DirectionRequestGoesFirstUnderTheSameIdWhenTheHardwareIdIsMissing)
{
    struct Case {
        int hardwareId;
        bool directionQueued;
        int state;
        std::vector<std::pair<int, int>> queued;
    };
    const Case cases[] = {
        {9879, false, 20, {{8, 30}, {20, 30}}},
        {0, false, 20, {{8, 30}, {20, 30}}},
        {-1, true, 20, {{8, 9}, {20, 30}}},
        {77, false, 20, {{20, 30}}},
        {-1, false, 8, {{8, 30}}},
        {-1, false, 13, {{13, 30}}},
    };
    for (const Case& c : cases) {
        zt::ZorbCoreHarness core;
        zorb::mtxUserInfo().m_iHWID = c.hardwareId;
        if (c.directionQueued)
            CoreController::Get().addState(8, 9);
        zorb::GetGlobalRequestParams().SetText("url", "/kept?x=1");
        CoreController::Get().addState(c.state, 30);
        EXPECT_EQ(QueuedStatesAndIds(), c.queued) << c.hardwareId << " " << c.state;
        // The request's own parameters survive the injected one.
        EXPECT_EQ(CoreController::Get().requestsQ.back().TextOf("url"), "/kept?x=1");
        EXPECT_EQ(CoreController::Get().iCurrState, c.state);
    }
}

TEST(CoreController, DuringTheDirectorWaitingPeriodARequestIsAnsweredUnavailableOnceAndNeverQueued)
{
    zt::ZorbCoreHarness core;
    zorb::mtxUserInfo().m_iHWID = -1;
    zorb::SetDirectorUnavailable(true);
    // The director failed ten seconds ago, which is still within the waiting period, so state 20
    // gets neither a direction request nor a place in the queue.
    zorb::SetDirectionTimestamp(core.now - 10);
    CoreController::Get().addState(20, 31);
    EXPECT_TRUE(CoreController::Get().requestsQ.empty());
    // addState does not answer from inside the call; the event arrives once the clock moves 0.15
    // seconds on, and a further second brings no second one.
    EXPECT_TRUE(core.sink.events.empty());
    core.Advance(0.15);
    core.Advance(1);
    ASSERT_EQ(core.sink.events.size(), 1u);
    EXPECT_EQ(core.sink.events[0], (zt::RecordingZorbSink::Event{'o', zorb::Event_ServerUnavailable, 31, {}}));
}

TEST(CoreController, NoFreeSpaceEmptiesTheQueueWithOneGeneralErrorAndCancelsChains)
{
    zt::ZorbCoreHarness core;
    core.wire.freeSpace = 0;
    CoreController::Get().Start(3);
    // With nothing queued there is nothing to fail, so a tick without space raises no error.
    core.Ticks(1);
    EXPECT_TRUE(core.sink.events.empty());

    CoreController::Get().addState(20, 40);
    CoreController::Get().addState(21, 41);
    // A delayed event still pending when space runs out; it has to be cancelled along with the
    // queue, or it would reach the sink after the error.
    zorb::MTX_Events_Send_Delayed(99, 42, Value(), false);
    core.Ticks(1);
    EXPECT_TRUE(CoreController::Get().requestsQ.empty());
    EXPECT_TRUE(core.wire.sent.empty());
    ASSERT_EQ(core.sink.events.size(), 1u);
    EXPECT_EQ(core.sink.events[0].event, zorb::Event_GeneralError);
    // One event under id 0 stands for both dropped requests; 40 and 41 get no event of their own.
    EXPECT_EQ(core.sink.events[0].requestId, 0);
    EXPECT_EQ(core.sink.events[0].data.AsText(), "-8888");
    // The cancelled chain completes silently.
    core.Advance(0.2);
    EXPECT_EQ(core.sink.events.size(), 1u);
}

TEST(CoreController, RequestNeedingTheDeviceIdWaitsForTheDeviceIdRequestPutBeforeIt)
{
    zt::ZorbCoreHarness core;
    CoreController& controller = CoreController::Get();
    // 000 counts as no device id yet. The first tick sends state 20, the second puts state 82 in
    // front of the waiting record without sending, and the third sends 82.
    controller.mVNDeviceId = "000";
    controller.addState(20, controller.getNextRequestId());
    controller.addRequestWithDictionary(Record(controller.getNextRequestId(), 1, "/log"));
    core.Ticks(1);
    EXPECT_EQ(core.wire.SentStates(), std::vector<int>{20});
    core.Ticks(1);
    EXPECT_TRUE(core.wire.SentStates() == std::vector<int>{20});
    ASSERT_EQ(controller.requestsQ.size(), 2u);
    EXPECT_EQ(zorb::IntOf(controller.requestsQ[0].Find("currState")), 82);
    EXPECT_EQ(controller.requestsQ[0].TextOf("requestPriority"), "2");
    core.Ticks(1);
    EXPECT_EQ(core.wire.SentStates(), (std::vector<int>{20, 82}));
    // The device-id request holds the queue until it is answered.
    core.Ticks(1);
    EXPECT_EQ(controller.requestsQ.size(), 1u);
    // The answer is played by hand: the id is set and the queue released, after which the held
    // record goes out.
    controller.mVNDeviceId = "D1";
    controller.unpausePendingRequests();
    core.Ticks(1);
    EXPECT_EQ(core.wire.SentStates(), (std::vector<int>{20, 82, 1}));
}

TEST(CoreController, WhileTheStartUpChainHoldsTheQueueOnlyItsOwnRequestNeedingTheDeviceIdGoes)
{
    zt::ZorbCoreHarness core;
    CoreController& controller = CoreController::Get();
    core.wire.appStartPaused = true;
    // Record 51 needs the device id but is not the request the chain waits for, so it stays
    // queued, and no state 82 is put in front of it either.
    core.wire.appStartPendingRequestId = 50;
    controller.addRequestWithDictionary(Record(51, 5, "/uid"));
    core.Ticks(2);
    EXPECT_TRUE(core.wire.sent.empty());
    EXPECT_FALSE(controller.isGetVNDeviceIdInQ());
    // Put at the head directly, since addRequestWithDictionary would place it behind the blocked
    // record 51.
    controller.requestsQ.insert(controller.requestsQ.begin(), zorb::QueuedRequest(Record(50, 4, "/anon")));
    core.Ticks(1);
    EXPECT_EQ(core.wire.SentStates(), std::vector<int>{4});
}

TEST(CoreController, PausedQueueSendsNothingButHandsOnResponsesAndFlushesTelemetry)
{
    zt::ZorbCoreHarness core;
    CoreController& controller = CoreController::Get();
    controller.addState(20, 60);
    controller.pausePendingRequests();
    Value response = Value::MakeDictionary();
    response.SetText("requestId", "61");
    response.SetNumber("event", 26);
    controller.responseQ.push_back(response);
    controller.bForcePostEventsData = true;
    // One tick of a paused queue still does its other work: the response reaches the sink and the
    // telemetry flag is cleared with the send time noted, while record 60 waits.
    core.Ticks(1);
    EXPECT_TRUE(core.wire.sent.empty());
    ASSERT_EQ(core.sink.events.size(), 1u);
    EXPECT_EQ(core.sink.events[0].event, 26);
    EXPECT_FALSE(controller.bForcePostEventsData);
    EXPECT_EQ(zorb::coreGlobals().lastEventsSentTime, core.now);
    controller.unpausePendingRequests();
    core.Ticks(1);
    EXPECT_EQ(core.wire.SentStates(), std::vector<int>{20});
}

TEST(CoreController, TimerTicksEverySixthOfASecondAndStateSevenStopsItOnTheNextTick)
{
    zt::ZorbCoreHarness core;
    CoreController& controller = CoreController::Get();
    core.wire.answers[20] = {26, Value()};
    controller.StartMTXTimer();
    controller.addState(20, 70);
    // A tick comes every 1/6 second, about 0.167: nothing is sent at 0.1, and the request leaves
    // once 0.1 + 0.07 = 0.17 has passed.
    core.Advance(0.1);
    EXPECT_TRUE(core.wire.sent.empty());
    core.Advance(0.07);
    EXPECT_EQ(core.wire.SentStates(), std::vector<int>{20});
    EXPECT_TRUE(controller.bProcessStarted);
    // State 7 does not stop the timer at once; the following tick does. bProcessStarted stays
    // true, so it can't be used to tell whether the timer runs.
    controller.addState(7, 0);
    core.Advance(1.0 / 6);
    EXPECT_FALSE(controller.IsTimerValid());
    EXPECT_TRUE(controller.bProcessStarted);
    controller.addState(21, 71);
    // Five seconds would hold thirty ticks; with the timer gone, state 21 stays unsent and the
    // count remains one.
    core.Advance(5);
    EXPECT_EQ(core.wire.sent.size(), 1u);
}

TEST(CoreController, RecordTheWireRefusesStaysAtTheHeadAndOneItTakesLeaves)
{
    zt::ZorbCoreHarness core;
    CoreController& controller = CoreController::Get();
    controller.addState(20, 90);
    controller.addState(21, 91);
    // A refused record must stay in place or the request would be lost. Two refused ticks leave
    // order and length unchanged; the next tick takes just one record, so 91 remains.
    core.wire.refuseSends = true;
    core.Ticks(2);
    EXPECT_EQ(QueuedStatesAndIds(), (std::vector<std::pair<int, int>>{{20, 90}, {21, 91}}));
    core.wire.refuseSends = false;
    core.Ticks(1);
    EXPECT_EQ(QueuedStatesAndIds(), (std::vector<std::pair<int, int>>{{21, 91}}));
    EXPECT_EQ(core.wire.SentStates(), std::vector<int>{20});
}

TEST(CoreController, MinimizedTicksOnlyMarkThatTheyRan)
{
    zt::ZorbCoreHarness core;
    CoreController& controller = CoreController::Get();
    controller.addState(20, 72);
    zorb::coreGlobals().bAppMinimized = true;
    core.Ticks(3);
    EXPECT_TRUE(controller.bProcessStarted);
    EXPECT_TRUE(core.wire.sent.empty());
}

TEST(CoreController, SilentRequestFailsAfterFortySecondsForIdZeroAndItsOwnIdOnce)
{
    zt::ZorbCoreHarness core;
    CoreController& controller = CoreController::Get();
    // These fields describe a request in flight; setting them by hand makes request 80 look
    // outstanding without using the wire.
    controller.iCurrState = 0;
    controller.bReceivedResponse = false;
    controller.requestStartTime = core.now;
    controller.iRunningRequestId = 80;
    // The limit is strict: at exactly 40 seconds nothing happens, at 40.5 the request fails.
    core.now += 40;
    core.Ticks(1);
    EXPECT_TRUE(core.sink.events.empty());
    core.now += 0.5;
    core.Ticks(3);
    std::vector<zt::RecordingZorbSink::Event> expected = {{'o', zorb::Event_ServerError, 0, {}},
                                                          {'o', zorb::Event_ServerError, 80, {}}};
    EXPECT_EQ(core.sink.events, expected);
    // With the response marked as received the wait is over; three ticks gave two events, not six.
    EXPECT_TRUE(controller.bReceivedResponse);
}

TEST(CoreController, PrioritySortPutsHighestFirstKeepsEqualOrderAndUnprioritisedLast)
{
    zt::ZorbCoreHarness core;
    CoreController& controller = CoreController::Get();
    // -1 means that no priority is set. Ids 3 and 6 share priority 4 and keep their order, then
    // come 5 with 2, ids 2 and 7 with 1, and last 1 and 4 without any.
    const int priorities[] = {-1, 1, 4, -1, 2, 4, 1};
    for (int i = 0; i < 7; ++i) {
        controller.addRequestWithDictionary(Record(i + 1, 20, "/x"));
        if (priorities[i] >= 0)
            controller.setRequestPriority(priorities[i], i + 1);
    }
    controller.prioritySortRequestQueue();
    std::vector<int> order;
    for (const zorb::QueuedRequest& record : controller.requestsQ)
        order.push_back(zorb::IntOf(record.Find("requestId")));
    EXPECT_EQ(order, (std::vector<int>{3, 6, 5, 2, 7, 1, 4}));
}

TEST(CoreController, RewritesReplaceWholePlaceholdersOnly)
{
    struct Case {
        void (CoreController::*rewrite)();
        std::string url;
        std::string body;
        std::string expectedUrl;
        std::string expectedBody;
    };
    // A parameter changes only if name and value both match whole: fbuid=0 has another name and
    // uid=0123 another value. Address and body are not treated alike: in the first hwId row the
    // address keeps its hwId=0 while the body's 0 changes, nested object included, and an empty
    // sellId in a body is filled in as well.
    const Case cases[] = {
        {&CoreController::replaceVNUIdInPendingRequests, "/a?uid=0&x=1", R"j({"uid":"0"})j", "/a?uid=42&x=1", R"j({"uid":"42"})j"},
        {&CoreController::replaceVNUIdInPendingRequests, "/a?fbuid=0&uid=0123", R"j({"fbuid":"0"})j", "/a?fbuid=0&uid=0123", R"j({"fbuid":"0"})j"},
        {&CoreController::replaceVNUIdInPendingRequests, "/a?x=1&uid=(null)", R"j({"uid":"(null)","b":"uid"})j", "/a?x=1&uid=42", R"j({"uid":"42","b":"uid"})j"},
        {&CoreController::replaceHWIdInPendingRequests, "/a?hwId=9879&hwId=0", R"j({"hwId":"0","n":{"hwId":"0"}})j", "/a?hwId=77&hwId=0", R"j({"hwId":"77","n":{"hwId":"77"}})j"},
        {&CoreController::replaceHWIdInPendingRequests, "/a?xhwId=-1", R"j({"hwId":"-10"})j", "/a?xhwId=-1", R"j({"hwId":"-10"})j"},
        {&CoreController::replaceAppSellIdInPendingRequests, "/a?sellId=0&masterSellId=0", R"j({"sellId":"","masterSellId":"0"})j", "/a?sellId=5&masterSellId=5", R"j({"sellId":"5","masterSellId":"0"})j"},
        {&CoreController::replaceAppSellIdInPendingRequests, "/a?sellId=05", R"j({"masterSellId":"-1"})j", "/a?sellId=05", R"j({"masterSellId":"5"})j"},
        {&CoreController::replaceVNDIDInPendingRequests, "/a?udid=0&vndeviceid=(null)", R"j({"deviceId":"0"})j", "/a?udid=D9&vndeviceid=D9", R"j({"deviceId":"D9"})j"},
        // Addresses of other shapes: parameters after every "?" and "&", a
        // value running to the next "&".
        {&CoreController::replaceVNUIdInPendingRequests, "/a&uid=0/b?x=1", "", "/a&uid=0/b?x=1", ""},
        {&CoreController::replaceVNUIdInPendingRequests, "/a&uid=(null)?x=1&uid=0", "", "/a&uid=(null)?x=1&uid=42", ""},
        {&CoreController::replaceVNUIdInPendingRequests, "/a?x=1?uid=0&y", "", "/a?x=1?uid=42&y", ""},
        {&CoreController::replaceVNUIdInPendingRequests, "/a?x?y&uid=0?z", "", "/a?x?y&uid=0?z", ""},
        {&CoreController::replaceVNUIdInPendingRequests, "/a?uid=0", "", "/a?uid=42", ""},
        {&CoreController::replaceVNUIdInPendingRequests, "/a?uid=&uid", "", "/a?uid=&uid", ""},
        {&CoreController::replaceVNUIdInPendingRequests, "?uid=(null)", "", "?uid=42", ""},
    };
    for (const Case& c : cases) {
        zt::ZorbCoreHarness core;
        // Each row sees all four ids set, so a rewrite reaching into another id's field would show
        // up in the result.
        zorb::mtxUserInfo().m_VNUID = "42";
        zorb::mtxUserInfo().m_iHWID = 77;
        zorb::mtxUserInfo().m_iAppSellId = 5;
        CoreController& controller = CoreController::Get();
        controller.mVNDeviceId = "D9";
        controller.addRequestWithDictionary(Record(1, 20, c.url, c.body));
        (controller.*c.rewrite)();
        EXPECT_EQ(controller.requestsQ[0].TextOf("url"), c.expectedUrl) << c.url;
        if (!c.body.empty()) {
            EXPECT_EQ(BodyText(controller.requestsQ[0].Record()), c.expectedBody) << c.body;
        }
    }
}

TEST(CoreController, ServerBaseIsRewrittenOnlyInRecordsOfItsService)
{
    zt::ZorbCoreHarness core;
    CoreController& controller = CoreController::Get();
    controller.addRequestWithDictionary(Record(1, 20, "<not-specified>/user/api/a"));
    controller.addRequestWithDictionary(Record(2, 20, "<not-specified>/store/b"));
    // Both records begin with the same base; only the one with /user/ behind it changes, which
    // lets services get their servers one at a time.
    controller.replaceServerURLInPendingRequests("<not-specified>", "https://u.example", "/user/");
    EXPECT_EQ(controller.requestsQ[0].TextOf("url"), "https://u.example/user/api/a");
    EXPECT_EQ(controller.requestsQ[1].TextOf("url"), "<not-specified>/store/b");
}

TEST(CoreController, RemovalsAnswerAndFreeOnlyTheRecordsThatUseTheMissingId)
{
    zt::ZorbCoreHarness core;
    CoreController& controller = CoreController::Get();
    for (int id : {1, 2, 3, 4, 5})
        controller.networkRequests.SetText(std::to_string(id), std::to_string(id));
    controller.addRequestWithDictionary(Record(1, 20, "/a?uid=0"));
    controller.addRequestWithDictionary(Record(2, 20, "/a?fbuid=0"));
    controller.addRequestWithDictionary(Record(3, 20, "/a?x=1&uid=(null)"));
    controller.addRequestWithDictionary(Record(4, 20, "/a?vndeviceid=7"));
    controller.addRequestWithDictionary(Record(5, 20, "/a", R"j({"deviceId":"0"})j"));
    // Records 1 and 3 carry a uid placeholder; fbuid=0 in record 2 is another parameter and stays.
    controller.removeRequestsUsingUIDWithEvent(167);
    EXPECT_EQ(QueuedStatesAndIds(), (std::vector<std::pair<int, int>>{{20, 2}, {20, 4}, {20, 5}}));
    // Record 4 goes although its vndeviceid is 7 and not a placeholder, and record 5 goes because
    // of the deviceId in its body.
    controller.removeRequestsUsingVNDIDWithEvent(189);
    EXPECT_EQ(QueuedStatesAndIds(), (std::vector<std::pair<int, int>>{{20, 2}}));
    // The later record is answered first, 3 before 1 and then 5 before 4, which fits a removal
    // that runs from the back of the queue.
    std::vector<zt::RecordingZorbSink::Event> expected = {
        {'o', 167, 3, {}}, {'o', 167, 1, {}}, {'o', 189, 5, {}}, {'o', 189, 4, {}}};
    EXPECT_EQ(core.sink.events, expected);
    EXPECT_TRUE(controller.IsRequestIdInUse(2));
    EXPECT_FALSE(controller.IsRequestIdInUse(1));
    controller.removeAllPendingRequestsWithEvent(37);
    EXPECT_TRUE(controller.requestsQ.empty());
    EXPECT_EQ(core.sink.events.back(), (zt::RecordingZorbSink::Event{'o', 37, 2, {}}));
}

TEST(CoreController, DefaultWireAnswersEveryRequestUnavailable)
{
    zt::ZorbCoreHarness core;
    // Replaces the scripted wire, so the default one answers. State 62 queues nothing: its id 2
    // does not show up among the events.
    zorb::SetZorbWire(nullptr);
    CoreController& controller = CoreController::Get();
    controller.addState(20, controller.getNextRequestId());
    controller.addState(62, controller.getNextRequestId());
    ASSERT_EQ(controller.requestsQ.size(), 1u);
    core.Ticks(1);
    EXPECT_TRUE(controller.requestsQ.empty());
    EXPECT_EQ(core.sink.events, (std::vector<zt::RecordingZorbSink::Event>{{'o', zorb::Event_ServerUnavailable, 1, {}}}));
}

TEST(CoreController, StartEmptiesTheQueuesAndGathersIdentifiersAsTheFlagCountAllows)
{
    zt::ZorbCoreHarness core;
    CoreController& controller = CoreController::Get();
    controller.addState(20, controller.getNextRequestId());
    core.wire.freeSpace = 1234;
    // A flag count of 3 leaves the random id unmade, 2 and 0 make it. The last row has to be one
    // that does, because the size check after the loop dereferences the id.
    const std::pair<int, bool> rows[] = {{3, false}, {2, true}, {0, true}};
    for (const auto& [flagCount, randomId] : rows) {
        controller.mRandomDeviceId.reset();
        controller.Start(flagCount);
        EXPECT_TRUE(controller.requestsQ.empty());
        // Start also frees ids handed out earlier; otherwise each further round would skip 1 as
        // still in use.
        EXPECT_EQ(controller.getNextRequestId(), 1);
        EXPECT_EQ(controller.mFreeSpace, 1234u);
        EXPECT_EQ(zorb::coreGlobals().connectionType, "W");
        EXPECT_EQ(controller.mRandomDeviceId.has_value(), randomId) << flagCount;
    }
    EXPECT_EQ(controller.mRandomDeviceId->size(), 44u);
}

TEST(CoreController, DeviceIdIsAskedForAtMostOnceAMinute)
{
    zt::ZorbCoreHarness core;
    CoreController& controller = CoreController::Get();
    int first = zorb::GetVNDeviceIdFromServer("U1", "M1");
    ASSERT_EQ(QueuedStatesAndIds(), (std::vector<std::pair<int, int>>{{82, first}}));
    EXPECT_EQ(zorb::GetGlobalRequestParams().TextOf("params"), "&udid=U1&macHash=M1");
    zorb::SetDeviceIdTimestamp(core.now);
    controller.addRequestWithDictionary(Record(controller.getNextRequestId(), 20, "/a?udid=0"));
    // Thirty seconds after the noted time the second call is refused with an error for its own id.
    // The queued record waiting on udid is removed as well, which accounts for the first of the
    // two events.
    core.now += 30;
    int second = zorb::GetVNDeviceIdFromServer("U1", "");
    EXPECT_EQ(QueuedStatesAndIds(), (std::vector<std::pair<int, int>>{{82, first}}));
    core.Advance(0.15);
    ASSERT_EQ(core.sink.events.size(), 2u);
    EXPECT_EQ(core.sink.events[1], (zt::RecordingZorbSink::Event{'o', zorb::Event_ServerError, second, {}}));
    EXPECT_EQ(core.sink.events[1].data.TextOf("resultCode"), "1");
    // 30 + 0.15 + 31 seconds make just over a minute, so the device id is asked for again. The
    // empty first argument leaves udid out of the parameters.
    core.now += 31;
    zorb::GetVNDeviceIdFromServer("", "M2");
    EXPECT_EQ(zorb::GetGlobalRequestParams().TextOf("params"), "&macHash=M2");
}

} // namespace

namespace {

// What the queue reads typed agrees with the record's dictionary.
void ExpectInStep(const zorb::QueuedRequest& record)
{
    EXPECT_EQ(record.RequestId(), zorb::IntOf(record.Find("requestId")));
    EXPECT_EQ(record.State(), zorb::IntOf(record.Find("currState")));
    EXPECT_EQ(record.ModuleId(), zorb::IntOf(record.Find("moduleId")));
    const Value* priority = record.Find("requestPriority");
    // A record without a priority must be told apart from one with priority 0; IntOf would give 0
    // for both.
    EXPECT_EQ(record.Priority(), priority ? zorb::IntOf(priority) : zorb::QueuedRequest::kNoPriority);
    EXPECT_EQ(record.Url(), record.TextOf("url"));
}

TEST(CoreController, QueuedRecordsReadTypedWhatEveryLaterWriteLeftInTheirDictionaries)
{
    zt::ZorbCoreHarness core;
    CoreController& controller = CoreController::Get();
    zorb::mtxUserInfo().m_iHWID = -1;
    zorb::GetGlobalRequestParams().SetText("url", "https://u.example/user/api/a?uid=0&hwId=-1");
    // The direction request goes in first under the same id.
    controller.addState(20, 7);
    controller.addRequestWithDictionary(Record(8, 20, "https://u.example/user/api/b?uid=0"));
    controller.addRequestWithDictionary(Record(9, 20, "https://u.example/user/api/c?uid=5"));
    ASSERT_EQ(QueuedStatesAndIds(), (std::vector<std::pair<int, int>>{{8, 7}, {20, 7}, {20, 8}, {20, 9}}));

    // A priority given after queuing decides the next sort.
    controller.setRequestPriority(3, 9);
    controller.prioritySortRequestQueue();
    EXPECT_EQ(QueuedStatesAndIds(), (std::vector<std::pair<int, int>>{{20, 9}, {8, 7}, {20, 7}, {20, 8}}));

    // The user id arrives: the rewritten addresses no longer count as
    // waiting for one, so the removal of those spares them.
    zorb::mtxUserInfo().m_VNUID = "4242";
    controller.replaceVNUIdInPendingRequests();
    zorb::mtxUserInfo().m_iHWID = 77;
    controller.replaceHWIdInPendingRequests();
    controller.replaceServerURLInPendingRequests("https://u.example", "https://v.example", "/user/api/");
    controller.removeRequestsUsingUIDWithEvent(zorb::Event_ServerError);
    // All four survive and keep their order from the sort, so index 2 is id 7 and index 3 is id 8.
    ASSERT_EQ(controller.requestsQ.size(), 4u);
    EXPECT_EQ(controller.requestsQ[3].Url(), "https://v.example/user/api/b?uid=4242");
    EXPECT_EQ(controller.requestsQ[2].Url(), "https://v.example/user/api/a?uid=4242&hwId=77");
    for (const zorb::QueuedRequest& record : controller.requestsQ)
        ExpectInStep(record);

    // Any other edit of a queued dictionary is read again.
    controller.requestsQ[3].EditRecord([](Value& record) {
        record.SetText("requestPriority", "6");
        record.SetText("currState", "82");
    });
    // Priority 6 beats the 3 of id 9, so id 8 comes first, and its new state 82 makes
    // isGetVNDeviceIdInQ find it.
    controller.prioritySortRequestQueue();
    EXPECT_EQ(QueuedStatesAndIds().front(), (std::pair<int, int>{82, 8}));
    EXPECT_TRUE(controller.isGetVNDeviceIdInQ());
    for (const zorb::QueuedRequest& record : controller.requestsQ)
        ExpectInStep(record);
    EXPECT_TRUE(core.sink.events.empty());
}

TEST(CoreController, PrioritySortGivesTheStableOrderWhateverTheQueuesShape)
{
    // Eight and nine stand on either side of the point where the sort stops placing appended
    // records one by one; the result must not show which way was used.
    struct Case {
        const char* shape;
        int sortedFirst;  // records already in order before the rest come
        int appended;
    } cases[] = {{"a few appended to a sorted queue", 40, 3},
                 {"as many appended as are put in place one by one", 40, 8},
                 {"one more than that", 40, 9},
                 {"a queue in no order", 0, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        zt::ZorbCoreHarness core;
        CoreController& controller = CoreController::Get();
        // A fixed seed makes each run the same. The shift keeps the upper bits, since the low bits
        // of this kind of generator repeat after short cycles.
        unsigned seed = 12345;
        auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
        std::vector<std::pair<long, int>> expected;  // (priority, id)
        auto queue = [&](int id) {
            Value record = Record(id, 20, "/x");
            // Yields -1 to 4, where -1 leaves the record without a priority. Few distinct values
            // force many ties, and ties are what a sort that isn't stable gets wrong.
            int priority = int(next() % 6) - 1;
            if (priority >= 0)
                record.SetText("requestPriority", std::to_string(priority));
            controller.addRequestWithDictionary(std::move(record));
            expected.emplace_back(priority >= 0 ? priority : zorb::QueuedRequest::kNoPriority, id);
        };
        for (int id = 1; id <= c.sortedFirst; ++id)
            queue(id);
        controller.prioritySortRequestQueue();
        for (int id = c.sortedFirst + 1; id <= c.sortedFirst + c.appended; ++id)
            queue(id);
        controller.prioritySortRequestQueue();
        // expected is kept in queuing order and sorted once, while the queue was sorted in two
        // steps. Both agree because a stable sort of a sorted front plus later records equals one
        // stable sort of the whole.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<int> order;
        std::vector<int> expectedOrder;
        for (const zorb::QueuedRequest& record : controller.requestsQ)
            order.push_back(record.RequestId());
        for (const auto& entry : expected)
            expectedOrder.push_back(entry.second);
        EXPECT_EQ(order, expectedOrder);
    }
}

} // namespace
