// The chained-request manager with a fake chain kind of one or more steps:
// its 0.15 s walks, answers to every waiting chain, additions during a
// walk, the three outcome routes, cancelling, parent ids, the director
// waiting period and what going to the background does to running chains.
#include "zorb/core/ChainedRequest.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/RequestBookkeeping.h"

#include "ScriptedZorbWire.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>

namespace {

using zorb::ChainedRequestManager;
using zorb::Value;
using Event = zt::RecordingZorbSink::Event;

// The answers a step of the fake waits for. `Add` gives outcomes as 100 + id and 500 + id, so with
// the ids used here (10 to 30) an outcome such as 110 or 510 cannot be mistaken for an answer.
constexpr int kDone = 200;
constexpr int kError = 201;

// Steps that each ask for one request id and wait for kDone or kError (or a
// server error) under it; then one outcome by the chosen route.
class FakeChain : public zorb::ChainedRequest {
public:
    // Send goes to Wait when a step starts. An answer leads back to Send while steps remain, else
    // to Complete.
    enum State { Send, Wait, Complete };

    // `route` picks how the outcome leaves: 'A' to the owner of the request id, 'B' to all owners,
    // 'C' straight to the game. 'A' and 'B' first offer it to a waiting chain, 'C' does not.
    FakeChain(std::vector<std::string>& log, int steps, char route = 'A')
        : m_Log(log), m_Steps(steps), m_Route(route) {}

    bool isWaitingToSendNextRequest() const override { return m_State == Send; }
    void sendNextRequest() override
    {
        // `m_NextPending` lets a test choose the id waited for, such as one shared by two chains
        // or the id of an inner chain. Such a step takes no number from the core, so the next
        // ordinary step gets it.
        m_PendingRequestId = m_NextPending ? m_NextPending() : zorb::CoreController::Get().getNextRequestId();
        m_Log.push_back(Name() + " sends " + std::to_string(m_PendingRequestId));
        // The state is set before the hook runs, so whatever the hook starts finds this chain
        // already waiting.
        m_State = Wait;
        if (m_OnSend)
            m_OnSend();
    }
    std::vector<int> getSubRequestIds() const override { return {m_PendingRequestId}; }
    // With `m_Unnamed` the chain hides its id from the manager, which must then ask it about each
    // answer. The wait check below still compares the real id.
    int getPendingRequestId() const override { return m_Unnamed ? -1 : m_PendingRequestId; }
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override
    {
        // The server error counts as an answer too: it is how the manager fails a waiting chain
        // when it is destroyed.
        return m_State == Wait && requestId == m_PendingRequestId &&
               (event == kDone || event == kError || event == zorb::Event_ServerError);
    }
    void handleResponseFromRequestId(int requestId, int event, const Value&) override
    {
        m_Log.push_back(Name() + " got " + std::to_string(event) + " for " + std::to_string(requestId));
        m_PendingRequestId = -1;
        m_Failed = event != kDone;
        // The step count goes down on success alone, because a failure skips the decrement. With 2
        // steps the first success leaves 1 and the chain sends again, the second leaves 0 and
        // completes it. A failure completes it whatever is left.
        m_State = (!m_Failed && --m_Steps > 0) ? Send : Complete;
    }
    bool isComplete() const override { return m_State == Complete; }
    void sendCompleteEvent() override
    {
        int event = m_Failed ? m_OriginalErrorEvent : m_OriginalSuccessEvent;
        Value result = m_Failed ? logErrorStageInResultDictionary(Value(), "Fake", false) : Value::MakeText("ok");
        if (m_Route == 'C') {
            zorb::SBSendGameEvent(event, m_OriginalRequestId, result);
        } else {
            // A chain may itself be a step of another one. The outer chain waits for this chain's
            // original id, so it is asked before the outcome goes to any owner.
            ChainedRequestManager& manager = ChainedRequestManager::getInstance();
            if (manager.isChainedRequestWaitingforResponseFromRequestId(m_OriginalRequestId, event))
                manager.handleResponseFromRequestId(m_OriginalRequestId, event, result);
            else if (m_Route == 'A')
                zorb::MTX_Events_Send(event, m_OriginalRequestId, result);
            else
                zorb::SBDispatchEventsToAll(event, m_OriginalRequestId, result);
        }
        // Comes after the outcome, because it may free the id the outcome is sent under.
        finishChainedRequest();
    }
    bool cancel() override
    {
        // The base result is dropped; `m_HandlesCancel` alone decides what the manager is told.
        ChainedRequest::cancel();
        // The hook runs inside the manager's cancel loop and before this chain completes, so a
        // test can add chains at that moment.
        if (m_OnCancel)
            m_OnCancel();
        if (m_HandlesCancel) {
            // Marked as failed, so the outcome the chain sends for itself is its error event.
            // Returning true keeps the manager from suppressing it.
            m_Failed = true;
            m_State = Complete;
        }
        return m_HandlesCancel;
    }
    // The release is logged, so tests can check when the manager lets go of a chain. The log must
    // therefore outlive the manager.
    ~FakeChain() override { m_Log.push_back(Name() + " gone"); }

    std::string Name() const { return "chain " + std::to_string(m_OriginalRequestId); }

    std::vector<std::string>& m_Log;
    int m_Steps;
    char m_Route;
    int m_State = Send;
    int m_PendingRequestId = -1;
    bool m_Failed = false;
    bool m_HandlesCancel = false;
    // Names no pending id, as a chain waiting for several answers would.
    bool m_Unnamed = false;
    // Optional hooks, skipped when empty. They are set through `setUp` in `Add`, before the
    // manager sees the chain.
    std::function<int()> m_NextPending;
    std::function<void()> m_OnSend;
    std::function<void()> m_OnCancel;
};

class ZorbChains : public ::testing::Test {
protected:
    // Before the harness: chains released with the manager still log.
    std::vector<std::string> log;
    zt::ZorbCoreHarness core;

    // Builds a chain and hands it to the manager. The returned pointer is borrowed and dangles
    // once the manager releases the chain, so read it only while the chain is known to be active.
    FakeChain* Add(int requestId, int steps, char route = 'A', std::function<void(FakeChain&)> setUp = {})
    {
        auto chain = std::make_unique<FakeChain>(log, steps, route);
        chain->initOriginalRequestId(requestId, 100 + requestId, 500 + requestId);
        // Runs before the chain is added, because the manager reads a chain's state into its own
        // entry and rereads it only after its own calls.
        if (setUp)
            setUp(*chain);
        FakeChain* raw = chain.get();
        // Registers the id as in use, so that tests can see it being freed when the chain
        // finishes.
        zorb::CoreController::Get().networkRequests.SetText(std::to_string(requestId), std::to_string(requestId));
        ChainedRequestManager::getInstance().addChainedRequest(std::move(chain));
        return raw;
    }
    // Delivers an answer as the core would: to the chains waiting for it, or to the owner of the
    // id when none waits.
    void Answer(int requestId, int event) { zorb::MTX_Events_Send_By_CRManager(event, requestId, Value(), false); }
    ChainedRequestManager& Manager() { return ChainedRequestManager::getInstance(); }
};

TEST_F(ZorbChains, StepsStartOnTheWalkAfterAShortDelayAndTheOutcomeLeavesOnTheNext)
{
    FakeChain* chain = Add(10, 2);
    // 0.1 s is short of the 0.15 s delay, so nothing may have started. The next 0.05 s completes
    // it.
    core.Advance(0.1);
    EXPECT_TRUE(log.empty());
    core.Advance(0.05);
    ASSERT_EQ(log, std::vector<std::string>{"chain 10 sends 1"});
    EXPECT_EQ(Manager().getParentRequestIdOfChildRequestId(1), 10);
    Answer(1, kDone);
    // The link from the step's id to the chain goes away with the answer, not with the end of the
    // chain.
    EXPECT_EQ(Manager().getParentRequestIdOfChildRequestId(1), -1);
    core.Advance(0.15);
    EXPECT_EQ(chain->m_PendingRequestId, 2);
    Answer(2, kDone);
    // The last answer makes the chain complete, but its outcome waits for the next walk.
    EXPECT_TRUE(core.sink.events.empty());
    core.Advance(0.15);
    EXPECT_EQ(core.sink.events, (std::vector<Event>{{'o', 110, 10, {}}}));
    EXPECT_EQ(core.sink.events[0].data.AsText(), "ok");
    EXPECT_EQ(Manager().ActiveCount(), 0u);
    EXPECT_FALSE(zorb::CoreController::Get().IsRequestIdInUse(10));
    EXPECT_EQ(log.back(), "chain 10 gone");
}

TEST_F(ZorbChains, OutcomeRoutesReachAWaitingChainFirstElseOwnerAllOwnersOrGame)
{
    struct Case {
        char route;
        char expectedRoute;
    };
    for (const Case& c : {Case{'A', 'o'}, Case{'B', 'a'}, Case{'C', 'g'}}) {
        // A new harness for each route, so the step gets id 1 again and the sink starts empty.
        // Time has to be advanced on `fresh`, not on the fixture's `core`.
        zt::ZorbCoreHarness fresh;
        Add(10, 1, c.route);
        fresh.Advance(0.15);
        Answer(1, kError);
        fresh.Advance(0.15);
        ASSERT_EQ(fresh.sink.events.size(), 1u) << c.route;
        EXPECT_EQ(fresh.sink.events[0], (Event{c.expectedRoute, 510, 10, {}}));
        EXPECT_EQ(fresh.sink.events[0].data.Find("errorStages")->At(0)->AsText(), "Fake");
    }
    // An outer chain waiting for the inner chain's id gets the outcome.
    zt::ZorbCoreHarness fresh;
    // The outer chain waits for 21, the original id of the inner chain below. No number is drawn
    // for it, so the inner chain's step gets id 1.
    Add(20, 1, 'A', [](FakeChain& outer) { outer.m_NextPending = [] { return 21; }; });
    fresh.Advance(0.15);
    auto inner = std::make_unique<FakeChain>(log, 1);
    // Not built with `Add`, whose outcome events would be 121 and 521: the outer chain accepts
    // kDone or kError, so the inner chain has to end with those.
    inner->initOriginalRequestId(21, kDone, kError);
    Manager().addChainedRequest(std::move(inner));
    fresh.Advance(0.15);
    Answer(1, kDone);
    fresh.Advance(0.15);
    EXPECT_NE(std::find(log.begin(), log.end(), "chain 20 got 200 for 21"), log.end());
    // The inner outcome completes the outer chain during a completion walk, and the outer outcome
    // needs one more walk.
    fresh.Advance(0.15);
    EXPECT_EQ(fresh.sink.events, (std::vector<Event>{{'o', 120, 20, {}}}));
}

TEST_F(ZorbChains, ChainAddedDuringAWalkStartsAfterItAppendedAfterTheOthers)
{
    Add(10, 1, 'A', [this](FakeChain& first) {
        // Runs while the manager is walking its chains, so chain 30 is held in the waiting list.
        // Chain 20 still takes its step in this walk, and chain 30 is appended afterwards and
        // sends on the next.
        first.m_OnSend = [this] {
            Add(30, 1);
            EXPECT_EQ(Manager().WaitingToAddCount(), 1u);
        };
    });
    Add(20, 1);
    core.Advance(0.15);
    EXPECT_EQ(log, (std::vector<std::string>{"chain 10 sends 1", "chain 20 sends 2"}));
    EXPECT_EQ(Manager().WaitingToAddCount(), 0u);
    EXPECT_EQ(Manager().ActiveCount(), 3u);
    core.Advance(0.15);
    EXPECT_EQ(log.back(), "chain 30 sends 3");
}

TEST_F(ZorbChains, AnAnswerTwoChainsWaitForReachesBothInTheOrderAdded)
{
    // Added with the higher id first, so the expected order shows that chains are served as added
    // and not by id.
    for (int id : {11, 10})
        Add(id, 1, 'A', [](FakeChain& chain) { chain.m_NextPending = [] { return 7; }; });
    core.Advance(0.15);
    log.clear();
    Answer(7, kDone);
    EXPECT_EQ(log, (std::vector<std::string>{"chain 11 got 200 for 7", "chain 10 got 200 for 7"}));
    core.Advance(0.15);
    EXPECT_EQ(core.sink.events, (std::vector<Event>{{'o', 111, 11, {}}, {'o', 110, 10, {}}}));
}

TEST_F(ZorbChains, AnAnswerReachesTheChainsThatWaitForItByTheIdTheyNameAfterEachStep)
{
    Add(10, 2);
    // Chain 20 names no pending id while chain 10 names its own, so both ways of finding a waiting
    // chain are used in one list.
    Add(20, 1, 'A', [](FakeChain& chain) { chain.m_Unnamed = true; });
    core.Advance(0.15);
    ASSERT_EQ(log, (std::vector<std::string>{"chain 10 sends 1", "chain 20 sends 2"}));
    Answer(2, kDone);
    Answer(1, kDone);
    core.Advance(0.15);
    EXPECT_EQ(log.back(), "chain 10 sends 3");
    // The first step's id is no longer the one it waits for: its owner
    // hears a late answer to it.
    EXPECT_FALSE(Manager().isChainedRequestWaitingforResponseFromRequestId(1, kDone));
    EXPECT_TRUE(Manager().isChainedRequestWaitingforResponseFromRequestId(3, kDone));
    // Chain 10 now waits for 3, so this second answer to 1 goes to the owner as the kDone event in
    // the sink. It must not count as the answer to the current step.
    Answer(1, kDone);
    Answer(3, kError);
    core.Advance(0.15);
    auto times = [this](const std::string& line) { return std::count(log.begin(), log.end(), line); };
    EXPECT_EQ(times("chain 20 got 200 for 2"), 1);
    EXPECT_EQ(times("chain 10 got 200 for 1"), 1);
    EXPECT_EQ(times("chain 10 got 201 for 3"), 1);
    EXPECT_EQ(core.sink.events, (std::vector<Event>{{'o', 120, 20, {}}, {'o', kDone, 1, {}}, {'o', 510, 10, {}}}));
    EXPECT_EQ(Manager().ActiveCount(), 0u);
}

TEST_F(ZorbChains, CancelledChainCompletesSilentlyUnlessItHandlesItsOwnCancellation)
{
    Add(10, 1);
    Add(11, 1);
    Add(12, 1, 'A', [](FakeChain& chain) { chain.m_HandlesCancel = true; });
    core.Advance(0.15);
    Manager().cancelChainedRequest(10);
    Manager().cancelChainedRequest(12);
    // No chain has id 99, so this must change nothing for the others.
    Manager().cancelChainedRequest(99);
    // Chain 10 is cancelled before its answer comes. It is released without an outcome, while
    // chain 11 succeeds as usual and chain 12 reports 512 with no answer to its step 3.
    Answer(1, kDone);
    Answer(2, kDone);
    core.Advance(0.15);
    EXPECT_EQ(core.sink.events, (std::vector<Event>{{'o', 111, 11, {}}, {'o', 512, 12, {}}}));
    EXPECT_EQ(Manager().ActiveCount(), 0u);
}

// A cancelled log-in may log out, and the log-out starts a chain of its own
// while the manager is still cancelling.
TEST_F(ZorbChains, AChainStartedByACancelRunsAfterTheCancel)
{
    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "cancel all" : "cancel one");
        log.clear();
        Add(10, 1, 'A', [this](FakeChain& chain) {
            chain.m_HandlesCancel = true;
            chain.m_OnCancel = [this] {
                // Eight additions make the manager's list grow while the cancel is still using it.
                // Once they are active the count is past the limit, and a second run of the hook
                // would add nothing.
                if (Manager().ActiveCount() < 8)
                    for (int id = 20; id < 28; ++id)
                        Add(id, 1);
            };
        });
        if (all)
            Manager().cancelAllChainedRequests();
        else
            Manager().cancelChainedRequest(10);
        core.Advance(0.15);
        // The eight chains the cancel started each took their step.
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                [](const std::string& line) {
                                    return line.rfind("chain 2", 0) == 0 && line.find(" sends ") != std::string::npos;
                                }),
                  8);
        core.Advance(0.15);
        // The eight chains still wait for answers here. Destroying the manager releases them, so
        // the second pass can use the same ids with a new one.
        zorb::ChainedRequestManager::destroyInstance();
    }
}

TEST_F(ZorbChains, ParentOfASubChainsRequestIsTheOutermostChain)
{
    Manager().addParentChildRequestIdMappingWithParentId(10, 20);
    Manager().addParentChildRequestIdMappingWithParentId(20, 30);
    // Followed upwards from 30 to 20 to 10, which has no parent of its own. An id without a parent
    // gives -1, not itself.
    EXPECT_EQ(Manager().getParentRequestIdOfChildRequestId(30), 10);
    EXPECT_EQ(Manager().getParentRequestIdOfChildRequestId(20), 10);
    EXPECT_EQ(Manager().getParentRequestIdOfChildRequestId(10), -1);
    EXPECT_EQ(Manager().getParentRequestIdOfChildRequestId(44), -1);
    // Closes a loop, 30 to 20 to 10 to 30. The lookup has to end; which id it stops at is left
    // open.
    Manager().addParentChildRequestIdMappingWithParentId(30, 10);
    EXPECT_NE(Manager().getParentRequestIdOfChildRequestId(30), -1);
    // Drops the link from 30 to 20, so 30 has no parent although 10 is still recorded as its
    // child.
    Manager().removeAllChildRequestMappingsWithParentId(20);
    Manager().removeParentChildRequestIdMappingWithChildId(20, 0);
    EXPECT_EQ(Manager().getParentRequestIdOfChildRequestId(30), -1);
}

TEST_F(ZorbChains, DuringTheDirectorWaitingPeriodANewChainIsAnsweredUnavailableAndNeverRuns)
{
    zorb::mtxUserInfo().m_iHWID = -1;
    zorb::SetDirectorUnavailable(true);
    // The period is counted from this moment, so the chain is added right at its start.
    zorb::SetDirectionTimestamp(core.now);
    Add(10, 1);
    core.Advance(0.15);
    EXPECT_EQ(core.sink.events, (std::vector<Event>{{'o', zorb::Event_ServerUnavailable, 10, {}}}));
    // No "sends" line: the chain is released without a step, and its owner hears the unavailable
    // event instead of 510.
    EXPECT_EQ(log, std::vector<std::string>{"chain 10 gone"});
    EXPECT_FALSE(zorb::CoreController::Get().IsRequestIdInUse(10));
}

TEST_F(ZorbChains, DelayedEventsAndIgnoredAnswersTakeOneCompletionWalk)
{
    zorb::MTX_Events_Send_Delayed(26, 40, Value::MakeText("t"), false);
    zorb::SBSendGameEventWithDelay(137, -1, Value());
    zorb::MTX_IgnoreResponse(41, 4, 5);
    EXPECT_TRUE(core.sink.events.empty());
    core.Advance(0.15);
    // The ignoring chain sends nothing and stays active, because its answer has not come yet.
    EXPECT_EQ(core.sink.events, (std::vector<Event>{{'o', 26, 40, {}}, {'g', 137, -1, {}}}));
    Answer(41, 5);
    core.Advance(0.15);
    EXPECT_EQ(core.sink.events.size(), 2u);
    EXPECT_EQ(Manager().ActiveCount(), 0u);
    // The first answer was consumed and its chain released. Ignoring works once, so the same
    // answer now reaches the owner.
    Answer(41, 5);
    EXPECT_EQ(core.sink.events.back(), (Event{'o', 5, 41, {}}));
}

TEST_F(ZorbChains, GoingToTheBackgroundFailsEveryRunningChainForItsCaller)
{
    Add(10, 2);
    Add(11, 1);
    Add(12, 1);
    core.Advance(0.15);
    // 10 waits for its answer, 11 is between steps, 12 was cancelled.
    Answer(2, kDone);
    Manager().cancelChainedRequest(12);
    // Added after the walk, so it has not sent anything when the manager goes. It still fails with
    // 513.
    FakeChain* second = Add(13, 1);
    (void)second;
    ChainedRequestManager::destroyInstance();
    // Chain 11 had its only answer and its outcome was due, so it keeps its success event 111. The
    // cancelled chain 12 stays silent.
    EXPECT_EQ(core.sink.events,
              (std::vector<Event>{{'o', 510, 10, {}}, {'o', 111, 11, {}}, {'o', 513, 13, {}}}));
    EXPECT_FALSE(ChainedRequestManager::HasInstance());
    core.Advance(1);
    EXPECT_EQ(core.sink.events.size(), 3u);
    // `Manager()` creates a new manager, so the check that there is no instance has to come before
    // this.
    EXPECT_EQ(Manager().ActiveCount(), 0u);
    EXPECT_FALSE(Manager().HasPendingTimers());
}

} // namespace
