// The game's clock.
#include "game/Time.h"

#include <chrono>

namespace qf::app {

Time Time::m_Time;

int64_t Time::NowUTC() const
{
    if (m_HasFixedNow.load())
        return m_FixedNow.load();
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(now).count() + m_ServerOffset.load();
}

void Time::SetFixedNowUTC(int64_t seconds)
{
    m_FixedNow.store(seconds);
    m_HasFixedNow.store(true);
}

} // namespace qf::app
