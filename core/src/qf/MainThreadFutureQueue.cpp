// The main-thread future queue and the invoker through which the main thread
// flushes it.
#include "qf/MainThreadFutureQueue.h"

#include "qf/Platform.h"

#include <mutex>

namespace qf {

// What a flush handed to the main thread holds: the queue while it lives.
// Its flushes run on the main thread only.
class MainThreadFutureQueue::MainThreadInvoker {
public:
    explicit MainThreadInvoker(FutureQueue* queue) : m_FutureQueue(queue) {}

    void Flush()
    {
        std::lock_guard<std::recursive_mutex> guard(m_Lock);
        // An entry that adds to the queue during the flush asks for a flush,
        // which the main thread would run at once, inside that entry; the
        // flush in progress runs the new entry after it instead.
        if (!m_FutureQueue || m_Flushing)
            return;
        m_Flushing = true;
        m_FutureQueue->Flush();
        m_Flushing = false;
    }

    // Waits for a flush in progress on the main thread, then cuts the link.
    void Detach()
    {
        std::lock_guard<std::recursive_mutex> guard(m_Lock);
        m_FutureQueue = nullptr;
    }

private:
    // Recursive, for the nested request above.
    std::recursive_mutex m_Lock;
    FutureQueue* m_FutureQueue;
    bool m_Flushing = false;
};

MainThreadFutureQueue::MainThreadFutureQueue()
    : m_Invoker(std::make_shared<MainThreadInvoker>(this))
{
}

MainThreadFutureQueue::~MainThreadFutureQueue()
{
    m_Invoker->Detach();
}

void MainThreadFutureQueue::OnRequireFlush()
{
    std::shared_ptr<MainThreadInvoker> invoker = m_Invoker;
    Platform::RunOnMainThread([invoker] { invoker->Flush(); }, false);
}

bool MainThreadFutureQueue::IsFlushingThread() const
{
    return Platform::IsMainThread();
}

} // namespace qf
