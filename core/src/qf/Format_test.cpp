// Tests of numbered-placeholder formatting: the placeholder search, the text
// of each value kind, and the one-pass replacement of several values.
#include "qf/Format.h"
#include "qf/Symbol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using qf::CString;
using qf::Format;
using qf::FormatOptions;
using qf::String;

namespace {

// The number in the braces picks the value, not the order of the placeholders: in "{1}{0}" with 1
// and 2, the first placeholder takes the second value, which gives "21".
TEST(Format, PlaceholdersAreReplacedByTheirValues)
{
    EXPECT_EQ(Format("{0} and {0}", "x"), "x and x");
    EXPECT_EQ(Format("{1}{0}", 1, 2), "21");
    EXPECT_EQ(Format(L"{1}{0}", 1, 2), L"21");
    EXPECT_EQ(Format("{0}_{1}_{2}_{3}_{4}_{5}", 0, 1, 2, 3, 4, 5), "0_1_2_3_4_5");
    EXPECT_EQ(Format("no placeholder", 1), "no placeholder");
    EXPECT_EQ(Format("{0}-{2}", 1, 2), "1-{2}"); // a placeholder without a value stays
    EXPECT_EQ(Format("", 1), "");
}

// A placeholder is '{', one digit, then either '}' or ':' with text up to a '}'. In "{10}" the
// character after the digit is '0', so the whole text stays literal instead of being read as index
// 1 or index 10.
TEST(Format, MalformedPlaceholdersStayAsWritten)
{
    const char* unchanged[] = { "{}", "{a}", "{10}", "{0", "{0 }", "}{0", "{:0}", "{0{" };
    for (const char* pattern : unchanged) {
        EXPECT_EQ(Format(pattern, "x"), pattern);
        CString replaced = pattern;
        // Replace goes through ReplaceErased while Format goes through FormatErasedArguments, so
        // both paths must reject the same patterns.
        qf::internal::Replace(FormatOptions::Default, replaced, 0, "x");
        EXPECT_EQ(replaced, pattern);
    }
    // The first '{' is followed by another '{' and is plain text; the search must go on at the
    // very next character to find "{0}". Doubling a brace is therefore not an escape.
    EXPECT_EQ(Format("{{0}", "x"), "{x");
    EXPECT_EQ(Format("{{0}}", "x"), "{x}");
    EXPECT_EQ(Format("{0{1}}", "x", "y"), "{0y}");
    EXPECT_EQ(Format("{0:{1}}", "x", "y"), "x}"); // the specifier runs to the first '}'
}

TEST(Format, ValuesAreNeverRescannedForPlaceholders)
{
    // A player's text that looks like a placeholder must come out as typed.
    EXPECT_EQ(Format("{0}", "{0}"), "{0}");
    EXPECT_EQ(Format("{0} met {1}", "{1}", "Zeb"), "{1} met Zeb");
    EXPECT_EQ(Format(L"{0} met {1}", L"{1}", L"Zeb"), L"{1} met Zeb");
    // The two inserted values join up to "{0}" in the output, which must survive because only the
    // pattern is searched.
    EXPECT_EQ(Format("{0}{1}", "{", "0}"), "{0}");

    // Replace works on one index in place, searching on after each inserted value.
    CString text = "{0} met {1}";
    qf::internal::Replace(FormatOptions::Default, text, 0, "{0}{1}");
    EXPECT_EQ(text, "{0}{1} met {1}");
    // The protection covers one call and one index only. This second call scans the whole text
    // again, so it also replaces the "{1}" that came in with the value of index 0. Chained Replace
    // calls can thus differ from a single Format.
    qf::internal::Replace(FormatOptions::Default, text, 1, "Zeb");
    EXPECT_EQ(text, "{0}Zeb met Zeb");
}

// True when a placeholder's specifier holds a '{', as in "{2:{0}}": the
// pattern is read once, so the whole "{2:{0}" is placeholder 2, where
// replacing index by index would have replaced the inner "{0}" first.
bool HasBraceInSpecifier(const CString& pattern)
{
    for (size_t open = pattern.find('{'); open != CString::npos; open = pattern.find('{', open + 1)) {
        // The size check comes first so that a '{' near the end does not read past the text. The
        // character at open + 1 is not checked for being a digit, so a text such as "{d:{}" is
        // reported too; the caller then merely skips a pattern it could have compared.
        if (open + 2 >= pattern.size() || pattern[open + 2] != ':')
            continue;
        const size_t close = pattern.find('}', open + 1);
        // For "{2:{0}}" the outer brace is at 0, the first '}' at 5 and the inner '{' at 3, so the
        // result is true. When no further '{' exists, find gives npos, which must not compare
        // below close.
        if (close != CString::npos && pattern.find('{', open + 1) < close)
            return true;
    }
    return false;
}

TEST(Format, OnePassAgreesWithReplacingIndexByIndexWhenValuesHoldNoPlaceholderText)
{
    // Patterns over an alphabet of placeholder pieces: Format gives what
    // replacing index 0, then 1, then 2 gives.
    const char alphabet[] = { '{', '}', '0', '1', '2', ':', 'd' };
    // The fixed seed and the plain remainders below give the same patterns on every run, so a
    // failure can be reproduced.
    std::mt19937 random(20240613);
    int compared = 0;
    for (int round = 0; round < 20000; ++round) {
        CString pattern;
        // Lengths run from 0 to 11, which includes the empty pattern and leaves room for three
        // bare placeholders of three characters each.
        const size_t length = random() % 12;
        for (size_t i = 0; i < length; ++i)
            pattern.push_back(alphabet[random() % sizeof alphabet]);
        if (HasBraceInSpecifier(pattern))
            continue;
        CString sequential = pattern;
        // The values hold no brace, digit or colon, so an inserted value cannot complete a new
        // placeholder for a later call. "zz" has a different length from the others, which varies
        // how far the following text shifts.
        qf::internal::Replace(FormatOptions::Default, sequential, 0, "a");
        qf::internal::Replace(FormatOptions::Default, sequential, 1, "b");
        qf::internal::Replace(FormatOptions::Default, sequential, 2, "zz");
        ASSERT_EQ(Format(pattern, "a", "b", "zz"), sequential) << pattern;
        ++compared;
    }
    // Skipped patterns prove nothing, so more than half of the 20000 rounds must really have been
    // compared.
    EXPECT_GT(compared, 10000);
}

TEST(Format, IntegerSpecifiers)
{
    // Narrow and wide results have separate fields because the two differ for negative hexadecimal
    // values and for unusual digit counts.
    struct Case {
        const char* pattern;
        int value;
        const char* narrow;
        const wchar_t* wide;
    };
    // The minimum count applies to digits without the sign, so -7 with "d3" gives "-007". Padding
    // comes before grouping: 1234 with "n5" becomes 01234, then "01,234". For -255 with "x4",
    // narrow text shows the 32-bit pattern, already eight digits long, while wide text pads the
    // magnitude ff to "-00ff". The lowest int is listed because its magnitude does not fit in an
    // int.
    const Case cases[] = {
        { "{0}", -42, "-42", L"-42" },
        { "{0:d3}", 7, "007", L"007" },
        { "{0:d3}", -7, "-007", L"-007" },
        { "{0:d3}", 12345, "12345", L"12345" },
        { "USERID_NODE_HOTSPOT_{0:02d}", 5, "USERID_NODE_HOTSPOT_05", L"USERID_NODE_HOTSPOT_05" },
        { "{0:n}", 1234567, "1,234,567", L"1,234,567" },
        { "{0:n}", -1234567, "-1,234,567", L"-1,234,567" },
        { "{0:n}", -123456, "-123,456", L"-123,456" },
        { "{0:n}", 123, "123", L"123" },
        { "{0:n5}", 1234, "01,234", L"01,234" },
        { "{0:x}", 255, "ff", L"ff" },
        { "{0:x}", -1, "ffffffff", L"-1" },
        { "{0:x4}", -255, "ffffff01", L"-00ff" },
        { "{0:x}", std::numeric_limits<int>::min(), "80000000", L"-80000000" },
        { "{0:q}", 5, "5", L"5" },         // unknown letters format as 'd'
        { "{0:d2.9}", 7, "07", L"07" },    // narrow reads a floating-point count and truncates
        { "{0:d1e1}", 7, "0000000007", L"7" },
        { "{0:d-3}", 7, "7", L"7" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Format(c.pattern, c.value), c.narrow) << c.pattern << " " << c.value;
        EXPECT_EQ(Format(qf::StringFromCString(c.pattern), c.value), c.wide) << c.pattern << " " << c.value;
    }
    // Counts are capped, so a pattern cannot ask for gigabytes of zeros.
    EXPECT_EQ(Format("{0:d999999999999}", 1).size(), 1024u);
}

// These values lie above the largest int; read as an int, 4000000000 would come out as -294967296.
TEST(Format, UnsignedValuesKeepTheirMagnitude)
{
    EXPECT_EQ(Format("{0}", 4000000000u), "4000000000");
    EXPECT_EQ(Format("{0:x}", 4000000000u), "ee6b2800");
    EXPECT_EQ(Format("{0:n}", 4294967295u), "4,294,967,295");
}

TEST(Format, FloatSpecifiers)
{
    struct Case {
        const char* pattern;
        double value;
        const char* expected;
    };
    // Ties round away from zero: -2.25 is exact in binary and gives "-2.3" with one digit.
    // Rounding happens before grouping, so 999.5 with "n0" carries into a new group, "1,000.". A
    // precision of 0 keeps the decimal separator, a negative value that rounds to zero loses its
    // sign, and 1e20 is beyond the range of a 64-bit integer.
    const Case cases[] = {
        { "{0:n}", 1234.5, "1,234.50" },
        { "{0}", 0.5, "0.50" },
        { "{0:f3}", 0.05, "0.050" },
        { "{0:f1}", -2.25, "-2.3" },
        { "{0:f0}", 12.0, "12." },
        { "{0:f0}", 0.3, "0." },
        { "{0}", -0.001, "0.00" },
        { "{0}", 0.996, "1.00" },
        { "{0:n1}", -1234567.25, "-1,234,567.3" },
        { "{0:n0}", 999.5, "1,000." },
        { "{0:f20}", 1.5, "1.50000000000000000000" },
        { "{0:x}", 2.5, "2.50" },
        { "{0:n}", 1e20, "100,000,000,000,000,000,000.00" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Format(c.pattern, c.value), c.expected) << c.pattern << " " << c.value;
        EXPECT_EQ(Format(qf::StringFromCString(c.pattern), c.value), qf::StringFromCString(c.expected));
    }
    // The f suffix selects the float specialisations; the table above reaches only those for
    // double.
    EXPECT_EQ(Format("{0}", 1.25f), "1.25");
    EXPECT_EQ(Format(L"{0:f1}", 2.25f), L"2.3");
}

TEST(Format, InfinityAndNaNReadAsWords)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Grouping and precision have no effect on these words, but the sign of an infinity is kept.
    EXPECT_EQ(Format("{0} {1:n} {2:f0}", inf, -inf, std::nan("")), "inf -inf nan");
    EXPECT_EQ(Format(L"{0:n3}", -std::numeric_limits<float>::infinity()), L"-inf");
}

TEST(Format, OptionsChooseTheSeparators)
{
    FormatOptions options;
    options.m_DecimalSeparator = ',';
    options.m_GroupSeparator = '.';
    EXPECT_EQ(Format(options, "{0:n}", 1234.5), "1.234,50");
    EXPECT_EQ(Format(options, "{0:n}", 1234567), "1.234.567");

    options.m_GroupSeparator = 0xA0; // a no-break space: UTF-8 in narrow text
    options.m_GroupSize = 2;
    // The literal is split because a hexadecimal escape takes every hexadecimal digit that
    // follows: "\xa023" would be read as one escape. Groups of two are counted from the right, so
    // 1234567 becomes 1, 23, 45, 67.
    EXPECT_EQ(Format(options, "{0:n}", 1234567), "1\xc2\xa0" "23\xc2\xa0" "45\xc2\xa0" "67");
    EXPECT_EQ(Format(options, L"{0:n}", 1234567), L"1\u00a023\u00a045\u00a067");
    // The decimal comma set at the start of the test still applies, as the same options object is
    // changed step by step.
    EXPECT_EQ(Format(options, "{0:n}", 1234.5), "12\xc2\xa0" "34,50");

    options.m_GroupSize = 0;
    EXPECT_EQ(Format(options, "{0:n}", 1234567), "1234567");
    // A negative group size turns grouping off just as 0 does.
    options.m_GroupSize = -3;
    EXPECT_EQ(Format(options, "{0:n}", 1234567), "1234567");
}

// Changes the default options for one test and puts them back.
class FormatWithChangedDefaults : public ::testing::Test {
protected:
    void SetUp() override { m_Saved = FormatOptions::Default; }
    // FormatOptions::Default is shared by the whole program, so it must be restored even when a
    // check fails; the test framework calls TearDown in that case too.
    void TearDown() override { FormatOptions::Default = m_Saved; }

private:
    FormatOptions m_Saved;
};

TEST_F(FormatWithChangedDefaults, OverloadsWithoutOptionsUseTheDefault)
{
    // A new object shows the initial member values whatever Default holds at this point.
    const FormatOptions fresh;
    EXPECT_EQ(fresh.m_DecimalSeparator, '.');
    EXPECT_EQ(fresh.m_GroupSeparator, ',');
    EXPECT_EQ(fresh.m_GroupSize, 3);
    EXPECT_EQ(fresh.m_HourMinuteSeparator, ':');
    EXPECT_EQ(fresh.m_MinuteSecondSeparator, ':');
    EXPECT_EQ(fresh.m_SecondMillisecondSeparator, '.');

    FormatOptions::Default.m_DecimalSeparator = ',';
    EXPECT_EQ(Format("{0}", 1.5), "1,50");
    CString text = "{0}";
    qf::internal::Replace(FormatOptions::Default, text, 0, 2.5);
    EXPECT_EQ(text, "2,50");
}

TEST(Format, TextValueKinds)
{
    char buffer[] = "array";
    char* mutableText = buffer;
    const char* nullText = nullptr;
    // The array is seen as const and decays to const char*, while mutableText stays a char*, so
    // two different specialisations run. A null pointer gives empty text, hence nothing after the
    // last '|'.
    EXPECT_EQ(Format("{0}|{1}|{2}|{3}|{4}", "literal", buffer, mutableText, CString("string"), nullText),
              "literal|array|array|string|");
    EXPECT_EQ(Format("{0}", qf::Symbol("zeb_symbol")), "zeb_symbol");

    wchar_t wideBuffer[] = L"wide";
    const wchar_t* nullWide = nullptr;
    EXPECT_EQ(Format(L"{0}|{1}|{2}|{3}|{4}", L"literal", wideBuffer, String(L"string"), "caf\xc3\xa9", nullWide),
              L"literal|wide|string|caf\u00e9|");
    EXPECT_EQ(Format(L"{0}", buffer), L"array");
}

TEST(Format, PointersPrintAsHexadecimal)
{
    EXPECT_EQ(Format("{0}", reinterpret_cast<void*>(31)), "0x0000001f");
    // The address below has twelve hexadecimal digits and would be cut off where pointers have 32
    // bits.
    if (sizeof(void*) == 8) {
        // The whole address, not its low 32 bits.
        EXPECT_EQ(Format("{0}", reinterpret_cast<void*>(uintptr_t(0x7ffd12345678ull))), "0x7ffd12345678");
    }
}

TEST(FormatReplacePosition, FindsTheNextPlaceholderOfOneIndex)
{
    struct Case {
        const char* text;
        int32_t index;
        int32_t start;
        int32_t position;
        uint32_t length;
        const char* format;
    };
    // Positions count from the start of the text, not from `start`: searching "{0}{0}" from 1
    // misses the first placeholder and reports 3. A start beyond the end and an index outside 0 to
    // 9 give the same "not found" result, -1 with length 0 and an empty specifier. In the last row
    // the match begins at the second brace, and a '{' inside the specifier is ordinary text.
    const Case cases[] = {
        { "a{0}b", 0, 0, 1, 3, "" },
        { "{1}{0:d3}", 0, 0, 3, 6, "d3" },
        { "{0:}", 0, 0, 0, 4, "" },
        { "{0}{0}", 0, 1, 3, 3, "" },
        { "{0}", 0, 3, -1, 0, "" },
        { "{0}", 0, 99, -1, 0, "" },
        { "{0}", 1, 0, -1, 0, "" },
        { "{0}", 10, 0, -1, 0, "" },
        { "{0}", -1, 0, -1, 0, "" },
        { "{{0:a{b}", 0, 0, 1, 7, "a{b" },
    };
    for (const Case& c : cases) {
        const qf::internal::FormatReplacePositionCString narrow =
            qf::internal::GetReplacePositionCString(c.text, c.index, c.start);
        EXPECT_EQ(narrow.m_Position, c.position) << c.text << " " << c.index;
        EXPECT_EQ(narrow.m_Length, c.length) << c.text << " " << c.index;
        EXPECT_EQ(narrow.m_Format, c.format) << c.text << " " << c.index;
        const qf::internal::FormatReplacePosition wide =
            qf::internal::GetReplacePosition(qf::StringFromCString(c.text), c.index, c.start);
        EXPECT_EQ(wide.m_Position, c.position) << c.text << " " << c.index;
        EXPECT_EQ(wide.m_Length, c.length) << c.text << " " << c.index;
        EXPECT_EQ(wide.m_Format, qf::StringFromCString(c.format)) << c.text << " " << c.index;
    }
}

TEST(FormatReplace, ReplacesEveryPlaceholderOfItsIndexWithItsOwnSpecifier)
{
    String text = L"{0} {1} {0:d3} {0:x}";
    // One call formats the value anew for each match: 10 becomes "10" without a specifier, "010"
    // with "d3" and "a" with "x". The results differ in length from their placeholders, so each
    // search must continue from the shifted position.
    qf::internal::Replace(FormatOptions::Default, text, 0, 10);
    EXPECT_EQ(text, L"10 {1} 010 a");
    qf::internal::Replace(FormatOptions::Default, text, 1, L"one");
    EXPECT_EQ(text, L"10 one 010 a");
    qf::internal::Replace(FormatOptions::Default, text, 2, 5); // no such placeholder: unchanged
    EXPECT_EQ(text, L"10 one 010 a");
}

} // namespace
