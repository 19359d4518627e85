// The future queue of the game thread: a platform delegate that runs the
// queued callbacks and functions at every run-loop tick, on the run-loop
// thread.
#pragma once

#include "qf/FutureQueue.h"
#include "qf/IPlatformDelegate.h"

namespace qf {

class GameThreadFutureQueue : public FutureQueue, public IPlatformDelegate {
public:
    // Registers with the platform object; the platform must exist.
    GameThreadFutureQueue();
    // Unregisters before the queue goes away.
    ~GameThreadFutureQueue() override;

    // Flushes the queue.
    void OnRunLoopTick() override;

    void OnCreate() override {}
    void OnDestroy() override {}
    void OnDestroyThreadUnsafe() override {}
    void OnActivate() override {}
    void OnActivateThreadUnsafe() override {}
    void OnDeactivate() override {}
    void OnDeactivateThreadUnsafe() override {}
    void OnSuspend() override {}
    void OnSuspendThreadUnsafe() override {}
    void OnResume() override {}
    void OnResumeThreadUnsafe() override {}
    void OnMemoryWarning() override {}
    void OnOrientationChange() override {}
    void OnMusicPlayerStateChange() override {}
    void OnRegisterDeviceToken() override {}
    void OnPreRender() override {}
};

} // namespace qf
