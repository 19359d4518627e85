// The bridge object's life and its two event paths. The object is shared:
// the platform and the core reach it through forwarders that hold it for the
// length of a call, so a Shutdown on the game thread never frees it under a
// call running on the main thread.
#include "zorb/ZorbBridge.h"
#include "zorb/VersionCheck.h"

#include "zorb/BridgeText.h"
#include "zorb/LogTelemetry.h"
#include "zorb/MoreGamesDebugEntry.h"
#include "zorb/Velora.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/EventSwitchboard.h"
#include "zorb/core/OverlayEntries.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/core/TelemetryEventStore.h"
#include "zorb/core/TelemetryEvents.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/core/ZorbSocial.h"
#include "zorb/core/ZorbStore.h"
#include "zorb/core/ZorbWire.h"
#include "zorb/social/KotanSocial.h"
#include "zorb/store/IMTXStoreController.h"
#include "zorb/store/MTXStore.h"
#include "zorb/store/MoreGamesPanel.h"
#include "zorb/store/PVQViewController.h"
#include "zorb/store/panelui/PVQPanelView.h"
#include "zorb/store/ui/MTXStoreRequests.h"
#include "zorb/ui/KOTANUIMainViewController.h"
#include "zorb/wire/RequestEngine.h"
#include "zorb/wire/ServerMessageAlert.h"

#include "qf/Future.h"
#include "qf/MainThreadQueue.h"
#include "qf/Platform.h"
#include "qf/application/BaseApplication.h"
#include "viewkit/Timers.h"

#include <utility>

namespace qf::zorb {

namespace {

struct BridgeState {
    std::mutex m_Lock;
    std::shared_ptr<Impl> m_Bridge;
    int m_InitCount = 0;
    // Main thread: the request engine and the products store were installed
    // by this bridge (over the defaults), so its end takes them out again.
    bool m_InstalledEngine = false;
    bool m_InstalledStore = false;
    bool m_InstalledAlert = false;
    bool m_InstalledSocial = false;
    bool m_InstalledOverlay = false;
    bool m_InstalledPanelScreens = false;
};

// Never destroyed: the main thread may still raise an event while the
// process ends.
BridgeState& TheBridgeState()
{
    static auto* s_State = new BridgeState;
    return *s_State;
}

// What the platform calls: the bridge's own operations, on the bridge that
// exists at the time of the call.
class BridgePlatformForwarder final : public IPlatformDelegate {
public:
    void OnCreate() override { Forward(&IPlatformDelegate::OnCreate); }
    void OnDestroy() override { Forward(&IPlatformDelegate::OnDestroy); }
    void OnDestroyThreadUnsafe() override { Forward(&IPlatformDelegate::OnDestroyThreadUnsafe); }
    void OnActivate() override { Forward(&IPlatformDelegate::OnActivate); }
    void OnActivateThreadUnsafe() override { Forward(&IPlatformDelegate::OnActivateThreadUnsafe); }
    void OnDeactivate() override { Forward(&IPlatformDelegate::OnDeactivate); }
    void OnDeactivateThreadUnsafe() override { Forward(&IPlatformDelegate::OnDeactivateThreadUnsafe); }
    void OnSuspend() override { Forward(&IPlatformDelegate::OnSuspend); }
    void OnSuspendThreadUnsafe() override { Forward(&IPlatformDelegate::OnSuspendThreadUnsafe); }
    void OnResume() override { Forward(&IPlatformDelegate::OnResume); }
    void OnResumeThreadUnsafe() override { Forward(&IPlatformDelegate::OnResumeThreadUnsafe); }
    void OnMemoryWarning() override { Forward(&IPlatformDelegate::OnMemoryWarning); }
    void OnOrientationChange() override { Forward(&IPlatformDelegate::OnOrientationChange); }
    void OnMusicPlayerStateChange() override { Forward(&IPlatformDelegate::OnMusicPlayerStateChange); }
    void OnRegisterDeviceToken() override { Forward(&IPlatformDelegate::OnRegisterDeviceToken); }
    void OnRunLoopTick() override { Forward(&IPlatformDelegate::OnRunLoopTick); }
    void OnRemoteNotificationReceived(void* payload) override
    {
        if (std::shared_ptr<Impl> bridge = GetBridge())
            bridge->OnRemoteNotificationReceived(payload);
    }
    void OnOpenURL(const String& url) override
    {
        if (std::shared_ptr<Impl> bridge = GetBridge())
            bridge->OnOpenURL(url);
    }

private:
    static void Forward(void (IPlatformDelegate::*operation)())
    {
        if (std::shared_ptr<Impl> bridge = GetBridge())
            ((*bridge).*operation)();
    }
};

BridgePlatformForwarder s_PlatformForwarder;

// What the core raises for the game (the switchboard's owner 0): every
// event goes the one path.
void DeliverToGame(int event, int requestId, const ::zorb::Value& data)
{
    // Listeners and handlers read the event's data; none writes it.
    EventCallback(event, requestId, const_cast<::zorb::Value*>(&data));
}

std::string PropertyText(const char* key)
{
    if (!Platform::IsInitialized())
        return {};
    CString value = StringToCString(Platform::GetPlatform()->GetApplicationPropertyString(StringFromCString(key)));
    return std::string(value.data(), value.size());
}

// Main thread. The overlay draws in the application's published fonts and
// texts, which its creation on the run-loop thread mounts: a link the
// program is opened with waits for it.
void OpenOverlayLinkOnceCreated()
{
    if (BaseApplication::GetBaseApplication() != nullptr && !BaseApplication::IsCreated()) {
        qf::ui::Timer::scheduledTimer(0.1, false, [](qf::ui::Timer&) { OpenOverlayLinkOnceCreated(); });
        return;
    }
    if (std::shared_ptr<Impl> bridge = GetBridge())
        ShowVeloraUI(std::exchange(bridge->m_OverlayLink, std::string()));
}

} // namespace

// --- the platform's callbacks (main thread) ------------------------------------

void Impl::OnActivate()
{
    ::zorb::ResumeZORB();
}

void Impl::OnDeactivate()
{
    ::zorb::PauseZORB();
}

void Impl::OnSuspend()
{
    ::zorb::SendZORBIntoBackground();
}

void Impl::OnResume()
{
    ::zorb::BringZORBIntoForeground();
}

void Impl::OnOrientationChange()
{
    if (Platform::IsInitialized())
        ::zorb::GameOrientationChanged(Platform::GetPlatform()->GetOrientation());
}

void Impl::OnRegisterDeviceToken()
{
    if (!Platform::IsInitialized())
        return;
    DeviceToken token = Platform::GetPlatform()->GetDeviceToken();
    if (!token || token->empty())
        return;
    ::zorb::RegisterDeviceToken(::zorb::Value::Bytes(token->begin(), token->end()));
}

void Impl::OnRemoteNotificationReceived(void* payload)
{
    ::zorb::ZORBNotifyRemoteNotification(payload);
}

void Impl::OnOpenURL(const String& url)
{
    LogTelemetry(10010, 0, std::wstring(), 0, std::wstring());
    const std::string link = Utf8FromString(url);
    ::zorb::HandleOpenURL(link);
    // A link into the social overlay (a push notification's landing page)
    // opens the overlay on the screen it names, once the bridge's start on
    // the main thread (queued before it) has made the overlay's side.
    if (link.find("vnvelora://") != std::string::npos) {
        m_OverlayLink = link;
        m_MainThreadQueue.Add([](FutureBase*) { OpenOverlayLinkOnceCreated(); }, nullptr);
    }
}

std::vector<ZORBDelegate*> Impl::TakeDelegateSnapshot()
{
    std::lock_guard<std::mutex> lock(m_DelegateLock);
    if (m_DelegatesChanged) {
        m_DelegateSnapshot = m_Delegates;
        m_DelegatesChanged = false;
    }
    return m_DelegateSnapshot;
}

// --- start and end -----------------------------------------------------------------

int ReadServerEnvironment(const std::string& text)
{
    std::string name = text;
    const size_t custom = name.find("-custom");
    if (custom != std::string::npos)
        name.resize(custom);
    if (name == "dev")
        return 0;
    if (name == "int")
        return 1;
    if (name == "stage")
        return 2;
    return 3;
}

void Init()
{
    // Starts from several threads run their set-up one at a time: the
    // version check mounts its folder in the file system, which is not made
    // for two writers, and a start right after another's shutdown would do
    // so beside the first start's.
    static std::mutex s_StartLock;
    std::lock_guard<std::mutex> starting(s_StartLock);
    std::shared_ptr<Impl> bridge;
    {
        std::lock_guard<std::mutex> lock(TheBridgeState().m_Lock);
        ++TheBridgeState().m_InitCount;
        // One bridge per process: a second start keeps the first.
        if (TheBridgeState().m_Bridge)
            return;
        bridge = std::make_shared<Impl>();
        TheBridgeState().m_Bridge = bridge;
    }
    Platform* platform = Platform::GetPlatform();
    if (platform)
        platform->AddPlatformDelegate(&s_PlatformForwarder);
    Platform::RequestDeviceToken();
    bridge->m_MainThreadQueue.Add(
        [](FutureBase* future) {
            MainThreadInit(future);
        },
        nullptr);
    bridge->m_ServerEnvironment = ReadServerEnvironment(PropertyText("ServerEnvironment"));
    bridge->m_GameAssetBaseOverride = PropertyText("FakeAkamai");
    InitVersionCheck();
}

void MainThreadInit(FutureBase* /*future*/)
{
    // Held for the start: a Shutdown meanwhile leaves it to the main thread
    // to let the object go, after this flush.
    std::shared_ptr<Impl> bridge = GetBridge();
    if (!bridge)
        return;
    // The core's requests go to the network through the request engine, its
    // start loads the stored user info and catalogue through the SDK store
    // (which answers the game's store requests), and the
    // fetched server messages show through the platform's alert, unless
    // something (a test) installed its own.
    BridgeState& state = TheBridgeState();
    if (!::zorb::IsZorbWireInstalled()) {
        ::zorb::SetZorbWire(&::zorb::RequestEngine::Get());
        state.m_InstalledEngine = true;
    }
    if (!::zorb::IsZorbStoreInstalled()) {
        ::zorb::SetZorbStore(&::zorb::MTXStore::Get());
        state.m_InstalledStore = true;
    }
    if (!::zorb::GetZorbMessageAlert()) {
        ::zorb::SetZorbMessageAlert(&::zorb::ServerMessageAlert::Get());
        state.m_InstalledAlert = true;
    }
    // The social identity module answers the core's social calls.
    if (!::zorb::IsZorbSocialInstalled()) {
        ::zorb::SetZorbSocial(&::zorb::KotanSocial::Get());
        state.m_InstalledSocial = true;
    }
    // The social overlay's screens answer the core's overlay calls.
    if (!::zorb::IsOverlayFactoryInstalled()) {
        ::zorb::SetOverlayFactory(&::zorb::KOTANUIMainViewController::create);
        state.m_InstalledOverlay = true;
    }
    // The SDK's own store screens open from the developer menu.
    ::zorb::RegisterStoreScreensDebugEntries();
    // The more-games panel's screens answer the panel's openings.
    if (!::zorb::IsPVQViewFactoryInstalled()) {
        ::zorb::SetPVQViewFactory(&::zorb::MakePVQPanelView);
        state.m_InstalledPanelScreens = true;
    }
    AddMoreGamesDebugEntry();
    ::zorb::RegisterHandler(&DeliverToGame);
    ::zorb::StartZORBTimer();
    VeloraInit_MainThread();
}

void Shutdown()
{
    std::shared_ptr<Impl> bridge;
    {
        std::lock_guard<std::mutex> lock(TheBridgeState().m_Lock);
        bridge = std::move(TheBridgeState().m_Bridge);
    }
    if (bridge)
        VeloraShutdown();
    if (bridge && Platform::IsInitialized())
        Platform::GetPlatform()->RemovePlatformDelegate(&s_PlatformForwarder);
    // The core lives on the main thread: nothing it queued after this ticks.
    // The object goes there too, after any flush of its own queue that is
    // under way (a call holding it meanwhile lets it go last).
    MainThreadQueue::Get().Run(
        [bridge = std::move(bridge)]() mutable {
            // The SDK's store screens close with the SDK, while the main
            // thread's queue and the host's window are still there.
            ::zorb::MTXStore_ExitStore();
            ::zorb::sdkStartUpState().timerForceStopped = true;
            ::zorb::CoreController::Get().StopMTXTimer();
            ::zorb::SBUnRegisterHandler(::zorb::kSBOwnerGame);
            // The events still in memory go to the store, where the next run
            // uploads them, rather than being lost with the process.
            if (::zorb::IsZORBStarted() && ::zorb::CachedEventCount() > 0)
                ::zorb::TelemetryEventStore::Get().FlushCachedEvents();
            // The ids the services handed out this run are kept for the
            // next, as going to the background keeps them.
            if (::zorb::IsZORBStarted())
                ::zorb::ZorbStore().SaveProductsData();
            BridgeState& state = TheBridgeState();
            if (state.m_InstalledEngine) {
                // No connection outlives the bridge that started it.
                ::zorb::RequestEngine::Get().Reset();
                ::zorb::SetZorbWire(nullptr);
                state.m_InstalledEngine = false;
            }
            if (state.m_InstalledStore) {
                ::zorb::SetZorbStore(nullptr);
                state.m_InstalledStore = false;
            }
            if (state.m_InstalledAlert) {
                ::zorb::ServerMessageAlert::Get().DismissAlert();
                ::zorb::SetZorbMessageAlert(nullptr);
                state.m_InstalledAlert = false;
            }
            if (state.m_InstalledOverlay) {
                ::zorb::ResetOverlayEntries();
                ::zorb::SetOverlayFactory(nullptr);
                state.m_InstalledOverlay = false;
            }
            RemoveMoreGamesDebugEntry();
            if (state.m_InstalledPanelScreens) {
                // An open panel goes with the screens that show it.
                ::zorb::MTXPVQ_ExitMoreGames();
                ::zorb::SetPVQViewFactory({});
                state.m_InstalledPanelScreens = false;
            }
            if (state.m_InstalledSocial) {
                ::zorb::SetZorbSocial(nullptr);
                state.m_InstalledSocial = false;
            }
            bridge.reset();
        },
        false);
}

std::shared_ptr<Impl> GetBridge()
{
    std::lock_guard<std::mutex> lock(TheBridgeState().m_Lock);
    return TheBridgeState().m_Bridge;
}

bool IsInitialized()
{
    return GetBridge() != nullptr;
}

int GetInitCount()
{
    std::lock_guard<std::mutex> lock(TheBridgeState().m_Lock);
    return TheBridgeState().m_InitCount;
}

MainThreadFutureQueue* GetMainThreadFutureQueue()
{
    std::shared_ptr<Impl> bridge = GetBridge();
    return bridge ? &bridge->m_MainThreadQueue : nullptr;
}

GameThreadFutureQueue* GetGameThreadFutureQueue()
{
    std::shared_ptr<Impl> bridge = GetBridge();
    return bridge ? &bridge->m_GameThreadQueue : nullptr;
}

EventDispatcher* GetEventDispatcher()
{
    std::shared_ptr<Impl> bridge = GetBridge();
    return bridge ? &bridge->m_EventDispatcher : nullptr;
}

// --- listeners ---------------------------------------------------------------------

void AddDelegate(ZORBDelegate* listener)
{
    std::shared_ptr<Impl> bridge = GetBridge();
    if (!listener || !bridge)
        return;
    std::lock_guard<std::mutex> lock(bridge->m_DelegateLock);
    bridge->m_Delegates.push_back(listener);
    bridge->m_DelegatesChanged = true;
}

void RemoveDelegate(ZORBDelegate* listener)
{
    std::shared_ptr<Impl> bridge = GetBridge();
    if (!bridge)
        return;
    std::lock_guard<std::mutex> lock(bridge->m_DelegateLock);
    std::erase(bridge->m_Delegates, listener);
    bridge->m_DelegatesChanged = true;
}

void EventCallback(int event, int requestId, void* data)
{
    std::shared_ptr<Impl> bridge = GetBridge();
    if (!bridge)
        return;
    // Every listener hears the event before any request's handler runs.
    for (ZORBDelegate* listener : bridge->TakeDelegateSnapshot())
        listener->OnZORBEvent(event, requestId, data);
    bridge->m_EventDispatcher.OnEvent(event, requestId, data);
}

void InvokeDelegateMethod(void (ZORBDelegate::*method)())
{
    std::shared_ptr<Impl> bridge = GetBridge();
    if (!bridge)
        return;
    for (ZORBDelegate* listener : bridge->TakeDelegateSnapshot())
        (listener->*method)();
}

void InjectEvent(int event)
{
    EventCallback(event, -1, nullptr);
}

void OnEvent_Error(int /*event*/, int /*requestId*/, FutureBase* future, void* /*data*/)
{
    if (future)
        future->SetFutureFailed(GetGameThreadFutureQueue());
}

} // namespace qf::zorb
