// Tests of integer text: I32toa and the StrtoU64 / StrtoI32 parser.
#include "VNStdC/VNStdC.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <string>

using namespace VN::StdC;

namespace {

// Pins down the integer writer and the two parsers with tables of literal cases. The first test
// covers signs and bases when writing, the second what the 32-bit parser returns and how far it
// reads, and the third the limits of the 64-bit range for both parsers, including errno. Their
// shared scan is exercised through the public calls.
TEST(VNStdCNumber, I32toaSignsOnlyInBaseTen)
{
    struct Case {
        int32_t value;
        int base;
        const char* expected;
    };
    // Base ten alone prints a minus sign; elsewhere -1 appears as 32 set bits, which is eight f
    // digits or, in octal, a 3 and ten 7s. 1295 is 35 * 36 + 35, hence "zz".
    const Case cases[] = {
        { 0, 10, "0" },         { -42, 10, "-42" },       { INT32_MIN, 10, "-2147483648" },
        { -1, 16, "ffffffff" }, { 255, 16, "ff" },        { 5, 2, "101" },
        { 1295, 36, "zz" },     { -1, 8, "37777777777" }, { 7, 1, "" },
        { 7, 37, "" },
    };
    for (const Case& c : cases) {
        char buffer[40];
        EXPECT_EQ(I32toa(c.value, buffer, c.base), buffer);
        EXPECT_STREQ(buffer, c.expected) << c.value << " base " << c.base;
    }
}

TEST(VNStdCNumber, ParsesSignsBasesAndStopsAtTheFirstNonDigit)
{
    struct Case {
        const char* text;
        int base;
        int32_t expected;
        // Offset of the end pointer from the start of the text; blanks and sign count once a digit
        // has been read.
        size_t consumed;
    };
    // "08" in base 0 selects octal, reads the 0 and stops at the 8. "0x" has no digit after its
    // prefix, so nothing is consumed.
    const Case cases[] = {
        { "  -0x1A", 0, -26, 7 },
        { "4294967297", 10, 1, 10 }, // the low 32 bits
        { "zz", 36, 1295, 2 },
        { "ZZ", 36, 1295, 2 },
        { "017", 0, 15, 3 },
        { "08", 0, 0, 1 },
        { "12abc", 10, 12, 2 },
        { "+7", 10, 7, 2 },
        { "\xa0\t 9", 10, 9, 4 },
        { "0X1f", 16, 31, 4 },
        { "101", 2, 5, 3 },
        { "", 10, 0, 0 },
        { "  -", 10, 0, 0 },
        { "0x", 16, 0, 0 },
        { "123", 37, 0, 0 },
        { "123", 1, 0, 0 },
        { "123", -2, 0, 0 },
    };
    for (const Case& c : cases) {
        char* end = nullptr;
        EXPECT_EQ(StrtoI32(c.text, &end, c.base), c.expected) << c.text;
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.consumed) << c.text;
    }
    // A null end pointer is allowed.
    EXPECT_EQ(StrtoI32("77", nullptr, 8), 63);
}

TEST(VNStdCNumber, OverflowSaturatesAndSetsERANGE)
{
    struct Case {
        const char* text;
        uint64_t unsignedResult;
        bool unsignedOverflow;
        int32_t signedResult; // the low 32 bits of the saturated 64-bit value
        bool signedOverflow;
    };
    // The cases sit on either side of each limit. 9223372036854775808 fits the unsigned parser but
    // saturates the signed one, whose low 32 bits are then -1.
    const Case cases[] = {
        { "18446744073709551615", UINT64_MAX, false, -1, true },
        { "18446744073709551616", UINT64_MAX, true, -1, true },
        { "-1", UINT64_MAX, false, -1, false },
        { "9223372036854775807", 9223372036854775807ull, false, -1, false },
        { "9223372036854775808", 9223372036854775808ull, false, -1, true },
        { "-9223372036854775808", 9223372036854775808ull, false, 0, false },
        { "-9223372036854775809", 9223372036854775807ull, false, 0, true },
        { "99999999999999999999999999", UINT64_MAX, true, -1, true },
    };
    for (const Case& c : cases) {
        char* end = nullptr;
        // The parsers set errno on overflow and do not clear it on success, so each call needs a
        // fresh start.
        errno = 0;
        EXPECT_EQ(StrtoU64(c.text, &end, 10), c.unsignedResult) << c.text;
        EXPECT_EQ(errno == ERANGE, c.unsignedOverflow) << c.text;
        EXPECT_EQ(*end, '\0') << "the whole number is consumed even on overflow: " << c.text;
        errno = 0;
        EXPECT_EQ(StrtoI32(c.text, &end, 10), c.signedResult) << c.text;
        EXPECT_EQ(errno == ERANGE, c.signedOverflow) << c.text;
    }
}

} // namespace
