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

private:
    ThreadMonitorImpl* m_Impl;
};

} // namespace qf
