// What the overlay's main controller asks of the SDK core: the game's
// events, telemetry, the login's state, the server's switches, the network
// and the requests it cancels or sends. The default is the SDK itself; tests
// install a scripted one.
#pragma once

#include "zorb/core/PictureImageCache.h"
#include "zorb/core/SocialUser.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zorb {

class KOTANUIMainSdk {
public:
    virtual ~KOTANUIMainSdk() = default;

    // An SDK event to the game (request id -1, no data).
    virtual void SendGameEvent(int event);
    // Telemetry with two texts of key type 15, dated now.
    virtual void LogEvent(int event, const std::string& value1, const std::string& value2);
    virtual bool IsLoggedIn();
    virtual bool IsLoggingIn();
    virtual bool IsAutoLoggingIn();
    virtual int AutoLoginRequestId();
    virtual void CancelNetworkRequest(int requestId);
    virtual bool HasFriends();
    virtual void ClearCachedFriendsList();
    virtual bool IsVeloraUIDisabled();
    virtual bool IsVeloraLogoDisabled();
    // The core's HideVeloraUI: closes the overlay and takes the logo away.
    virtual void HideVeloraUI();
    virtual bool IsConnectedToNetwork();
    // Game information for the application's own sell id, for the social
    // screens (owner 2).
    virtual void GetOwnGameInfo();
    // The system's version text ("7.1").
    virtual std::string SystemVersion();

    // --- what the corner logo and its messages ask -----------------------------------
    // An SDK event to the game (request id -1) with `data`, at once or on
    // the core's next completion walk.
    virtual void SendGameEventWithData(int event, const Value& data, bool delayed);
    // Telemetry with one value of `keyType`, dated now.
    virtual void LogTypedEvent(int event, int keyType, const std::string& value);
    // Seconds between badge polls (300 unless the server gave another).
    virtual int BadgePollTimeInterval();
    virtual void SetGlobalLogoMessageDisplayed();
    virtual std::optional<SocialUser> CurrentUser();
    virtual std::optional<SocialUser> UserImmediate(const std::string& userId);
    virtual void GetImageFromCache(const std::string& url, const void* target,
                                   std::function<void(const PictureDelivery&)> action);
    virtual void CancelGetImageFromCache(const void* target);
};

// The main controllers made from now on use `sdk` (null: the SDK itself).
void SetKOTANUIMainSdk(std::shared_ptr<KOTANUIMainSdk> sdk);
std::shared_ptr<KOTANUIMainSdk> GetKOTANUIMainSdk();

} // namespace zorb
