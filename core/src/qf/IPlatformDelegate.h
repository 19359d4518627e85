// The receiver of the platform's life-cycle callbacks. Operations without a
// suffix run on the thread that owns the application's state; those ending
// in ThreadUnsafe run at once on the UI thread that received the
// notification and may only touch state that is safe from there.
#pragma once

#include "qf/String.h"

namespace qf {

class IPlatformDelegate {
public:
    virtual ~IPlatformDelegate() = default;

    virtual void OnCreate() = 0;
    virtual void OnDestroy() = 0;
    virtual void OnDestroyThreadUnsafe() = 0;
    virtual void OnActivate() = 0;
    virtual void OnActivateThreadUnsafe() = 0;
    virtual void OnDeactivate() = 0;
    virtual void OnDeactivateThreadUnsafe() = 0;
    virtual void OnSuspend() = 0;
    virtual void OnSuspendThreadUnsafe() = 0;
    virtual void OnResume() = 0;
    virtual void OnResumeThreadUnsafe() = 0;
    virtual void OnMemoryWarning() = 0;
    virtual void OnOrientationChange() = 0;
    virtual void OnMusicPlayerStateChange() = 0;
    virtual void OnRegisterDeviceToken() = 0;
    virtual void OnRunLoopTick() = 0;

    // The name of a local notification that arrived.
    virtual void OnLocalNotificationReceived(const CString& name) { (void)name; }
    // The platform's payload of a remote notification.
    virtual void OnRemoteNotificationReceived(void* payload) { (void)payload; }
    virtual void OnPipeMessageReceived(const CString& message) { (void)message; }
    virtual void OnPreRender() {}
    virtual void OnOpenURL(const String& url) { (void)url; }
    // Bracket the times when the update thread waits outside the
    // application lock, so that locks the UI thread needs can be let go.
    virtual void OnBlock() {}
    virtual void OnUnblock() {}
};

// A parameterless callback, as the platform broadcasts it to every delegate.
using PlatformEvent = void (IPlatformDelegate::*)();

} // namespace qf
