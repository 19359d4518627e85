// Work handed to the main thread: run at once when the caller already is the
// main thread, else queued until the main thread pumps the queue, and, when
// asked, waited for; and timers that the main thread's pump fires.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace qf {

class MainThreadQueue {
public:
    MainThreadQueue() = default;
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    // The calling thread becomes the main thread.
    void SetMainThread();
    // Makes the calling thread the main thread unless one was chosen before.
    void SetMainThreadIfUnset();
    // False while no main thread has been chosen.
    bool IsMainThread() const;

    // Runs `work` now on the main thread; elsewhere queues it and, with
    // `wait`, blocks until the main thread has run it.
    void Run(std::function<void()> work, bool wait);

    // On the main thread: runs the work queued so far, in order, then the
    // timers that are due, and returns how many ran. Work queued meanwhile
    // waits for the next pump. Elsewhere it runs nothing and returns 0.
    size_t Pump();

    // Timers on the main thread, fired by Pump once the queue's clock has
    // reached them (so no sooner than the host's next turn). A repeating
    // timer that fell behind fires once and counts its next interval from
    // now. Id 0 is never given out.
    using TimerId = uint64_t;
    TimerId AddTimer(double seconds, bool repeats, std::function<void()> work);
    // Stops a timer; an unknown or already fired one-shot id does nothing.
    void CancelTimer(TimerId id);
    // The timer will still fire.
    bool IsTimerValid(TimerId id) const;
    // The queue's clock in seconds: a steady clock, or the installed one
    // (tests move time by hand). An empty function restores the steady one.
    double Now() const;
    void SetClock(std::function<double()> clock);

    // The process's queue.
    static MainThreadQueue& Get();

private:
    struct Timer {
        double m_Due = 0;
        double m_Interval = 0;
        bool m_Repeats = false;
        std::shared_ptr<std::function<void()>> m_Work;
    };

    double NowLocked() const;
    size_t FireDueTimers();

    struct Entry {
        std::function<void()> m_Work;
        // Set when a caller waits for the work; guarded by m_Lock.
        std::shared_ptr<bool> m_Done;
    };

    mutable std::mutex m_Lock;
    std::condition_variable m_Finished;
    std::deque<Entry> m_Entries;
    std::thread::id m_MainThread;
    std::map<TimerId, Timer> m_Timers;
    TimerId m_LastTimerId = 0;
    std::function<double()> m_Clock;
};

} // namespace qf
