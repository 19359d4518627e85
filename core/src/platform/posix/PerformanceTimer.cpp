// PerformanceTimer on the POSIX monotonic clock.
#include "qf/PerformanceTimer.h"

#include <ctime>

namespace qf {

PerformanceTimer::PerformanceTimer()
{
    m_LastTime = PerformanceTimer::GetTime();
}

int64_t PerformanceTimer::GetTime() const
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

} // namespace qf
