// Carries events from the threads that raise them to a listener that may only
// be called on one consuming thread: events are copied into a locked queue
// and handed on, in arrival order, when the consumer calls Flush().
#pragma once

#include "qf/IEventListener.h"
#include "qf/ThreadLock.h"

#include <deque>
#include <memory>

namespace qf {

class BufferedEventListener : public IEventListener {
public:
    // `target` is not owned and must outlive this listener.
    explicit BufferedEventListener(IEventListener& target);
    // Undelivered events are dropped.
    ~BufferedEventListener() override;
    BufferedEventListener(const BufferedEventListener&) = delete;
    BufferedEventListener& operator=(const BufferedEventListener&) = delete;

    // Queues a copy of the event (from any thread) and returns false: the
    // event is not consumed here. An event that cannot be copied is dropped.
    bool OnEvent(const Event& event) override;

    // On the consuming thread: hands every queued event to the target, also
    // those queued while the flush runs. The target's results are ignored.
    void Flush();

private:
    IEventListener& m_Target;
    std::deque<std::shared_ptr<Event>> m_Queue;
    ThreadLock m_Lock;
};

} // namespace qf
