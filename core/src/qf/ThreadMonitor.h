// A lock with an integer condition on which threads wait for each other:
// waiting for one value and then setting another is one atomic step.
#pragma once

#include <cstdint>

namespace qf {

struct ThreadMonitorImpl;

class ThreadMonitor {
public:
    explicit ThreadMonitor(int32_t condition);
    ~ThreadMonitor();
    ThreadMonitor(const ThreadMonitor&) = delete;
    ThreadMonitor& operator=(const ThreadMonitor&) = delete;

    // Blocks until the condition equals `awaited`, then sets `next` and wakes
    // every waiting thread. No time-out.
    void Wait(int32_t awaited, int32_t next);
    // Wait without blocking: false, changing nothing, when the condition
    // differs or another thread holds the lock at this moment.
    bool Poll(int32_t awaited, int32_t next);
    // Sets the condition whatever it was and wakes every waiting thread.
    void Set(int32_t condition);

    // The condition now. Unlike Poll it waits for the lock, so it always
    // answers.
    int32_t Get();
    // Poll that waits for the lock but never for the condition: sets `next`
    // and returns true when the condition is `awaited`; false, changing
    // nothing, for any other condition.
    bool Change(int32_t awaited, int32_t next);
    // Blocks until the condition differs from `condition` or `milliseconds`
    // have passed (0 or less: not at all), and returns the condition then.
    int32_t WaitForChange(int32_t condition, int32_t milliseconds);

private:
    ThreadMonitorImpl* m_Impl;
};

} // namespace qf
