// What the profile cards and the games row ask of the SDK core and the data
// layer: the signed-in user, each game's action, launching, challenging,
// leaving the overlay, telemetry and pictures. The default is the SDK
// itself; tests install a scripted one.
#pragma once

#include "zorb/core/PictureImageCache.h"
#include "zorb/core/SocialUser.h"

#include <functional>
#include <memory>
#include <string>

namespace zorb {

class KOTAN_ProfileSdk {
public:
    virtual ~KOTAN_ProfileSdk() = default;

    // The signed-in user; an empty record when none is cached.
    virtual SocialUser CurrentUser();
    // The data layer's action of a game for a context (0 own profile, 1
    // somebody else's).
    virtual int GameActionType(int sellId, int productId, int context);
    virtual bool IsCurrentApp(int sellId, int productId);
    virtual bool LaunchGame(int sellId, int productId, const std::string& sourceUI);
    virtual bool InitiateChallenge(const std::string& challengerId, const std::string& challengedId, int sellId,
                                   int productId, const std::string& sourceUI);
    // Closes the overlay and gives the window back to the game.
    virtual void ExitKotanUI();
    // Telemetry with two typed values, dated now.
    virtual void LogEvent(int event, int keyType1, const std::string& value1, int keyType2,
                          const std::string& value2);
    virtual void GetImageFromCache(const std::string& url, const void* target,
                                   std::function<void(const PictureDelivery&)> action);
    virtual void CancelGetImageFromCache(const void* target);
    // What the own profile screen asks besides: whether a game can be
    // launched here, opening a link outside the overlay, this game's name
    // and whether the device is online.
    virtual bool IsAppLaunchableOnDevice(int sellId, int productId);
    virtual bool OpenURL(const std::string& url);
    virtual std::string GameName();
    virtual bool IsConnectedToNetwork();
};

// The cards and tiles use `sdk` from now on (null: the SDK itself).
void SetKOTANProfileSdk(std::shared_ptr<KOTAN_ProfileSdk> sdk);
KOTAN_ProfileSdk& GetKOTANProfileSdk();

} // namespace zorb
