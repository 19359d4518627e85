// The main thread's work queue. The lock is never held while work runs, so
// work may queue more work or wait for other threads.
#include "qf/MainThreadQueue.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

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
    return entries.size() + FireDueTimers();
}

size_t MainThreadQueue::FireDueTimers()
{
    // Only the timers due when the pump began fire: one added or re-armed by
    // timer work waits for a later pump, so a pump always ends.
    std::vector<std::pair<double, TimerId>> due;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        double now = NowLocked();
        for (const auto& [id, timer] : m_Timers)
            if (timer.m_Due <= now)
                due.emplace_back(timer.m_Due, id);
    }
    std::sort(due.begin(), due.end());
    size_t fired = 0;
    for (const auto& entry : due) {
        std::shared_ptr<std::function<void()>> work;
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            auto found = m_Timers.find(entry.second);
            // Cancelled by work that ran before it in this pump.
            if (found == m_Timers.end())
                continue;
            work = found->second.m_Work;
            if (found->second.m_Repeats) {
                double now = NowLocked();
                found->second.m_Due += found->second.m_Interval;
                if (found->second.m_Due <= now)
                    found->second.m_Due = now + found->second.m_Interval;
            } else {
                m_Timers.erase(found);
            }
        }
        (*work)();
        ++fired;
    }
    return fired;
}

MainThreadQueue::TimerId MainThreadQueue::AddTimer(double seconds, bool repeats, std::function<void()> work)
{
    if (!work)
        return 0;
    // A repeating timer of no interval would fire on every pump for ever.
    if (!(seconds > 0))
        seconds = repeats ? 1e-3 : 0;
    std::lock_guard<std::mutex> guard(m_Lock);
    TimerId id = ++m_LastTimerId;
    m_Timers[id] = Timer{NowLocked() + seconds, seconds, repeats,
                         std::make_shared<std::function<void()>>(std::move(work))};
    return id;
}

void MainThreadQueue::CancelTimer(TimerId id)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Timers.erase(id);
}

bool MainThreadQueue::IsTimerValid(TimerId id) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Timers.count(id) != 0;
}

double MainThreadQueue::Now() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return NowLocked();
}

double MainThreadQueue::NowLocked() const
{
    if (m_Clock)
        return m_Clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void MainThreadQueue::SetClock(std::function<double()> clock)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Clock = std::move(clock);
}

MainThreadQueue& MainThreadQueue::Get()
{
    // Never destroyed: threads may still hand work over while the process exits.
    static MainThreadQueue* s_Queue = new MainThreadQueue;
    return *s_Queue;
}

} // namespace qf
