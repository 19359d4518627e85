// The future queue: entries added from any thread, run by the flushing thread.
#include "qf/FutureQueue.h"

#include "qf/Future.h"

namespace qf {

FutureQueue::FutureQueue() = default;

FutureQueue::~FutureQueue()
{
    // Nothing queued runs any more; a thread waiting in RunWaitUntilDone for
    // one of these functions is let go with the future cancelled.
    for (FuturePairType& entry : m_Entries) {
        if (entry.second == &InvokeFutureSimpleFunction && entry.first)
            entry.first->SetFutureCancelled(nullptr);
    }
}

void FutureQueue::OnRequireFlush()
{
}

void FutureQueue::Add(FutureFunction function, FutureBase* future)
{
    if (!function)
        return;
    bool wasEmpty;
    {
        ScopedThreadLock hold(m_Lock);
        wasEmpty = m_Entries.empty();
        m_Entries.emplace_back(Ref<FutureBase>(future), function);
    }
    // Asked outside the lock: a flush request may run the flush at once on
    // this thread, and no entry may run while the lock is held.
    if (wasEmpty)
        OnRequireFlush();
}

void FutureQueue::Flush()
{
    m_FlushingThread.store(std::this_thread::get_id());
    // The previous entry's future is released only after the next entry has
    // been taken, and the last one after the lock is let go.
    Ref<FutureBase> held;
    for (;;) {
        FutureFunction function;
        {
            ScopedThreadLock hold(m_Lock);
            if (m_Entries.empty())
                break;
            FuturePairType entry = std::move(m_Entries.front());
            m_Entries.pop_front();
            held = std::move(entry.first);
            function = entry.second;
        }
        function(held.get());
    }
}

void FutureQueue::RunAsync(std::function<void()> function)
{
    Ref<FutureSimple> future(new FutureSimple);
    future->RunFuture(std::move(function), this, false);
}

void FutureQueue::RunWaitUntilDone(std::function<void()> function)
{
    Ref<FutureSimple> future(new FutureSimple);
    if (IsFlushingThread()) {
        // Waiting here would wait for this very thread.
        future->RunFuture(std::move(function), this, false);
        Flush();
        return;
    }
    future->RunFuture(std::move(function), this, true);
}

bool FutureQueue::IsFlushingThread() const
{
    return m_FlushingThread.load() == std::this_thread::get_id();
}

} // namespace qf
