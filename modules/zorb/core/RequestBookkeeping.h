// What the core keeps beside its queue: the global request parameters the
// request functions hand to the request builder (and their backup), the
// download type of each request, the products' description packs, the small
// flags of the log-in flow and the rate limits that keep the core from
// asking the director, the user service and the device-id service too often.
#pragma once

#include "zorb/core/Value.h"

#include <optional>
#include <string_view>

namespace zorb {

// Request parameters.
Value& GetGlobalRequestParams();
void BackUpGlobalRequestParams();
// The backup, when one exists, becomes the parameters; it is cleared anyway.
void RestoreGlobalRequestParamsFromBackup();
// A new start: empty parameters, no backup, no download types, every flag
// and time stamp back to its first value.
void ResetRequestBookkeeping();

// Frees a request id in the controller; logs first when it was not in use.
void RemoveRequestFromController(int requestId);
// The more-games panel's events: only its exit is forwarded (and its id freed).
void MTX_PVQEventHandler(int event, int requestId, const Value& data);

// Download types (`DOWNLOAD_TYPE`) per request id; -1 when unset.
void SetDownloadTypeForRequestId(int requestId, int downloadType);
int GetDownloadTypeForRequestId(int requestId);
void ClearDownloadTypeForRequestId(int requestId);
// Forgets every request's download type (start-up).
void ClearDownloadTypes();

// The description pack of the first product whose pack address is `url`.
std::optional<Value::Bytes> GetDescPack(std::string_view url);
void SetDescPack(const Value::Bytes& data, std::string_view url);
// Whole percent of the download of `sellId` now running; 0 when it is not
// running, not listed or its pack size is not positive.
int GetPercentDownloaded(int sellId);

// Log-in flags.
bool IsLoggingIn();
// How many log-ins run.
int GetIsLoggingInCount();
// True adds a running log-in, false ends one; the count never goes below 0.
void SetIsLoggingIn(bool loggingIn);
void ResetIsLoggingIn();
int GetAutoLoginRequestId();
void SetAutoLoginRequestId(int requestId);
bool IsAutoLoggingIn();
void SetPreviousGetUIDFailed(bool failed);
bool GetPreviousGetUIDFailed();
void SetHasFriendCountBeenLogged(bool logged);
bool HasFriendCountBeenLogged();
bool IsAcceptFriendNewsFeedPostEnabled();
void SetAcceptFriendNewsFeedPostEnabled(bool enabled);
// The configured badge poll interval, or 300 when it is 0 or less.
int GetBadgePollTimeInterval();
void SetBadgePollTimeInterval(int seconds);
const Value& GetCachedDeviceToken();
void SetCachedDeviceToken(Value token);
bool HasPaidMTXItems();
void SetHasPaidMTXItems(bool hasPaid);

// Rate limits; times in seconds of the main thread's clock.
void SetDirectionTimestamp(std::optional<double> when);
void SetUIDTimestamp(std::optional<double> when);
void SetDeviceIdTimestamp(std::optional<double> when);
std::optional<double> GetDirectionTimestamp();
std::optional<double> GetUIDTimestamp();
std::optional<double> GetDeviceIdTimestamp();
void SetDirectorUnavailable(bool unavailable);
bool IsDirectorUnavailable();
void ClearRateLimitTimers();
// The last direction request failed as unavailable less than 60 s ago.
bool IsInGetDirectionWaitingPeriod();
// No hardware id (below 0) and no direction request queued.
bool GetDirectionNeedsToBeCalled();
// No user id and no user-id request queued.
bool GetUIDNeedsToBeCalled();

} // namespace zorb
