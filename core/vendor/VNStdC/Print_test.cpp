// Tests of Snprintf / Vsnprintf: the conversions, the cut of overlong output
// at UTF-8 boundaries, and conversions that are printed as written.
#include "VNStdC/VNStdC.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

using namespace VN::StdC;

namespace {

// Prints through Vsnprintf and Snprintf and compares the text and returned lengths with literals
// or with the platform's own vsnprintf. Print measures with a null buffer, allocates that length
// plus the NUL, prints again and requires both passes to return the same length. PRINT_CASE
// entries are printed while their table is built and compared afterwards by Check. The two
// agreement tests assemble formats from flags, widths and precisions and skip inputs on which the
// libraries are expected to differ. The truncation tests call Snprintf directly, because they need
// a capacity smaller than the output.
std::string Print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list measure;
    // The measuring pass gets its own copy, because a va_list that a callee has read from cannot
    // be read again from the start.
    va_copy(measure, args);
    const int length = Vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // The extra byte is for the NUL: "%5d" of 42 measures 5 and gets 6 bytes. A length of -1 gives
    // an empty string, so the second pass runs with capacity 0.
    std::string text(length < 0 ? 0 : static_cast<size_t>(length) + 1, '\0');
    const int stored = Vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    EXPECT_EQ(stored, length) << format;
    // Drops the byte that held the NUL, which would otherwise count as part of the string and
    // break every comparison.
    text.resize(length < 0 ? 0 : static_cast<size_t>(length));
    return text;
}

// Supplies the reference text from the platform's library. Output beyond 511 characters would be
// cut silently, so formats passed here must stay short; the widest field used in this code is 30.
std::string CPrint(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// The text is owned by the entry, since it is printed when the table is built and checked only
// later; `call` is kept for the failure message.
struct Case {
    const char* call;
    std::string actual;
    const char* expected;
};
// The expected text comes first so that the remaining arguments can be used twice: as source text
// for the message and as the real call to Print.
#define PRINT_CASE(expected, ...) Case{ #__VA_ARGS__, Print(__VA_ARGS__), expected }

// A mismatch does not stop the loop, so one run reports all the wrong entries of a table.
void Check(const std::vector<Case>& cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.call;
}

// A negative '*' width acts as the '-' flag plus its absolute value, so -4 with "ab" gives "ab  ".
// Zero fill applies to numbers only: "%05s" still pads with blanks. The negative '*' precision
// differs from C, where it counts as absent and 0 would print as "0".
TEST(VNStdCPrint, IntegersCharactersAndStrings)
{
    Check({
        PRINT_CASE("   42", "%5d", 42),
        PRINT_CASE("42   |", "%-5d|", 42),
        PRINT_CASE("-0042", "%05d", -42),
        PRINT_CASE("", "%.0d", 0),
        PRINT_CASE("     ", "%5.0d", 0),
        PRINT_CASE("0xff", "%#x", 255),
        PRINT_CASE("0XFF", "%#X", 255),
        PRINT_CASE("101", "%b", 5),
        PRINT_CASE("0b101", "%#b", 5),
        PRINT_CASE("   007", "%06.3d", 7), // a precision turns zero fill off
        PRINT_CASE("+7  7", "%+d % d", 7, 7),
        PRINT_CASE("7", "%+u", 7u),
        PRINT_CASE("-2147483648", "%d", INT_MIN),
        PRINT_CASE("%", "%%"),
        PRINT_CASE("a  |", "%-3c|", 'a'),
        PRINT_CASE("(null)", "%s", static_cast<const char*>(nullptr)),
        PRINT_CASE("ab", "%.2s", "abc"),
        PRINT_CASE("ab", "%.2s", "ab"),
        PRINT_CASE("   ab", "%05s", "ab"),
        PRINT_CASE("  ab|", "%*s|", 4, "ab"),
        PRINT_CASE("ab  |", "%*s|", -4, "ab"),
        PRINT_CASE("", "%.*d", -1, 0), // a negative precision counts as 0
    });
}

// C drops the 0x before a zero value, but here it stays, even when precision 0 leaves no digits
// after it. For octal, '#' only guarantees a leading 0, so 8 gives "010" and 0 gives a single "0".
// The width includes the prefix: "%#06x" has four places left for 0007.
TEST(VNStdCPrint, AlternativeFormShowsItsPrefixBeforeZero)
{
    Check({
        PRINT_CASE("0x0", "%#x", 0),
        PRINT_CASE("0x", "%#.0x", 0),
        PRINT_CASE("0b0", "%#b", 0),
        PRINT_CASE("0", "%#o", 0),
        PRINT_CASE("0", "%#.0o", 0),
        PRINT_CASE("010", "%#o", 8),
        PRINT_CASE("0x0007", "%#06x", 7),
    });
}

// Short modifiers keep only the low bits of the promoted int: 300 - 256 = 44 and 70000 - 65536 =
// 4464, while -1 read as unsigned gives 255 and 65535. In hexadecimal, 2^100 is a 1 followed by 25
// zeros.
TEST(VNStdCPrint, LengthModifiers)
{
    // The cast must come before the shift, because shifting a plain int by 100 bits is undefined.
    const __int128 huge = -(static_cast<__int128>(1) << 100);
    Check({
        PRINT_CASE("44 4464", "%hhd %hd", 300, 70000),
        PRINT_CASE("44 4464", "%I8d %I16d", 300, 70000),
        PRINT_CASE("255 65535", "%hhu %hu", -1, -1),
        PRINT_CASE("-5 -5", "%qd %I64d", -5LL, -5LL),
        PRINT_CASE("-9223372036854775808", "%lld", LLONG_MIN),
        PRINT_CASE("18446744073709551615", "%llu", ULLONG_MAX),
        PRINT_CASE("-7 9 -3 7", "%jd %zu %td %I32d", intmax_t(-7), size_t(9), ptrdiff_t(-3), 7),
        PRINT_CASE("-1267650600228229401496703205376", "%I128d", huge),
        PRINT_CASE("10000000000000000000000000", "%I128x", static_cast<unsigned __int128>(1) << 100),
        PRINT_CASE("2.50", "%.2Lf", 2.5L),
    });
}

// Runs 12 flag sets, 4 widths, 5 precisions, 6 conversions, 12 values and 3 length modifiers
// against each other, 51840 combinations before the skipped ones.
TEST(VNStdCPrint, IntegerConversionsAgreeWithTheCLibrary)
{
    const char* flagSets[] = { "", "-", "+", " ", "#", "0", "-+", "+0", " 0", "#0", "-#", "+ " };
    const char* widths[] = { "", "1", "8", "25" };
    const char* precisions[] = { "", ".0", ".1", ".5", ".22" };
    const char conversions[] = { 'd', 'i', 'u', 'o', 'x', 'X' };
    const long long values[] = { 0, 1, -1, 7, 42, -42, 255, 65535, INT_MAX, INT_MIN, LLONG_MAX, LLONG_MIN };
    int mismatches = 0;
    for (const char* flags : flagSets)
        for (const char* width : widths)
            for (const char* precision : precisions)
                for (char conversion : conversions)
                    for (long long value : values) {
                        // '#' before zero is one of the places where this library differs.
                        const bool alternative = std::string(flags).find('#') != std::string::npos;
                        // The variadic argument must have the type the conversion reads, so the
                        // variants without "ll" need a real int. Narrowing changes some values:
                        // LLONG_MAX becomes -1 and LLONG_MIN becomes 0.
                        const int narrow = static_cast<int>(value);
                        // Whether a value counts as zero depends on the bits the modifier keeps:
                        // INT_MIN is not zero as an int, but its low byte is, so "%#hhx" prints it
                        // as zero and must be skipped.
                        const struct {
                            const char* modifier;
                            long long argument;
                            bool isZero;
                        } variants[] = {
                            { "", narrow, narrow == 0 },
                            { "ll", value, value == 0 },
                            { "hh", narrow, static_cast<unsigned char>(narrow) == 0 },
                        };
                        for (const auto& variant : variants) {
                            if (alternative && variant.isZero)
                                continue;
                            const std::string format =
                                std::string("%") + flags + width + precision + variant.modifier + conversion;
                            // `argument` is a long long in each variant, so only "ll" may pass it
                            // on; the others pass `narrow`.
                            const std::string mine = variant.modifier[0] == 'l' ? Print(format.c_str(), variant.argument)
                                                                               : Print(format.c_str(), narrow);
                            const std::string theirs = variant.modifier[0] == 'l'
                                                           ? CPrint(format.c_str(), variant.argument)
                                                           : CPrint(format.c_str(), narrow);
                            // Only the first five differences are written out, but the count goes
                            // on for the final check.
                            if (mine != theirs && ++mismatches <= 5)
                                ADD_FAILURE() << format << " of " << value << ": " << mine << " != " << theirs;
                        }
                    }
    EXPECT_EQ(mismatches, 0);

    // 0xE9 is not a complete UTF-8 character on its own; %c has to write it as that single byte.
    for (const char* format : { "%c", "%5c", "%-5c|", "%05c" })
        for (int c : { int('a'), int(' '), 0x7E, 0xE9 })
            EXPECT_EQ(Print(format, c), CPrint(format, c)) << format << " " << c;
    // Width counts bytes, not characters: the last text has four characters in five bytes, so
    // "%8s" puts three blanks before it.
    for (const char* format : { "%s", "%8s", "%-8s|", "%.3s", "%8.2s", "%-8.0s|", "%08s" })
        for (const char* text : { "", "ab", "hello world", "caf\xc3\xa9" })
            EXPECT_EQ(Print(format, text), CPrint(format, text)) << format << " " << text;
}

// True when `value` printed with `format` (an 'f' or 'e' conversion with
// `precision`) would have to round a tie: the exact digits after the cut
// are a 5 and nothing more.
bool IsTie(double value, char conversion, int precision)
{
    char exact[512];
    // 80 decimals show the tested values in full, so nothing has been rounded before the digits
    // are examined; 99999.96875, for instance, needs only five.
    std::snprintf(exact, sizeof exact, conversion == 'f' ? "%.80f" : "%.80e", value);
    std::string digits(exact);
    const size_t point = digits.find('.');
    // In the 'e' form the fraction ends at the exponent, whose digits must not be taken for part
    // of it.
    const size_t end = conversion == 'f' ? digits.size() : digits.find('e');
    // Keeps the digits that the precision would cut off. For 0.25 with precision 1 that is a 5
    // followed by zeros, which the loop below strips, so it is a tie; with precision 2 nothing but
    // zeros is left.
    std::string rest = digits.substr(point + 1 + static_cast<size_t>(precision), end - point - 1 - static_cast<size_t>(precision));
    while (!rest.empty() && rest.back() == '0')
        rest.pop_back();
    return rest == "5";
}

// The values are sums of powers of two with short decimal forms, so both libraries must produce
// the same digits unless a tie is rounded. Besides ties, -0.0625 with "%.0f" is left out, because
// C prints "-0" for it.
TEST(VNStdCPrint, FloatsExactInBinaryAgreeWithTheCLibrary)
{
    const double values[] = { 0.0, 1.5, -1.5, 1234.125, 0.25, -0.0625, 8.5, 100.0, 0.75, 99999.96875, 123456789.0, 9.5e13 + 0.5 };
    const char* flagSets[] = { "", "-", "+", " ", "0", "#", "+0" };
    const char* widths[] = { "", "12", "30" };
    const int precisions[] = { -1, 0, 1, 2, 3, 6, 10 };
    int mismatches = 0;
    for (double value : values)
        for (char conversion : { 'f', 'e', 'E' })
            for (const char* flags : flagSets)
                for (const char* width : widths)
                    for (int precision : precisions) {
                        // -1 stands for a format without a precision, for which printf uses 6. 'E'
                        // is checked as 'e', since the digits are the same and IsTie looks for a
                        // lower-case exponent mark.
                        if (IsTie(value, conversion == 'f' ? 'f' : 'e', precision < 0 ? 6 : precision))
                            continue;
                        // A negative value that rounds to zero prints without its sign here.
                        if (value < 0 && conversion == 'f' && std::fabs(value) < 0.5 * std::pow(10.0, -(precision < 0 ? 6 : precision)))
                            continue;
                        std::string format = std::string("%") + flags + width;
                        if (precision >= 0)
                            format += "." + std::to_string(precision);
                        format += conversion;
                        if (Print(format.c_str(), value) != CPrint(format.c_str(), value) && ++mismatches <= 5)
                            ADD_FAILURE() << format << " of " << value << ": " << Print(format.c_str(), value)
                                          << " != " << CPrint(format.c_str(), value);
                    }
    EXPECT_EQ(mismatches, 0);
}

// 2.25 and 2.5 are exact in binary, so they are true ties and go up. %g uses the fixed form for
// decimal exponents from -4 to below the precision: 100000 has exponent 5 and stays fixed, 1e6 has
// 6 and does not. 9.9999995 rounds to 10.0000 at six digits and then loses its trailing zeros. %a
// gives decimal text here, not C's hexadecimal form.
TEST(VNStdCPrint, FloatsRoundHalfUpAndFollowTheGeneralRule)
{
    Check({
        PRINT_CASE("1.500000", "%f", 1.5),
        PRINT_CASE("0.100000", "%f", 0.1),
        PRINT_CASE("-0.500000", "%f", -0.5),
        PRINT_CASE("2.3", "%.1f", 2.25),
        PRINT_CASE("3", "%.0f", 2.5),
        PRINT_CASE("2.3e+00", "%.1e", 2.25),
        PRINT_CASE("0.00", "%.2f", -0.001), // rounds to zero without a sign
        PRINT_CASE("1.", "%#.0f", 1.0),
        PRINT_CASE("1.234500e+300", "%e", 1.2345e300),
        PRINT_CASE("1.000000e-310", "%e", 1e-310),
        PRINT_CASE("100000 1e+06 0.0001 1e-05", "%g %g %g %g", 100000.0, 1e6, 0.0001, 1e-5),
        PRINT_CASE("0 1.5 1.50000 3", "%g %g %#g %.0g", 0.0, 1.5, 1.5, 2.5),
        PRINT_CASE("1.23457e+08 1.235E-07", "%g %.4G", 123456789.0, 1.23456e-7),
        PRINT_CASE("10", "%g", 9.9999995),
        PRINT_CASE("1.5 1E-10", "%a %A", 1.5, 1e-10),
    });
}

// The case of the word follows the case of the conversion. Sign flags and width still apply, even
// to NaN, but the '0' flag does not: "%05.2f" pads "inf" with blanks.
TEST(VNStdCPrint, InfinityAndNaNPrintAsWords)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Check({
        PRINT_CASE("inf -inf nan", "%f %f %f", inf, -inf, nan),
        PRINT_CASE("INF -INF NAN", "%F %E %G", inf, -inf, nan),
        PRINT_CASE("  inf|-inf  |", "%05.2f|%-6e|", inf, -inf),
        PRINT_CASE("+inf  nan", "%+g % f", inf, nan),
    });
}

// %p writes bare lower-case hexadecimal digits, and "0" for null, so a caller who wants 0x puts it
// in the format. Unlike a string, the pointer accepts zero fill.
TEST(VNStdCPrint, PointersPrintTheirWholeValue)
{
    Check({
        PRINT_CASE("1f", "%p", reinterpret_cast<void*>(31)),
        PRINT_CASE("0x0000001f", "0x%08p", reinterpret_cast<void*>(31)),
        PRINT_CASE("0", "%p", static_cast<void*>(nullptr)),
        PRINT_CASE("1f    |", "%-6p|", reinterpret_cast<void*>(31)),
    });
    // The constant needs a 64-bit pointer; all 16 digits must appear, which shows that the value
    // is not cut to 32 bits.
    if (sizeof(void*) == 8) {
        EXPECT_EQ(Print("%p", reinterpret_cast<void*>(uintptr_t(0x123456789abcdef0ull))), "123456789abcdef0");
    }
}

// The three characters take 1 + 2 + 4 = 7 bytes, so a width of 10 adds three blanks. %lc and %C
// keep only the low byte of their argument: 0x141 becomes 0x41, which is 'A'.
TEST(VNStdCPrint, WideCharactersAndStrings)
{
    const wchar_t name[] = { L'Z', 0xE9, 0x1F600, 0 };
    Check({
        PRINT_CASE("Z\xc3\xa9\xf0\x9f\x98\x80", "%ls", name),
        PRINT_CASE("Z\xc3\xa9\xf0\x9f\x98\x80", "%S", name),
        PRINT_CASE("Z\xc3\xa9", "%.2ls", name), // the precision counts characters
        PRINT_CASE("   Z\xc3\xa9\xf0\x9f\x98\x80|", "%10ls|", name), // the width counts bytes
        PRINT_CASE("(null)", "%ls", static_cast<const wchar_t*>(nullptr)),
        PRINT_CASE("A", "%lc", 0x141),
        PRINT_CASE("A", "%C", 0x141),
    });

    // 1031 characters are converted, even when their UTF-8 form is four
    // times the size of the conversion buffer; 1032 are printed as written.
    const std::wstring longest(1031, wchar_t(0x1F600));
    const std::string text = Print("<%ls>", longest.c_str());
    EXPECT_EQ(text.size(), 2u + 4u * 1031u);
    // The last five bytes are one whole four-byte character and the closing bracket, so the end of
    // the long text was neither lost nor split.
    EXPECT_EQ(text.substr(text.size() - 5), "\xf0\x9f\x98\x80>");
    const std::wstring tooLong(1032, L'x');
    // The refused string still uses up its argument; otherwise %d would not read the 5.
    EXPECT_EQ(Print("<%ls|%d>", tooLong.c_str(), 5), "<%ls|5>");
    // The limit applies to the characters converted, so a precision of 1031 makes the same string
    // printable.
    EXPECT_EQ(Print("<%.1031ls>", tooLong.c_str()), "<" + std::string(1031, 'x') + ">");
}

// Each %n stores the bytes produced so far: 2 after "ab", then 4, 6 and 7. Print runs the format
// twice, so the variables are checked after both passes. A null pointer stores nothing and the
// output goes on.
TEST(VNStdCPrint, CountIsStoredInTheModifiersSize)
{
    signed char small = 0;
    short middle = 0;
    int normal = 0;
    long long large = 0;
    EXPECT_EQ(Print("ab%hhncd%hnef%ng%lln", &small, &middle, &normal, &large), "abcdefg");
    EXPECT_EQ(small, 2);
    EXPECT_EQ(middle, 4);
    EXPECT_EQ(normal, 6);
    EXPECT_EQ(large, 7);
    EXPECT_EQ(Print("a%nb", static_cast<int*>(nullptr)), "ab");
}

// A '*' width that is too large uses up both itself and the value, so after 2000 and 1 the next %d
// reads 2. A format that ends inside a conversion is also copied as it stands.
TEST(VNStdCPrint, UnconvertibleConversionsArePrintedAsWritten)
{
    Check({
        PRINT_CASE("%y", "%y"),
        PRINT_CASE("%2000d 2", "%2000d %d", 1, 2), // the skipped argument is still used up
        PRINT_CASE("%.2000f 2", "%.2000f %d", 1.5, 2),
        PRINT_CASE("%*d 2", "%*d %d", 2000, 1, 2),
        PRINT_CASE("a%", "a%"),
        PRINT_CASE("a%-5", "a%-5"),
        PRINT_CASE("%I3d", "%I3d", 1),
        PRINT_CASE("%5%", "%5%"),
    });
    // A width of 1024 is still honoured, in contrast to the 2000 above.
    EXPECT_EQ(Print("%1024d", 1).size(), 1024u);
}

// DBL_MAX has 309 integer digits, so with the point and 1032 decimals the first result is 1342
// characters long.
TEST(VNStdCPrint, LongOutputsAreCountedAndNeverOverrunTheBuffer)
{
    // These produce far more than any internal buffer holds.
    EXPECT_EQ(Print("%.1032f", DBL_MAX).size(), 309u + 1u + 1032u);
    const std::string precise = Print("%.1032f", 1.5);
    EXPECT_EQ(precise, "1.5" + std::string(1031, '0'));
    // The text itself is 1040 characters, longer than the width of 1024, so no blanks follow the
    // exponent.
    const std::string exponent = Print("%-1024.1032e", -DBL_MAX);
    EXPECT_EQ(exponent.substr(0, 3), "-1.");
    EXPECT_EQ(exponent.substr(exponent.size() - 5), "e+308");
    // Without '#', the general form would drop the trailing zeros and leave "0.5".
    EXPECT_EQ(Print("%#.1000g", 0.5).size(), 1002u); // "0." and 1000 significant digits

    char buffer[8];
    // The result is the full length, while the buffer receives seven characters and the NUL.
    EXPECT_EQ(Snprintf(buffer, sizeof buffer, "%.100000d", 7), 100000);
    EXPECT_STREQ(buffer, "0000000");
    EXPECT_EQ(Snprintf(buffer, sizeof buffer, "%s", std::string(5000, 'y').c_str()), 5000);
    EXPECT_STREQ(buffer, "yyyyyyy");
    // Exactly INT_MAX characters is the largest length that can be returned; the next line adds
    // one more and gets -1.
    EXPECT_EQ(Snprintf(buffer, sizeof buffer, "%.2147483647u", 7u), INT_MAX);
    EXPECT_EQ(Snprintf(nullptr, 0, "%.2147483647u%s", 7u, "x"), -1); // more than an int can count
}

TEST(VNStdCPrint, OverlongOutputIsCutAtACharacterBoundary)
{
    char buffer[16];
    EXPECT_EQ(Snprintf(buffer, 4, "hello"), 5);
    EXPECT_STREQ(buffer, "hel");
    EXPECT_EQ(Snprintf(nullptr, 0, "hello"), 5);
    // A null buffer only measures, whatever capacity is passed with it.
    EXPECT_EQ(Snprintf(nullptr, 100, "hello"), 5);

    struct Cut {
        size_t capacity;
        const char* format;
        const char* argument;
        const char* stored;
    };
    // The capacity includes the NUL: a two-byte character needs 3, and 'a' plus a three-byte
    // character needs 5. With 4, only the 'a' is stored and the spare bytes stay unused.
    const Cut cuts[] = {
        { 2, "\xc3\xa9", "", "" },
        { 3, "\xc3\xa9", "", "\xc3\xa9" },
        { 4, "a\xe2\x82\xac", "", "a" },
        { 5, "a\xe2\x82\xac", "", "a\xe2\x82\xac" },
        { 5, "a\xf0\x9f\x98\x80", "", "a" },
        { 6, "a\xf0\x9f\x98\x80", "", "a\xf0\x9f\x98\x80" },
        // Once a piece has not fitted, nothing after it is stored.
        { 3, "%s%s", "\xe2\x82\xac", "" },
        { 1, "abc", "", "" },
    };
    for (const Cut& cut : cuts) {
        // The filler makes a missing NUL visible, since the buffer would otherwise still hold the
        // end of an earlier text.
        std::fill(std::begin(buffer), std::end(buffer), 'x');
        // Only the "%s%s" entry reads the two arguments; printf ignores surplus ones, so the same
        // call serves all entries.
        Snprintf(buffer, cut.capacity, cut.format, cut.argument, "b");
        EXPECT_STREQ(buffer, cut.stored) << cut.format << " into " << cut.capacity;
    }

    // With capacity 0 not even the NUL may be written, yet the length is still returned.
    buffer[0] = 'x';
    EXPECT_EQ(Snprintf(buffer, 0, "abc"), 3);
    EXPECT_EQ(buffer[0], 'x');
}

} // namespace
