// Tests of the fixed-point and exponent digit strings behind float printing.
#include "VNStdC/VNStdC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace VN::StdC;

namespace {

// Checks the digit strings that the fixed and exponent conversions produce before any point, sign
// or exponent is printed. Tables of cases drive the first two tests: each case gives a value and a
// digit count, and the loop compares the text, the position of the decimal point and the sign flag
// with literals. The other two tests cover infinity and NaN, and results longer than the buffer.
struct DigitsCase {
    double value;
    int digits;
    const char* expected;
    // Counts the digits in front of the decimal point; zero or a negative number puts the point
    // before the string.
    int decimalPosition;
    int sign;
};

TEST(VNStdCFloatDigits, FcvtRoundsHalfUpAndCarries)
{
    // In the carry case 999.999 to two places becomes 1000.00, so the string grows to "100000" and
    // the point moves from 3 to 4. Below one, the zeros after the point stay in the string: 0.05
    // to three places is "050" at position 0.
    const DigitsCase cases[] = {
        { 2.25, 1, "23", 1, 0 },
        { 0.7, 0, "1", 1, 0 },
        { 0.3, 0, "", 0, 0 },
        { 0.05, 3, "050", 0, 0 },
        { 999.999, 2, "100000", 4, 0 },
        { -0.001, 2, "00", 0, 0 }, // rounds to zero: no minus sign
        { -0.996, 2, "100", 1, 1 },
        { -2.25, 1, "23", 1, 1 },
        { 1.5, 6, "1500000", 1, 0 },
        { 0.0, 3, "000", 0, 0 },
        { 1234.125, 2, "123413", 4, 0 },
        { 0.1, 20, "10000000000000000000", 0, 0 }, // digits beyond 16 are zeros
        { 12.0, -3, "12", 2, 0 },                  // a negative count is taken as 0
    };
    for (const DigitsCase& c : cases) {
        char buffer[64];
        // No case expects -99, so an output the call fails to write shows up as a mismatch.
        int decimalPosition = -99;
        int sign = -99;
        EXPECT_EQ(FcvtBuf(c.value, c.digits, &decimalPosition, &sign, buffer), buffer);
        EXPECT_STREQ(buffer, c.expected) << c.value << " / " << c.digits;
        EXPECT_EQ(decimalPosition, c.decimalPosition) << c.value << " / " << c.digits;
        EXPECT_EQ(sign, c.sign) << c.value << " / " << c.digits;
    }
}

TEST(VNStdCFloatDigits, EcvtStartsAtTheFirstSignificantDigit)
{
    // Here the count means significant digits, and leading zeros go into the position: 0.00123 is
    // 0.123 times ten to the -2, hence "123" and -2. Rounding 9.99 to two digits gives "10" and
    // moves the position to 2.
    const DigitsCase cases[] = {
        { 0.00123, 3, "123", -2, 0 },
        { 9.99, 2, "10", 2, 0 },
        { 0.0999, 2, "10", 0, 0 },
        { 12345.0, 3, "123", 5, 0 },
        { 12355.0, 4, "1236", 5, 0 },
        { -2.5, 1, "3", 1, 1 },
        { 1.5, 20, "15000000000000000000", 1, 0 },
        { 0.0, 3, "000", 0, 0 },
        { 1e300, 5, "10000", 301, 0 },
        { 5e-324, 3, "494", -323, 0 },
    };
    for (const DigitsCase& c : cases) {
        char buffer[64];
        int decimalPosition = -99;
        int sign = -99;
        EcvtBuf(c.value, c.digits, &decimalPosition, &sign, buffer);
        EXPECT_STREQ(buffer, c.expected) << c.value << " / " << c.digits;
        EXPECT_EQ(decimalPosition, c.decimalPosition) << c.value << " / " << c.digits;
        EXPECT_EQ(sign, c.sign) << c.value << " / " << c.digits;
    }
}

TEST(VNStdCFloatDigits, InfinityAndNaNLeaveTheSignUnwritten)
{
    char buffer[64];
    int decimalPosition = -99;
    int sign = -99;
    FcvtBuf(-std::numeric_limits<double>::infinity(), 2, &decimalPosition, &sign, buffer);
    EXPECT_STREQ(buffer, "INF");
    EXPECT_EQ(decimalPosition, 0);
    // The infinity is negative, yet the flag keeps its start value, so a caller must find the sign
    // itself.
    EXPECT_EQ(sign, -99);
    EcvtBuf(std::nan(""), 2, &decimalPosition, &sign, buffer);
    EXPECT_STREQ(buffer, "NAN");
    EXPECT_EQ(sign, -99);
}

TEST(VNStdCFloatDigits, LongResultsStayInsideTheBuffer)
{
    // 71 integer digits and 2 more do not fit 64 bytes: the first 63 are kept.
    char buffer[80];
    // The filler makes a write past the 64th byte visible at index 64.
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    int decimalPosition = 0;
    int sign = 0;
    FcvtBuf(1e70, 2, &decimalPosition, &sign, buffer);
    EXPECT_EQ(std::string(buffer).size(), 63u);
    EXPECT_EQ(buffer[64], 'x');
    // Cutting the text does not change the position, which still describes the full number.
    EXPECT_EQ(decimalPosition, 71);

    char large[400];
    FcvtBufSized(1e70, 2, &decimalPosition, &sign, large, sizeof large);
    EXPECT_EQ(std::string(large).size(), 73u);
    EXPECT_EQ(large[0], '1');

    FcvtBufSized(std::numeric_limits<double>::max(), 1000, &decimalPosition, &sign, large, sizeof large);
    EXPECT_EQ(std::string(large).size(), sizeof large - 1);
    EXPECT_EQ(decimalPosition, 309);
    // A capacity of 10 leaves nine digits and the NUL.
    EcvtBufSized(1.5, 100000, &decimalPosition, &sign, large, 10);
    EXPECT_STREQ(large, "150000000");
}

} // namespace
