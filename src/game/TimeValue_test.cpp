// Tests of durations in milliseconds.
#include "game/TimeValue.h"

#include <gtest/gtest.h>

namespace {

using qf::app::Denomination;
using qf::app::TimeValue;

TEST(TimeValue, StoresMillisecondsAndDividesBackTruncating)
{
    struct Case {
        int m_Value;
        Denomination m_Unit;
        int64_t m_Milliseconds;
        int64_t m_Hours;
        int64_t m_Seconds;
    };
    const Case cases[] = {
        { 2, Denomination::kHours, 7'200'000, 2, 7'200 },
        { 1'500, Denomination::kMilliseconds, 1'500, 0, 1 },
        { -1'500, Denomination::kMilliseconds, -1'500, 0, -1 },
        { 90, Denomination::kSeconds, 90'000, 0, 90 },
        { -1, Denomination::kHours, -1, -1, -1 },
        { -1, Denomination::kSeconds, -1, -1, -1 },
        { 1'000'000, Denomination::kHours, 3'600'000'000'000LL, 1'000'000, 3'600'000'000LL },
    };
    for (const Case& c : cases) {
        const TimeValue value(c.m_Value, c.m_Unit);
        EXPECT_EQ(value.Get(Denomination::kMilliseconds), c.m_Milliseconds) << c.m_Value;
        EXPECT_EQ(value.Get(Denomination::kHours), c.m_Hours) << c.m_Value;
        EXPECT_EQ(value.Get(Denomination::kSeconds), c.m_Seconds) << c.m_Value;
    }
}

} // namespace
