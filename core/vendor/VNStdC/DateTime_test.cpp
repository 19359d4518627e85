// Tests of DateTime's calendar arithmetic and its wall-clock readers.
#include "VNStdC/DateTime.h"

#include "TestProcess.h"

#include <gtest/gtest.h>

#include <sys/time.h>
#include <cstdlib>
#include <ctime>
#include <string>

// The fixture sets the process's time zone.
ZT_EACH_TEST_ALONE(DateTimeInFixedZone);

using VN::StdC::DateTime;

namespace {

// Checks DateTime against fixed dates, the C library's calendar and the wall clock. Make builds a
// value from fields and ExpectFields reads fields back, so cases using both pass through both
// directions of the conversion. The zone test depends on the process's TZ variable, which its
// fixture sets before the body and restores after it.
DateTime Make(uint32_t year, uint32_t month, uint32_t day, uint32_t hour = 0, uint32_t minute = 0, uint32_t second = 0)
{
    DateTime date(0);
    date.Set(year, month, day, hour, minute, second);
    return date;
}

// dayOfYear counts from 1 and dayOfWeek runs from 1 for Sunday to 7 for Saturday, unlike the
// zero-based tm_yday and tm_wday.
struct Expected {
    uint32_t year, month, day, hour, minute, second, dayOfYear, dayOfWeek;
};

void ExpectFields(const DateTime& date, const Expected& e)
{
    EXPECT_EQ(date.GetParameter(DateTime::kYear), e.year);
    EXPECT_EQ(date.GetParameter(DateTime::kMonth), e.month);
    EXPECT_EQ(date.GetParameter(DateTime::kDayOfMonth), e.day);
    EXPECT_EQ(date.GetParameter(DateTime::kHour), e.hour);
    EXPECT_EQ(date.GetParameter(DateTime::kMinute), e.minute);
    EXPECT_EQ(date.GetParameter(DateTime::kSecond), e.second);
    EXPECT_EQ(date.GetParameter(DateTime::kDayOfYear), e.dayOfYear);
    EXPECT_EQ(date.GetParameter(DateTime::kDayOfWeek), e.dayOfWeek);
}

TEST(DateTime, CountsSecondsFromTheDayBeforeYearOne)
{
    EXPECT_EQ(Make(1, 1, 1).GetSeconds(), 86400);
    // 1 January 1970 is day 719163, and 719163 * 86400 = 62135683200. Dividing 719163 by 7 leaves
    // 4, which gives weekday 5.
    EXPECT_EQ(Make(1970, 1, 1).GetSeconds(), 62135683200);
    ExpectFields(DateTime(62135683200), { 1970, 1, 1, 0, 0, 0, 1, 5 }); // a Thursday
    ExpectFields(DateTime(86400), { 1, 1, 1, 0, 0, 0, 1, 2 });
}

TEST(DateTime, BreaksDownLeapDaysAndYearEnds)
{
    ExpectFields(Make(2012, 2, 29), { 2012, 2, 29, 0, 0, 0, 60, 4 });
    DateTime end = Make(2012, 12, 31, 23, 59, 59);
    ExpectFields(end, { 2012, 12, 31, 23, 59, 59, 366, 2 });
    end.AddTime(DateTime::kSecond, 1);
    ExpectFields(end, { 2013, 1, 1, 0, 0, 0, 1, 3 });
    // This is the last day of a 400-year cycle, where YearOfDay needs its cap on centuries.
    ExpectFields(Make(2000, 12, 31), { 2000, 12, 31, 0, 0, 0, 366, 1 });
    // 1900 is no leap year, so 1 March is day 60 and not 61.
    ExpectFields(Make(1900, 3, 1), { 1900, 3, 1, 0, 0, 0, 60, 5 });

    // The breakdown agrees with the C library's calendar over centuries.
    for (int64_t unix = -11644473600; unix < 7258118400; unix += 86400 * 397 + 3661) {
        // Each step of 397 days and 3661 seconds also shifts the time of day by 1:01:01, so the
        // samples from 1601 up to 2200 vary in every field.
        const time_t t = static_cast<time_t>(unix);
        struct tm parts;
        ASSERT_TRUE(gmtime_r(&t, &parts));
        const DateTime date(unix + 62135683200);
        ExpectFields(date, { uint32_t(parts.tm_year + 1900), uint32_t(parts.tm_mon + 1), uint32_t(parts.tm_mday),
                             uint32_t(parts.tm_hour), uint32_t(parts.tm_min), uint32_t(parts.tm_sec),
                             uint32_t(parts.tm_yday + 1), uint32_t(parts.tm_wday + 1) });
    }
}

TEST(DateTime, SetKeepsUnsetPartsAndCarriesOverflowingOnes)
{
    ExpectFields(Make(2013, 14, 1), { 2014, 2, 1, 0, 0, 0, 32, 7 });
    ExpectFields(Make(2013, 1, 32), { 2013, 2, 1, 0, 0, 0, 32, 6 });
    // 25 hours, 61 minutes and 61 seconds add up to 1 day, 2 hours, 2 minutes and 1 second.
    ExpectFields(Make(2013, 1, 1, 25, 61, 61), { 2013, 1, 2, 2, 2, 1, 2, 4 });

    DateTime date = Make(2013, 5, 17, 10, 20, 30);
    date.Set(0, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    ExpectFields(date, { 2013, 5, 17, 10, 20, 30, 137, 6 });
    date.Set(0, 0, 0, 0, 0, 0); // zero hours, minutes and seconds are values, not "keep"
    ExpectFields(date, { 2013, 5, 17, 0, 0, 0, 137, 6 });
}

TEST(DateTime, GetAndSetParameters)
{
    DateTime date = Make(2013, 3, 15, 8, 30, 0); // a Friday
    // 15 March is day 74, in the eleventh block of seven days; the 15th also opens the third block
    // of its month.
    EXPECT_EQ(date.GetParameter(DateTime::kWeekOfYear), 11u);
    EXPECT_EQ(date.GetParameter(DateTime::kWeekOfMonth), 3u);
    EXPECT_EQ(date.GetParameter(static_cast<DateTime::Parameter>(11)), 0u);
    EXPECT_EQ(date.GetParameter(static_cast<DateTime::Parameter>(0)), 0u);

    // The year is set first because 29 February needs 2012; under 2013 it would carry to 1 March.
    date.SetParameter(DateTime::kYear, 2012);
    date.SetParameter(DateTime::kMonth, 2);
    date.SetParameter(DateTime::kDayOfMonth, 29);
    date.SetParameter(DateTime::kHour, 23);
    ExpectFields(date, { 2012, 2, 29, 23, 30, 0, 60, 4 });

    date.SetParameter(DateTime::kDayOfWeek, 1); // back to the Sunday of that week
    ExpectFields(date, { 2012, 2, 26, 23, 30, 0, 57, 1 });
    const int64_t before = date.GetSeconds();
    date.SetParameter(DateTime::kDayOfWeek, 8);
    date.SetParameter(static_cast<DateTime::Parameter>(42), 1);
    EXPECT_EQ(date.GetSeconds(), before);

    // From day 57 this moves back 56 days with the time kept; week 3 then adds two weeks.
    date.SetParameter(DateTime::kDayOfYear, 1);
    ExpectFields(date, { 2012, 1, 1, 23, 30, 0, 1, 1 });
    date.SetParameter(DateTime::kWeekOfYear, 3);
    ExpectFields(date, { 2012, 1, 15, 23, 30, 0, 15, 1 });
}

TEST(DateTime, AddTimeMovesByCalendarUnits)
{
    DateTime date = Make(2013, 1, 31);
    date.AddTime(DateTime::kMonth, -1);
    ExpectFields(date, { 2012, 12, 31, 0, 0, 0, 366, 2 });

    date = Make(2013, 1, 31);
    date.AddTime(DateTime::kMonth, 1); // 31 February carries into March
    ExpectFields(date, { 2013, 3, 3, 0, 0, 0, 62, 1 });

    date = Make(2013, 6, 15);
    date.AddTime(DateTime::kMonth, -18);
    ExpectFields(date, { 2011, 12, 15, 0, 0, 0, 349, 5 });
    // The steps lead to 15 December 2013, the 22nd, the 23rd, 01:00 on the 24th, and 61 minutes
    // back to 23:59 on the 23rd.
    date.AddTime(DateTime::kYear, 2);
    date.AddTime(DateTime::kWeekOfMonth, 1);
    date.AddTime(DateTime::kDayOfWeek, 1);
    date.AddTime(DateTime::kHour, 25);
    date.AddTime(DateTime::kMinute, -61);
    ExpectFields(date, { 2013, 12, 23, 23, 59, 0, 357, 2 });

    // The system's conversion of POSIX time: seconds since 1970, then 1970 years on.
    DateTime posix(86400 * 10);
    // Ten days of seconds already read as 10 January of year 1, so 1970 years more give 10 January
    // 1971.
    posix.AddTime(DateTime::kYear, 1970);
    ExpectFields(posix, { 1971, 1, 10, 0, 0, 0, 10, 1 });
}

TEST(DateTime, AddTimeNeverGoesBelowZero)
{
    // The extreme amounts also exercise the overflow paths: INT64_MIN days must stop at the limit
    // rather than wrap, and -5000 years stops at year 0 before the negative count becomes 0.
    const struct {
        DateTime::Parameter parameter;
        int64_t amount;
    } cases[] = {
        { DateTime::kSecond, -1000000000000 },
        { DateTime::kDayOfYear, INT64_MIN },
        { DateTime::kWeekOfYear, INT64_MIN / 2 },
        { DateTime::kYear, -5000 },
        { DateTime::kMonth, INT64_MIN },
    };
    for (const auto& c : cases) {
        DateTime date = Make(2013, 1, 1);
        date.AddTime(c.parameter, c.amount);
        EXPECT_EQ(date.GetSeconds(), 0) << c.parameter;
    }
    DateTime far = Make(2013, 1, 1);
    far.AddTime(DateTime::kSecond, INT64_MAX);
    EXPECT_EQ(far.GetSeconds(), INT64_MAX);
}

TEST(DateTime, CompareDatesTimesOrBoth)
{
    const DateTime ten = Make(2013, 1, 1, 10);
    const DateTime nine = Make(2013, 1, 1, 9);
    const DateTime nextDay = Make(2013, 1, 2, 8);
    EXPECT_EQ(ten.Compare(nine, true, false), 0);
    EXPECT_EQ(ten.Compare(nine, false, true), 1);
    EXPECT_EQ(ten.Compare(nine, true, true), 1);
    EXPECT_EQ(ten.Compare(nine, false, false), 1);
    EXPECT_EQ(ten.Compare(nextDay, true, false), -1);
    // Only the time of day counts here, so 10:00 is later than 08:00 of the next day.
    EXPECT_EQ(ten.Compare(nextDay, false, true), 1);
    EXPECT_EQ(ten.Compare(ten, true, true), 0);
}

// Sets the process's time zone for one test and puts the old one back.
class DateTimeInFixedZone : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The text is copied before setenv runs, since that call may invalidate the pointer from
        // getenv.
        const char* old = std::getenv("TZ");
        m_HadZone = old != nullptr;
        if (old)
            m_OldZone = old;
        setenv("TZ", "<+02>-2", 1); // two hours east of UTC, no daylight saving
        // localtime_r need not reread TZ by itself, so the change is applied explicitly; TearDown
        // does the same after restoring.
        tzset();
    }
    void TearDown() override
    {
        if (m_HadZone)
            setenv("TZ", m_OldZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Tells an unset TZ from an empty one, so that TearDown can unset it again.
    bool m_HadZone = false;
    std::string m_OldZone;
};

TEST_F(DateTimeInFixedZone, LocalFramesAreShiftedByTheZone)
{
    // The clock may tick between the two readings: allow a few seconds.
    const DateTime utc(DateTime::kTimeFrameUTC);
    const DateTime local(DateTime::kTimeFrameLocal);
    EXPECT_NEAR(static_cast<double>(local.GetSeconds() - utc.GetSeconds()), 7200.0, 5.0);
    EXPECT_NEAR(static_cast<double>(utc.GetSeconds() - 62135683200), static_cast<double>(time(nullptr)), 5.0);

    struct timeval utcTime;
    struct timeval localTime;
    struct timezone zone;
    ASSERT_EQ(VN::StdC::GetTimeOfDay(&utcTime, nullptr, true), 0);
    ASSERT_EQ(VN::StdC::GetTimeOfDay(&localTime, &zone, false), 0);
    // tz_minuteswest is positive to the west, so two hours east is -120.
    EXPECT_EQ(zone.tz_minuteswest, -120);
    EXPECT_NEAR(static_cast<double>(localTime.tv_sec - utcTime.tv_sec), 7200.0, 5.0);
    EXPECT_EQ(VN::StdC::GetTimeOfDay(nullptr, nullptr, false), 0);
}

} // namespace
