// The window's frame pacing: the choice of pacer and the frame timer.
#include "platform/linux/host/FramePacer.h"

#include <thread>

namespace qf {

FramePacer::Mode FramePacer::Choose(bool headless, bool swapIntervalAccepted)
{
    if (headless)
        return Mode::kUnpaced;
    return swapIntervalAccepted ? Mode::kDisplay : Mode::kTimer;
}

FramePacer::Clock::time_point FramePacer::NextDeadline(std::optional<Clock::time_point> previous,
                                                       Clock::time_point now, Clock::duration interval)
{
    // A deadline missed by exactly one interval already restarts the cadence: with a 10 ms
    // interval and previous at 1000 ms, now at 1010 gives 1020, while now at 1009 gives 1010. The
    // result therefore lies after now for a positive interval.
    if (!previous || now - *previous >= interval)
        return now + interval;
    return *previous + interval;
}

void FramePacer::WaitForNextFrame()
{
    if (m_Mode != Mode::kTimer)
        return;
    Clock::time_point now = Clock::now();
    if (m_Deadline && now < *m_Deadline) {
        std::this_thread::sleep_until(*m_Deadline);
        // Read again because the sleep can overrun, and NextDeadline needs the real wake time.
        now = Clock::now();
    }
    m_Deadline = NextDeadline(m_Deadline, now, kTimerInterval);
}

} // namespace qf
