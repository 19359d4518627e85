// The game bridge of the platform SDK: the one object between the game's
// run-loop thread and the SDK core on the main thread. It follows the
// application's life cycle for the core, hands every SDK event to the game's
// listeners and then to the dispatcher, and owns the two queues through
// which the bridge's requests cross between the threads.
#pragma once

#include "zorb/EventDispatcher.h"
#include "zorb/ZORBDelegate.h"

#include "qf/GameThreadFutureQueue.h"
#include "qf/IPlatformDelegate.h"
#include "qf/MainThreadFutureQueue.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qf {
class FutureBase;
}

namespace qf::zorb {

class Impl final : public IPlatformDelegate {
public:
    Impl() = default;
    ~Impl() override = default;

    void OnCreate() override {}
    void OnDestroy() override {}
    void OnDestroyThreadUnsafe() override {}
    void OnActivate() override;
    void OnActivateThreadUnsafe() override {}
    void OnDeactivate() override;
    void OnDeactivateThreadUnsafe() override {}
    void OnSuspend() override;
    void OnSuspendThreadUnsafe() override {}
    void OnResume() override;
    void OnResumeThreadUnsafe() override {}
    void OnMemoryWarning() override {}
    void OnOrientationChange() override;
    void OnMusicPlayerStateChange() override {}
    void OnRegisterDeviceToken() override;
    void OnRunLoopTick() override {}
    void OnRemoteNotificationReceived(void* payload) override;
    void OnOpenURL(const String& url) override;

    // Declared first, destroyed last: the main-thread queue (below) goes
    // first and waits for a flush in progress, which may use these.
    EventDispatcher m_EventDispatcher;
    GameThreadFutureQueue m_GameThreadQueue;
    // 0 development, 1 integration, 2 staging, 3 live.
    int m_ServerEnvironment = 3;
    // "FakeAkamai": the game-asset base that replaces the environment's.
    std::string m_GameAssetBaseOverride;

    // The listeners in registration order, not owned, and the copy that
    // event deliveries walk. Locked: the game may register from its own
    // thread while the main thread delivers.
    std::mutex m_DelegateLock;
    bool m_DelegatesChanged = false;
    std::vector<ZORBDelegate*> m_Delegates;
    std::vector<ZORBDelegate*> m_DelegateSnapshot;

    MainThreadFutureQueue m_MainThreadQueue;
    // Main thread: the last link into the social overlay the program was
    // opened with, until the bridge's start has made the overlay's side.
    std::string m_OverlayLink;

    // The snapshot, refreshed when the list changed.
    std::vector<ZORBDelegate*> TakeDelegateSnapshot();
};

// The bridge while it exists (between Init and Shutdown), else null. A caller
// holding the result keeps the object alive.
std::shared_ptr<Impl> GetBridge();

// The bridge's queues and dispatcher; null without a bridge.
MainThreadFutureQueue* GetMainThreadFutureQueue();
GameThreadFutureQueue* GetGameThreadFutureQueue();
EventDispatcher* GetEventDispatcher();

// The second half of the start, on the main thread: the core's events reach
// the bridge, the core's timer runs.
void MainThreadInit(FutureBase* future);
// Every core event, on the main thread: to each listener, then to the
// dispatcher. `data` is the event's `::zorb::Value`, or null.
void EventCallback(int event, int requestId, void* data);
// Calls one listener operation on every listener, on the calling thread.
void InvokeDelegateMethod(void (ZORBDelegate::*method)());
// The shared error handler of requests that carry no error code: fails the
// future on the game-thread queue.
void OnEvent_Error(int event, int requestId, FutureBase* future, void* data);

// "ServerEnvironment" read as the SDK reads it: "dev" 0, "int" 1, "stage" 2,
// "live" 3, a "-custom" suffix cut first; anything else (and nothing) 3.
int ReadServerEnvironment(const std::string& text);

} // namespace qf::zorb
