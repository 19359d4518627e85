// The request engine's dispatch: between the controller's request queue and
// the network, one request started and one answer handled per tick of the
// controller. It checks a request against the SDK's configuration, answers
// the app's sell id itself, pauses the queue while a bootstrap request is
// out, runs one connection per request and cancels them. Main thread only.
#pragma once

#include "zorb/core/ZorbWire.h"
#include "zorb/wire/CoreNetwork.h"

#include <map>
#include <memory>

namespace zorb {

// The bootstrap states (events, user ids, direction, switches, device id)
// that hold the request queue until they are answered or cancelled.
bool PausesRequestQueue(int state);

class RequestEngine : public DefaultZorbWire {
public:
    // The engine the SDK installs at start-up.
    static RequestEngine& Get();

    // The request of the controller's current state (its preparation).
    void PrepareAndQueueRequest(int requestId, const Value* parameters) override;
    bool SendQueuedRequest(Value& record) override;
    bool SendQueuedResponse(Value& response) override;
    void CancelNetworkRequest(int requestId) override;
    DownloadProgress GetDownloadProgress() override;
    // Going to the background ends the SDK's work in flight (every request
    // but the auto-login, every chain with its outcome), records the
    // session's end and keeps what must outlive the process; coming back
    // starts a new session and, when the configuration is old, refreshes it.
    void SendZORBIntoBackground() override;
    void BringZORBIntoForeground() override;
    // `RegisterDeviceToken`: the push token's registration without a user to
    // revoke.
    void RegisterDeviceToken(const Value::Bytes& token) override;

    // `MTX_CancelAllRequests`: every live request but the auto-login.
    void MTX_CancelAllRequests();
    // The same without starting the SDK first (going to the background
    // starts nothing).
    void CancelEveryRequestButTheAutoLogin();

    // The running connection of a request, null when none.
    CoreNetwork* ConnectionOf(int requestId);
    size_t RunningConnectionCount() const { return m_Connections.size(); }
    // Forgets every connection and the engine's item state (a new start).
    void Reset();

    // `iItemSellId`, `iNetworkState` and `m_iDSellId`.
    int iItemSellId = 0;
    int iNetworkState = 0;
    int m_iDSellId = 0;

private:
    RequestEngine() = default;
    void SetUpResume(CoreNetwork& connection);

    std::map<int, std::unique_ptr<CoreNetwork>> m_Connections;
};

// `IsValidRequest`: whether the SDK's configuration lets the state be sent.
bool IsValidRequest(int requestId, int state);
// `MTX_AddModuleState`: queues a module request (state 72); a negative id
// takes a new one. The request id.
int MTX_AddModuleState(int moduleId, int moduleState, const Value& params, int requestId);
void MTX_CancelAllRequests();

// The in-app content configuration the game uses: 0 "DL" (downloaded) or 1
// "UI" (the SDK's own screens). It is fixed once: setting it again to the
// same value succeeds, another value is refused (false, with a warning).
inline constexpr int kIACConfigDL = 0;
inline constexpr int kIACConfigUI = 1;
bool SetIACConfig(int config);

} // namespace zorb
