// Tests of the UTF-8 conversions between narrow and wide strings and of the
// stream output of wide text.
#include "qf/String.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Takes ints so that bytes above 0x7F can be listed without narrowing, and pushes them singly so
// that a 0 stays inside the text instead of ending it.
qf::CString StringBytes(std::initializer_list<int> values)
{
    qf::CString text;
    for (int v : values)
        text.push_back(static_cast<char>(v));
    return text;
}

// Values are cast unchecked, so tests can also build characters no valid text holds, such as -2 or
// 0x110000.
qf::String Wide(std::initializer_list<int> values)
{
    qf::String text;
    for (int v : values)
        text.push_back(static_cast<wchar_t>(v));
    return text;
}

TEST(StringUTF8, DecodesAndRepairsMalformedBytes)
{
    struct Case {
        const char* name;
        qf::CString bytes;
        qf::String expected;
    };
    // In the broken pair, 0xC3 waits for one more byte; 0x41 is no continuation, so it is lost
    // with the sequence and 0x42 decodes afresh. For the four-byte case, 0x1F << 12 gives 0x1F000
    // and 0x18 << 6 adds 0x600, making 0x1F600. Surrogates and overlong forms pass because the
    // decoder never checks the finished value.
    const std::vector<Case> cases = {
        {"two-byte", StringBytes({0xC3, 0xA9}), Wide({0xE9})},
        {"broken pair swallows next byte", StringBytes({0xC3, 0x41, 0x42}), Wide({0x42})},
        {"partial at end dropped", StringBytes({0x41, 0xC3}), Wide({0x41})},
        {"three-byte", StringBytes({0xE2, 0x82, 0xAC}), Wide({0x20AC})},
        {"four-byte", StringBytes({0xF0, 0x9F, 0x98, 0x80}), Wide({0x1F600})},
        {"stray continuation skipped", StringBytes({0x80, 0x41, 0xBF}), Wide({0x41})},
        {"F8-FF skipped", StringBytes({0xF8, 0xFF, 0x41}), Wide({0x41})},
        {"surrogate decodes to its bits", StringBytes({0xED, 0xA0, 0x80}), Wide({0xD800})},
        {"overlong decodes to its bits", StringBytes({0xC0, 0x80}), Wide({0})},
        {"embedded NUL kept", StringBytes({'a', 0, 'b'}), Wide({'a', 0, 'b'})},
        {"truncated four-byte then ascii", StringBytes({0xF0, 0x9F, 0x41, 0x42}), Wide({0x42})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qf::StringFromCString(c.bytes), c.expected);
        // Starting from "x" shows that decoding appends and leaves existing text alone.
        qf::String appended = Wide({'x'});
        qf::UTF8ToWChar(c.bytes.c_str(), static_cast<int>(c.bytes.size()), appended);
        EXPECT_EQ(appended, Wide({'x'}) + c.expected);
    }
}

TEST(StringUTF8, CStringStopsAtNulAndCountBelowOneAppendsNothing)
{
    const qf::CString bytes = StringBytes({'a', 0, 'b'});
    EXPECT_EQ(qf::StringFromCString(bytes.c_str()), Wide({'a'}));
    EXPECT_EQ(qf::StringFromCString(static_cast<const char*>(nullptr)), qf::String());

    // A non-const array deduces char*, the second of the two pointer types the template is
    // instantiated for; the cases above use const char*.
    char mutableBytes[] = "xyz";
    qf::String out;
    qf::UTF8ToWChar(mutableBytes, 0, out);
    // A negative count must be refused before it is converted to size_t, where it would become a
    // huge length.
    qf::UTF8ToWChar(mutableBytes, -3, out);
    EXPECT_TRUE(out.empty());
    qf::UTF8ToWChar(mutableBytes, 2, out);
    EXPECT_EQ(out, Wide({'x', 'y'}));
}

TEST(StringUTF8, EncodesEachRangeAndDropsOutOfRange)
{
    struct Case {
        int codePoint;
        qf::CString expected;
    };
    // The values sit on both sides of each length boundary. 0x7FF fills two bytes, 0xC0 | 0x1F and
    // 0x80 | 0x3F, while 0x800 needs three. Values from 0x110000 up produce no bytes, and -2 keeps
    // its low byte, 0xFE.
    const std::vector<Case> cases = {
        {0x00, StringBytes({0x00})},
        {0x7F, StringBytes({0x7F})},
        {0x80, StringBytes({0xC2, 0x80})},
        {0x7FF, StringBytes({0xDF, 0xBF})},
        {0x800, StringBytes({0xE0, 0xA0, 0x80})},
        {0xD800, StringBytes({0xED, 0xA0, 0x80})},
        {0xFFFF, StringBytes({0xEF, 0xBF, 0xBF})},
        {0x10000, StringBytes({0xF0, 0x90, 0x80, 0x80})},
        {0x10FFFF, StringBytes({0xF4, 0x8F, 0xBF, 0xBF})},
        {0x110000, StringBytes({})},
        {0x7FFFFFFF, StringBytes({})},
        {-2, StringBytes({0xFE})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePoint);
        const qf::String text = Wide({c.codePoint});
        EXPECT_EQ(qf::StringToCString(text), c.expected);
        // The computed sizes must agree with the bytes written, since StringToCString sizes its
        // buffer from them before encoding.
        EXPECT_EQ(qf::StringGetSizeUTF8(text), c.expected.size());
        EXPECT_EQ(qf::UTF8SizeOf(static_cast<wchar_t>(c.codePoint)), c.expected.size());

        // The pointer overload checks no bounds; one character takes at most four bytes.
        char buffer[8];
        char* end = qf::WcharToUTF8(text.data(), text.data() + text.size(), buffer);
        EXPECT_EQ(qf::CString(buffer, end - buffer), c.expected);
        qf::CString appended = "p";
        qf::WcharToUTF8(text.data(), text.data() + text.size(), appended);
        EXPECT_EQ(appended, "p" + c.expected);
    }
}

TEST(StringUTF8, RoundTripsMixedText)
{
    const qf::String text = Wide({'A', 0xE9, 0x20AC, 0x1F600, 0, 'z'});
    const qf::CString narrow = qf::StringToCString(text);
    // One term per character; the embedded NUL takes a byte and survives because decoding goes by
    // size.
    EXPECT_EQ(narrow.size(), 1u + 2 + 3 + 4 + 1 + 1);
    EXPECT_EQ(qf::StringFromCString(narrow), text);
    EXPECT_TRUE(qf::StringToCString(qf::String()).empty());
}

TEST(StringStream, WidePadsOnLeftWithSpacesAndKeepsWidth)
{
    struct Case {
        std::streamsize width;
        qf::String text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {5, Wide({'a', 'b'}), "   ab"},
        {2, Wide({'a', 'b'}), "ab"},
        {0, Wide({0xE9}), "\xC3\xA9"},
        // Width counts characters, not bytes.
        {3, Wide({0x20AC}), "  \xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        for (bool useCString : {false, true}) {
            std::ostringstream stream;
            // A '*' fill and left alignment are set to show that wide output ignores both: it pads
            // with spaces, before the text.
            stream.fill('*');
            stream << std::left;
            stream.width(c.width);
            // Called by qualified name because a plain << on a wchar_t pointer would not find the
            // overload in qf.
            if (useCString)
                qf::operator<<(stream, c.text.c_str());
            else
                qf::operator<<(stream, c.text);
            EXPECT_EQ(stream.str(), c.expected);
            // The text goes straight to the stream buffer, so the width is not reset to 0 as
            // standard string output does.
            EXPECT_EQ(stream.width(), c.width);
        }
    }
}

TEST(StringStream, LongWideTextAndNarrowText)
{
    qf::String text;
    // 5000 characters span nineteen full chunks of 256 and one of 136, mixing one-byte and
    // four-byte forms.
    for (int i = 0; i < 5000; ++i)
        text.push_back(i % 2 ? wchar_t(0x1F600) : wchar_t('a' + i % 26));
    std::ostringstream wide;
    qf::operator<<(wide, text);
    EXPECT_EQ(wide.str(), std::string(qf::StringToCString(text).c_str(), qf::StringGetSizeUTF8(text)));

    // Narrow output stops at the first NUL, so "c" is not written.
    std::ostringstream narrow;
    qf::operator<<(narrow, StringBytes({'a', 'b', 0, 'c'}));
    EXPECT_EQ(narrow.str(), "ab");
}

} // namespace
