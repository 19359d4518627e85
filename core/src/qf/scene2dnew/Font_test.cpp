// File fonts measured and drawn with the generated test font (1000 units per
// em, rectangular glyphs), their fallback rules, and the path cache.
#include "qf/scene2dnew/FontCGFont.h"
#include "qf/scene2dnew/FontUIFont.h"

#include "platform/posix/PosixFileSystem.h"
#include "qf/MemoryInputStream.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/FontTestSupport.h"
#include "qf/scene2dnew/TTFInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include <unistd.h>

namespace {

// An unreadable file comes through as no bytes, which make no font, so the result can be null.
std::shared_ptr<qf::IFont> FontTestLoad(const char* fileName, float size)
{
    return qf::LoadFontTestFile(std::string(ZT_TEST_FONT_DIR) + "/" + fileName, size);
}

// A fallback that records what reaches it.
class FontTestRecordingFont : public qf::FontUIFont {
public:
    // The face can be null because the overrides below never use it. The inherited
    // single-character methods call the string versions, so they are recorded here too.
    FontTestRecordingFont() : FontUIFont("Recording", 10.0f, nullptr) {}
    float MeasureStringAdvance(qf::String text) const override
    {
        m_Seen.push_back(text);
        // 99 and the box {1, 2, 3, 4} are values the test font gives for none of the strings used
        // here, so a result shows which font answered.
        return 99.0f;
    }
    qf::BaseRectangle<int> MeasureStringBoundingBox(qf::String text) const override
    {
        m_Seen.push_back(text);
        return {1, 2, 3, 4};
    }
    void DrawString(qf::IGraphicsContext&, qf::String text, float, float) const override { m_Seen.push_back(text); }

    // Mutable because the overrides that record into it are const.
    mutable std::vector<qf::String> m_Seen;
};

} // namespace

TEST(FontCGFont, MeasuresFromDesignMetricsAtPointSize)
{
    // At 20 points a design unit is 0.02 points: "A" is 600 wide with the box
    // (50, 0)-(550, 700); "B" is 500 wide with the box (0, -200)-(400, 600).
    const std::shared_ptr<qf::IFont> font = FontTestLoad("ZtTest.ttf", 20.0f);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetFontName(), "ZtTest Regular");
    struct Case {
        const wchar_t* text;
        float advance;
        qf::BaseRectangle<int> stringBox;
    };
    const Case cases[] = {
        {L"", 0.0f, {-2, 0, 4, 0}},
        {L"A", 12.0f, {-2, -14, 16, 14}},
        {L"AB", 22.0f, {-2, -14, 26, 18}},
        {L" ", 5.0f, {-2, 0, 9, 0}},
    };
    // For "AB" the advance is 600 + 500 units, 22 points, and the box adds 4 to that. Its top is
    // A's 700 units (14 points) and its bottom B's 200 units below the baseline (4 points), so it
    // is 18 high. The space has an advance of 5 but no ink, hence height 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(qf::StringToCString(c.text).c_str());
        EXPECT_EQ(font->MeasureStringAdvance(c.text), c.advance);
        EXPECT_EQ(font->MeasureStringBoundingBox(c.text), c.stringBox);
    }
    // A character's box is its scaled box, 2 points bigger on every side.
    EXPECT_EQ(font->MeasureCharBoundingBox(L'A'), (qf::BaseRectangle<int>{1 - 2, -14 - 2, 10 + 4, 14 + 4}));
    EXPECT_EQ(font->MeasureCharBoundingBox(L'B'), (qf::BaseRectangle<int>{0 - 2, -12 - 2, 8 + 4, 16 + 4}));
    EXPECT_EQ(font->MeasureCharAdvance(L'B'), 10.0f);
    EXPECT_EQ(font->GetAscent(), 16.0f);
    EXPECT_EQ(font->GetDescent(), -4.0f);
    // Two points, or 100 design units, more than ascent minus descent.
    EXPECT_EQ(font->GetLineHeight(), 22.0f);
    // GlyphBuffer uses this value as an index when it picks a page's image format: 3 selects the
    // code 100.
    EXPECT_EQ(font->GetTextureFormat(), 3);
    EXPECT_EQ(font->GetBlending(), 71);
}

TEST(FontCGFont, UncoveredStringGoesWholeToTheFallbackOrMeasuresZero)
{
    const std::shared_ptr<qf::IFont> font = FontTestLoad("ZtTest.ttf", 20.0f);
    ASSERT_TRUE(font);
    const qf::String uncovered = L"AB\u00e9";
    qf::FontTestContext context(32, 32);

    // One uncovered character is enough: the 22 points of "AB" are not returned as a partial
    // width.
    EXPECT_EQ(font->MeasureStringAdvance(uncovered), 0.0f);
    EXPECT_EQ(font->MeasureStringBoundingBox(uncovered), qf::BaseRectangle<int>{});
    EXPECT_EQ(font->MeasureCharBoundingBox(L'\u00e9'), qf::BaseRectangle<int>{});
    font->DrawString(context, uncovered, 2.0f, 20.0f);
    EXPECT_TRUE(context.IsBlank());

    auto fallback = std::make_shared<FontTestRecordingFont>();
    ASSERT_TRUE(font->SetFallback(fallback));
    EXPECT_EQ(font->MeasureStringAdvance(uncovered), 99.0f);
    EXPECT_EQ(font->MeasureStringBoundingBox(uncovered), (qf::BaseRectangle<int>{1, 2, 3, 4}));
    font->DrawString(context, uncovered, 2.0f, 20.0f);
    // The recording fallback draws nothing, so blank pixels show that the font did not draw the
    // covered "AB" itself.
    EXPECT_TRUE(context.IsBlank());
    // One entry each for the advance, the box and the drawing, all made after the fallback was
    // set.
    ASSERT_EQ(fallback->m_Seen.size(), 3u);
    for (const qf::String& seen : fallback->m_Seen)
        EXPECT_EQ(seen, uncovered);
    // A covered string never reaches the fallback.
    EXPECT_EQ(font->MeasureStringAdvance(L"AB"), 22.0f);
    EXPECT_EQ(fallback->m_Seen.size(), 3u);
}

TEST(FontCGFont, KerningMultiplierScalesAdvanceButNotDrawing)
{
    const std::shared_ptr<qf::IFont> font = FontTestLoad("ZtTest.ttf", 20.0f);
    ASSERT_TRUE(font);
    qf::FontTestContext plain(64, 32);
    font->DrawString(plain, L"AB", 2.0f, 24.0f);
    // Set between the two drawings, so the multiplier is the only difference between the contexts.
    font->SetKerningMultiplier(2.0f);
    EXPECT_EQ(font->MeasureStringAdvance(L"AB"), 44.0f);
    qf::FontTestContext kerned(64, 32);
    font->DrawString(kerned, L"AB", 2.0f, 24.0f);
    // Two blank contexts would also compare equal, so the first must hold some ink.
    EXPECT_FALSE(plain.IsBlank());
    EXPECT_EQ(plain.m_Pixels, kerned.m_Pixels);
}

TEST(FontCGFont, DrawsUprightWhiteCoverageAtThePen)
{
    // "T" at 20 points: the bar covers 0..12 across and 12..14 above the
    // baseline, the stem 5..7 across; edges fall on whole pixels.
    const std::shared_ptr<qf::IFont> font = FontTestLoad("ZtTest.ttf", 20.0f);
    ASSERT_TRUE(font);
    qf::FontTestContext context(32, 32);
    font->DrawChar(context, L'T', 4.0f, 24.0f);
    struct Probe {
        int x, y;
        uint8_t alpha;
    };
    const Probe probes[] = {
        {4, 10, 255}, {15, 11, 255}, {3, 10, 0}, {16, 11, 0}, {4, 9, 0},   // the bar at the top
        {9, 12, 255}, {10, 23, 255}, {8, 20, 0}, {11, 20, 0}, {10, 24, 0}, // the stem below it
        {5, 20, 0},
    };
    // With the pen at (4, 24) the bar fills columns 4 to 15 and rows 10 to 11, and the stem
    // columns 9 to 10 and rows 12 to 23. The probes at 255 sit just inside those edges and the
    // ones at 0 just outside, so a shift by one pixel or a flipped glyph fails.
    for (const Probe& p : probes)
        EXPECT_EQ(context.AlphaAt(p.x, p.y), p.alpha) << p.x << "," << p.y;
    // Premultiplied white: every channel equals the coverage.
    const size_t bar = size_t(32 - 1 - 10) * 128 + 4 * 4;
    // Rows are stored bottom first, so row 10 from the top is row 21 in memory. At 32 * 4 = 128
    // bytes a row, column 4 starts at byte 2688 + 16 = 2704.
    EXPECT_EQ(context.m_Pixels[bar], 255);
    EXPECT_EQ(context.m_Pixels[bar + 1], 255);
}

TEST(FontCGFont, DamagedCharacterMapsCoverNothing)
{
    for (const char* fileName : {"ZtTestNoCmap.ttf", "ZtTestFormat12.ttf"}) {
        SCOPED_TRACE(fileName);
        const std::shared_ptr<qf::IFont> font = FontTestLoad(fileName, 20.0f);
        // Both files still load; it is only the lookup of characters that finds nothing, so "A"
        // measures like any uncovered character.
        ASSERT_TRUE(font);
        EXPECT_EQ(font->MeasureStringAdvance(L"A"), 0.0f);
        EXPECT_EQ(font->MeasureCharBoundingBox(L'A'), qf::BaseRectangle<int>{});
        // The empty string is still covered.
        EXPECT_EQ(font->MeasureStringBoundingBox(L""), (qf::BaseRectangle<int>{-2, 0, 4, 0}));
    }
}

TEST(FontCGFont, DamagedSizesAndPensStayInRange)
{
    // Sizes and positions come from layout files; a damaged one measures
    // within int range and draws nothing outside the pixels.
    for (float size : {1e30f, -1e30f, 0.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(size);
        const std::shared_ptr<qf::IFont> font = FontTestLoad("ZtTest.ttf", size);
        ASSERT_TRUE(font);
        const qf::BaseRectangle<int> box = font->MeasureStringBoundingBox(L"AB");
        // 2e9 is a little below the largest int, 2147483647. Converting to double before taking
        // the absolute value keeps the smallest int from overflowing.
        EXPECT_LE(std::abs(double(box.width)), 2e9);
        EXPECT_LE(std::abs(double(font->MeasureCharBoundingBox(L'A').height)), 2e9);
        qf::FontTestContext context(16, 16);
        // The call only has to return; what these sizes leave in the pixels is not checked.
        font->DrawString(context, L"ABT", 1.0f, 12.0f);
    }
    // An ordinary size from here on, so the pen alone is out of range.
    const std::shared_ptr<qf::IFont> font = FontTestLoad("ZtTest.ttf", 12.0f);
    qf::FontTestContext context(16, 16);
    font->DrawString(context, L"ABT", 1e20f, -1e20f);
    font->DrawString(context, L"ABT", std::numeric_limits<float>::infinity(), 12.0f);
    EXPECT_TRUE(context.IsBlank());
}

TEST(FontCGFont, StreamThatIsNotAFontGivesNoFont)
{
    const std::vector<uint8_t> ttf = qf::ReadFontTestFile(std::string(ZT_TEST_FONT_DIR) + "/ZtTest.ttf");
    // The last case starts like a real font: 40 bytes hold the 12-byte header and less than two
    // 16-byte table records, so looking at the first bytes alone would not reject it.
    const std::vector<std::vector<uint8_t>> cases = {
        {},
        {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'},
        std::vector<uint8_t>(ttf.begin(), ttf.begin() + 40),
    };
    for (const std::vector<uint8_t>& bytes : cases) {
        qf::MemoryInputStream stream(bytes.data(), uint32_t(bytes.size()));
        // The size names the failing case: 0, 10 or 40 bytes.
        EXPECT_FALSE(qf::IFont::CreateFontFromStream(stream, 12.0f)) << bytes.size();
    }
}

TEST(FontCGFont, FallbackThatLeadsBackIsRefused)
{
    const std::shared_ptr<qf::IFont> a = FontTestLoad("ZtTest.ttf", 12.0f);
    const std::shared_ptr<qf::IFont> b = FontTestLoad("ZtTest.ttf", 14.0f);
    const std::shared_ptr<qf::IFont> c = FontTestLoad("ZtTest.ttf", 16.0f);
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(a->SetFallback(b));
    EXPECT_TRUE(b->SetFallback(c));
    // This would close the ring a, b, c, a. An uncovered string is handed from font to font, so in
    // a ring it would never reach an end.
    EXPECT_FALSE(c->SetFallback(a));
    EXPECT_FALSE(c->SetFallback(c));
    EXPECT_EQ(c->GetFallback(), nullptr);
    // b keeps its fallback when the new one would loop.
    EXPECT_FALSE(b->SetFallback(a));
    EXPECT_EQ(b->GetFallback(), c);
    // A string none of them covers ends at the chain's end.
    EXPECT_EQ(a->MeasureStringAdvance(L"\u00e9"), 0.0f);
    // Null ends the chain and cannot form a ring, so it is accepted.
    EXPECT_TRUE(a->SetFallback(nullptr));
}

TEST(FontCGFont, PathFontsOfTwoSizesShareOneCharacterMap)
{
    // The font paths below are virtual ones, so the directory has to be mounted before the first
    // of them is opened.
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_TEST_FONT_DIR, "/testfonts");
    const auto first = std::dynamic_pointer_cast<qf::FontCGFont>(
        qf::IFont::CreateFontFromPath("/testfonts/ZtTest.ttf", 12.0f));
    const auto second = std::dynamic_pointer_cast<qf::FontCGFont>(
        qf::IFont::CreateFontFromPath("/testfonts/ZtTest.ttf", 20.0f));
    ASSERT_TRUE(first && second);
    // GlyphBuffer keys its glyph maps by this ID, so two sizes with one ID would be handed each
    // other's glyphs.
    EXPECT_NE(first->GetID(), second->GetID());
    // The scale is size over units per em: 12 / 1000 here and 20 / 1000 for the second font.
    EXPECT_FLOAT_EQ(first->GetScale(), 0.012f);
    EXPECT_FLOAT_EQ(second->GetScale(), 0.02f);
    EXPECT_EQ(first->GetCharacterMap(), second->GetCharacterMap());
    // Sharing does not carry the first font's size along: at 12 points the same text would measure
    // 13.2.
    EXPECT_EQ(second->MeasureStringAdvance(L"AB"), 22.0f);
    EXPECT_FALSE(qf::IFont::CreateFontFromPath("/testfonts/Missing.ttf", 12.0f));
}

// Run in a process of its own by the next test: ids count from process start.
TEST(FontIdentity, FirstFontOfTheProcessGetsOne)
{
    // Only the command in the next test sets this variable. In a normal run other tests may have
    // made fonts already, and the counts below would not hold.
    if (!std::getenv("ZT_FONT_FIRST_ID_CHILD"))
        GTEST_SKIP() << "runs inside FontIdentity.FirstFontGetsIdOneInAFreshProcess";
    const std::shared_ptr<qf::IFont> first = FontTestLoad("ZtTest.ttf", 12.0f);
    const std::shared_ptr<qf::IFont> second = FontTestLoad("ZtTest.ttf", 12.0f);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetID(), 1);
    // The same file at the same size still makes a new font with an ID of its own.
    EXPECT_EQ(second->GetID(), 2);
}

TEST(FontIdentity, FirstFontGetsIdOneInAFreshProcess)
{
    char self[4096] = {};
    // readlink writes no terminating zero; the zeroed buffer and the byte held back provide it.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    // The quotes keep a path with spaces in one piece for the shell. The filter must match the
    // name of the test above, which has to run alone so that its fonts are the first in the
    // process.
    const std::string command = std::string("ZT_FONT_FIRST_ID_CHILD=1 '") + self +
                                "' --gtest_filter=FontIdentity.FirstFontOfTheProcessGetsOne >/dev/null 2>&1";
    // The child's output is discarded, so its exit status is the only result: 0 means that no test
    // failed.
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(FontLayoutGlyphs, MeasuredOnceWithoutTextureAndFallbackMetricsForUncovered)
{
    const std::shared_ptr<qf::IFont> font = FontTestLoad("ZtTest.ttf", 20.0f);
    ASSERT_TRUE(font);
    // Asked before any layout glyph exists; this font gives none through GetGlyph, only through
    // GetGlyphForLayout.
    EXPECT_EQ(font->GetGlyph(L'A'), nullptr);
    struct Case {
        wchar_t character;
        qf::BaseRectangle<int> bounds;
        float advance;
    };
    // Uncovered without a fallback: zero metrics, still a glyph.
    const Case cases[] = {
        {L'A', {-1, -16, 14, 18}, 12.0f},
        {L'B', {-2, -14, 12, 20}, 10.0f},
        {L' ', {-2, -2, 4, 4}, 5.0f},
        {L'\u00e9', {}, 0.0f},
    };
    // The bounds are the character's box with its 2 points on every side: A's {1, -14, 10, 14}
    // becomes {-1, -16, 14, 18}, and the space's empty box becomes {-2, -2, 4, 4}.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.character));
        const qf::Glyph* glyph = font->GetGlyphForLayout(c.character);
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->m_Bounds, c.bounds);
        EXPECT_EQ(glyph->m_Advance, c.advance);
        EXPECT_EQ(glyph->m_Character, c.character);
        // The glyph holds a plain pointer to its font and does not keep it alive.
        EXPECT_EQ(glyph->m_Font, font.get());
        EXPECT_FALSE(glyph->m_Texture);
        EXPECT_EQ(glyph->m_ULeft + glyph->m_VTop + glyph->m_URight + glyph->m_VBottom, 0.0f);
        // Made once: the same record every time.
        EXPECT_EQ(font->GetGlyphForLayout(c.character), glyph);
    }

    // A character first asked for with a fallback in place takes the
    // fallback's metrics but stays this font's glyph.
    const std::shared_ptr<qf::IFont> withFallback = FontTestLoad("ZtTest.ttf", 20.0f);
    auto fallback = std::make_shared<FontTestRecordingFont>();
    // Must come before the first request for the character: a glyph is made once, so one made
    // earlier would keep its zero metrics.
    ASSERT_TRUE(withFallback->SetFallback(fallback));
    const qf::Glyph* uncovered = withFallback->GetGlyphForLayout(L'\u00e9');
    EXPECT_EQ(uncovered->m_Bounds, (qf::BaseRectangle<int>{1, 2, 3, 4}));
    EXPECT_EQ(uncovered->m_Advance, 99.0f);
    EXPECT_EQ(uncovered->m_Font, withFallback.get());
    EXPECT_EQ(fallback->GetGlyph(L'A'), nullptr);
}

TEST(FontLayoutGlyphs, StringAppendsOneGlyphPerCharacterInOrder)
{
    const std::shared_ptr<qf::IFont> font = FontTestLoad("ZtTest.ttf", 20.0f);
    ASSERT_TRUE(font);
    // Made before the string is laid out, so that the B inside the string has an existing glyph to
    // reuse.
    const qf::Glyph* first = font->GetGlyphForLayout(L'B');
    // Starting with one entry shows that the calls append and do not clear the vector.
    std::vector<const qf::Glyph*> glyphs{first};
    // Characters the font lacks still get their place.
    font->GetGlyphsForLayout(L"AB\u00e9A", glyphs);
    font->GetGlyphsForLayout(L"", glyphs);
    // One glyph from the start, four from the string and none from the empty string.
    ASSERT_EQ(glyphs.size(), 5u);
    const wchar_t expected[] = {L'B', L'A', L'B', L'\u00e9', L'A'};
    for (size_t i = 0; i < glyphs.size(); ++i) {
        EXPECT_EQ(glyphs[i]->m_Character, expected[i]) << i;
        EXPECT_EQ(glyphs[i], font->GetGlyphForLayout(expected[i])) << i;
    }
    // Index 2 is the B inside the string, the same glyph that was asked for on its own.
    EXPECT_EQ(glyphs[2], first);
}
