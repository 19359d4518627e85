// The wire layer as the core calls it: building, sending and answering its
// requests, the network's type, the free storage and the device's keychain.
// The request engine installs the real one; until then the default sends
// nothing and answers every request with "server unavailable" one tick later.
#pragma once

#include "zorb/core/Value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zorb {

// What the wire knows of the store download now running.
struct DownloadProgress {
    int iItemSellId = -1;
    int iNetworkState = 0;
    int64_t cachedBytes = 0;
    int64_t downloadedBytes = 0;
};

class IZorbWire {
public:
    virtual ~IZorbWire() = default;

    // Builds the record of the controller's current state (`iCurrState`)
    // for `requestId` and appends it with `addRequestWithDictionary`.
    virtual void PrepareAndQueueRequest(int requestId, const Value* parameters) = 0;
    // Takes the record at the head of the queue; true when it was handled
    // and leaves the queue.
    virtual bool SendQueuedRequest(Value& record) = 0;
    // Hands a queued response on; true when it leaves the queue.
    virtual bool SendQueuedResponse(Value& response) = 0;
    virtual void CancelNetworkRequest(int requestId) = 0;
    // "N", "W" or "G".
    virtual std::string GetNetworkConnectionType() = 0;
    virtual uint64_t getFreeSpace() = 0;

    virtual std::optional<std::string> GetKeyChainDeviceId() = 0;
    virtual bool StoreKeyChainDeviceId(const std::string& id) = 0;
    virtual void RemoveKeyChainDeviceId() = 0;

    // The start-up chain: whether it runs and has not passed its device-id
    // steps yet, and the request id it waits for (-1 when none).
    virtual bool IsAppStartInPausedPhase() = 0;
    virtual int GetAppStartPendingRequestId() = 0;

    virtual DownloadProgress GetDownloadProgress() = 0;

    // The entries the game bridge calls. The request engine gives them their
    // work; until then they do nothing, and the network is as the
    // reachability report last said.
    virtual void SendZORBIntoBackground() {}
    virtual void BringZORBIntoForeground() {}
    virtual void HandleOpenURL(const std::string& url) { (void)url; }
    virtual void RegisterDeviceToken(const Value::Bytes& token) { (void)token; }
    virtual bool IsConnectedToNetwork();
};

// Until the request engine exists: records carry their state and id only,
// sending answers event 57 on the next tick through the response queue (so
// no network request is ever running and a cancel goes to the chains), the
// keychain is the file keychain, free space is the Documents folder's and the
// connection type follows the reachability report ("W" or "N").
class DefaultZorbWire : public IZorbWire {
public:
    void PrepareAndQueueRequest(int requestId, const Value* parameters) override;
    bool SendQueuedRequest(Value& record) override;
    bool SendQueuedResponse(Value& response) override;
    void CancelNetworkRequest(int requestId) override;
    std::string GetNetworkConnectionType() override;
    uint64_t getFreeSpace() override;
    std::optional<std::string> GetKeyChainDeviceId() override;
    bool StoreKeyChainDeviceId(const std::string& id) override;
    void RemoveKeyChainDeviceId() override;
    // The start-up chain's own answers.
    bool IsAppStartInPausedPhase() override;
    int GetAppStartPendingRequestId() override;
    DownloadProgress GetDownloadProgress() override { return {}; }
};

// The installed wire; null restores the default.
IZorbWire& ZorbWire();
void SetZorbWire(IZorbWire* wire);
// Whether a wire other than the default is installed (the bridge installs
// the request engine only over the default, so a test's wire stays).
bool IsZorbWireInstalled();

// The game bridge's way into the installed wire.
void SendZORBIntoBackground();
void BringZORBIntoForeground();
void HandleOpenURL(const std::string& url);
void RegisterDeviceToken(const Value::Bytes& token);
bool IsConnectedToNetwork();
// The reachability report the default wire answers from (connected until
// told otherwise); any thread may give it.
void SetNetworkReachable(bool reachable);

// Free bytes of the file system that holds `path`, or would hold it once
// made (0 when it cannot be read).
uint64_t FreeSpaceOf(const std::string& path);

} // namespace zorb
