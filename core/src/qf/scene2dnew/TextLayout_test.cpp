// Line breaking at line feeds, spaces and soft hyphens, and the measures
// taken without building lines.
#include "qf/scene2dnew/TextLayout.h"

#include "qf/scene2dnew/TextTestSupport.h"

#include <gtest/gtest.h>

namespace {

using qf::String;
using qf::TextLayout;
using qf::text_test::GlyphRun;
using qf::text_test::MetricFont;
using qf::text_test::TextOf;

// The text and width leave out the space or line feed a line ends on, but the character count
// includes it: "aaa bbb" gives a first line of 3 glyphs, 60 wide, with a count of 4. A soft hyphen
// that does not end its line is neither shown nor counted.
struct ExpectedLine {
    const wchar_t* text;
    float width;
    int characterCount;
};

struct LayoutCase {
    const char* name;
    const wchar_t* text;
    float maxWidth;
    std::vector<ExpectedLine> lines;
    // Can exceed the number of built lines: "ab\n" builds one line but counts 2, as does "aaa "
    // broken at its final space.
    unsigned int lineCount; // as GetGlyphsLineCount counts
};

// Every glyph advances 20 but "W", which advances 120; U+00AD is the soft hyphen.
const LayoutCase kLayoutCases[] = {
    {"break at the space", L"aaa bbb", 100.0f, {{L"aaa", 60.0f, 4}, {L"bbb", 60.0f, 3}}, 2},
    {"break after the soft hyphen, which shows", L"aaa\u00ADbbb", 100.0f,
     {{L"aaa\u00AD", 80.0f, 4}, {L"bbb", 60.0f, 3}}, 2},
    {"space preferred to a later hyphen", L"aa aa\u00ADaa", 100.0f, {{L"aa", 40.0f, 3}, {L"aaaa", 80.0f, 4}}, 2},
    {"space preferred to an earlier hyphen", L"a\u00ADaa aaa", 100.0f, {{L"aaa", 60.0f, 4}, {L"aaa", 60.0f, 3}}, 2},
    {"a wide glyph sits alone", L"Wa", 100.0f, {{L"W", 120.0f, 1}, {L"a", 20.0f, 1}}, 2},
    {"a wide glyph after others", L"aWa", 100.0f, {{L"a", 20.0f, 1}, {L"W", 120.0f, 1}, {L"a", 20.0f, 1}}, 3},
    {"a long word is cut at the overflow", L"aaaaaaa", 100.0f, {{L"aaaaa", 100.0f, 5}, {L"aa", 40.0f, 2}}, 2},
    {"a leading space is no break", L" aaaaaa", 100.0f, {{L" aaaa", 100.0f, 5}, {L"aa", 40.0f, 2}}, 2},
    {"line feeds make an empty line", L"a\n\nb", 100.0f, {{L"a", 20.0f, 2}, {L"", 0.0f, 1}, {L"b", 20.0f, 1}}, 3},
    {"a final line feed makes no line", L"ab\n", 100.0f, {{L"ab", 40.0f, 3}}, 2},
    {"a final space break makes no line", L"aaa ", 60.0f, {{L"aaa", 60.0f, 4}}, 2},
    {"a width exactly filled does not break", L"aaaaa", 100.0f, {{L"aaaaa", 100.0f, 5}}, 1},
    {"no glyphs, no lines", L"", 100.0f, {}, 0},
};

TEST(TextLayout, BreaksLinesAsTheScanChooses)
{
    MetricFont font;
    // Wider than the 100-point limit, so the wide-glyph cases have a glyph that no line can hold
    // within the width.
    font.m_Advances[L'W'] = 120.0f;
    for (const LayoutCase& c : kLayoutCases) {
        SCOPED_TRACE(c.name);
        const GlyphRun run(font, c.text);
        const TextLayout layout(run.Get(), c.maxWidth);
        // Fatal on a mismatch, because the loop below indexes both lists by the expected count.
        ASSERT_EQ(layout.GetLines().size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const TextLayout::Line& line = layout.GetLines()[i];
            EXPECT_EQ(TextOf(line.m_Glyphs), String(c.lines[i].text)) << "line " << i;
            EXPECT_FLOAT_EQ(line.m_Width, c.lines[i].width) << "line " << i;
            EXPECT_EQ(line.m_CharacterCount, c.lines[i].characterCount) << "line " << i;
        }
        // The static count takes the same run and width without a layout, so it is checked apart
        // from the lines built above.
        EXPECT_EQ(TextLayout::GetGlyphsLineCount(run.Get(), c.maxWidth), c.lineCount);
    }
}

TEST(TextLayout, LayoutReplacesTheLinesOfTheLastRun)
{
    MetricFont font;
    // Each word is 60 wide and two with their space are 140, so a width of 100 gives three lines.
    const GlyphRun first(font, L"aaa bbb ccc");
    const GlyphRun second(font, L"d");
    TextLayout layout(first.Get(), 100.0f);
    ASSERT_EQ(layout.GetLines().size(), 3u);
    // The second run is shorter than the first, so a line left over from the first would show in
    // the count.
    layout.Layout(second.Get(), 100.0f);
    ASSERT_EQ(layout.GetLines().size(), 1u);
    EXPECT_EQ(TextOf(layout.GetLines()[0].m_Glyphs), String(L"d"));
}

TEST(TextLayout, MeasuresWidthAndHeightWithoutBreakingForWidth)
{
    MetricFont font;
    font.m_LineHeight = 12.0f;
    const GlyphRun run(font, L"aaa bbb");
    // Seven glyphs of 20, the space included; no maximum width is passed.
    EXPECT_FLOAT_EQ(TextLayout::GetGlyphsWidth(run.Get()), 140.0f);
    // Two lines of 12 plus 3 spacing each.
    EXPECT_FLOAT_EQ(TextLayout::GetGlyphsHeight(run.Get(), 100.0f, 3), 30.0f);
    // The whole run fits in 1000, so the height is one line of 12.
    EXPECT_FLOAT_EQ(TextLayout::GetGlyphsHeight(run.Get(), 1000.0f, 0), 12.0f);

    const GlyphRun none(font, L"");
    EXPECT_FLOAT_EQ(TextLayout::GetGlyphsWidth(none.Get()), 0.0f);
    // An empty run has no line, so not even the spacing of 3 is added.
    EXPECT_FLOAT_EQ(TextLayout::GetGlyphsHeight(none.Get(), 100.0f, 3), 0.0f);
}

} // namespace
