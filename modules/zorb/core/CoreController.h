// The SDK's request controller: the queue of pending core requests and
// responses, the request ids in use, the 1/6 s tick that sends them one at a
// time, and what it knows of the device (the identifiers it sends and how
// each is read, hashed, kept and removed).
#pragma once

#include "zorb/core/QueuedRequest.h"
#include "zorb/core/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorb {

class CoreController {
public:
    // The process's controller.
    static CoreController& Get();

    // Life cycle. `disableUDIDFlagCount` is the application's
    // "DisableUDIDFlagCount" (0 when absent): 0 or less reads the UDID and
    // the hashed link-layer address, 1 the address only, 2 or more neither.
    void Start(int disableUDIDFlagCount = 0);
    void StartTimer() { StartMTXTimer(); }
    // Schedules the repeating tick on the main thread's queue unless a
    // valid timer exists.
    void StartMTXTimer();
    void StopMTXTimer();
    bool IsTimerValid() const;
    // One tick.
    void Run();

    // Queue.
    int getNextRequestId();
    void addState(int state, int requestId);
    void addState(int state, int requestId, const Value* parameterDictionary);
    void addRequestWithDictionary(Value record);
    void setRequestPriority(int priority, int requestId);
    // Highest first; records without a priority after all others; records
    // of equal priority keep their order.
    void prioritySortRequestQueue();
    void pausePendingRequests() { bRequestInPending = true; }
    void unpausePendingRequests() { bRequestInPending = false; }
    bool isPendingRequestsPaused() const { return bRequestInPending; }
    void printRequestQPriorities() const;
    bool isUIDReqInQ() const;
    bool isHWIDReqInQ() const;
    bool isGetVNDeviceIdInQ() const;

    // Queue removal.
    void removeAllPendingRequests();
    void removeAllPendingRequestsWithEvent(int event);
    void removeRequestFromQ(int requestId);
    void removeHWIDReqInQ();
    void removeRequestsUsingUIDWithEvent(int event);
    void removeRequestsUsingVNDIDWithEvent(int event);

    // Queue rewriting: placeholders are whole query parameters (after "?"
    // or "&", up to "&" or the end) and whole JSON pairs of the body.
    void replaceHWIdInPendingRequests();
    void replaceVNUIdInPendingRequests();
    void replaceAppSellIdInPendingRequests();
    void replaceVNDIDInPendingRequests();
    void replaceServerURLInPendingRequests(std::string_view oldBase, std::string_view newBase,
                                           std::string_view pathMarker);
    // True when one of `candidates` occurred in the body (the first that
    // does is replaced everywhere).
    static bool replacePostParameterInRequest(Value& record, const std::vector<std::string>& candidates,
                                              std::string_view replacement);

    // Dependent calls.
    static int getPredecessorStateForDependentCall(const Value& record);
    bool missingPredecessorDataForDependentCall(const Value& record) const;
    void makePredecessorCallForDependentCall(const Value& record);
    bool isAppStartServerRefreshInProgress() const;
    bool isRequestSubRequestOfAppStart(const Value& record) const;

    // The request id texts in use.
    bool IsRequestIdInUse(int requestId) const;
    void RemoveRequestId(int requestId);
    // Tests: the next id given out follows `last`.
    void SetLastRequestId(unsigned last) { iNextRequestId = last; }
    // The device id text sent in bodies: the known one, or "0".
    std::string GetDeviceId() const;

    // Device identity.
    // No unique device identifier exists here (as on newer devices): nothing.
    std::optional<std::string> getUDID() const;
    // The link-layer address "%02X-…" of the first interface that is not a
    // loopback one, SHA-256 hashed with `hash`; empty (never hashed) when the
    // machine has none.
    std::string getMACAddress(bool hash) const;
    // SHA-256 of `text` as 64 lower-case hexadecimal digits. Only the hash is
    // logged: the address it hides is not.
    static std::string encryptData(std::string_view text);
    // The keychain's random device id, or a new one ("233533342F2D" and a
    // fresh UUID in upper-case hex without "-", 44 characters) kept in the
    // keychain and the user info.
    std::string getRandomDeviceId();
    // The device id the server issued, from the "VNDeviceId" preference file.
    std::optional<std::string> getCachedVNDeviceId() const;
    // Empty ids are ignored, so a failed answer never erases a cached one.
    void storeVNDeviceId(std::string_view id);
    void removeCachedVNDeviceId();
    void setDeviceId() {}
    // The subscriber's country and network codes, three digits each.
    std::string getCarrierName() const;
    // The application's first URL type must hold "vn<productId>" and
    // "vn<sellId>"; false, logged, when it does not (the SDK then stops).
    bool checkURLSchemes(int productId, int sellId) const;

    int iCurrState = 0;
    int iReturnState = 0;
    bool bRequestInPending = false;
    bool bResponseInPending = false;
    // Telemetry timing, seconds.
    double dTimeIntervalForEventsSending = 0;
    double dMaxEventsCache = 0;
    double dEventsSendStartTime = 0;
    int iTotalRestoredItems = 0;
    std::vector<QueuedRequest> requestsQ;
    std::vector<Value> responseQ;
    Value networkRequests = Value::MakeDictionary();
    Value networkObjsDict = Value::MakeDictionary();
    bool bForcePostEventsData = false;
    // Seconds of the main thread's clock; set by the wire when it sends.
    std::optional<double> requestStartTime;
    bool bReceivedResponse = true;
    // The id of the network request now running (-1 when none), set by the
    // wire with `requestStartTime`, so a time-out can fail its caller too.
    int iRunningRequestId = -1;
    bool bProcessStarted = false;
    uint64_t processTimer = 0;
    uint64_t mFreeSpace = 0;
    std::optional<double> mSessionStartedTime;

    std::optional<std::string> mUDIDString;
    std::optional<std::string> mMACAddress;
    std::optional<std::string> mRandomDeviceId;
    std::optional<std::string> mVNDeviceId;

private:
    unsigned iNextRequestId = 0;
};

// Globals of the core the controller reads and writes (seconds of the main
// thread's clock for the times).
struct CoreGlobals {
    std::optional<double> appStartTime;
    std::optional<double> lastEventsSentTime;
    std::string connectionType = "N";
    int eventsToPost = 0;
    bool bAppMinimized = false;
};
CoreGlobals& coreGlobals();

// Asks the server for a device id (state 82) with the UDID and the hashed
// link-layer address as the switches allow; within 60 s of the last such
// request the requests that use the device id fail with event 37 instead,
// and so does this one, one completion walk later. The request id.
int GetVNDeviceIdFromServer(const std::string& udid, const std::string& macHash);

// Installed by the telemetry store: moves the events held in memory into the
// store and tells whether the store holds events to upload. Nothing is
// uploaded while none is installed.
void SetTelemetryFlush(bool (*flush)());
// Installed by the ad tracker: whether it has events to post.
void SetAdTrackingHasEvents(bool (*hasEvents)());

// The carrier code of a country code, a network code and a carrier name,
// each possibly missing.
std::string FormatCarrierCode(const std::optional<std::string>& countryCode,
                              const std::optional<std::string>& networkCode,
                              const std::optional<std::string>& carrierName);
// The schemes check over the first URL type's schemes.
bool CheckURLSchemesIn(std::string_view schemes, int productId, int sellId);

// The hardware model text ("hw.machine").
std::string GetHardwareVersion();
// MD5 of the UTF-8 bytes of `text` as 32 lower-case hexadecimal digits.
std::string ReturnMD5Hash(std::string_view text);

} // namespace zorb
