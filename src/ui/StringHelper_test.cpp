// Reading whole numbers from texts.
#include "ui/StringHelper.h"

#include <gtest/gtest.h>

namespace {

TEST(StringHelper, TryStringToIntAcceptsOnlyWholeDecimalTextsInThe32BitRange)
{
    struct Case {
        const char* m_Text;
        bool m_Parses;
        int m_Value;
    };
    const Case cases[] = {
        { "0", true, 0 },           { "42", true, 42 },
        { "-7", true, -7 },         { "+3", true, 3 },
        { "007", true, 7 },         { "2147483647", true, 2147483647 },
        { "-2147483648", true, -2147483647 - 1 },
        { "2147483648", false, 0 }, { "-2147483649", false, 0 },
        { "99999999999", false, 0 }, { "", false, 0 },
        { "-", false, 0 },          { " 1", false, 0 },
        { "1 ", false, 0 },         { "7.invalid", false, 0 },
        { "1e3", false, 0 },        { "0x10", false, 0 },
        { "notes", false, 0 },      { nullptr, false, 0 },
    };
    for (const Case& c : cases) {
        int value = 12345;
        EXPECT_EQ(qf::app::StringHelper::TryStringToInt(c.m_Text, value), c.m_Parses) << (c.m_Text ? c.m_Text : "null");
        EXPECT_EQ(value, c.m_Parses ? c.m_Value : 12345) << (c.m_Text ? c.m_Text : "null");
    }
    EXPECT_EQ(&qf::app::StringHelper::GetInstance(), &qf::app::StringHelper::GetInstance());
}

} // namespace
