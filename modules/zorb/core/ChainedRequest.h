// Multi-step requests: a chain queues one core request at a time, waits for
// the event that answers it, decides its next step and ends with one outcome
// event under the request id its public function returned. The manager owns
// the active chains, starts their steps and sends their outcomes from short
// one-shot main-thread timers, and routes every answer to the chains
// waiting for it.
#pragma once

#include "zorb/core/Value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zorb {

// A chain changes its state only inside the manager's calls into it (its
// step, an answer, a notification, a cancel, its completion), which is where
// the manager reads it again.
class ChainedRequest {
public:
    ChainedRequest() = default;
    virtual ~ChainedRequest() = default;
    ChainedRequest(const ChainedRequest&) = delete;
    ChainedRequest& operator=(const ChainedRequest&) = delete;

    virtual int getOriginalRequestId() const { return m_OriginalRequestId; }
    virtual void initOriginalRequestId(int requestId, int successEvent, int errorEvent);
    virtual void removeRequestIdOnFinish(bool remove) { m_RemoveRequestIdOnFinish = remove; }
    virtual bool isWaitingForResponseFromRequestId(int /*requestId*/, int /*event*/) const { return false; }
    virtual bool isWaitingForNotificationEvent(int /*event*/) const { return false; }
    virtual void handleResponseFromRequestId(int /*requestId*/, int /*event*/, const Value& /*data*/) {}
    virtual void handleNotificationEvent(int /*event*/) {}
    virtual bool isWaitingToSendNextRequest() const { return false; }
    virtual void sendNextRequest() {}
    virtual bool isComplete() const { return false; }
    virtual void sendCompleteEvent() {}
    // True when the chain sends its own cancellation outcome; false lets
    // the manager suppress the outcome.
    virtual bool cancel();
    virtual bool isCanceled() const { return m_IsCanceled; }
    // The request ids issued by the last `sendNextRequest`.
    virtual std::vector<int> getSubRequestIds() const { return {}; }
    // The request id the chain waits for, -1 when none or when it waits for
    // answers of several. A chain that names one is asked about answers to
    // that id only (the manager reads it again after every call it makes
    // into the chain).
    virtual int getPendingRequestId() const { return -1; }

    // `result` as a dictionary (a new one when it is none or of another
    // kind) with `stage` put first in its "errorStages" list.
    static Value logErrorStageInResultDictionary(const Value& result, const std::string& stage, bool overwrite);
    // Frees the chain's request id when it is set to do so.
    void finishChainedRequest();

    int m_OriginalRequestId = -101;
    int m_OriginalSuccessEvent = -1;
    int m_OriginalErrorEvent = -1;
    bool m_RemoveRequestIdOnFinish = true;
    bool m_IsCanceled = false;
};

// Delivers its results as one event on the next completion walk.
class CRDelayedCompleteEvent : public ChainedRequest {
public:
    explicit CRDelayedCompleteEvent(Value results) : m_Results(std::move(results)) {}
    bool isComplete() const override { return true; }
    void sendCompleteEvent() override;

    Value m_Results;

protected:
    int EventToSend() const;
};

// The same, straight to the game.
class CRDelayedGameEvent : public CRDelayedCompleteEvent {
public:
    using CRDelayedCompleteEvent::CRDelayedCompleteEvent;
    void sendCompleteEvent() override;
};

// Consumes the answer of a request nobody wants and sends nothing.
class CRIgnoreResponse : public ChainedRequest {
public:
    void initWithPendingRequestIdToIgnore(int requestId);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isComplete() const override { return m_State == 2; }
    void sendCompleteEvent() override { finishChainedRequest(); }
    int getPendingRequestId() const override { return m_PendingRequestId; }

    int m_PendingRequestId = -1;
    int m_State = 0;
};

struct DelayedResponse {
    int m_EventId = 0;
    int m_RequestId = 0;
    Value m_Data;
};

class ChainedRequestManager {
public:
    static ChainedRequestManager& getInstance();
    // Going to the background: every running chain gets its own outcome for
    // a server error (a chain waiting for an answer is answered with event
    // 37) before all are released; no timer of this manager fires after it.
    static void destroyInstance();
    static bool HasInstance();

    void addChainedRequest(std::unique_ptr<ChainedRequest> chain);

    void handleResponseFromRequestId(int requestId, int event, const Value& data);
    bool isChainedRequestWaitingforResponseFromRequestId(int requestId, int event) const;
    void handleNotificationEvent(int event, const Value& data);
    bool isChainedRequestWaitingforNotificationEvent(int event) const;

    void cancelAllChainedRequests();
    // Going to the background: every chain still in flight is cancelled
    // and, unless it reports its own cancellation, its caller hears the
    // chain's error event with "-1111", as a cancelled request's does, so
    // no caller waits for an outcome the released manager never sends.
    void cancelAllChainedRequestsWithErrorEvents();
    void cancelChainedRequest(int requestId);
    bool isChainedRequestCancelled(const ChainedRequest& chain) const;

    // The outermost chain that issued `requestId`, or -1.
    int getParentRequestIdOfChildRequestId(int requestId) const;
    void addParentChildRequestIdMappingWithParentId(int parentId, int childId);
    void removeParentChildRequestIdMappingWithChildId(int childId, int parentId);
    void removeAllChildRequestMappingsWithParentId(int parentId);

    // Debugging aid: delivers the answer after `delay` seconds.
    void setDebugDelayedResponse(int event, int requestId, Value data, double delay);

    // The chains now active, in order (for tests and diagnostics).
    size_t ActiveCount() const { return m_ChainedRequests.size(); }
    size_t WaitingToAddCount() const { return m_ChainedRequestsWaitingToAdd.size(); }
    bool HasPendingTimers() const { return m_SendRequestDelayTimer != 0 || m_SendCompletedEventDelayTimer != 0; }

    ~ChainedRequestManager();

private:
    // An active chain with what the walks read of it, read again after each
    // call into the chain, so that a walk over many chains compares plain
    // numbers and asks only the chains that may want the answer.
    struct ActiveChain {
        std::unique_ptr<ChainedRequest> m_Chain;
        int m_PendingRequestId = -1;
        bool m_WaitingToSend = false;
        bool m_Complete = false;
    };

    ChainedRequestManager() = default;

    // Reads the chain's state into its entry and the counts.
    void Refresh(ActiveChain& entry);
    void Forget(const ActiveChain& entry);
    void AppendActive(std::unique_ptr<ChainedRequest> chain);

    void sendNextRequests();
    void sendCompletedChainedRequestEvents();
    void checkDelayTimerCreation();
    void createSendRequestDelayTimer();
    void createSendCompletedEventDelayTimer();
    void sendRequestDelayTimerExpired();
    void sendCompletedEventDelayTimerExpired();
    void checkNewCRsToAdd();
    void setBusy(bool busy) { m_bIsBusy = busy; }
    void CompleteAllForDestroy();

    std::vector<ActiveChain> m_ChainedRequests;
    // How many active chains wait to send their next request, and are complete.
    size_t m_WaitingToSendCount = 0;
    size_t m_CompleteCount = 0;
    // How many name no pending request id, so are asked about every answer.
    size_t m_UnnamedCount = 0;
    std::vector<std::unique_ptr<ChainedRequest>> m_ChainedRequestsWaitingToAdd;
    uint64_t m_SendRequestDelayTimer = 0;
    uint64_t m_SendCompletedEventDelayTimer = 0;
    int m_nIsIteratingOnCRs = 0;
    bool m_bIsBusy = false;
    std::map<std::string, std::string> m_CancelledChainedRequests;
    std::map<int, int> m_ParentRequestIdMap;
    std::vector<uint64_t> m_DebugTimers;
};

// The event `event` with `data` to `requestId`'s waiting chain or owner on
// the next completion walk; `freeRequestId` frees the id afterwards.
void MTX_Events_Send_Delayed(int event, int requestId, const Value& data, bool freeRequestId);
// The answer of `requestId` (its success or error event) is consumed.
void MTX_IgnoreResponse(int requestId, int successEvent, int errorEvent);
// The game's event one completion walk later; the request id is kept.
void SBSendGameEventWithDelay(int event, int requestId, const Value& data);

} // namespace zorb
