// GameTimer on the POSIX monotonic clock.
#include "qf/GameTimer.h"

#include <ctime>

namespace qf {

GameTimer::GameTimer()
{
    m_LastTime = GameTimer::GetTime();
}

int64_t GameTimer::GetTime() const
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace qf
