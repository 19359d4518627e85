// The start-up refresh of the SDK: the director (service addresses and the
// hardware id), the server switches, the device id (validated when one is
// held, else fetched) and the user id, then the director again so the
// addresses follow the ids. While it has not passed its device-id steps the
// controller holds back the requests that need the device id.
#pragma once

#include "zorb/core/ChainedRequest.h"

namespace zorb {

class CRAppStart : public ChainedRequest {
public:
    CRAppStart();
    ~CRAppStart() override;

    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override;
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= kDone; }
    // Ends it as failed, so the held requests go on; the manager drops it
    // without an outcome.
    bool cancel() override;
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    // The id the manager routes by: none while it takes answers under any
    // id (the direction and the user id, which other callers may have
    // asked for first).
    int getPendingRequestId() const override;

    bool appStartPauseRequestQueuePhaseFinished() const { return m_State > kWaitGetDeviceId; }

    static int getAppStartInstanceCount();
    // True when no start-up refresh exists or it has passed its device-id steps.
    static bool isPauseRequestQueuePhaseFinished();
    // The current refresh's last request id, or -1 (the one request the
    // controller does not hold back).
    static int getAppStartPendingRequestId();
    // The current refresh, null when none exists.
    static const CRAppStart* GetRunning();

    // The states: odd ones up to 11 send, even ones up to 12 wait.
    static constexpr int kSendDirection = 1;
    static constexpr int kWaitDirection = 2;
    static constexpr int kSendSwitches = 3;
    static constexpr int kWaitSwitches = 4;
    static constexpr int kSendValidate = 5;
    static constexpr int kWaitValidate = 6;
    static constexpr int kSendGetDeviceId = 7;
    static constexpr int kWaitGetDeviceId = 8;
    static constexpr int kSendUserId = 9;
    static constexpr int kWaitUserId = 10;
    static constexpr int kSendDirectionAgain = 11;
    static constexpr int kWaitDirectionAgain = 12;
    static constexpr int kDone = 13;
    static constexpr int kFailed = 14;
    static constexpr int kServerError = 15;

    int m_State = kSendDirection;
    int m_PendingRequestId = -1;
    Value m_CompletedResults = Value::MakeDictionary();
    int m_RetryValidateCount = 0;
    int m_RetryGetVNDIDCount = 0;

private:
    // Where a user id is still missing the chain asks for one, else it is done.
    static int AfterDeviceId();
    void Send(int requestId, int priority, int nextState, const char* line);
};

// Starts the start-up refresh with no completion event; its request id.
int AppStartServerRefresh();

} // namespace zorb
