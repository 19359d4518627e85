// The SDK's life cycle in the game and its listeners: Init starts the core
// on the main thread, the game's trips to the background pause and resume
// it. Listeners are copied out before an event is delivered, so one may add
// or remove listeners from its handler.
#include "zorb/ZORBDelegate.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/SdkStartUp.h"

#include "qf/IPlatformDelegate.h"
#include "qf/MainThreadQueue.h"
#include "qf/Platform.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace qf::zorb {

namespace {

// The platform tells it, on the main thread, when the game goes to the
// background and comes back.
class ZorbLifeCycleDelegate final : public IPlatformDelegate {
public:
    void OnCreate() override {}
    void OnDestroy() override {}
    void OnDestroyThreadUnsafe() override {}
    void OnActivate() override {}
    void OnActivateThreadUnsafe() override {}
    void OnDeactivate() override {}
    void OnDeactivateThreadUnsafe() override {}
    void OnSuspend() override { ::zorb::PauseZORB(); }
    void OnSuspendThreadUnsafe() override {}
    void OnResume() override { ::zorb::ResumeZORB(); }
    void OnResumeThreadUnsafe() override {}
    void OnMemoryWarning() override {}
    void OnOrientationChange() override {}
    void OnMusicPlayerStateChange() override {}
    void OnRegisterDeviceToken() override {}
    void OnRunLoopTick() override {}
};

ZorbLifeCycleDelegate s_LifeCycleDelegate;

struct ZorbListeners {
    std::mutex m_Lock;
    std::vector<ZORBDelegate*> m_Delegates;
    bool m_Running = false;
    int m_InitCount = 0;
};

// Never destroyed: a thread may still raise an event while the process ends.
ZorbListeners& ZorbState()
{
    static auto* s_State = new ZorbListeners;
    return *s_State;
}

} // namespace

void Init()
{
    {
        std::lock_guard<std::mutex> lock(ZorbState().m_Lock);
        ZorbState().m_Running = true;
        ++ZorbState().m_InitCount;
    }
    // The core lives on the main thread: its timers are the main thread's.
    MainThreadQueue::Get().Run(
        [] {
            ::zorb::CheckMTXController();
            ::zorb::StartZORBTimer();
            if (Platform::IsInitialized())
                Platform::GetPlatform()->AddPlatformDelegate(&s_LifeCycleDelegate);
        },
        false);
}

void Shutdown()
{
    {
        std::lock_guard<std::mutex> lock(ZorbState().m_Lock);
        ZorbState().m_Running = false;
        ZorbState().m_Delegates.clear();
    }
    if (Platform::IsInitialized())
        Platform::GetPlatform()->RemovePlatformDelegate(&s_LifeCycleDelegate);
    // Nothing the core queues after this may tick.
    MainThreadQueue::Get().Run(
        [] {
            ::zorb::sdkStartUpState().timerForceStopped = true;
            ::zorb::CoreController::Get().StopMTXTimer();
        },
        false);
}

bool IsInitialized()
{
    std::lock_guard<std::mutex> lock(ZorbState().m_Lock);
    return ZorbState().m_Running;
}

int GetInitCount()
{
    std::lock_guard<std::mutex> lock(ZorbState().m_Lock);
    return ZorbState().m_InitCount;
}

void AddDelegate(ZORBDelegate* listener)
{
    if (!listener)
        return;
    std::lock_guard<std::mutex> lock(ZorbState().m_Lock);
    std::vector<ZORBDelegate*>& delegates = ZorbState().m_Delegates;
    if (std::find(delegates.begin(), delegates.end(), listener) == delegates.end())
        delegates.push_back(listener);
}

void RemoveDelegate(ZORBDelegate* listener)
{
    std::lock_guard<std::mutex> lock(ZorbState().m_Lock);
    std::vector<ZORBDelegate*>& delegates = ZorbState().m_Delegates;
    delegates.erase(std::remove(delegates.begin(), delegates.end(), listener), delegates.end());
}

void InjectEvent(int event)
{
    std::vector<ZORBDelegate*> delegates;
    {
        std::lock_guard<std::mutex> lock(ZorbState().m_Lock);
        delegates = ZorbState().m_Delegates;
    }
    for (ZORBDelegate* listener : delegates)
        listener->OnZORBEvent(event, 0, nullptr);
}

} // namespace qf::zorb
