// The default wire: no network yet, so every request is answered as the
// server being unavailable, through the same response queue a real answer
// takes.
#include "zorb/core/ZorbWire.h"

#include "zorb/core/CRAppStart.h"
#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/ISocialInfo.h"
#include "zorb/core/OverlayEntries.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ZORBKeyChain.h"
#include "zorb/core/ZorbEvents.h"

#include "qf/MainThreadQueue.h"

#include <sys/statvfs.h>

#include <atomic>

namespace zorb {

namespace {

// Installed on the main thread by the bridge's start while a game thread's
// start may already ask for the wire.
std::atomic<IZorbWire*> s_Wire {nullptr};
std::atomic<bool> s_NetworkReachable {true};

} // namespace

IZorbWire& ZorbWire()
{
    static DefaultZorbWire s_Default;
    IZorbWire* wire = s_Wire.load();
    return wire ? *wire : s_Default;
}

void SetZorbWire(IZorbWire* wire)
{
    s_Wire = wire;
}

bool IsZorbWireInstalled()
{
    return s_Wire != nullptr;
}

bool IZorbWire::IsConnectedToNetwork()
{
    return s_NetworkReachable.load();
}

void SendZORBIntoBackground()
{
    ZorbWire().SendZORBIntoBackground();
    if (IZorbOverlay* overlay = GetKOTANUIMainViewController(); overlay && overlay->isOverlayShowing())
        overlay->pause();
}

void BringZORBIntoForeground()
{
    ZorbWire().BringZORBIntoForeground();
    if (IZorbOverlay* overlay = GetKOTANUIMainViewController(); overlay && overlay->isOverlayShowing())
        overlay->resume();
}

void HandleOpenURL(const std::string& url)
{
    ZorbWire().HandleOpenURL(url);
    // A login answer of the SDK's own Facebook session.
    if (ISocialInfo* socialInfo = GetSocialInfo(); socialInfo && socialInfo->mFacebookAgent)
        socialInfo->mFacebookAgent->handleOpenURL(url);
}

void RegisterDeviceToken(const Value::Bytes& token)
{
    ZorbWire().RegisterDeviceToken(token);
}

bool IsConnectedToNetwork()
{
    return ZorbWire().IsConnectedToNetwork();
}

void SetNetworkReachable(bool reachable)
{
    s_NetworkReachable.store(reachable);
}

uint64_t FreeSpaceOf(const std::string& path)
{
    // The SDK's folder is made by its first save: until then the space is
    // that of the nearest folder above it that exists, not none.
    std::string folder = path;
    struct statvfs info {};
    while (statvfs(folder.c_str(), &info) != 0) {
        const size_t slash = folder.find_last_of('/');
        if (slash == std::string::npos || folder == "/")
            return 0;
        folder.resize(slash == 0 ? 1 : slash);
    }
    return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

void DefaultZorbWire::PrepareAndQueueRequest(int requestId, const Value* parameters)
{
    (void)parameters;
    CoreController& controller = CoreController::Get();
    int state = controller.iCurrState;
    if (state < 1 || state > 82 || state == 62 || state == 63 || state == 64) {
        PRINT_LOG("State Not Found: " + std::to_string(state));
        return;
    }
    double now = qf::MainThreadQueue::Get().Now();
    if (state == MTX_STATE_GETHWID)
        SetDirectionTimestamp(now);
    else if (state == MTX_STATE_GETVNUID || state == MTX_STATE_GETANONVNUID || state == MTX_STATE_GETLATESTVNUID)
        SetUIDTimestamp(now);
    else if (state == 82)
        SetDeviceIdTimestamp(now);
    Value record = Value::MakeDictionary();
    record.SetText("requestId", std::to_string(requestId));
    record.SetText("currState", std::to_string(state));
    record.SetText("moduleId", "0");
    record.SetText("moduleState", "0");
    record.SetText("url", "");
    controller.addRequestWithDictionary(std::move(record));
}

bool DefaultZorbWire::SendQueuedRequest(Value& record)
{
    Value response = Value::MakeDictionary();
    response.SetText("requestId", record.TextOf("requestId"));
    response.SetText("currState", record.TextOf("currState"));
    CoreController::Get().responseQ.push_back(std::move(response));
    return true;
}

bool DefaultZorbWire::SendQueuedResponse(Value& response)
{
    const int requestId = IntOf(response.Find("requestId"));
    MTX_Events_Send_By_CRManager(Event_ServerUnavailable, requestId, Value(), false);
    // As an unavailable director answers: the chains waiting for a direction
    // hear that it failed, so the start-up refresh ends instead of holding
    // the requests that need the device id for good.
    if (IntOf(response.Find("currState")) == MTX_STATE_GETHWID)
        MTX_Events_Send_By_CRManager(309, requestId, Value::MakeText("-70002"), true);
    return true;
}

void DefaultZorbWire::CancelNetworkRequest(int requestId)
{
    if (ChainedRequestManager::HasInstance())
        ChainedRequestManager::getInstance().cancelChainedRequest(requestId);
}

std::string DefaultZorbWire::GetNetworkConnectionType()
{
    // A desktop's connection is never a carrier's: connected is "W".
    return IsConnectedToNetwork() ? "W" : "N";
}

uint64_t DefaultZorbWire::getFreeSpace()
{
    return FreeSpaceOf(GetPreferenceFolder(false));
}

std::optional<std::string> DefaultZorbWire::GetKeyChainDeviceId()
{
    return ZORBKeyChain::getInstance().getDeviceId();
}

bool DefaultZorbWire::StoreKeyChainDeviceId(const std::string& id)
{
    return ZORBKeyChain::getInstance().storeDeviceId(id);
}

void DefaultZorbWire::RemoveKeyChainDeviceId()
{
    ZORBKeyChain::getInstance().removeDeviceId();
}

bool DefaultZorbWire::IsAppStartInPausedPhase()
{
    return !CRAppStart::isPauseRequestQueuePhaseFinished();
}

int DefaultZorbWire::GetAppStartPendingRequestId()
{
    return CRAppStart::getAppStartPendingRequestId();
}

} // namespace zorb
