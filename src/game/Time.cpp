// The game's clock.
#include "game/Time.h"

#include <chrono>
#include <ctime>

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

namespace qf::app {

int64_t Time::GetTzOffset()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    std::tm utc {};
    localtime_r(&now, &local);
    gmtime_r(&now, &utc);
    // Both broken-down times read as UTC: their difference is the offset,
    // daylight saving included.
    return int64_t(timegm(&local)) - int64_t(timegm(&utc));
}

int64_t Time::GetStartOfWeekLocal() const
{
    constexpr int64_t kSecondsPerDay = 86400;
    const int64_t offset = GetTzOffset();
    const int64_t local = NowUTC() + offset;
    int64_t days = local / kSecondsPerDay;
    if (local % kSecondsPerDay < 0)
        --days;
    // Day 0 (1 January 1970) was a Thursday: Monday is 3 days before it.
    int64_t sinceMonday = (days + 3) % 7;
    if (sinceMonday < 0)
        sinceMonday += 7;
    return (days - sinceMonday) * kSecondsPerDay - offset;
}

} // namespace qf::app
