// A platform delegate that ignores every callback, for tests that care about
// only a few of them.
#pragma once

#include "qf/IPlatformDelegate.h"

namespace zt {

class NullPlatformDelegate : public qf::IPlatformDelegate {
public:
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
    void OnRunLoopTick() override {}
};

} // namespace zt
