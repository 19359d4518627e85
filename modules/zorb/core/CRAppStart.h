// The start-up chain: the director's request first, so every later request
// knows its services' addresses, and while it runs the requests that need
// the device id wait for it. The request engine's work fills in its later
// steps (switches, device id, user id, the second direction request).
#pragma once

#include "zorb/core/ChainedRequest.h"

namespace zorb {

class CRAppStart : public ChainedRequest {
public:
    CRAppStart();
    ~CRAppStart() override;

    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_Step == Step::SendDirection; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_Step == Step::Done; }
    // Ends it where it stands; the manager drops it without an outcome.
    bool cancel() override;
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_Step == Step::WaitDirection ? m_PendingRequestId : -1; }

    // True when no start-up chain runs or it has passed its device-id steps.
    static bool isPauseRequestQueuePhaseFinished();
    // The running start-up chain, null when none runs.
    static const CRAppStart* GetRunning();

    // The event that ended the chain (0 while it runs).
    int m_FinalEvent = 0;

private:
    enum class Step { SendDirection, WaitDirection, Done };
    Step m_Step = Step::SendDirection;
    int m_PendingRequestId = -1;
};

// Starts the start-up chain with no completion event; its request id.
int AppStartServerRefresh();

} // namespace zorb
