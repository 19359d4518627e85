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

namespace zorb {

namespace {

constexpr double kWalkDelaySeconds = 0.15;
constexpr int kUndefinedRequestId = -101;

ChainedRequestManager* s_Manager = nullptr;

void CancelTimer(uint64_t& timer)
{
    if (timer != 0)
        qf::MainThreadQueue::Get().CancelTimer(timer);
    timer = 0;
}

} // namespace

void ChainedRequest::initOriginalRequestId(int requestId, int successEvent, int errorEvent)
{
    m_OriginalRequestId = requestId;
    m_OriginalSuccessEvent = successEvent;
    m_OriginalErrorEvent = errorEvent;
}

bool ChainedRequest::cancel()
{
    m_IsCanceled = true;
    return false;
}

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
    if (m_RemoveRequestIdOnFinish && m_OriginalRequestId >= 0)
        RemoveRequestFromController(m_OriginalRequestId);
}

int CRDelayedCompleteEvent::EventToSend() const
{
    return m_OriginalSuccessEvent >= 0 ? m_OriginalSuccessEvent : m_OriginalErrorEvent;
}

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

bool CRIgnoreResponse::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    return m_State == 1 && requestId == m_PendingRequestId &&
           (event == m_OriginalSuccessEvent || event == m_OriginalErrorEvent);
}

void CRIgnoreResponse::handleResponseFromRequestId(int /*requestId*/, int /*event*/, const Value& /*data*/)
{
    m_State = 2;
}

ChainedRequestManager& ChainedRequestManager::getInstance()
{
    if (!s_Manager)
        s_Manager = new ChainedRequestManager;
    return *s_Manager;
}

bool ChainedRequestManager::HasInstance()
{
    return s_Manager != nullptr;
}

void ChainedRequestManager::destroyInstance()
{
    if (!s_Manager)
        return;
    s_Manager->CompleteAllForDestroy();
    ChainedRequestManager* manager = s_Manager;
    s_Manager = nullptr;
    delete manager;
}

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
    checkNewCRsToAdd();
    setBusy(true);
    ++m_nIsIteratingOnCRs;
    for (size_t i = 0; i < m_ChainedRequests.size(); ++i) {
        ChainedRequest& chain = *m_ChainedRequests[i];
        std::string key = std::to_string(chain.getOriginalRequestId());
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
    m_ChainedRequestsWaitingToAdd.clear();
    CancelTimer(m_SendRequestDelayTimer);
    CancelTimer(m_SendCompletedEventDelayTimer);
}

void ChainedRequestManager::addChainedRequest(std::unique_ptr<ChainedRequest> chain)
{
    if (!chain)
        return;
    if (GetDirectionNeedsToBeCalled() && IsInGetDirectionWaitingPeriod()) {
        int requestId = chain->getOriginalRequestId();
        if (requestId == kUndefinedRequestId) {
            PRINT_LOG("*** Adding ChainedRequest to manager with an undefined request ID ***");
            return;
        }
        auto unavailable = std::make_unique<CRDelayedCompleteEvent>(Value());
        unavailable->initOriginalRequestId(requestId, Event_ServerUnavailable, Event_ServerUnavailable);
        unavailable->removeRequestIdOnFinish(true);
        chain = std::move(unavailable);
    }
    setBusy(true);
    if (m_nIsIteratingOnCRs < 1) {
        m_ChainedRequests.push_back(std::move(chain));
        checkDelayTimerCreation();
    } else {
        m_ChainedRequestsWaitingToAdd.push_back(std::move(chain));
    }
    setBusy(false);
}

void ChainedRequestManager::handleResponseFromRequestId(int requestId, int event, const Value& data)
{
    setBusy(true);
    ++m_nIsIteratingOnCRs;
    for (size_t i = 0; i < m_ChainedRequests.size(); ++i) {
        ChainedRequest& chain = *m_ChainedRequests[i];
        if (!chain.isWaitingForResponseFromRequestId(requestId, event))
            continue;
        chain.handleResponseFromRequestId(requestId, event, data);
        m_ParentRequestIdMap.erase(requestId);
    }
    --m_nIsIteratingOnCRs;
    checkNewCRsToAdd();
    checkDelayTimerCreation();
    setBusy(false);
}

bool ChainedRequestManager::isChainedRequestWaitingforResponseFromRequestId(int requestId, int event) const
{
    return std::any_of(m_ChainedRequests.begin(), m_ChainedRequests.end(),
                       [&](const auto& chain) { return chain->isWaitingForResponseFromRequestId(requestId, event); });
}

void ChainedRequestManager::handleNotificationEvent(int event, const Value& /*data*/)
{
    setBusy(true);
    ++m_nIsIteratingOnCRs;
    for (size_t i = 0; i < m_ChainedRequests.size(); ++i)
        if (m_ChainedRequests[i]->isWaitingForNotificationEvent(event))
            m_ChainedRequests[i]->handleNotificationEvent(event);
    --m_nIsIteratingOnCRs;
    checkNewCRsToAdd();
    checkDelayTimerCreation();
    setBusy(false);
}

bool ChainedRequestManager::isChainedRequestWaitingforNotificationEvent(int event) const
{
    return std::any_of(m_ChainedRequests.begin(), m_ChainedRequests.end(),
                       [&](const auto& chain) { return chain->isWaitingForNotificationEvent(event); });
}

void ChainedRequestManager::cancelAllChainedRequests()
{
    for (const auto& chain : m_ChainedRequests)
        if (!chain->cancel()) {
            std::string key = std::to_string(chain->getOriginalRequestId());
            m_CancelledChainedRequests[key] = key;
        }
    checkDelayTimerCreation();
}

void ChainedRequestManager::cancelChainedRequest(int requestId)
{
    for (const auto& chain : m_ChainedRequests) {
        if (chain->getOriginalRequestId() != requestId)
            continue;
        if (!chain->cancel()) {
            std::string key = std::to_string(requestId);
            m_CancelledChainedRequests[key] = key;
        }
        break;
    }
    checkDelayTimerCreation();
}

bool ChainedRequestManager::isChainedRequestCancelled(const ChainedRequest& chain) const
{
    return m_CancelledChainedRequests.count(std::to_string(chain.getOriginalRequestId())) != 0;
}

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
    m_ParentRequestIdMap[childId] = parentId;
}

void ChainedRequestManager::removeParentChildRequestIdMappingWithChildId(int childId, int /*parentId*/)
{
    m_ParentRequestIdMap.erase(childId);
}

void ChainedRequestManager::removeAllChildRequestMappingsWithParentId(int parentId)
{
    for (auto entry = m_ParentRequestIdMap.begin(); entry != m_ParentRequestIdMap.end();)
        entry = entry->second == parentId ? m_ParentRequestIdMap.erase(entry) : std::next(entry);
}

void ChainedRequestManager::setDebugDelayedResponse(int event, int requestId, Value data, double delay)
{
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
        ChainedRequest& chain = *m_ChainedRequests[i];
        if (!chain.isWaitingToSendNextRequest())
            continue;
        chain.sendNextRequest();
        for (int child : chain.getSubRequestIds())
            addParentChildRequestIdMappingWithParentId(chain.getOriginalRequestId(), child);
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
        ChainedRequest& chain = *m_ChainedRequests[i];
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
        m_ChainedRequests.erase(std::remove_if(m_ChainedRequests.begin(), m_ChainedRequests.end(),
                                               [&](const auto& chain) {
                                                   return std::find(done.begin(), done.end(), chain.get()) != done.end();
                                               }),
                                m_ChainedRequests.end());
    }
    checkNewCRsToAdd();
    checkDelayTimerCreation();
    setBusy(false);
}

void ChainedRequestManager::checkDelayTimerCreation()
{
    // One pass asks each chain for both timers (this runs after every walk).
    bool wantSend = m_SendRequestDelayTimer == 0;
    bool wantComplete = m_SendCompletedEventDelayTimer == 0;
    bool send = false;
    bool complete = false;
    for (size_t i = 0; i < m_ChainedRequests.size() && (wantSend > send || wantComplete > complete); ++i) {
        const ChainedRequest& chain = *m_ChainedRequests[i];
        send = send || (wantSend && chain.isWaitingToSendNextRequest());
        complete = complete || (wantComplete && chain.isComplete());
    }
    if (send)
        createSendRequestDelayTimer();
    if (complete)
        createSendCompletedEventDelayTimer();
}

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
    m_SendRequestDelayTimer = 0;
    if (m_bIsBusy)
        createSendRequestDelayTimer();
    else
        sendNextRequests();
}

void ChainedRequestManager::sendCompletedEventDelayTimerExpired()
{
    m_SendCompletedEventDelayTimer = 0;
    if (m_bIsBusy)
        createSendCompletedEventDelayTimer();
    else
        sendCompletedChainedRequestEvents();
}

void ChainedRequestManager::checkNewCRsToAdd()
{
    if (m_nIsIteratingOnCRs >= 1 || m_ChainedRequestsWaitingToAdd.empty())
        return;
    for (auto& chain : m_ChainedRequestsWaitingToAdd)
        m_ChainedRequests.push_back(std::move(chain));
    m_ChainedRequestsWaitingToAdd.clear();
}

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
    ignore->initWithPendingRequestIdToIgnore(requestId);
    ChainedRequestManager::getInstance().addChainedRequest(std::move(ignore));
}

void SBSendGameEventWithDelay(int event, int requestId, const Value& data)
{
    auto delayed = std::make_unique<CRDelayedGameEvent>(data);
    delayed->initOriginalRequestId(requestId, event, event);
    delayed->removeRequestIdOnFinish(false);
    ChainedRequestManager::getInstance().addChainedRequest(std::move(delayed));
}

} // namespace zorb
