// The queue between the threads that raise events and the consuming thread.
#include "qf/BufferedEventListener.h"

#include "qf/Event.h"

#include <utility>

namespace qf {

BufferedEventListener::BufferedEventListener(IEventListener& target)
    : m_Target(target)
{
}

BufferedEventListener::~BufferedEventListener() = default;

bool BufferedEventListener::OnEvent(const Event& event)
{
    // An event whose class cannot be copied has nothing to queue; queuing
    // the empty copy would hand the target a null event later.
    std::shared_ptr<Event> copy = event.Clone();
    if (!copy)
        return false;
    ScopedThreadLock hold(m_Lock);
    m_Queue.push_back(std::move(copy));
    return false;
}

void BufferedEventListener::Flush()
{
    for (;;) {
        std::shared_ptr<Event> next;
        {
            ScopedThreadLock hold(m_Lock);
            if (m_Queue.empty())
                return;
            next = std::move(m_Queue.front());
            m_Queue.pop_front();
        }
        // Without the lock, so the target may queue further events.
        m_Target.OnEvent(*next);
    }
}

} // namespace qf
