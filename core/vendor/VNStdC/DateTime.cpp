// Calendar arithmetic of DateTime: breaking the count of seconds down into
// Gregorian fields and building it back up, and the wall-clock readers.
#include "VNStdC/DateTime.h"

#include <sys/time.h>
#include <ctime>

namespace VN::StdC {

namespace {

// Turns a count of seconds into calendar fields and back. GetFields and SetFields are the two
// directions; month and year steps go through both, while steps of fixed length add seconds
// directly. Day 0 is 31 December of year 0, so 1 January of year 1 starts at 86400 seconds. Days
// beyond a month's end are not rejected: SetFields sums them and the next GetFields shows the
// carried date. GetTimeOfDay stands apart and works on the C library's structures.
constexpr int64_t kDaysBeforeMonth[2][13] = {
    { 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365 },
    { 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366 },
};

// Parameters of Set that keep the current value.
constexpr uint32_t kKeep = 0xFFFFFFFFu;

// Years far beyond any calendar use are clamped so that the seconds cannot overflow.
constexpr int64_t kMaxYear = 200000000000;

// Rounds toward minus infinity, where C++ division truncates toward zero. For year 0,
// DaysBeforeYear divides -1 by 4 and needs -1, not 0, to count that year's leap day.
int64_t FloorDivide(int64_t a, int64_t b)
{
    const int64_t quotient = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}

bool IsLeapYear(int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days from day 0 to the last day of the year before `year`.
int64_t DaysBeforeYear(int64_t year)
{
    const int64_t y = year - 1;
    return 365 * y + FloorDivide(y, 4) - FloorDivide(y, 100) + FloorDivide(y, 400);
}

// The year holding day number `days`, day 1 being 1 January of year 1.
int64_t YearOfDay(int64_t days)
{
    const int64_t d = days - 1;
    const int64_t cycles400 = FloorDivide(d, 146097);
    int64_t rest = d - cycles400 * 146097;
    int64_t cycles100 = rest / 36524;
    // The last day of a 400-year cycle gives 4 here, because the extra leap day sits at the end.
    // For 31 December 2000, rest is 146096 and 146096 / 36524 is 4; without the cap the day would
    // fall in 2001. The cap on years below does the same for the last day of a leap year.
    if (cycles100 > 3)
        cycles100 = 3;
    rest -= cycles100 * 36524;
    const int64_t cycles4 = rest / 1461;
    rest -= cycles4 * 1461;
    int64_t years = rest / 365;
    if (years > 3)
        years = 3;
    return cycles400 * 400 + cycles100 * 100 + cycles4 * 4 + years + 1;
}

int64_t SaturatingAdd(int64_t a, int64_t b)
{
    int64_t sum;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? INT64_MAX : INT64_MIN;
    return sum;
}

int64_t SaturatingMultiply(int64_t a, int64_t b)
{
    int64_t product;
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
    return product;
}

} // namespace

DateTime::Fields DateTime::GetFields() const
{
    Fields fields;
    const int64_t days = m_Seconds / kSecondsPerDay;
    fields.m_Year = YearOfDay(days);
    const int64_t dayOfYear = days - DaysBeforeYear(fields.m_Year);
    const int64_t* before = kDaysBeforeMonth[IsLeapYear(fields.m_Year) ? 1 : 0];
    int64_t month = 1;
    // The day of the year counts from 1, and before[month] is the last day of that month. Day 60
    // stops at month 2 in a leap year, giving 29 February; in a common year it is past 59 and
    // gives 1 March.
    while (month < 12 && before[month] < dayOfYear)
        ++month;
    fields.m_Month = month;
    fields.m_Day = dayOfYear - before[month - 1];
    fields.m_Hour = (m_Seconds / 3600) % 24;
    fields.m_Minute = (m_Seconds / 60) % 60;
    fields.m_Second = m_Seconds % 60;
    return fields;
}

void DateTime::SetFields(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second)
{
    // The month must be 1 or more here. Month 14 of 2013 becomes February 2014, and month 24
    // becomes December of the next year. The carry comes first because the leap-year choice below
    // depends on the final year.
    if (month > 12) {
        year += (month - 1) / 12;
        month = (month - 1) % 12 + 1;
    }
    if (year < 0)
        year = 0;
    if (year > kMaxYear)
        year = kMaxYear;
    // 31 February 2013 adds up to day 62 of the year and so reads back as 3 March.
    const int64_t days = day + kDaysBeforeMonth[IsLeapYear(year) ? 1 : 0][month - 1] + DaysBeforeYear(year);
    m_Seconds = days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

void DateTime::Set(TimeFrame frame)
{
    const time_t now = time(nullptr);
    struct tm parts;
    const bool ok = frame == kTimeFrameUTC ? gmtime_r(&now, &parts) != nullptr : localtime_r(&now, &parts) != nullptr;
    if (!ok)
        return;
    Set(static_cast<uint32_t>(parts.tm_year + 1900), static_cast<uint32_t>(parts.tm_mon + 1),
        static_cast<uint32_t>(parts.tm_mday), static_cast<uint32_t>(parts.tm_hour),
        static_cast<uint32_t>(parts.tm_min), static_cast<uint32_t>(parts.tm_sec));
}

void DateTime::Set(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute, uint32_t second)
{
    const Fields current = GetFields();
    SetFields(year == 0 || year == kKeep ? current.m_Year : year, month == 0 || month == kKeep ? current.m_Month : month,
              day == 0 || day == kKeep ? current.m_Day : day, hour == kKeep ? current.m_Hour : hour,
              minute == kKeep ? current.m_Minute : minute, second == kKeep ? current.m_Second : second);
}

uint32_t DateTime::GetParameter(Parameter parameter) const
{
    const Fields fields = GetFields();
    int64_t result;
    switch (parameter) {
    case kYear: result = fields.m_Year; break;
    case kMonth: result = fields.m_Month; break;
    // Weeks are blocks of seven days counted from 1 January, whatever its weekday: day 74 gives 73
    // / 7 + 1 = 11.
    case kWeekOfYear: result = (GetParameter(kDayOfYear) - 1) / 7 + 1; break;
    case kWeekOfMonth: result = (fields.m_Day - 1) / 7 + 1; break;
    case kDayOfYear: result = fields.m_Day + kDaysBeforeMonth[IsLeapYear(fields.m_Year) ? 1 : 0][fields.m_Month - 1]; break;
    case kDayOfMonth: result = fields.m_Day; break;
    // Day 0 is a Sunday, so day 1 gives 2, a Monday.
    case kDayOfWeek: result = (m_Seconds / kSecondsPerDay) % 7 + 1; break;
    case kHour: result = fields.m_Hour; break;
    case kMinute: result = fields.m_Minute; break;
    case kSecond: result = fields.m_Second; break;
    default: result = 0; break;
    }
    return static_cast<uint32_t>(result);
}

void DateTime::MoveBy(int64_t seconds)
{
    m_Seconds = SaturatingAdd(m_Seconds, seconds);
}

void DateTime::SetParameter(Parameter parameter, int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    // Weeks, days of the year and weekdays are set by moving the whole value by this difference,
    // which keeps the time of day. Going from weekday 4 to 1 moves back three days.
    const int64_t change = static_cast<int64_t>(value) - static_cast<int64_t>(GetParameter(parameter));
    switch (parameter) {
    case kYear: Set(v, kKeep, kKeep, kKeep, kKeep, kKeep); break;
    case kMonth: Set(kKeep, v, kKeep, kKeep, kKeep, kKeep); break;
    case kDayOfMonth: Set(kKeep, kKeep, v, kKeep, kKeep, kKeep); break;
    case kHour: Set(kKeep, kKeep, kKeep, v, kKeep, kKeep); break;
    case kMinute: Set(kKeep, kKeep, kKeep, kKeep, v, kKeep); break;
    case kSecond: Set(kKeep, kKeep, kKeep, kKeep, kKeep, v); break;
    case kWeekOfYear:
    case kWeekOfMonth: MoveBy(change * kSecondsPerWeek); break;
    case kDayOfYear: MoveBy(change * kSecondsPerDay); break;
    case kDayOfWeek:
        if (value >= 1 && value <= 7)
            MoveBy(change * kSecondsPerDay);
        break;
    default: break;
    }
}

void DateTime::AddTime(Parameter parameter, int64_t amount)
{
    const Fields fields = GetFields();
    switch (parameter) {
    case kYear:
        SetFields(SaturatingAdd(fields.m_Year, amount), fields.m_Month, fields.m_Day, fields.m_Hour, fields.m_Minute,
                  fields.m_Second);
        break;
    case kMonth: {
        // Division truncates toward zero, so the remainder lies between -11 and 11 and one
        // correction brings the month into 1 to 12. June 2013 less 18 months gives year 2012 and
        // month 6 - 6 = 0, corrected to December 2011.
        int64_t year = SaturatingAdd(fields.m_Year, amount / 12);
        int64_t month = fields.m_Month + amount % 12;
        if (month > 12) {
            month -= 12;
            year += 1;
        } else if (month <= 0) {
            month += 12;
            year -= 1;
        }
        SetFields(year, month, fields.m_Day, fields.m_Hour, fields.m_Minute, fields.m_Second);
        break;
    }
    case kWeekOfYear:
    // A product too large for 64 bits stops at the limit instead of wrapping, so a huge negative
    // amount still ends at 0 below.
    case kWeekOfMonth: MoveBy(SaturatingMultiply(amount, kSecondsPerWeek)); break;
    case kDayOfYear:
    case kDayOfMonth:
    case kDayOfWeek: MoveBy(SaturatingMultiply(amount, kSecondsPerDay)); break;
    case kHour: MoveBy(SaturatingMultiply(amount, 3600)); break;
    case kMinute: MoveBy(SaturatingMultiply(amount, 60)); break;
    case kSecond: MoveBy(amount); break;
    default: return;
    }
    if (m_Seconds < 0)
        m_Seconds = 0;
}

int32_t DateTime::Compare(const DateTime& other, bool compareDates, bool compareTimes) const
{
    int64_t mine = m_Seconds;
    int64_t theirs = other.m_Seconds;
    if (compareDates && !compareTimes) {
        mine /= kSecondsPerDay;
        theirs /= kSecondsPerDay;
    } else if (compareTimes && !compareDates) {
        mine %= kSecondsPerDay;
        theirs %= kSecondsPerDay;
    }
    return mine < theirs ? -1 : (mine > theirs ? 1 : 0);
}

int GetTimeOfDay(struct timeval* time, struct timezone* zone, bool utc)
{
    struct timeval scratchTime;
    struct timezone scratchZone;
    if (!time)
        time = &scratchTime;
    if (!zone)
        zone = &scratchZone;
    const int result = gettimeofday(time, zone);
    if (result != 0)
        return result;
    // Linux leaves gettimeofday's zone empty, so it is filled from the C
    // library's own view of local time at that moment.
    const time_t now = time->tv_sec;
    struct tm local;
    if (localtime_r(&now, &local)) {
        zone->tz_dsttime = local.tm_isdst > 0 ? 1 : 0;
        // tm_gmtoff counts seconds east of UTC with daylight saving included, while tz_minuteswest
        // counts minutes west without it. An offset of 7200 gives -60 during daylight saving and
        // -120 otherwise.
        zone->tz_minuteswest = static_cast<int>(-(local.tm_gmtoff - (zone->tz_dsttime ? 3600 : 0)) / 60);
    }
    if (!utc) {
        // Puts the two parts together again: with -60 minutes and daylight saving, the clock gains
        // 3600 seconds and then another 3600.
        time->tv_sec -= static_cast<time_t>(zone->tz_minuteswest) * 60;
        if (zone->tz_dsttime)
            time->tv_sec += 3600;
    }
    return result;
}

} // namespace VN::StdC
