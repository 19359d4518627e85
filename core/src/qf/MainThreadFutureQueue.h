// The future queue of the main (user-interface) thread: the first entry into
// the empty queue asks the platform to flush the queue once on the main
// thread.
#pragma once

#include "qf/FutureQueue.h"

#include <memory>

namespace qf {

class MainThreadFutureQueue : public FutureQueue {
public:
    MainThreadFutureQueue();
    // A flush already handed to the main thread finds the queue gone and
    // does nothing.
    ~MainThreadFutureQueue() override;

    // Hands one Flush() to the main thread without waiting; on the main
    // thread itself the flush runs at once.
    void OnRequireFlush() override;

protected:
    // The main thread flushes this queue.
    bool IsFlushingThread() const override;

private:
    class MainThreadInvoker;

    // Shared with the flushes handed to the main thread, which may run after
    // the queue is gone.
    std::shared_ptr<MainThreadInvoker> m_Invoker;
};

} // namespace qf
