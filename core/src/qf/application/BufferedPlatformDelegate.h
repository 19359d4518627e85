// Sits between the platform, which calls its delegates on the UI thread, and
// the application, whose state belongs to the run-loop thread: life-cycle
// notifications become the application's thread-unsafe callbacks at once,
// the others are queued and replayed on the run-loop thread once per frame.
// Without buffering everything is passed through at once.
#pragma once

#include "qf/IPlatformDelegate.h"
#include "qf/String.h"
#include "qf/ThreadLock.h"

#include <cstdint>
#include <deque>

namespace qf {

class BufferedPlatformDelegate : public IPlatformDelegate {
public:
    // The notifications a queued record replays.
    enum EventType : int32_t {
        EventCreate = 0,
        EventDestroy = 1,
        EventActivate = 2,
        EventDeactivate = 3,
        EventSuspend = 4,
        EventResume = 5,
        EventMemoryWarning = 6,
        EventOrientationChange = 7,
        EventMusicPlayerStateChange = 8,
        EventRegisterDeviceToken = 9,
        EventLocalNotificationReceived = 10,
        EventOpenURL = 11,
        EventPipeMessageReceived = 12,
    };

    // A queued notification with copies of its texts.
    struct Event {
        explicit Event(int32_t eventType = EventCreate) : type(eventType) {}
        Event(int32_t eventType, const CString& eventText) : type(eventType), text(eventText) {}
        Event(int32_t eventType, const String& eventWideText) : type(eventType), wideText(eventWideText) {}

        // Calls the notification's callback on `target`; an unknown type calls nothing.
        void Dispatch(IPlatformDelegate& target) const;

        int32_t type;
        CString text;
        String wideText;
    };

    // `target` is the application; not owned, and it must outlive this delegate.
    explicit BufferedPlatformDelegate(IPlatformDelegate& target);
    // Events still queued are dropped.
    ~BufferedPlatformDelegate() override;
    BufferedPlatformDelegate(const BufferedPlatformDelegate&) = delete;
    BufferedPlatformDelegate& operator=(const BufferedPlatformDelegate&) = delete;

    // Turning buffering off replays what is queued before anything later is
    // passed through.
    void SetBuffered(bool buffered);
    bool IsBuffered();
    // Queues the event while buffering; otherwise dispatches it at once on
    // the calling thread.
    void AddEvent(const Event& event);
    // On the run-loop thread: replays the queue in arrival order, also the
    // events queued while it runs. No lock is held during a dispatch.
    void Flush();

    void OnCreate() override;
    void OnDestroy() override;
    void OnDestroyThreadUnsafe() override;
    void OnActivate() override;
    void OnActivateThreadUnsafe() override;
    void OnDeactivate() override;
    void OnDeactivateThreadUnsafe() override;
    void OnSuspend() override;
    void OnSuspendThreadUnsafe() override;
    void OnResume() override;
    void OnResumeThreadUnsafe() override;
    void OnMemoryWarning() override;
    void OnOrientationChange() override;
    void OnMusicPlayerStateChange() override;
    void OnRegisterDeviceToken() override;
    void OnRunLoopTick() override;
    void OnLocalNotificationReceived(const CString& name) override;
    void OnPipeMessageReceived(const CString& message) override;
    void OnOpenURL(const String& url) override;
    void OnBlock() override;
    void OnUnblock() override;

private:
    IPlatformDelegate& m_Target;
    std::deque<Event> m_Events;
    bool m_Buffered = false;
    ThreadLock m_Lock;
};

} // namespace qf
