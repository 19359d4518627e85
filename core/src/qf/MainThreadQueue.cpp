// The main thread's work queue. The lock is never held while work runs, so
// work may queue more work or wait for other threads.
#include "qf/MainThreadQueue.h"

namespace qf {

void MainThreadQueue::SetMainThread()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_MainThread = std::this_thread::get_id();
}

void MainThreadQueue::SetMainThreadIfUnset()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_MainThread == std::thread::id())
        m_MainThread = std::this_thread::get_id();
}

bool MainThreadQueue::IsMainThread() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_MainThread == std::this_thread::get_id();
}

void MainThreadQueue::Run(std::function<void()> work, bool wait)
{
    if (!work)
        return;
    // Inline on the main thread: a waiting caller there could never be served.
    if (IsMainThread()) {
        work();
        return;
    }
    std::unique_lock<std::mutex> lock(m_Lock);
    std::shared_ptr<bool> done = wait ? std::make_shared<bool>(false) : nullptr;
    m_Entries.push_back(Entry{std::move(work), done});
    if (!wait)
        return;
    m_Finished.wait(lock, [&done] { return *done; });
}

size_t MainThreadQueue::Pump()
{
    std::deque<Entry> entries;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (m_MainThread != std::this_thread::get_id())
            return 0;
        entries.swap(m_Entries);
    }
    for (Entry& entry : entries) {
        entry.m_Work();
        if (entry.m_Done) {
            std::lock_guard<std::mutex> guard(m_Lock);
            *entry.m_Done = true;
            m_Finished.notify_all();
        }
    }
    return entries.size();
}

MainThreadQueue& MainThreadQueue::Get()
{
    // Never destroyed: threads may still hand work over while the process exits.
    static MainThreadQueue* s_Queue = new MainThreadQueue;
    return *s_Queue;
}

} // namespace qf
