// The chained-request manager's walks: steps and completions from 0.15 s
// one-shot main-thread timers, answers to every chain waiting for them, and
// additions made during a walk held back until it ends, all without locks.
#include "zorb/core/ChainedRequest.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/ZorbEvents.h"

#include "qf/MainThreadQueue.h"

#include <algorithm>
#include <utility>

namespace zorb {

namespace {

// Keeps multi-step requests as chains in one manager, which lets them send, hands them answers and
// notifications, and finally has them report to their callers. Sending and completing happen on
// timer walks; answers are handled as they arrive. Walks raise m_nIsIteratingOnCRs, so a chain
// added meanwhile waits in a second list. At the end the counter goes down first, then waiting
// chains are taken in, then timers are made, and that order matters. The small chains here deliver
// an event later or swallow an answer.
constexpr double kWalkDelaySeconds = 0.15;
constexpr int kUndefinedRequestId = -101;

ChainedRequestManager* s_Manager = nullptr;

// Zero means no timer throughout the manager, so the id is cleared along with the timer. An old id
// left behind would make the create methods return early, and that walk would not be scheduled
// again.
void CancelTimer(uint64_t& timer)
{
    if (timer != 0)
        qf::MainThreadQueue::Get().CancelTimer(timer);
    timer = 0;
}

} // namespace

// The id and events under which the caller will be answered. A negative event counts as not given
// wherever it is tested below.
void ChainedRequest::initOriginalRequestId(int requestId, int successEvent, int errorEvent)
{
    m_OriginalRequestId = requestId;
    m_OriginalSuccessEvent = successEvent;
    m_OriginalErrorEvent = errorEvent;
}

// Returning false asks the manager to note the id as cancelled, which later suppresses the chain's
// completion event. An override that returns true keeps responsibility for its own outcome.
bool ChainedRequest::cancel()
{
    m_IsCanceled = true;
    return false;
}

// Puts the newest stage first: with "A" already listed, adding "B" gives "B", "A". A result that
// is not a dictionary is replaced by a new one, so its value is not carried along. The overwrite
// argument has no effect.
Value ChainedRequest::logErrorStageInResultDictionary(const Value& result, const std::string& stage, bool /*overwrite*/)
{
    Value dictionary = result.IsDictionary() ? result : Value::MakeDictionary();
    Value stages = Value::MakeArray();
    stages.Append(Value::MakeText(stage));
    if (const Value* earlier = dictionary.Find("errorStages"); earlier && earlier->IsArray())
        for (const Value& entry : earlier->Elements())
            stages.Append(entry);
    dictionary.Set("errorStages", std::move(stages));
    return dictionary;
}

void ChainedRequest::finishChainedRequest()
{
    // The id is given back only when the chain was told to do so, and negative ids, such as the
    // undefined one, are left alone.
    if (m_RemoveRequestIdOnFinish && m_OriginalRequestId >= 0)
        RemoveRequestFromController(m_OriginalRequestId);
}

int CRDelayedCompleteEvent::EventToSend() const
{
    return m_OriginalSuccessEvent >= 0 ? m_OriginalSuccessEvent : m_OriginalErrorEvent;
}

// Another chain may be waiting for this id and event; it then gets the results through a nested
// walk, and otherwise they go out as an ordinary event. The id is freed last, so it still stands
// while the event is delivered.
void CRDelayedCompleteEvent::sendCompleteEvent()
{
    int event = EventToSend();
    ChainedRequestManager& manager = ChainedRequestManager::getInstance();
    if (manager.isChainedRequestWaitingforResponseFromRequestId(m_OriginalRequestId, event))
        manager.handleResponseFromRequestId(m_OriginalRequestId, event, m_Results);
    else
        MTX_Events_Send(event, m_OriginalRequestId, m_Results);
    finishChainedRequest();
}

// Goes straight out as a game event, without looking for a chain that waits for it.
void CRDelayedGameEvent::sendCompleteEvent()
{
    SBSendGameEvent(EventToSend(), m_OriginalRequestId, m_Results);
    finishChainedRequest();
}

void CRIgnoreResponse::initWithPendingRequestIdToIgnore(int requestId)
{
    m_PendingRequestId = requestId;
    m_State = 1;
}

// Both the id and one of the two events must match; another event under the same id leaves the
// chain waiting.
bool CRIgnoreResponse::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    return m_State == 1 && requestId == m_PendingRequestId &&
           (event == m_OriginalSuccessEvent || event == m_OriginalErrorEvent);
}

void CRIgnoreResponse::handleResponseFromRequestId(int /*requestId*/, int /*event*/, const Value& /*data*/)
{
    // Leaving state 1 makes a second answer under the same id pass by this chain.
    m_State = 2;
}

// Made on first use and without a lock, so calls belong on the main thread.
ChainedRequestManager& ChainedRequestManager::getInstance()
{
    if (!s_Manager)
        s_Manager = new ChainedRequestManager;
    return *s_Manager;
}

// Asks without creating a manager, which getInstance would do.
bool ChainedRequestManager::HasInstance()
{
    return s_Manager != nullptr;
}

void ChainedRequestManager::destroyInstance()
{
    if (!s_Manager)
        return;
    // Outcomes are sent while s_Manager is still set, because sending them can call getInstance,
    // which would otherwise build a second manager in the middle of the teardown.
    s_Manager->CompleteAllForDestroy();
    ChainedRequestManager* manager = s_Manager;
    s_Manager = nullptr;
    delete manager;
}

// The walk timers' callbacks hold a bare pointer to this manager, so they must be cancelled before
// it goes.
ChainedRequestManager::~ChainedRequestManager()
{
    CancelTimer(m_SendRequestDelayTimer);
    CancelTimer(m_SendCompletedEventDelayTimer);
    for (uint64_t& timer : m_DebugTimers)
        CancelTimer(timer);
}

void ChainedRequestManager::CompleteAllForDestroy()
{
    // Dropping a chain without its outcome would leave its caller waiting for
    // ever: each running chain is failed as by a server error first.
    CancelTimer(m_SendRequestDelayTimer);
    CancelTimer(m_SendCompletedEventDelayTimer);
    // Chains still waiting to be added are taken in first, so that they get an outcome as well.
    checkNewCRsToAdd();
    setBusy(true);
    ++m_nIsIteratingOnCRs;
    for (size_t i = 0; i < m_ChainedRequests.size(); ++i) {
        ChainedRequest& chain = *m_ChainedRequests[i].m_Chain;
        std::string key = std::to_string(chain.getOriginalRequestId());
        // Read before the chain handles the error. A cancelled chain is still told of the failure,
        // but its caller hears nothing.
        bool suppressed = m_CancelledChainedRequests.count(key) != 0;
        int pending = chain.getPendingRequestId();
        if (!chain.isComplete() && pending != -1 && chain.isWaitingForResponseFromRequestId(pending, Event_ServerError))
            chain.handleResponseFromRequestId(pending, Event_ServerError, Value());
        if (suppressed)
            continue;
        if (chain.isComplete()) {
            chain.sendCompleteEvent();
            continue;
        }
        // A chain between its steps has no answer to fail: its caller gets
        // the chain's own error event.
        int event = chain.m_OriginalErrorEvent >= 0 ? chain.m_OriginalErrorEvent : Event_ServerError;
        MTX_Events_Send(event, chain.getOriginalRequestId(),
                        ChainedRequest::logErrorStageInResultDictionary(Value(), "ServerError", false));
        chain.finishChainedRequest();
    }
    --m_nIsIteratingOnCRs;
    setBusy(false);
    m_ChainedRequests.clear();
    m_WaitingToSendCount = 0;
    m_CompleteCount = 0;
    m_UnnamedCount = 0;
    m_ChainedRequestsWaitingToAdd.clear();
    // Cancelled a second time because an outcome handed to another chain ends in a walk that may
    // have made new timers.
    CancelTimer(m_SendRequestDelayTimer);
    CancelTimer(m_SendCompletedEventDelayTimer);
}

// Takes ownership of the chain and ignores null. The chain does nothing yet: its first request
// goes out on a later timer walk, so the caller can store its id before any event comes.
void ChainedRequestManager::addChainedRequest(std::unique_ptr<ChainedRequest> chain)
{
    if (!chain)
        return;
    if (GetDirectionNeedsToBeCalled() && IsInGetDirectionWaitingPeriod()) {
        int requestId = chain->getOriginalRequestId();
        // With no usable id there is nobody to tell that the server is unavailable, so the chain
        // is dropped here.
        if (requestId == kUndefinedRequestId) {
            PRINT_LOG("*** Adding ChainedRequest to manager with an undefined request ID ***");
            return;
        }
        // The real chain is replaced by one that only reports. Both its events are
        // Event_ServerUnavailable, so the caller gets that under the original id, from a timer
        // walk and not from inside this call.
        auto unavailable = std::make_unique<CRDelayedCompleteEvent>(Value());
        unavailable->initOriginalRequestId(requestId, Event_ServerUnavailable, Event_ServerUnavailable);
        unavailable->removeRequestIdOnFinish(true);
        chain = std::move(unavailable);
    }
    setBusy(true);
    if (m_nIsIteratingOnCRs < 1) {
        AppendActive(std::move(chain));
        checkDelayTimerCreation();
    } else {
        // Appending during a walk could move the vector's storage and leave the walk's references
        // dangling.
        m_ChainedRequestsWaitingToAdd.push_back(std::move(chain));
    }
    setBusy(false);
}

// The answer goes to each chain that waits for it, not only to the first one found.
void ChainedRequestManager::handleResponseFromRequestId(int requestId, int event, const Value& data)
{
    setBusy(true);
    ++m_nIsIteratingOnCRs;
    for (size_t i = 0; i < m_ChainedRequests.size(); ++i) {
        // Past the chains that wait for other answers without asking them:
        // nothing is added to or removed from the list during a walk.
        const ActiveChain* entries = m_ChainedRequests.data();
        const size_t count = m_ChainedRequests.size();
        // An entry whose noted id is -1 has to be asked itself. With noted ids 7, -1, 9 and an
        // answer for 9, the first is skipped, the second asked and the third matched. When
        // m_UnnamedCount is 0 only the ids are compared.
        const ActiveChain* found =
            m_UnnamedCount == 0
                ? std::find_if(entries + i, entries + count,
                               [requestId](const ActiveChain& entry) { return entry.m_PendingRequestId == requestId; })
                : std::find_if(entries + i, entries + count, [requestId](const ActiveChain& entry) {
                      return entry.m_PendingRequestId == -1 || entry.m_PendingRequestId == requestId;
                  });
        // The search moves the loop's index forward, so the next round goes on just after the
        // entry found here.
        i = size_t(found - entries);
        if (i == count)
            break;
        ActiveChain& entry = m_ChainedRequests[i];
        ChainedRequest& chain = *entry.m_Chain;
        if (!chain.isWaitingForResponseFromRequestId(requestId, event))
            continue;
        chain.handleResponseFromRequestId(requestId, event, data);
        // Handling the answer may have changed what the chain waits for, and the counts decide
        // below whether a timer is needed.
        Refresh(entry);
        if (!m_ParentRequestIdMap.empty())
            m_ParentRequestIdMap.erase(requestId);
    }
    // Must come before checkNewCRsToAdd, which does nothing while the counter is 1 or more. The
    // timers come last, because a chain just taken in may be ready to send.
    --m_nIsIteratingOnCRs;
    checkNewCRsToAdd();
    checkDelayTimerCreation();
    setBusy(false);
}

bool ChainedRequestManager::isChainedRequestWaitingforResponseFromRequestId(int requestId, int event) const
{
    return std::any_of(m_ChainedRequests.begin(), m_ChainedRequests.end(), [&](const ActiveChain& entry) {
        // The noted id is a cheap filter before the virtual call; -1 means the chain has to be
        // asked.
        return (entry.m_PendingRequestId == -1 || entry.m_PendingRequestId == requestId) &&
               entry.m_Chain->isWaitingForResponseFromRequestId(requestId, event);
    });
}

// Notifications carry no request id, so each active chain is asked. The data is not passed on to
// the chains.
void ChainedRequestManager::handleNotificationEvent(int event, const Value& /*data*/)
{
    setBusy(true);
    ++m_nIsIteratingOnCRs;
    for (size_t i = 0; i < m_ChainedRequests.size(); ++i) {
        ActiveChain& entry = m_ChainedRequests[i];
        if (!entry.m_Chain->isWaitingForNotificationEvent(event))
            continue;
        entry.m_Chain->handleNotificationEvent(event);
        Refresh(entry);
    }
    --m_nIsIteratingOnCRs;
    checkNewCRsToAdd();
    checkDelayTimerCreation();
    setBusy(false);
}

bool ChainedRequestManager::isChainedRequestWaitingforNotificationEvent(int event) const
{
    return std::any_of(m_ChainedRequests.begin(), m_ChainedRequests.end(),
                       [&](const ActiveChain& entry) { return entry.m_Chain->isWaitingForNotificationEvent(event); });
}

void ChainedRequestManager::cancelAllChainedRequests()
{
    // A chain's cancel may start another chain (a log-out's anonymous
    // log-in): it waits to be added until the walk is over, as during the
    // other walks, so the list does not move under the walk.
    ++m_nIsIteratingOnCRs;
    for (size_t i = 0; i < m_ChainedRequests.size(); ++i) {
        ActiveChain& entry = m_ChainedRequests[i];
        if (!entry.m_Chain->cancel()) {
            std::string key = std::to_string(entry.m_Chain->getOriginalRequestId());
            // The mark does not remove the chain. It stays listed until it is complete, and the
            // completion walk then drops it without an event.
            m_CancelledChainedRequests[key] = key;
        }
        Refresh(m_ChainedRequests[i]);
    }
    --m_nIsIteratingOnCRs;
    checkNewCRsToAdd();
    checkDelayTimerCreation();
}

// Unlike cancelAllChainedRequests, this tells the callers. Chains that are complete or already
// marked are passed over, so a finished one still reports its real outcome.
void ChainedRequestManager::cancelAllChainedRequestsWithErrorEvents()
{
    // Brings in the chains held back, so that they are cancelled too, unless a walk is still going
    // on.
    checkNewCRsToAdd();
    std::vector<std::pair<int, int>> outcomes;
    ++m_nIsIteratingOnCRs;
    for (size_t i = 0; i < m_ChainedRequests.size(); ++i) {
        ChainedRequest& chain = *m_ChainedRequests[i].m_Chain;
        const std::string key = std::to_string(chain.getOriginalRequestId());
        if (chain.isComplete() || m_CancelledChainedRequests.count(key) != 0)
            continue;
        if (!chain.cancel()) {
            m_CancelledChainedRequests[key] = key;
            // The mark above silences the chain's own completion, so the caller gets this error
            // and not a second event later. A chain with a negative error event is cancelled
            // without one.
            if (chain.m_OriginalErrorEvent >= 0)
                outcomes.emplace_back(chain.m_OriginalErrorEvent, chain.getOriginalRequestId());
        }
        Refresh(m_ChainedRequests[i]);
    }
    --m_nIsIteratingOnCRs;
    // Sent once the walk is over: an outcome may reach another chain.
    for (const auto& [event, requestId] : outcomes)
        MTX_Events_Send_By_CRManager(event, requestId, Value::MakeText("-1111"), false);
    checkNewCRsToAdd();
    checkDelayTimerCreation();
}

void ChainedRequestManager::cancelChainedRequest(int requestId)
{
    ++m_nIsIteratingOnCRs;
    for (size_t i = 0; i < m_ChainedRequests.size(); ++i) {
        if (m_ChainedRequests[i].m_Chain->getOriginalRequestId() != requestId)
            continue;
        if (!m_ChainedRequests[i].m_Chain->cancel()) {
            std::string key = std::to_string(requestId);
            m_CancelledChainedRequests[key] = key;
        }
        Refresh(m_ChainedRequests[i]);
        // Only the first active chain with this id is cancelled.
        break;
    }
    --m_nIsIteratingOnCRs;
    checkNewCRsToAdd();
    checkDelayTimerCreation();
}

bool ChainedRequestManager::isChainedRequestCancelled(const ChainedRequest& chain) const
{
    return m_CancelledChainedRequests.count(std::to_string(chain.getOriginalRequestId())) != 0;
}

// Gives -1 for an id without a parent. With 12 under 11 and 11 under 10, asking for 12 steps to 11
// and then to 10, which has no entry, and returns 10. The number of steps is limited by the size
// of the map.
int ChainedRequestManager::getParentRequestIdOfChildRequestId(int requestId) const
{
    auto found = m_ParentRequestIdMap.find(requestId);
    if (found == m_ParentRequestIdMap.end())
        return -1;
    // Up to the outermost chain; a map that loops back ends the walk.
    int parent = found->second;
    for (size_t steps = 0; steps < m_ParentRequestIdMap.size(); ++steps) {
        auto next = m_ParentRequestIdMap.find(parent);
        if (next == m_ParentRequestIdMap.end() || next->second == parent)
            break;
        parent = next->second;
    }
    return parent;
}

void ChainedRequestManager::addParentChildRequestIdMappingWithParentId(int parentId, int childId)
{
    // Keyed by the child, so a child has one parent and a later mapping replaces the earlier one.
    m_ParentRequestIdMap[childId] = parentId;
}

void ChainedRequestManager::removeParentChildRequestIdMappingWithChildId(int childId, int /*parentId*/)
{
    m_ParentRequestIdMap.erase(childId);
}

// Removes direct children only; entries whose parent is one of those children stay.
void ChainedRequestManager::removeAllChildRequestMappingsWithParentId(int parentId)
{
    for (auto entry = m_ParentRequestIdMap.begin(); entry != m_ParentRequestIdMap.end();)
        entry = entry->second == parentId ? m_ParentRequestIdMap.erase(entry) : std::next(entry);
}

void ChainedRequestManager::setDebugDelayedResponse(int event, int requestId, Value data, double delay)
{
    // Held by shared pointer, so copies of the timer's callback share one answer, which lives as
    // long as the callback does.
    auto response = std::make_shared<DelayedResponse>(DelayedResponse{event, requestId, std::move(data)});
    m_DebugTimers.push_back(qf::MainThreadQueue::Get().AddTimer(delay, false, [response] {
        PRINT_LOG("DebugDelay::Sending REQUEST ID: " + std::to_string(response->m_RequestId) + ", event " +
                  GetEventIDName(response->m_EventId) + ".");
        MTX_Events_Send_By_CRManager(response->m_EventId, response->m_RequestId, response->m_Data, false);
    }));
}

void ChainedRequestManager::sendNextRequests()
{
    setBusy(true);
    ++m_nIsIteratingOnCRs;
    for (size_t i = 0; i < m_ChainedRequests.size(); ++i) {
        ActiveChain& entry = m_ChainedRequests[i];
        ChainedRequest& chain = *entry.m_Chain;
        // A chain sends at most once in a walk. If it is ready again afterwards, the refreshed
        // count brings another timer and it gets its turn then.
        if (chain.isWaitingToSendNextRequest()) {
            chain.sendNextRequest();
            // Asked for after the send, so that ids created by it are included.
            for (int child : chain.getSubRequestIds())
                addParentChildRequestIdMappingWithParentId(chain.getOriginalRequestId(), child);
        }
        // Every chain is read again on the timer's walks, whatever changed it.
        Refresh(entry);
    }
    --m_nIsIteratingOnCRs;
    checkNewCRsToAdd();
    checkDelayTimerCreation();
    setBusy(false);
}

void ChainedRequestManager::sendCompletedChainedRequestEvents()
{
    setBusy(true);
    ++m_nIsIteratingOnCRs;
    std::vector<ChainedRequest*> done;
    for (size_t i = 0; i < m_ChainedRequests.size(); ++i) {
        ChainedRequest& chain = *m_ChainedRequests[i].m_Chain;
        // Read again before the check, so that a change made outside the other walks is noticed
        // here.
        Refresh(m_ChainedRequests[i]);
        if (!chain.isComplete() || std::find(done.begin(), done.end(), &chain) != done.end())
            continue;
        int requestId = chain.getOriginalRequestId();
        auto cancelled = m_CancelledChainedRequests.find(std::to_string(requestId));
        if (cancelled != m_CancelledChainedRequests.end())
            m_CancelledChainedRequests.erase(cancelled);
        else
            chain.sendCompleteEvent();
        removeAllChildRequestMappingsWithParentId(requestId);
        done.push_back(&chain);
    }
    --m_nIsIteratingOnCRs;
    // Released only now: a nested walk inside a completion may still use them.
    if (m_nIsIteratingOnCRs < 1) {
        auto released = std::remove_if(m_ChainedRequests.begin(), m_ChainedRequests.end(), [&](const ActiveChain& entry) {
            return std::find(done.begin(), done.end(), entry.m_Chain.get()) != done.end();
        });
        for (auto entry = released; entry != m_ChainedRequests.end(); ++entry)
            Forget(*entry);
        m_ChainedRequests.erase(released, m_ChainedRequests.end());
    }
    checkNewCRsToAdd();
    checkDelayTimerCreation();
    setBusy(false);
}

// Chains that only wait for an answer need no timer, so an idle manager does not keep waking up.
void ChainedRequestManager::checkDelayTimerCreation()
{
    if (m_WaitingToSendCount > 0)
        createSendRequestDelayTimer();
    if (m_CompleteCount > 0)
        createSendCompletedEventDelayTimer();
}

// Takes out what the entry last added to the counts, then reads the chain and adds the new values.
// If a send turns a waiting chain with id -1 into one pending on 31, both the waiting and the
// unnamed counts fall by 1. Calling it twice changes nothing.
void ChainedRequestManager::Refresh(ActiveChain& entry)
{
    Forget(entry);
    const ChainedRequest& chain = *entry.m_Chain;
    entry.m_PendingRequestId = chain.getPendingRequestId();
    entry.m_WaitingToSend = chain.isWaitingToSendNextRequest();
    entry.m_Complete = chain.isComplete();
    m_WaitingToSendCount += entry.m_WaitingToSend;
    m_CompleteCount += entry.m_Complete;
    m_UnnamedCount += entry.m_PendingRequestId == -1;
}

void ChainedRequestManager::Forget(const ActiveChain& entry)
{
    // The flags and the comparison count as 0 or 1.
    m_WaitingToSendCount -= entry.m_WaitingToSend;
    m_CompleteCount -= entry.m_Complete;
    m_UnnamedCount -= entry.m_PendingRequestId == -1;
}

void ChainedRequestManager::AppendActive(std::unique_ptr<ChainedRequest> chain)
{
    m_ChainedRequests.push_back(ActiveChain{std::move(chain)});
    // Counted as the blank entry it is, so that reading the chain moves the
    // counts from there.
    ++m_UnnamedCount;
    // For a chain pending on 31 the blank entry's 1 is taken off again and nothing is added; for
    // one still at -1 it comes off and goes back on.
    Refresh(m_ChainedRequests.back());
}

// One timer serves all chains: those added while it is running share its walk and do not push it
// back.
void ChainedRequestManager::createSendRequestDelayTimer()
{
    if (m_SendRequestDelayTimer != 0)
        return;
    m_SendRequestDelayTimer =
        qf::MainThreadQueue::Get().AddTimer(kWalkDelaySeconds, false, [this] { sendRequestDelayTimerExpired(); });
}

void ChainedRequestManager::createSendCompletedEventDelayTimer()
{
    if (m_SendCompletedEventDelayTimer != 0)
        return;
    m_SendCompletedEventDelayTimer = qf::MainThreadQueue::Get().AddTimer(
        kWalkDelaySeconds, false, [this] { sendCompletedEventDelayTimerExpired(); });
}

void ChainedRequestManager::sendRequestDelayTimerExpired()
{
    // Cleared first, because the timer has fired and the create method returns early on a non-zero
    // id. The walk itself may also need to schedule the next one.
    m_SendRequestDelayTimer = 0;
    // A timer that fires while the manager is busy starts no walk; it tries again after another
    // delay.
    if (m_bIsBusy)
        createSendRequestDelayTimer();
    else
        sendNextRequests();
}

void ChainedRequestManager::sendCompletedEventDelayTimerExpired()
{
    // The same rule as for the send timer: the id must be zero before a retry or the walk can make
    // a new one.
    m_SendCompletedEventDelayTimer = 0;
    if (m_bIsBusy)
        createSendCompletedEventDelayTimer();
    else
        sendCompletedChainedRequestEvents();
}

// Does nothing inside a walk, so with nested walks only the outermost one takes the chains in, in
// the order they were added.
void ChainedRequestManager::checkNewCRsToAdd()
{
    if (m_nIsIteratingOnCRs >= 1 || m_ChainedRequestsWaitingToAdd.empty())
        return;
    for (auto& chain : m_ChainedRequestsWaitingToAdd)
        AppendActive(std::move(chain));
    m_ChainedRequestsWaitingToAdd.clear();
}

// The event goes out from a later completion walk and not within this call. With freeRequestId the
// id is given back after the event has been sent.
void MTX_Events_Send_Delayed(int event, int requestId, const Value& data, bool freeRequestId)
{
    auto delayed = std::make_unique<CRDelayedCompleteEvent>(data);
    delayed->initOriginalRequestId(requestId, event, event);
    delayed->removeRequestIdOnFinish(freeRequestId);
    ChainedRequestManager::getInstance().addChainedRequest(std::move(delayed));
}

void MTX_IgnoreResponse(int requestId, int successEvent, int errorEvent)
{
    auto ignore = std::make_unique<CRIgnoreResponse>();
    ignore->initOriginalRequestId(requestId, successEvent, errorEvent);
    // The chain waits on the same id it was created for, so the answer ends with it and is not
    // handed on.
    ignore->initWithPendingRequestIdToIgnore(requestId);
    ChainedRequestManager::getInstance().addChainedRequest(std::move(ignore));
}

void SBSendGameEventWithDelay(int event, int requestId, const Value& data)
{
    auto delayed = std::make_unique<CRDelayedGameEvent>(data);
    delayed->initOriginalRequestId(requestId, event, event);
    // The id is left registered after the event, so giving it back is not this chain's job.
    delayed->removeRequestIdOnFinish(false);
    ChainedRequestManager::getInstance().addChainedRequest(std::move(delayed));
}

} // namespace zorb
