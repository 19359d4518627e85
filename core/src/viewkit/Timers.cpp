/*
 * Runs work later through the main thread's queue, holding only the ids it hands out. A Timer is
 * owned by the closure given to the queue, so the caller may drop its own pointer. DelayedCalls
 * keeps the ids of its one-shot calls to cancel them together, and asks the queue which are still
 * waiting.
 */
#include "viewkit/Timers.h"

#include <algorithm>

namespace qf::ui {

Timer::Timer(double seconds, bool repeats, std::function<void(Timer&)> work)
    : m_Interval(seconds), m_Repeats(repeats), m_Work(std::move(work))
{
}

Timer::~Timer() = default;

std::shared_ptr<Timer> Timer::scheduledTimer(double seconds, bool repeats, std::function<void(Timer&)> work)
{
    std::shared_ptr<Timer> timer(new Timer(seconds, repeats, std::move(work)));
    // The queue's work holds the timer; a one-shot lets go of it once fired.
    timer->m_Id = MainThreadQueue::Get().AddTimer(seconds, repeats, [timer] {
        // The work may invalidate the timer, and the queue may then drop this closure with the
        // pointer it captured; the local copy keeps the Timer and its m_Work until the call
        // returns.
        const std::shared_ptr<Timer> keep = timer;
        if (keep->m_Work)
            keep->m_Work(*keep);
    });
    return timer;
}

void Timer::invalidate()
{
    // Zero means no timer, so a second call does nothing.
    if (m_Id != 0)
        MainThreadQueue::Get().CancelTimer(m_Id);
    m_Id = 0;
}

bool Timer::isValid() const
{
    return m_Id != 0 && MainThreadQueue::Get().IsTimerValid(m_Id);
}

DelayedCalls::~DelayedCalls()
{
    cancelAll();
}

void DelayedCalls::performAfterDelay(double seconds, std::function<void()> work)
{
    if (!work)
        return;
    auto& queue = MainThreadQueue::Get();
    // Fired ids stay listed until the next call or cancel sweeps them.
    m_Ids.erase(std::remove_if(m_Ids.begin(), m_Ids.end(), [&queue](auto id) { return !queue.IsTimerValid(id); }),
                m_Ids.end());
    m_Ids.push_back(queue.AddTimer(seconds, false, std::move(work)));
}

void DelayedCalls::cancelAll()
{
    auto& queue = MainThreadQueue::Get();
    for (const auto id : m_Ids)
        queue.CancelTimer(id);
    m_Ids.clear();
}

size_t DelayedCalls::pending() const
{
    auto& queue = MainThreadQueue::Get();
    return static_cast<size_t>(
        std::count_if(m_Ids.begin(), m_Ids.end(), [&queue](auto id) { return queue.IsTimerValid(id); }));
}

} // namespace qf::ui
