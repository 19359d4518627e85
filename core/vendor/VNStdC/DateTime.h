// A calendar date and time held as one count of seconds, with arithmetic on
// the proleptic Gregorian calendar and no time zone of its own.
#pragma once

#include <cstdint>

struct timeval;
struct timezone;

namespace VN::StdC {

class DateTime {
public:
    // The parameters that GetParameter, SetParameter and AddTime work on.
    enum Parameter : int32_t {
        kYear = 1,
        kMonth = 2,
        kWeekOfYear = 3,
        kWeekOfMonth = 4,
        kDayOfYear = 5,
        kDayOfMonth = 6,
        kDayOfWeek = 7, // 1 Sunday ... 7 Saturday
        kHour = 8,
        kMinute = 9,
        kSecond = 10,
    };

    // Which clock Set reads: universal time, or (any other value) the device's local time.
    enum TimeFrame : int32_t {
        kTimeFrameLocal = 0,
        kTimeFrameUTC = 1,
    };

    static constexpr int64_t kSecondsPerDay = 86400;
    static constexpr int64_t kSecondsPerWeek = 7 * kSecondsPerDay;

    explicit DateTime(int64_t seconds = 0) : m_Seconds(seconds) {}
    explicit DateTime(TimeFrame frame) { Set(frame); }

    int64_t GetSeconds() const { return m_Seconds; }

    // The current wall-clock time in `frame`.
    void Set(TimeFrame frame);
    // A year, month or day of 0 or 0xFFFFFFFF, and an hour, minute or second
    // of 0xFFFFFFFF, keep that part of the current value. Months above 12
    // carry into the year; days and times beyond their ranges simply carry.
    void Set(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute, uint32_t second);

    // 0 for an unknown parameter.
    uint32_t GetParameter(Parameter parameter) const;
    // Unknown parameters (and days of the week outside 1..7) change nothing.
    void SetParameter(Parameter parameter, int32_t value);
    // Moves the value by `amount` of the parameter; a result before the start becomes 0.
    void AddTime(Parameter parameter, int64_t amount);

    // -1, 0 or 1. Dates only compare day numbers, times only the time of
    // day; both or neither compare the whole values.
    int32_t Compare(const DateTime& other, bool compareDates, bool compareTimes) const;

private:
    struct Fields {
        int64_t m_Year;
        int64_t m_Month;
        int64_t m_Day;
        int64_t m_Hour;
        int64_t m_Minute;
        int64_t m_Second;
    };

    Fields GetFields() const;
    void SetFields(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second);
    void MoveBy(int64_t seconds);

    int64_t m_Seconds;
};

// gettimeofday, shifted to local time unless `utc`. Null arguments are
// replaced by scratch values. Returns gettimeofday's result.
int GetTimeOfDay(struct timeval* time, struct timezone* zone, bool utc);

} // namespace VN::StdC
