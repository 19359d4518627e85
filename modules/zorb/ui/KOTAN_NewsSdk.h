// What the News screen asks of the SDK core: the cached users and games,
// the news cache's newest story, the received invitations' cache, leaving
// the overlay, launching, challenging and accepting challenges in games,
// opening links and telemetry. The default is the SDK itself; tests install
// a scripted one.
#pragma once

#include "zorb/core/SocialUser.h"
#include "zorb/core/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace zorb {

class KOTAN_NewsSdk {
public:
    virtual ~KOTAN_NewsSdk() = default;

    virtual std::optional<SocialUser> CurrentUser();
    virtual std::optional<SocialUser> UserImmediate(const std::string& confluoId);
    virtual std::optional<SocialUser> UserImmediateByNodusId(const std::string& nodusId);
    virtual std::optional<Value> GameInfoImmediate(int sellId);
    virtual bool IsCurrentApp(int sellId, int productId);
    virtual bool IsAppLaunchableOnDevice(int sellId, int productId);
    // Whether the story of this id is the newest one the news cache holds.
    virtual bool IsFeedEqualToFirstInCache(const std::string& newsFeedId);
    virtual void ClearReceivedInvites();
    // Closes the overlay and gives the window back to the game.
    virtual void ExitKotanUI();
    virtual bool InitiateAppLaunch(int sellId, int productId, const std::string& sourceUI);
    virtual bool InitiateChallenge(const std::string& challengerId, const std::string& challengedId, int sellId,
                                   int productId, const std::string& sourceUI);
    virtual bool AcceptChallenge(const std::string& metadata, int sellId, int productId, const std::string& sourceUI);
    virtual bool LaunchGame(int sellId, int productId, const std::string& sourceUI);
    virtual bool OpenURL(const std::string& url);
    // Telemetry with two typed values (key type 0: none), dated now.
    virtual void LogEvent(int event, int keyType1, const std::string& value1, int keyType2,
                          const std::string& value2);
};

// The News screen uses `sdk` from now on (null: the SDK itself).
void SetKOTANNewsSdk(std::shared_ptr<KOTAN_NewsSdk> sdk);
KOTAN_NewsSdk& GetKOTANNewsSdk();

} // namespace zorb
