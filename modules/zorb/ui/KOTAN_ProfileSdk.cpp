/*
 * Forwards the calls of KOTAN_ProfileSdk to free functions of the SDK core, with game actions
 * going to the shared data manager. The objects hold no state; what is shared is one slot for a
 * replacement. SetKOTANProfileSdk fills or empties that slot, and GetKOTANProfileSdk looks at it
 * on every call before it falls back to a default object.
 */
#include "zorb/ui/KOTAN_ProfileSdk.h"

#include "zorb/core/SwitchboardCalls.h"
#include "zorb/core/TelemetryRecording.h"
#include "zorb/social/KOTAN_DataManager.h"
#include "zorb/wire/LinkRouter.h"

#include <chrono>

namespace zorb {

namespace {

// Built on first use, so it can be called during static initialisation; the reference lets the
// setter replace the pointer in place.
std::shared_ptr<KOTAN_ProfileSdk>& InstalledProfileSdk()
{
    static std::shared_ptr<KOTAN_ProfileSdk> sdk;
    return sdk;
}

} // namespace

SocialUser KOTAN_ProfileSdk::CurrentUser()
{
    return SBGetCurrentUser().value_or(SocialUser{});
}

int KOTAN_ProfileSdk::GameActionType(int sellId, int productId, int context)
{
    return KOTAN_DataManager::getSharedInstance()->getGameActionType(sellId, productId, context);
}

bool KOTAN_ProfileSdk::IsCurrentApp(int sellId, int productId)
{
    return SBIsCurrentApp(sellId, productId);
}

bool KOTAN_ProfileSdk::LaunchGame(int sellId, int productId, const std::string& sourceUI)
{
    return SBLaunchGame(sellId, productId, sourceUI);
}

bool KOTAN_ProfileSdk::InitiateChallenge(const std::string& challengerId, const std::string& challengedId, int sellId,
                                         int productId, const std::string& sourceUI)
{
    return SBInitiateChallenge(challengerId, challengedId, sellId, productId, sourceUI);
}

void KOTAN_ProfileSdk::ExitKotanUI()
{
    SBExitKotanUI();
}

void KOTAN_ProfileSdk::LogEvent(int event, int keyType1, const std::string& value1, int keyType2,
                                const std::string& value2)
{
    // Seconds since the clock's epoch with the fraction kept, so 1500 ms becomes 1.5.
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    LogVNServer(event, keyType1, value1, keyType2, value2, now);
}

void KOTAN_ProfileSdk::GetImageFromCache(const std::string& url, const void* target,
                                         std::function<void(const PictureDelivery&)> action)
{
    SBGetImageFromCache(url, target, std::move(action));
}

void KOTAN_ProfileSdk::CancelGetImageFromCache(const void* target)
{
    SBCancelGetImageFromCache(target);
}

bool KOTAN_ProfileSdk::IsAppLaunchableOnDevice(int sellId, int productId)
{
    return SBIsAppLaunchableOnDevice(sellId, productId);
}

bool KOTAN_ProfileSdk::OpenURL(const std::string& url)
{
    return OpenURLFromZORB(url);
}

std::string KOTAN_ProfileSdk::GameName()
{
    return SBGetGameName().value_or(std::string());
}

bool KOTAN_ProfileSdk::IsConnectedToNetwork()
{
    return SBIsConnectedToNetwork();
}

void SetKOTANProfileSdk(std::shared_ptr<KOTAN_ProfileSdk> sdk)
{
    InstalledProfileSdk() = std::move(sdk);
}

// Fetch this anew for each use instead of storing the reference: installing another object
// releases the previous one, which dies if nobody else owns it.
KOTAN_ProfileSdk& GetKOTANProfileSdk()
{
    static KOTAN_ProfileSdk s_Default;
    const auto& installed = InstalledProfileSdk();
    return installed ? *installed : s_Default;
}

} // namespace zorb
