// The buffered platform delegate: the queue of notifications, their replay
// and the callbacks that go through at once.
#include "qf/application/BufferedPlatformDelegate.h"

#include "qf/DevicePlatform.h"
#include "qf/Platform.h"

namespace qf {

// Only the type decides which text is read: an EventOpenURL record must carry wideText, while the
// local notification and pipe message records use text. The callback runs on the thread that
// called AddEvent or Flush.
void BufferedPlatformDelegate::Event::Dispatch(IPlatformDelegate& target) const
{
    switch (type) {
    case EventCreate: target.OnCreate(); break;
    case EventDestroy: target.OnDestroy(); break;
    case EventActivate: target.OnActivate(); break;
    case EventDeactivate: target.OnDeactivate(); break;
    case EventSuspend: target.OnSuspend(); break;
    case EventResume: target.OnResume(); break;
    case EventMemoryWarning: target.OnMemoryWarning(); break;
    case EventOrientationChange: target.OnOrientationChange(); break;
    case EventMusicPlayerStateChange: target.OnMusicPlayerStateChange(); break;
    case EventRegisterDeviceToken: target.OnRegisterDeviceToken(); break;
    case EventLocalNotificationReceived: target.OnLocalNotificationReceived(text); break;
    case EventOpenURL: target.OnOpenURL(wideText); break;
    case EventPipeMessageReceived: target.OnPipeMessageReceived(text); break;
    default: break;
    }
}

BufferedPlatformDelegate::BufferedPlatformDelegate(IPlatformDelegate& target)
    : m_Target(target)
{
}

BufferedPlatformDelegate::~BufferedPlatformDelegate() = default;

void BufferedPlatformDelegate::SetBuffered(bool buffered)
{
    // Held across the flush, so that nothing is passed through directly
    // before the queue is empty.
    ScopedThreadLock hold(m_Lock);
    // Flush locks m_Lock again on this thread and its Unlock calls undo only that inner level, so
    // ThreadLock has to allow nested locking.
    if (m_Buffered && !buffered)
        Flush();
    // Cleared only after the flush: an event that a replayed callback adds still joins the queue
    // and keeps its turn. With the flag cleared first it would overtake the events still waiting.
    m_Buffered = buffered;
}

bool BufferedPlatformDelegate::IsBuffered()
{
    // The answer holds only while the lock does, which is why AddEvent reads m_Buffered itself
    // instead of calling this.
    ScopedThreadLock hold(m_Lock);
    return m_Buffered;
}

void BufferedPlatformDelegate::AddEvent(const Event& event)
{
    m_Lock.Lock();
    // Testing the flag and queueing share one lock, so SetBuffered(false) on another thread cannot
    // complete between them and leave this event behind in the queue.
    if (m_Buffered) {
        m_Events.push_back(event);
        m_Lock.Unlock();
        return;
    }
    m_Lock.Unlock();
    event.Dispatch(m_Target);
}

void BufferedPlatformDelegate::Flush()
{
    m_Lock.Lock();
    // Tested again under the lock on each round. With A and B queued and A's callback adding C,
    // one call replays A, B, C.
    while (!m_Events.empty()) {
        // Removed before the dispatch, so that a callback may queue more.
        const Event event = m_Events.front();
        // Destroys the queued element, so the dispatch below works on the copy and its texts.
        m_Events.pop_front();
        m_Lock.Unlock();
        event.Dispatch(m_Target);
        m_Lock.Lock();
    }
    m_Lock.Unlock();
}

// --- callbacks from the platform -------------------------------------------------

void BufferedPlatformDelegate::OnCreate()
{
    AddEvent(Event(EventCreate));
}

void BufferedPlatformDelegate::OnDestroy()
{
    // The buffered path does not flush, so events already queued stay queued.
    if (IsBuffered())
        m_Target.OnDestroyThreadUnsafe();
    else
        m_Target.OnDestroy();
}

// Ends here, as do the other thread-unsafe callbacks: the target's versions are called from the
// plain ones.
void BufferedPlatformDelegate::OnDestroyThreadUnsafe()
{
}

void BufferedPlatformDelegate::OnActivate()
{
    m_Target.OnActivateThreadUnsafe();
}

void BufferedPlatformDelegate::OnActivateThreadUnsafe()
{
}

void BufferedPlatformDelegate::OnDeactivate()
{
    m_Target.OnDeactivateThreadUnsafe();
}

void BufferedPlatformDelegate::OnDeactivateThreadUnsafe()
{
}

void BufferedPlatformDelegate::OnSuspend()
{
    // On those older models, from that system version on, going to the
    // background brings its own deactivation.
    Platform* platform = Platform::GetPlatform();
    if (platform) {
        // Without a platform object the model is unknown and only the suspension is passed on.
        // Otherwise the deactivation has to reach the target first.
        const DevicePlatform device = platform->GetPhysicalDeviceType();
        if ((device == DevicePlatformiPhone1_2 || device == DevicePlatformiPod2) &&
            platform->CompareDeviceVersion(L"4.0") >= 0)
            OnDeactivate();
    }
    m_Target.OnSuspendThreadUnsafe();
}

void BufferedPlatformDelegate::OnSuspendThreadUnsafe()
{
}

void BufferedPlatformDelegate::OnResume()
{
    m_Target.OnResumeThreadUnsafe();
}

void BufferedPlatformDelegate::OnResumeThreadUnsafe()
{
}

void BufferedPlatformDelegate::OnMemoryWarning()
{
    AddEvent(Event(EventMemoryWarning));
}

void BufferedPlatformDelegate::OnOrientationChange()
{
    AddEvent(Event(EventOrientationChange));
}

void BufferedPlatformDelegate::OnMusicPlayerStateChange()
{
    AddEvent(Event(EventMusicPlayerStateChange));
}

void BufferedPlatformDelegate::OnRegisterDeviceToken()
{
    AddEvent(Event(EventRegisterDeviceToken));
}

void BufferedPlatformDelegate::OnRunLoopTick()
{
    m_Target.OnRunLoopTick();
}

void BufferedPlatformDelegate::OnLocalNotificationReceived(const CString& name)
{
    AddEvent(Event(EventLocalNotificationReceived, name));
}

void BufferedPlatformDelegate::OnPipeMessageReceived(const CString& message)
{
    AddEvent(Event(EventPipeMessageReceived, message));
}

void BufferedPlatformDelegate::OnOpenURL(const String& url)
{
    AddEvent(Event(EventOpenURL, url));
}

void BufferedPlatformDelegate::OnBlock()
{
    m_Target.OnBlock();
}

void BufferedPlatformDelegate::OnUnblock()
{
    m_Target.OnUnblock();
}

} // namespace qf
