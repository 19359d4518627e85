// Colour markup: tags stripped, the colour in force recorded per character,
// and anything that does not read as a tag left in the text as written.
#include "qf/scene2dnew/GlyphFormatBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using qf::Color;
using qf::GlyphFormatBuffer;
using qf::String;

constexpr uint32_t kDefault = 0xFFFFFFFF;

struct MarkupCase {
    const wchar_t* input;
    const wchar_t* output;
    // One per output character: 0xRRGGBB for a coloured one, kDefault else.
    std::vector<uint32_t> colors;
};

const MarkupCase kMarkupCases[] = {
    {L"[color=FF0000]a[color=00FF00]b[/color]c[/color]d", L"abcd", {0xFF0000, 0x00FF00, 0xFF0000, kDefault}},
    {L"[COLOR=ff0000]x", L"x", {0xFF0000}},
    {L"[color=]x", L"[color=]x", std::vector<uint32_t>(9, kDefault)},
    {L"[color=red]x", L"[color=red]x", std::vector<uint32_t>(12, kDefault)},
    {L"[colour=ff0000]x", L"[colour=ff0000]x", std::vector<uint32_t>(16, kDefault)},
    {L"[color=ff0000", L"[color=ff0000", std::vector<uint32_t>(13, kDefault)},
    {L"[color", L"[color", std::vector<uint32_t>(6, kDefault)},
    {L"a[/color]b", L"ab", {kDefault, kDefault}},
    // The closing tag's value is ignored.
    {L"[color=0000ff]a[/color=zz]b", L"ab", {0x0000FF, kDefault}},
    // Bits above the blue, green and red bytes are dropped.
    {L"[color=1234567]x", L"x", {0x234567}},
    // A failed "[" is an ordinary character before a good tag.
    {L"[[color=0000ff]a", L"[a", {kDefault, 0x0000FF}},
    {L"x[color=ff0000]", L"x", {kDefault}},
    {L"", L"", {}},
};

TEST(GlyphFormatBuffer, ParseStringStripsTagsAndRecordsColours)
{
    GlyphFormatBuffer buffer;
    for (const MarkupCase& c : kMarkupCases) {
        SCOPED_TRACE(testing::Message() << String(c.input));
        EXPECT_EQ(buffer.ParseString(c.input), String(c.output));
        ASSERT_EQ(buffer.GetFormatCount(), c.colors.size());
        for (size_t i = 0; i < c.colors.size(); ++i) {
            const GlyphFormatBuffer::GlyphFormat& format = buffer.GetGlyphFormat(i);
            if (c.colors[i] == kDefault) {
                EXPECT_EQ(format.m_Flags, GlyphFormatBuffer::FlagNone) << i;
                EXPECT_EQ(format.m_Color.GetARGB(), 0xFFFFFFFFu) << i;
            } else {
                EXPECT_EQ(format.m_Flags, GlyphFormatBuffer::FlagColor) << i;
                EXPECT_EQ(format.m_Color.GetARGB(), 0xFF000000u | c.colors[i]) << i;
            }
        }
    }
}

TEST(GlyphFormatBuffer, TagsLeftOpenDoNotReachTheNextParse)
{
    GlyphFormatBuffer buffer;
    buffer.ParseString(L"[color=ff0000]open");
    EXPECT_EQ(buffer.ParseString(L"b"), String(L"b"));
    EXPECT_EQ(buffer.GetGlyphFormat(0).m_Flags, GlyphFormatBuffer::FlagNone);
}

TEST(GlyphFormatBuffer, ParseMarkupConsumesAWholeTagOrNothing)
{
    struct Case {
        const wchar_t* text;
        bool parsed;
        int consumed;
    };
    const Case cases[] = {
        {L"[color=00ff00]rest", true, 14},
        {L"[/color]rest", true, 8},
        {L"[/color=1]rest", true, 10},
        {L"[color]rest", false, -1},
        {L"[col=1]rest", false, -1},
        {L"color=1]", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << String(c.text));
        GlyphFormatBuffer buffer;
        int consumed = -1;
        EXPECT_EQ(buffer.ParseMarkup(c.text, consumed), c.parsed);
        EXPECT_EQ(consumed, c.consumed);
    }
}

} // namespace
