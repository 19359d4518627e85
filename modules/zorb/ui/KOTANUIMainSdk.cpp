/*
 * Passes each question or order of the overlay's main controller on to the SDK core's free
 * functions, adding the fixed arguments the overlay uses, such as request id -1 and the current
 * time. The methods keep no state of their own. The one shared thing is the installed object,
 * which SetKOTANUIMainSdk replaces and GetKOTANUIMainSdk returns, making a default one when none
 * is there. A controller fetches it once in its constructor, so a replacement must be installed
 * before the controller is created.
 */
#include "zorb/ui/KOTANUIMainSdk.h"

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/EventSwitchboard.h"
#include "zorb/core/OverlayEntries.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/core/SwitchboardCalls.h"
#include "zorb/core/TelemetryRecording.h"
#include "zorb/core/ZorbEvents.h"

#include "viewkit/Device.h"

#include <chrono>

namespace zorb {

namespace {

// The telemetry key type of free text.
constexpr int kTextKeyType = 15;

// Kept inside the function so that it is built on first use, whatever order the program's statics
// start in. The reference lets the setter and the getter work on the same slot.
std::shared_ptr<KOTANUIMainSdk>& InstalledSdk()
{
    static std::shared_ptr<KOTANUIMainSdk> s_Sdk;
    return s_Sdk;
}

} // namespace

void KOTANUIMainSdk::SendGameEvent(int event)
{
    SBSendGameEvent(event, -1, Value());
}

void KOTANUIMainSdk::LogEvent(int event, const std::string& value1, const std::string& value2)
{
    // Wall-clock seconds since the epoch with their fraction, as a double.
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    LogVNServer(event, kTextKeyType, value1, kTextKeyType, value2, now);
}

bool KOTANUIMainSdk::IsLoggedIn() { return SBIsLoggedIn(); }
bool KOTANUIMainSdk::IsLoggingIn() { return SBIsLoggingIn(); }
// The :: prefix is needed where a member and a core function share a name. Without it the member
// would call itself without end.
bool KOTANUIMainSdk::IsAutoLoggingIn() { return ::zorb::IsAutoLoggingIn(); }
int KOTANUIMainSdk::AutoLoginRequestId() { return GetAutoLoginRequestId(); }
void KOTANUIMainSdk::CancelNetworkRequest(int requestId) { SBCancelNetworkRequest(requestId); }
bool KOTANUIMainSdk::HasFriends() { return HasFriendsImmediate(); }
void KOTANUIMainSdk::ClearCachedFriendsList() { ::zorb::ClearCachedFriendsList(); }
bool KOTANUIMainSdk::IsVeloraUIDisabled() { return ::zorb::IsVeloraUIDisabled(); }
bool KOTANUIMainSdk::IsVeloraLogoDisabled() { return ::zorb::IsVeloraLogoDisabled(); }
void KOTANUIMainSdk::HideVeloraUI() { ::zorb::HideVeloraUI(); }
bool KOTANUIMainSdk::IsConnectedToNetwork() { return SBIsConnectedToNetwork(); }

void KOTANUIMainSdk::GetOwnGameInfo()
{
    SBGetGameInfo({GetAppSellIdImmediate()}, kSBOwnerSocial);
}

std::string KOTANUIMainSdk::SystemVersion()
{
    // The converted text is a local, so it is copied out by pointer and length before it goes.
    const qf::CString text = qf::StringToCString(qf::ui::Device::systemVersion());
    return std::string(text.data(), text.size());
}

void KOTANUIMainSdk::SendGameEventWithData(int event, const Value& data, bool delayed)
{
    if (delayed)
        SBSendGameEventWithDelay(event, -1, data);
    else
        SBSendGameEvent(event, -1, data);
}

void KOTANUIMainSdk::LogTypedEvent(int event, int keyType, const std::string& value)
{
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The call takes two values, so the second is sent as an empty text.
    LogVNServer(event, keyType, value, kTextKeyType, std::string(), now);
}

int KOTANUIMainSdk::BadgePollTimeInterval() { return GetBadgePollTimeInterval(); }
void KOTANUIMainSdk::SetGlobalLogoMessageDisplayed() { SBSetGlobalLogoMessageDisplayed(); }
std::optional<SocialUser> KOTANUIMainSdk::CurrentUser() { return SBGetCurrentUser(); }
std::optional<SocialUser> KOTANUIMainSdk::UserImmediate(const std::string& userId) { return SBGetUserImmediate(userId); }

void KOTANUIMainSdk::GetImageFromCache(const std::string& url, const void* target,
                                       std::function<void(const PictureDelivery&)> action)
{
    SBGetImageFromCache(url, target, std::move(action));
}

void KOTANUIMainSdk::CancelGetImageFromCache(const void* target) { SBCancelGetImageFromCache(target); }

void SetKOTANUIMainSdk(std::shared_ptr<KOTANUIMainSdk> sdk)
{
    InstalledSdk() = std::move(sdk);
}

std::shared_ptr<KOTANUIMainSdk> GetKOTANUIMainSdk()
{
    std::shared_ptr<KOTANUIMainSdk>& sdk = InstalledSdk();
    // Also reached after null was installed. The default made here is kept, so later callers get
    // the same object.
    if (!sdk)
        sdk = std::make_shared<KOTANUIMainSdk>();
    return sdk;
}

} // namespace zorb
