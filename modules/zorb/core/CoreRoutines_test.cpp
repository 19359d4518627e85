/*
 * Pins the helpers down with literal inputs and exact expected results, so that one changed
 * character in a mask, an encoding or a date stamp fails a check. The log test goes through the
 * debug switch and reads back captured console text, while the other tests call plain functions
 * and need no set-up.
 */
#include "zorb/core/CoreRoutines.h"

#include "ConsoleText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ZorbDebugLog, SecretsAreCutOutAndNothingIsWrittenWithDebugOff) {
    struct Case {
        const char* text;
        const char* logged;
    } cases[] = {
        {"getLatestUid?uid=7&password=hunter2&x=1", "getLatestUid?uid=7&x=1"},
        {"login?uid=7&password=hunter2", "login?uid=7"},
        {"login?password=a&uid=7", "login?uid=7"},
        {"login?password=a", "login"},
        // Every password parameter, not only the first.
        {"a?uid=1&password=p1&x=2&password=p2", "a?uid=1&x=2"},
        {"a?fbpassword=1&x=2", "a?fbpassword=1&x=2"},
        {R"({"user":"a","password":"x","y":1})", R"({"user":"a",,"y":1})"},
        {R"({"user":"a","password":"x"})", R"({"user":"a",)"},
        {R"({"authToken":"t","sessionKey":"k","passcode":"1","encryptedToken":"e","n":2})", R"({,,"n":2})"},
    };
    // Needed before the loop: with output off PRINT_LOG writes nothing, and each row would compare
    // against an empty text.
    zorb::SetDebugOutputEnabled(true);
    for (const Case& c : cases) {
        // A new capture per row, so that m_Text is compared with one line and not with those of
        // earlier rows too.
        zt::ConsoleText console;
        zorb::PRINT_LOG(c.text);
        EXPECT_EQ(console.m_Text, std::string("ZORB::") + c.logged + "\n") << c.text;
    }
    zorb::SetDebugOutputEnabled(false);
    zt::ConsoleText console;
    zorb::PrintLog("uid=1");
    EXPECT_EQ(console.m_Text, "");
}

TEST(ZorbCoders, PercentAndBase64CodingAsTheServicesExpect) {
    EXPECT_EQ(zorb::stringURLEncode("a b&c"), "a%20b%26c");
    EXPECT_EQ(zorb::stringURLEncode("a b&c", "&"), "a%20b&c");
    EXPECT_EQ(zorb::stringURLEncode("$+,/:;=?@#<>\"\n\t%"), "%24%2B%2C%2F%3A%3B%3D%3F%40%23%3C%3E%22%0A%09%25");
    EXPECT_EQ(zorb::stringURLEncode("1&x=2"), "1%26x%3D2");
    EXPECT_EQ(zorb::stringURLEncode("\xC3\xA9-_.~"), "%C3%A9-_.~");
    EXPECT_EQ(zorb::stringURLDecode("a%20b%26c%C3%A9"), "a b&c\xC3\xA9");
    // The byte 0xFF cannot occur in UTF-8, so the whole result is empty. A "%" without two hex
    // digits after it, as in the next check, is kept.
    EXPECT_EQ(zorb::stringURLDecode("%FF"), "");
    EXPECT_EQ(zorb::stringURLDecode("100%"), "100%");

    const zorb::Value::Bytes abc = {'a', 'b', 'c', 'd'};
    // "YWJj" gives "abc"; in "ZA==" Z counts 25 and A counts 0, so the last byte is 25 * 4 = 100,
    // which is 'd'.
    EXPECT_EQ(zorb::base64DataFromString("YWJj\r\nZA=="), abc);
    EXPECT_EQ(zorb::base64DataFromString("YW*Jj ZA"), abc);
    EXPECT_TRUE(zorb::base64DataFromString("").empty());
}

TEST(ZorbTextRoutines, AddressesSplitIntoParametersAndValuesIntoText) {
    zorb::Value parts = zorb::CoreParseUrlToDictionary("https://h/p?x=1&y");
    EXPECT_EQ(parts.TextOf("url"), "https://h/p");
    EXPECT_EQ(parts.TextOf("x"), "1");
    ASSERT_NE(parts.Find("y"), nullptr);
    EXPECT_EQ(parts.TextOf("y"), "");
    // Three entries: "url", "x" and the valueless "y", which is stored and not dropped.
    EXPECT_EQ(parts.Size(), 3u);

    EXPECT_EQ(zorb::removeSpaces("<12ab 34cd>"), "12ab34cd");
    zorb::Value number = zorb::Value::MakeNumber(42);
    EXPECT_EQ(zorb::CheckNullString(&number), "42");
    EXPECT_EQ(zorb::CheckNullString(nullptr), "");
    zorb::Value text = zorb::Value::MakeText(" 17abc");
    EXPECT_EQ(zorb::IntOf(&text), 17);
    zorb::Value huge = zorb::Value::MakeText("99999999999999");
    // A number too large for an int stops at the largest one and does not wrap.
    EXPECT_EQ(zorb::IntOf(&huge), 2147483647);
    EXPECT_TRUE(zorb::IsGlobalMessageType("velora_logo_dynamic"));
    EXPECT_FALSE(zorb::IsGlobalMessageType("velora_logo"));
}

TEST(ZorbDates, ServiceDatesReadInUtcAndStampsUseTheCalendarYear) {
    std::optional<std::time_t> date = zorb::GetDateFromConfluoDateTimeStr("2024-12-30T13:45Z");
    ASSERT_TRUE(date.has_value());
    // 20087 days of 86400 seconds, plus 49500 seconds for 13:45.
    EXPECT_EQ(*date, 1735566300);
    // The week-based year of this date is 2025; the stamp keeps 2024.
    EXPECT_EQ(zorb::GetUTCDateINStringFormat(date), "20241230_134500");
    EXPECT_EQ(zorb::GetUTCDateINStringFormat(std::nullopt), "");
    for (const char* bad : {"", "2024-12-30T13:45", "2024-13-01T00:00Z", "2024-04-31T00:00Z", "2024-12-30 13:45Z",
                            "2024-12-30T24:00Z"})
        EXPECT_FALSE(zorb::GetDateFromConfluoDateTimeStr(bad).has_value()) << bad;
}

} // namespace
