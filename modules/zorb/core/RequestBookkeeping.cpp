// The core's request parameters, download types, log-in flags and rate
// limits: process-wide, main thread only, like the controller.
#include "zorb/core/RequestBookkeeping.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/core/ZorbStore.h"
#include "zorb/core/ZorbWire.h"

#include "qf/MainThreadQueue.h"

#include <map>
#include <string>

namespace zorb {

namespace {

// Keeps one Bookkeeping object behind State(), which the small getters and setters read and write
// without a lock. The description packs and the download percentage are not stored here: they come
// from the installed store's product map and the wire's progress. The checks that decide whether
// the director or the user service must be asked combine this state, or the user info, with the
// controller's queue. ResetRequestBookkeeping puts a fresh object in place of everything at once.
constexpr double kDirectionWaitingSeconds = 60;
constexpr int kDefaultBadgePollSeconds = 300;

// The initialisers are also the values after a reset, so a new field needs one that means "nothing
// has happened yet".
struct Bookkeeping {
    Value requestParams = Value::MakeDictionary();
    // Optional, so that a backup of empty parameters differs from having no backup.
    std::optional<Value> requestParamsBackup;
    std::map<int, int> mDownloadTypeDictionary;
    // A count and not a flag, because log-ins can overlap and the first to end must not hide the
    // others.
    int g_IsLoggingIn = 0;
    int g_AutoLoginRequestId = -1;
    bool previousGetUIDFailed = false;
    bool friendCountLogged = false;
    bool g_IsAcceptFriendNewsFeedPostEnabled = true;
    int m_iBadgePoolTimeInterval = 0;
    Value g_CachedDeviceToken;
    bool bHasPaidItems = false;
    // Unset means no time on record; a plain 0 could be a real clock value.
    std::optional<double> directionTimestamp;
    std::optional<double> uidTimestamp;
    std::optional<double> deviceIdTimestamp;
    bool directorUnavailable = false;
};

// Built on first use, so it is ready even for a caller that runs during static initialisation. A
// reset assigns into the same object, so the reference stays valid.
Bookkeeping& State()
{
    static Bookkeeping s_State;
    return s_State;
}

} // namespace

// Hands out the live parameters: writes through the reference take effect at once, and a restore
// or reset changes what it refers to.
Value& GetGlobalRequestParams()
{
    return State().requestParams;
}

void BackUpGlobalRequestParams()
{
    // There is one backup slot; a second backup before a restore replaces the first.
    State().requestParamsBackup = State().requestParams;
}

void RestoreGlobalRequestParamsFromBackup()
{
    Bookkeeping& state = State();
    if (state.requestParamsBackup)
        state.requestParams = std::move(*state.requestParamsBackup);
    // An optional that was moved from still counts as filled, so without this a second restore
    // would put back the moved-from value.
    state.requestParamsBackup.reset();
}

void ResetRequestBookkeeping()
{
    State() = Bookkeeping();
}

void RemoveRequestFromController(int requestId)
{
    CoreController& controller = CoreController::Get();
    // An id that is not in use is left alone, and the log line appears only while debug output is
    // on.
    if (!controller.IsRequestIdInUse(requestId)) {
        if (IsDebugOutputEnabled())
            PRINT_LOG("Attempt to remove non-existent requestId " + std::to_string(requestId) + " from controller!");
        return;
    }
    controller.RemoveRequestId(requestId);
}

void MTX_PVQEventHandler(int event, int requestId, const Value& data)
{
    if (event != Event_MoreGamesExit)
        return;
    // The event goes out before the id is freed, so the id is still in use while the event is
    // sent.
    MTX_Events_Send(event, requestId, data);
    RemoveRequestFromController(requestId);
}

void SetDownloadTypeForRequestId(int requestId, int downloadType)
{
    State().mDownloadTypeDictionary[requestId] = downloadType;
}

int GetDownloadTypeForRequestId(int requestId)
{
    auto found = State().mDownloadTypeDictionary.find(requestId);
    return found == State().mDownloadTypeDictionary.end() ? -1 : found->second;
}

void ClearDownloadTypeForRequestId(int requestId)
{
    State().mDownloadTypeDictionary.erase(requestId);
}

void ClearDownloadTypes()
{
    State().mDownloadTypeDictionary.clear();
}

std::optional<Value::Bytes> GetDescPack(std::string_view url)
{
    std::map<std::string, MTXProduct>* products = ZorbStore().mtxProdsList();
    if (!products)
        return std::nullopt;
    // The map is keyed by sell id, so finding an address means a scan; the first match in key
    // order wins.
    for (const auto& entry : *products)
        if (entry.second.m_BinPackURL == url)
            return entry.second.m_BinPack;
    // No value means that no product has this address; a listed product without a pack gives an
    // empty one instead.
    return std::nullopt;
}

void SetDescPack(const Value::Bytes& data, std::string_view url)
{
    std::map<std::string, MTXProduct>* products = ZorbStore().mtxProdsList();
    if (!products)
        return;
    for (auto& entry : *products) {
        if (entry.second.m_BinPackURL == url) {
            // Writes into the store's own map, so the next GetDescPack sees it. An address that no
            // product has is ignored.
            entry.second.m_BinPack = data;
            return;
        }
    }
}

int GetPercentDownloaded(int sellId)
{
    std::map<std::string, MTXProduct>* products = ZorbStore().mtxProdsList();
    DownloadProgress progress = ZorbWire().GetDownloadProgress();
    if (!products || progress.iItemSellId != sellId || progress.iNetworkState != MTX_STATE_DOWNLOADITEM)
        return 0;
    // The store's keys are sell ids as decimal text, such as "12" for 12.
    auto found = products->find(std::to_string(sellId));
    // A pack size of 0 (not yet known) would divide by zero.
    if (found == products->end() || found->second.m_iPackSize <= 0)
        return 0;
    int64_t bytes = progress.cachedBytes + progress.downloadedBytes;
    // Multiplies before dividing, in 64 bits: 459 of 1000 bytes gives 45900 / 1000 = 45, and a
    // pack above about 21 MB would overflow 32 bits at the * 100.
    return static_cast<int>(bytes * 100 / found->second.m_iPackSize);
}

bool IsLoggingIn()
{
    return State().g_IsLoggingIn > 0;
}

int GetIsLoggingInCount()
{
    return State().g_IsLoggingIn;
}

void SetIsLoggingIn(bool loggingIn)
{
    int& count = State().g_IsLoggingIn;
    if (loggingIn)
        ++count;
    else if (count > 0)
        --count;
}

void ResetIsLoggingIn()
{
    State().g_IsLoggingIn = 0;
}

int GetAutoLoginRequestId()
{
    return State().g_AutoLoginRequestId;
}

void SetAutoLoginRequestId(int requestId)
{
    State().g_AutoLoginRequestId = requestId;
}

bool IsAutoLoggingIn()
{
    // Needs both: a running log-in and an id of 0 or more. ResetIsLoggingIn makes this false but
    // leaves the id itself in place.
    return IsLoggingIn() && State().g_AutoLoginRequestId >= 0;
}

void SetPreviousGetUIDFailed(bool failed)
{
    State().previousGetUIDFailed = failed;
}

bool GetPreviousGetUIDFailed()
{
    return State().previousGetUIDFailed;
}

void SetHasFriendCountBeenLogged(bool logged)
{
    State().friendCountLogged = logged;
}

bool HasFriendCountBeenLogged()
{
    return State().friendCountLogged;
}

bool IsAcceptFriendNewsFeedPostEnabled()
{
    return State().g_IsAcceptFriendNewsFeedPostEnabled;
}

void SetAcceptFriendNewsFeedPostEnabled(bool enabled)
{
    State().g_IsAcceptFriendNewsFeedPostEnabled = enabled;
}

int GetBadgePollTimeInterval()
{
    // The default is applied on reading, so the setter may store any number, and 0 or less turns
    // the default back on.
    int seconds = State().m_iBadgePoolTimeInterval;
    return seconds <= 0 ? kDefaultBadgePollSeconds : seconds;
}

void SetBadgePollTimeInterval(int seconds)
{
    State().m_iBadgePoolTimeInterval = seconds;
}

// The reference follows the stored token: a later set or reset changes what the caller sees
// through it.
const Value& GetCachedDeviceToken()
{
    return State().g_CachedDeviceToken;
}

void SetCachedDeviceToken(Value token)
{
    State().g_CachedDeviceToken = std::move(token);
}

bool HasPaidMTXItems()
{
    return State().bHasPaidItems;
}

void SetHasPaidMTXItems(bool hasPaid)
{
    State().bHasPaidItems = hasPaid;
}

void SetDirectionTimestamp(std::optional<double> when)
{
    State().directionTimestamp = when;
}

void SetUIDTimestamp(std::optional<double> when)
{
    State().uidTimestamp = when;
}

void SetDeviceIdTimestamp(std::optional<double> when)
{
    State().deviceIdTimestamp = when;
}

std::optional<double> GetDirectionTimestamp()
{
    return State().directionTimestamp;
}

std::optional<double> GetUIDTimestamp()
{
    return State().uidTimestamp;
}

std::optional<double> GetDeviceIdTimestamp()
{
    return State().deviceIdTimestamp;
}

void SetDirectorUnavailable(bool unavailable)
{
    State().directorUnavailable = unavailable;
}

bool IsDirectorUnavailable()
{
    return State().directorUnavailable;
}

// Leaves directorUnavailable as it is; the waiting period ends all the same, because it needs a
// direction time too.
void ClearRateLimitTimers()
{
    Bookkeeping& state = State();
    state.directionTimestamp.reset();
    state.uidTimestamp.reset();
    state.deviceIdTimestamp.reset();
}

bool IsInGetDirectionWaitingPeriod()
{
    const Bookkeeping& state = State();
    if (!state.directionTimestamp || !state.directorUnavailable)
        return false;
    // The stored time must come from this same clock. 59 seconds after it the wait still holds; at
    // exactly 60 it is over.
    return qf::MainThreadQueue::Get().Now() - *state.directionTimestamp < kDirectionWaitingSeconds;
}

bool GetDirectionNeedsToBeCalled()
{
    // The queue check keeps a second request from being added while one that will bring the id is
    // already waiting.
    return mtxUserInfo().m_iHWID < 0 && !CoreController::Get().isHWIDReqInQ();
}

bool GetUIDNeedsToBeCalled()
{
    return mtxUserInfo().m_VNUID.empty() && !CoreController::Get().isUIDReqInQ();
}

} // namespace zorb
