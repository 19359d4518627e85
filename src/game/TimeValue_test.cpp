// Tests of durations in milliseconds.
#include "game/TimeValue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using qf::app::Denomination;
using qf::app::TimeValue;

// Runs a table of durations through both ways of filling a value, the constructor and Set, and
// requires the two to be equal. Each row is read back in milliseconds, hours and seconds, and once
// through a unit number that has no name in the table. The last check pins the constant that marks
// an unset duration.
TEST(TimeValue, StoresMillisecondsAndDividesBackTruncating)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        int m_Value;
        Denomination m_Unit;
        int32_t m_Milliseconds;
        int m_Hours;
        int m_Seconds;
    };
    // Division cuts toward zero: 5'399'999 ms is one millisecond short of an hour and a half and
    // reads as 1 hour, and -1'500 ms reads as -1 second. An input of -1 stays -1 in the three
    // units instead of being scaled.
    const Case cases[] = {
        { 2, Denomination::kHours, 7'200'000, 2, 7'200 },
        { 5'399'999, Denomination::kMilliseconds, 5'399'999, 1, 5'399 },
        { -1'500, Denomination::kMilliseconds, -1'500, 0, -1 },
        { 90, Denomination::kSeconds, 90'000, 0, 90 },
        { -1, Denomination::kHours, -1, -1, -1 },
        { -1, Denomination::kSeconds, -1, -1, -1 },
        { -1, Denomination::kMilliseconds, -1, -1, -1 },
        { 42, Denomination(7), 42, 0, 0 },
        { 596, Denomination::kHours, 2'145'600'000, 596, 2'145'600 },
        // Beyond the 32-bit count a duration is held at its end.
        { 1'000'000, Denomination::kHours, kMax, 596, kMax / 1000 },
        { -1'000'000, Denomination::kHours, kMin, -596, kMin / 1000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Value);
        const TimeValue value(c.m_Value, c.m_Unit);
        EXPECT_EQ(value.GetMilliseconds(), c.m_Milliseconds);
        EXPECT_EQ(value.Get(Denomination::kMilliseconds), c.m_Milliseconds);
        EXPECT_EQ(value.Get(Denomination::kHours), c.m_Hours);
        EXPECT_EQ(value.Get(Denomination::kSeconds), c.m_Seconds);
        EXPECT_EQ(value.Get(Denomination(7)), c.m_Milliseconds) << "another unit reads the milliseconds";
        TimeValue set;
        set.Set(c.m_Value, c.m_Unit);
        EXPECT_EQ(set, value);
    }
    EXPECT_EQ(TimeValue::NotSet, -1);
}

} // namespace
