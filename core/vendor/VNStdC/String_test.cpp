// Tests of the portable string routines and the 32/16-bit to UTF-8 copies.
#include "VNStdC/VNStdC.h"

#include <gtest/gtest.h>

#include <string>

using namespace VN::StdC;

namespace {

TEST(VNStdCString, ComparesAsUnsignedBytesAndFindsCharacters)
{
    EXPECT_EQ(Strlen(""), 0u);
    EXPECT_EQ(Strlen("abc"), 3u);

    EXPECT_EQ(Strcmp("abc", "abc"), 0);
    EXPECT_EQ(Strcmp("abd", "abc"), 1);
    EXPECT_EQ(Strcmp("ab", "abc"), -'c');
    // 0xFF sorts after 'a' because bytes compare unsigned.
    EXPECT_EQ(Strcmp("\xff", "a"), 0xFF - 'a');

    const char* text = "a,b;c";
    EXPECT_EQ(Strchr(text, ';'), text + 3);
    EXPECT_EQ(Strchr(text, 0), text + 5);
    EXPECT_EQ(Strchr(text, 'z'), nullptr);
    EXPECT_EQ(Strpbrk(text, ";,"), text + 1);
    EXPECT_EQ(Strpbrk(text, "xyz"), nullptr);
    EXPECT_EQ(Strpbrk(text, ""), nullptr);
}

TEST(VNStdCString, StrncpyFillsWithNulsButAddsNoneWhenFull)
{
    char buffer[6];
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    Strncpy(buffer, "ab", 5);
    EXPECT_EQ(std::string(buffer, 6), std::string("ab\0\0\0x", 6));

    std::fill(std::begin(buffer), std::end(buffer), 'x');
    Strncpy(buffer, "abcdefgh", 3);
    EXPECT_EQ(std::string(buffer, 6), "abcxxx");
}

TEST(VNStdCString, MemcmpComparesSignedBytes)
{
    EXPECT_EQ(Memcmp("abc", "abc", 3), 0);
    EXPECT_EQ(Memcmp("abc", "abd", 2), 0);
    EXPECT_EQ(Memcmp("abc", "abd", 3), -1);
    // 0x80 is -128 as a signed byte, so it sorts before 0x01.
    EXPECT_EQ(Memcmp("\x80", "\x01", 1), -1);
    EXPECT_EQ(Memcmp("b", "a", 1), 1);
}

TEST(VNStdCString, Strlcpy32EncodesEachRangeAndMeasures)
{
    struct Case {
        std::wstring text;
        std::string expected;
    };
    const Case cases[] = {
        { L"A", "A" },
        { std::wstring(1, wchar_t(0x7FF)), "\xdf\xbf" },
        { std::wstring(1, wchar_t(0x20AC)), "\xe2\x82\xac" },
        { std::wstring(1, wchar_t(0x1F600)), "\xf0\x9f\x98\x80" },
        { std::wstring(1, wchar_t(0x1FFFFF)), "\xf7\xbf\xbf\xbf" },
        { std::wstring(1, wchar_t(0x200000)), "\xef\xbf\xbd" },
        { std::wstring(1, wchar_t(-5)), "\xef\xbf\xbd" },
    };
    for (const Case& c : cases) {
        char buffer[16];
        EXPECT_EQ(Strlcpy(buffer, c.text.c_str(), sizeof buffer, c.text.size()), c.expected.size());
        EXPECT_EQ(std::string(buffer), c.expected);
        EXPECT_EQ(Strlcpy(nullptr, c.text.c_str(), 0, c.text.size()), c.expected.size());
    }
}

TEST(VNStdCString, Strlcpy32StoresOnlyWholeCharactersThatLeaveRoomForTheNul)
{
    const wchar_t text[] = { L'a', 0x20AC, L'b', 0 };
    char buffer[8];

    // "a" + euro needs 4 bytes: with capacity 4 the NUL would not fit.
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    EXPECT_EQ(Strlcpy(buffer, text, 4, 3), 5u);
    EXPECT_STREQ(buffer, "a");
    // Once a character does not fit, a later smaller one is not stored either.
    EXPECT_EQ(Strlcpy(buffer, text, 3, 3), 5u);
    EXPECT_STREQ(buffer, "a");

    EXPECT_EQ(Strlcpy(buffer, text, 5, 3), 5u);
    EXPECT_STREQ(buffer, "a\xe2\x82\xac");

    // The count limits the characters, and a 0 character ends the text early.
    EXPECT_EQ(Strlcpy(buffer, text, sizeof buffer, 1), 1u);
    EXPECT_STREQ(buffer, "a");
    EXPECT_EQ(Strlcpy(buffer, text, sizeof buffer, 100), 5u);

    // Capacity 0 writes nothing at all.
    buffer[0] = 'x';
    EXPECT_EQ(Strlcpy(buffer, text, 0, 3), 5u);
    EXPECT_EQ(buffer[0], 'x');
}

TEST(VNStdCString, Strlcpy16EncodesEachUnitOnItsOwn)
{
    const char16_t text[] = { u'a', 0x00E9, 0xD83D, 0xDE00, 0 };
    char buffer[16];
    EXPECT_EQ(Strlcpy(buffer, text, sizeof buffer, 10), 1u + 2u + 3u + 3u);
    EXPECT_STREQ(buffer, "a\xc3\xa9\xed\xa0\xbd\xed\xb8\x80");
}

} // namespace
