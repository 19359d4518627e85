// The sprite renderer's string drawing: one quad per glyph at the aligned
// pen, wrapped lines in a box, colours from a format buffer counted by
// character, and nothing at all for invisible text.
#include "qf/scene2dnew/GlyphFormatBuffer.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/SpriteTestSupport.h"
#include "qf/scene2dnew/TextAlignment.h"
#include "qf/scene2dnew/TextTestSupport.h"

#include <gtest/gtest.h>

namespace {

using qf::BaseRectangle;
using qf::Color;
using qf::GlyphFormatBuffer;
using qf::SpriteGraphics;
using qf::String;
using qf::TextAlignment;
using qf::sprite_test::BatchVertex;

const Color kInk(10, 20, 30, 255);
const Color kRed(255, 0, 0, 255);
const Color kGreen(0, 255, 0, 255);

class SpriteGraphicsStringTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_Renderer = new qf::sprite_test::BatchRecordingRenderer();
        m_Sprites.Bind(m_Renderer.get());
        m_Font = std::make_shared<qf::text_test::MetricFont>();
        m_Sprites.SetFont(m_Font);
        m_Sprites.SetColor(kInk);
    }

    // The top-left corner and colour of each quad drawn since the last call.
    using Quad = qf::sprite_test::DrawnQuad;
    std::vector<Quad> Quads() { return qf::sprite_test::TakeDrawnQuads(m_Sprites, *m_Renderer); }

    boost::intrusive_ptr<qf::sprite_test::BatchRecordingRenderer> m_Renderer;
    SpriteGraphics m_Sprites;
    std::shared_ptr<qf::text_test::MetricFont> m_Font;
};

TEST_F(SpriteGraphicsStringTest, PointFormDrawsAQuadPerGlyphFromTheAlignedPen)
{
    m_Sprites.SetBlending(64);
    const TextAlignment alignment(TextAlignment::RIGHT, TextAlignment::TOP);
    m_Sprites.DrawString(String(L"ab"), 100.7f, 50.0f, alignment, nullptr, 0);
    // Right-aligned at x 100 (truncated) for 40 wide; the baseline one
    // ascent below y; each quad at the pen plus the glyph box (1, -12).
    m_Sprites.Flush();
    ASSERT_FALSE(m_Renderer->m_Batches.empty());
    EXPECT_EQ(m_Renderer->m_Batches.back().blending, 71); // the font's
    const auto quads = Quads();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads[0].left, 61.0f);
    EXPECT_FLOAT_EQ(quads[0].top, 50.0f);
    EXPECT_FLOAT_EQ(quads[1].left, 81.0f);
    EXPECT_EQ(quads[0].color.GetARGB(), kInk.GetARGB());
    // The appearance is the caller's again.
    EXPECT_EQ(m_Sprites.GetBlending(), 64);
    EXPECT_EQ(m_Sprites.GetColor().GetARGB(), kInk.GetARGB());
}

TEST_F(SpriteGraphicsStringTest, PointFormIgnoresItsLastArgument)
{
    const TextAlignment alignment(TextAlignment::HCENTER, TextAlignment::BASELINE);
    m_Sprites.DrawString(String(L"abc"), 30.0f, 40.0f, alignment, nullptr, 0);
    const auto first = Quads();
    m_Sprites.DrawString(String(L"abc"), 30.0f, 40.0f, alignment, nullptr, 12345);
    const auto second = Quads();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].left, second[i].left);
        EXPECT_EQ(first[i].top, second[i].top);
    }
}

TEST_F(SpriteGraphicsStringTest, ACombiningMarkDrawsNoQuad)
{
    const TextAlignment alignment(TextAlignment::LEFT, TextAlignment::BASELINE);
    m_Sprites.DrawString(qf::CString("a\xCC\x81" "b"), 0.0f, 0.0f, alignment, nullptr, 0);
    EXPECT_EQ(Quads().size(), 2u);
}

TEST_F(SpriteGraphicsStringTest, TransparentTextUnderAlphaBlendingFetchesNoGlyph)
{
    struct Case {
        int fontBlending;
        uint8_t alpha;
        bool draws;
    };
    const Case cases[] = {{64, 0, false}, {65, 0, false}, {71, 0, false}, {66, 0, true}, {71, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fontBlending << " alpha " << int(c.alpha));
        qf::SpriteGraphics sprites;
        sprites.Bind(m_Renderer.get());
        auto font = std::make_shared<qf::text_test::MetricFont>();
        font->m_Blending = c.fontBlending;
        sprites.SetFont(font);
        sprites.SetColor(Color(255, 255, 255, c.alpha));
        const TextAlignment alignment(TextAlignment::LEFT, TextAlignment::TOP);
        sprites.DrawString(String(L"ab"), 0.0f, 0.0f, alignment, nullptr, 0);
        sprites.DrawString(String(L"ab"), BaseRectangle<float>{0, 0, 100, 40}, alignment, nullptr, 0);
        EXPECT_EQ(sprites.GetVertexCount() > 0, c.draws);
        EXPECT_EQ(!sprites.GetGlyphBuffer().GetPages().empty() || sprites.GetVertexCount() > 0, c.draws);
        sprites.Unbind();
    }
}

TEST_F(SpriteGraphicsStringTest, FormatsColourGlyphsAndUnsetEntriesTakeTheStartingColour)
{
    GlyphFormatBuffer formats;
    // A longer red text first, so that memory past the entries of the text
    // drawn still holds red formats.
    formats.ParseString(L"[color=ff0000]abcdefghijklmnopqrstuvwxyz");
    const String text = formats.ParseString(L"[color=ff0000]a[/color]b");
    const TextAlignment alignment(TextAlignment::LEFT, TextAlignment::BASELINE);
    m_Sprites.DrawString(text, 0.0f, 0.0f, alignment, &formats, 0);
    // A buffer of fewer entries than glyphs: the glyphs past its end take the
    // starting colour instead of reading past it.
    m_Sprites.DrawString(String(L"abc"), 0.0f, 0.0f, alignment, &formats, 0);
    const auto quads = Quads();
    ASSERT_EQ(quads.size(), 5u);
    const Color expected[] = {kRed, kInk, kRed, kInk, kInk};
    for (size_t i = 0; i < quads.size(); ++i)
        EXPECT_EQ(quads[i].color.GetARGB(), expected[i].GetARGB()) << i;
}

TEST_F(SpriteGraphicsStringTest, BoxFormWrapsAlignsAndKeepsColoursOnTheirCharacters)
{
    struct Case {
        const wchar_t* markup;
        float width;
        TextAlignment::HorizontalAlignment horizontal;
        int lineSpacing;
        // Per quad: pen-derived x, baseline-derived y and colour.
        std::vector<Quad> quads;
    };
    // Glyph boxes sit at (1, -12) from the pen; advances are 20; the box is
    // at (5, 10); TOP puts the first baseline at 10 + 12 = 22.
    const Case cases[] = {
        // The second line starts after the dropped space and is green.
        {L"aa [color=00ff00]bb", 60.0f, TextAlignment::LEFT, 0,
         {{6, 10, kInk}, {26, 10, kInk}, {6, 30, kGreen}, {26, 30, kGreen}}},
        // Across a line feed, with 5 points of spacing, centred in 60.
        {L"a\n[color=ff0000]bb[/color]c", 60.0f, TextAlignment::HCENTER, 5,
         {{26, 10, kInk}, {6, 35, kRed}, {26, 35, kRed}, {46, 35, kInk}}},
        // Two breaks at spaces keep counting.
        {L"a b [color=ff0000]c", 30.0f, TextAlignment::RIGHT, 0, {{16, 10, kInk}, {16, 30, kInk}, {16, 50, kRed}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << String(c.markup));
        GlyphFormatBuffer formats;
        const String text = formats.ParseString(c.markup);
        m_Sprites.DrawString(text, BaseRectangle<float>{5.0f, 10.0f, c.width, 100.0f},
                             TextAlignment(c.horizontal, TextAlignment::TOP), &formats, c.lineSpacing);
        const auto quads = Quads();
        ASSERT_EQ(quads.size(), c.quads.size());
        for (size_t i = 0; i < quads.size(); ++i) {
            EXPECT_FLOAT_EQ(quads[i].left, c.quads[i].left) << i;
            EXPECT_FLOAT_EQ(quads[i].top, c.quads[i].top) << i;
            EXPECT_EQ(quads[i].color.GetARGB(), c.quads[i].color.GetARGB()) << i;
        }
    }
}

} // namespace
