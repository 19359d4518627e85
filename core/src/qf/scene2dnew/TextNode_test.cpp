// The text node: what it takes from its entity, case transforms and markup,
// localisation, measuring, the overflow modes as drawn, the scrolling
// machine stepped by chosen time steps, content sizes and scroll hand-over.
#include "qf/scene2dnew/TextNode.h"

#include "qf/Timestep.h"
#include "qf/scene2dnew/FontDescription.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/LayoutEvents.h"
#include "qf/scene2dnew/SpriteTestSupport.h"
#include "qf/scene2dnew/TextTestSupport.h"
#include "qf/scene2dnew/strings/TextManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using qf::BaseRectangle;
using qf::Color;
using qf::String;
using qf::Symbol;
using qf::TextAlignment;
using qf::Timestep;
using qf::scene2d_new::Text;
using qf::scene2d_new::layouts::FontDescription;
using qf::scene2d_new::layouts::LocalizeLayoutEvent;
using qf::scene2d_new::layouts::TextEntity;

class TextNodeTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_Renderer = new qf::sprite_test::BatchRecordingRenderer();
        m_Sprites.Bind(m_Renderer.get());
        m_Font = std::make_shared<qf::text_test::MetricFont>();
        m_Description.m_Font = m_Font;
    }

    // A visible text entity in the test's font; 20 points a glyph, lines 20
    // high, glyph boxes at (1, -12) from the pen and 8 by 16.
    std::shared_ptr<TextEntity> MakeEntity(const wchar_t* text, int overflow, int halign = TextAlignment::LEFT,
                                           int valign = TextAlignment::TOP)
    {
        auto entity = std::make_shared<TextEntity>();
        entity->SetVisible(true);
        entity->m_MockString = text;
        entity->m_Overflow = overflow;
        entity->m_HorizontalAlignment = halign;
        entity->m_VerticalAlignment = valign;
        entity->m_FontDescription = &m_Description;
        return entity;
    }

    // A node of the entity in the box (0, 0, width, 30).
    std::shared_ptr<Text> MakeNode(const std::shared_ptr<TextEntity>& entity, float width)
    {
        auto node = std::make_shared<Text>(entity);
        node->SetBox(0.0f, 0.0f, width, 30.0f, false);
        return node;
    }

    using Quad = qf::sprite_test::DrawnQuad;
    // The quads drawn since the last call.
    std::vector<Quad> TakeQuads() { return qf::sprite_test::TakeDrawnQuads(m_Sprites, *m_Renderer); }

    static std::vector<float> Lefts(const std::vector<Quad>& quads)
    {
        std::vector<float> lefts;
        for (const Quad& quad : quads)
            lefts.push_back(quad.left);
        return lefts;
    }

    boost::intrusive_ptr<qf::sprite_test::BatchRecordingRenderer> m_Renderer;
    qf::SpriteGraphics m_Sprites;
    std::shared_ptr<qf::text_test::MetricFont> m_Font;
    FontDescription m_Description;
};

TEST_F(TextNodeTest, ConstructionTakesTheEntitysFieldsAndScrollStart)
{
    auto entity = MakeEntity(L"Hello", Text::OverflowWrapped, TextAlignment::RIGHT, TextAlignment::VCENTER);
    entity->m_StringID = Symbol("GREETING");
    const Text text(entity);
    EXPECT_EQ(text.GetFont(), m_Font);
    EXPECT_EQ(text.GetText(), String(L"Hello"));
    EXPECT_EQ(text.GetStringID(), Symbol("GREETING"));
    EXPECT_EQ(text.GetAlignment().GetHorizontal(), TextAlignment::RIGHT);
    EXPECT_EQ(text.GetAlignment().GetVertical(), TextAlignment::VCENTER);
    EXPECT_EQ(text.GetMeasuredWidth(), -1.0f);
    const Text::ScrollInfo scroll = text.GetScrollingInfo();
    EXPECT_EQ(scroll.m_State, Text::ScrollContinuous);
    EXPECT_EQ(scroll.m_Pause, 2.0f);

    const Text pingPong(MakeEntity(L"x", Text::OverflowPingPong));
    EXPECT_EQ(pingPong.GetScrollingInfo().m_State, Text::ScrollPausedAtStart);
    EXPECT_EQ(pingPong.GetScrollingInfo().m_Pause, 3.0f);

    // Without an entity: no font, centred on the baseline, nothing drawn and
    // no content size.
    Text bare(nullptr);
    bare.SetBox(0.0f, 0.0f, 100.0f, 30.0f, false);
    bare.SetText(L"abc");
    EXPECT_FALSE(bare.GetFont());
    EXPECT_EQ(bare.GetAlignment().GetHorizontal(), TextAlignment::HCENTER);
    EXPECT_EQ(bare.GetAlignment().GetVertical(), TextAlignment::BASELINE);
    EXPECT_EQ(bare.GetOverflow(), Text::OverflowWrapped);
    bare.OnPrepare(m_Sprites);
    bare.OnDraw(m_Sprites);
    EXPECT_TRUE(TakeQuads().empty());
    EXPECT_EQ(bare.GetContentWidth(), 0);
    EXPECT_EQ(bare.GetContentHeight(), 0);
}

TEST_F(TextNodeTest, CaseTransformComesFromTheEntityElseTheFontDescription)
{
    struct Case {
        int entityTransform;
        int fontTransform;
        bool formatting;
        const wchar_t* text;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {Text::CaseUpper, Text::CaseNone, false, L"Hello \u00E9t\u00E9", L"HELLO \u00C9T\u00C9"},
        {Text::CaseNone, Text::CaseLower, false, L"Hello", L"hello"},
        {Text::CaseNone, Text::CaseUpper, false, L"Hello", L"HELLO"},
        // The entity's own transform wins even when it changes nothing.
        {Text::CaseMixed, Text::CaseUpper, false, L"Hello", L"Hello"},
        {Text::CaseNone, Text::CaseNone, false, L"Hello", L"Hello"},
        {Text::CaseNone, Text::CaseNone, true, L"[color=FF0000]Hi", L"Hi"},
        // Markup is read after the transform, and its name in any case.
        {Text::CaseUpper, Text::CaseNone, true, L"[color=ff0000]hi[/color]!", L"HI!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << String(c.text));
        m_Description.m_CaseTransform = c.fontTransform;
        auto entity = MakeEntity(c.text, Text::OverflowNone);
        entity->m_CaseTransform = c.entityTransform;
        entity->m_Formatting = c.formatting;
        Text text(entity);
        EXPECT_EQ(text.GetText(), String(c.shown));
    }
}

TEST_F(TextNodeTest, MarkupColoursTheDrawnCharacters)
{
    auto entity = MakeEntity(L"[color=FF0000]Hi[/color]!", Text::OverflowNone);
    entity->m_Formatting = true;
    auto node = MakeNode(entity, 200.0f);
    node->OnDraw(m_Sprites);
    const auto quads = TakeQuads();
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0].color.GetARGB(), 0xFFFF0000u);
    EXPECT_EQ(quads[1].color.GetARGB(), 0xFFFF0000u);
    EXPECT_EQ(quads[2].color.GetARGB(), 0xFFFFFFFFu);
}

TEST_F(TextNodeTest, LocalisationReplacesTheTextOfItsStringIdAtEachEvent)
{
    qf::TextManager strings;
    // Without tables every string shows as its marked identifier.
    strings.m_ShowMissingStrings = true;
    const LocalizeLayoutEvent localize(&strings);

    auto entity = MakeEntity(L"mock", Text::OverflowNone);
    entity->m_StringID = Symbol("TITLE");
    Text text(entity);
    EXPECT_EQ(text.GetText(), String(L"mock"));
    EXPECT_FALSE(text.OnEvent(localize));
    EXPECT_EQ(text.GetText(), String(L"XXXXX[TITLE]XXXXX"));

    // A new identifier waits for the next event, and the id is kept after it.
    text.SetLocalizedText(Symbol("OTHER"));
    EXPECT_EQ(text.GetText(), String(L"XXXXX[TITLE]XXXXX"));
    text.OnEvent(localize);
    EXPECT_EQ(text.GetText(), String(L"XXXXX[OTHER]XXXXX"));
    text.OnEvent(localize);
    EXPECT_EQ(text.GetText(), String(L"XXXXX[OTHER]XXXXX"));

    // SetText ends localisation.
    text.SetText(L"by code");
    text.OnEvent(localize);
    EXPECT_EQ(text.GetText(), String(L"by code"));
    EXPECT_EQ(text.GetStringID(), Symbol());
}

TEST_F(TextNodeTest, MeasuresOncePerChangeOfText)
{
    auto node = MakeNode(MakeEntity(L"abcd", Text::OverflowNone), 100.0f);
    node->OnPrepare(m_Sprites);
    EXPECT_EQ(node->GetMeasuredWidth(), 80.0f);
    // A changed font metric is not seen until the text changes.
    m_Font->m_Advance = 10.0f;
    node->OnPrepare(m_Sprites);
    EXPECT_EQ(node->GetMeasuredWidth(), 80.0f);
    node->SetText(L"xyz");
    EXPECT_EQ(node->GetMeasuredWidth(), -1.0f);
    node->OnDraw(m_Sprites);
    EXPECT_EQ(node->GetMeasuredWidth(), 30.0f);
}

TEST_F(TextNodeTest, OverflowModesDrawAsTheyShould)
{
    struct Case {
        const char* name;
        int overflow;
        const wchar_t* text;
        int halign;
        float offset; // the scroll offset set before drawing
        std::vector<float> lefts;
    };
    // Box (0, 0, 100, 30); "MM" makes a 40-point gap.
    const Case cases[] = {
        // At the point (left, top): centred about x 0.
        {"none", Text::OverflowNone, L"aaaaaaaa", TextAlignment::HCENTER, 0.0f,
         {-79, -59, -39, -19, 1, 21, 41, 61}},
        {"wrapped", Text::OverflowWrapped, L"aaaaaaa", TextAlignment::LEFT, 0.0f, {1, 21, 41, 61, 81, 1, 21}},
        // Narrower than the box: drawn as wrapped, still centred.
        {"short scrolling", Text::OverflowScrolling, L"aa", TextAlignment::HCENTER, 0.0f, {31, 51}},
        {"short ping-pong", Text::OverflowPingPong, L"aa", TextAlignment::RIGHT, 0.5f, {61, 81}},
        // 160 wide: moved left by the offset on one line, clipped to the box.
        {"scrolling", Text::OverflowScrolling, L"aaaaaaaa", TextAlignment::HCENTER, 30.0f, {11, 31, 51, 71, 91}},
        // Far along, the repetition one width and gap behind shows.
        {"scrolling repeats", Text::OverflowScrolling, L"aaaaaaaa", TextAlignment::LEFT, 150.0f, {51, 71, 91}},
        // Beyond a period the offset comes round: 230 is 30.
        {"scrolling wraps", Text::OverflowScrolling, L"aaaaaaaa", TextAlignment::LEFT, 230.0f,
         {11, 31, 51, 71, 91}},
        // Half way through the 60-point overflow range.
        {"ping-pong", Text::OverflowPingPong, L"aaaaaaaa", TextAlignment::LEFT, 0.5f, {11, 31, 51, 71, 91}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto node = MakeNode(MakeEntity(c.text, c.overflow, c.halign), 100.0f);
        node->OnPrepare(m_Sprites);
        Text::ScrollInfo scroll = node->GetScrollingInfo();
        scroll.m_Offset = c.offset;
        node->SetScrollingInfo(scroll);
        node->OnDraw(m_Sprites);
        const auto quads = TakeQuads();
        const std::vector<float> lefts = Lefts(quads);
        EXPECT_EQ(lefts, c.lefts);
        if (c.overflow == Text::OverflowScrolling || c.overflow == Text::OverflowPingPong) {
            for (const Quad& quad : quads) {
                EXPECT_GE(quad.left, 0.0f);
                EXPECT_LE(quad.left, 100.0f);
            }
        }
        // The clip is the caller's again.
        EXPECT_FALSE(m_Sprites.GetClip().m_Enabled);
    }
}

TEST_F(TextNodeTest, ShadowDrawsFirstAndFillTintsEveryCopyOnce)
{
    m_Description.m_Shadow = true;
    m_Description.m_ShadowColor = Color(0, 0, 0, 255);
    m_Description.m_ShadowOffsetX = -2.0f;
    m_Description.m_ShadowOffsetY = 3.0f;
    m_Description.m_FillColor = Color(255, 127, 255, 255);
    auto node = MakeNode(MakeEntity(L"aaaaaaaa", Text::OverflowScrolling), 100.0f);
    node->OnPrepare(m_Sprites);
    Text::ScrollInfo scroll = node->GetScrollingInfo();
    scroll.m_Offset = 150.0f;
    node->SetScrollingInfo(scroll);
    node->OnDraw(m_Sprites);
    const auto quads = TakeQuads();
    // Each copy: the shadow's visible glyphs, then the text's; the first
    // copy lies left of the box, so only the repetition shows.
    ASSERT_EQ(quads.size(), 6u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(quads[i].color.GetARGB(), 0xFF000000u) << i;
        EXPECT_EQ(quads[i].left, 49.0f + 20.0f * static_cast<float>(i)) << i;
        EXPECT_EQ(quads[i + 3].left, 51.0f + 20.0f * static_cast<float>(i)) << i;
        EXPECT_EQ(quads[i + 3].color.GetARGB(), Color(255, 127, 255, 255).GetARGB()) << i;
    }

    // Both copies in view: the second tinted as the first.
    scroll.m_Offset = 120.0f;
    node->SetScrollingInfo(scroll);
    node->OnDraw(m_Sprites);
    for (const Quad& quad : TakeQuads()) {
        if (quad.color.GetARGB() != 0xFF000000u) {
            EXPECT_EQ(quad.color.GetARGB(), Color(255, 127, 255, 255).GetARGB()) << quad.left;
        }
    }
}

TEST_F(TextNodeTest, PingPongPausesScrollsAndTurnsBack)
{
    // 180 wide in 100: an overflow range of 80, so 40 points a second is
    // half the range a second.
    auto node = MakeNode(MakeEntity(L"aaaaaaaaa", Text::OverflowPingPong), 100.0f);
    node->OnPrepare(m_Sprites);
    struct Step {
        int milliseconds;
        int state;
        float offset;
    };
    const Step steps[] = {
        {2999, Text::ScrollPausedAtStart, 0.0f}, {2, Text::ScrollMovingToEnd, 0.0f},
        {700, Text::ScrollMovingToEnd, 0.35f},   {700, Text::ScrollMovingToEnd, 0.7f},
        {700, Text::ScrollPausedAtEnd, 1.0f},    {1999, Text::ScrollPausedAtEnd, 1.0f},
        {2, Text::ScrollMovingBack, 1.0f},       {700, Text::ScrollMovingBack, 0.65f},
        {700, Text::ScrollMovingBack, 0.3f},     {700, Text::ScrollPausedAtStart, 0.0f},
        {1999, Text::ScrollPausedAtStart, 0.0f}, {2, Text::ScrollMovingToEnd, 0.0f},
    };
    int elapsed = 0;
    for (const Step& step : steps) {
        elapsed += step.milliseconds;
        SCOPED_TRACE(testing::Message() << "at " << elapsed << " ms");
        node->OnUpdate(Timestep(step.milliseconds));
        const Text::ScrollInfo scroll = node->GetScrollingInfo();
        EXPECT_EQ(scroll.m_State, step.state);
        EXPECT_NEAR(scroll.m_Offset, step.offset, 1e-5f);
    }
}

TEST_F(TextNodeTest, ContinuousScrollWaitsThenMovesAtItsSpeed)
{
    auto node = MakeNode(MakeEntity(L"aaaaaaaa", Text::OverflowScrolling), 100.0f);
    // Not measured yet: the pause runs out but nothing moves.
    node->OnUpdate(Timestep(2500));
    node->OnUpdate(Timestep(500));
    EXPECT_EQ(node->GetScrollingInfo().m_Offset, 0.0f);
    node->OnPrepare(m_Sprites);
    node->OnUpdate(Timestep(500));
    EXPECT_NEAR(node->GetScrollingInfo().m_Offset, 20.0f, 1e-4f);
    EXPECT_EQ(node->GetScrollingInfo().m_State, Text::ScrollContinuous);
}

TEST_F(TextNodeTest, ContentSizeFollowsTheOverflowMode)
{
    struct Case {
        int overflow;
        int lineHeightModifier;
        int width;
        int height;
    };
    // "aaaaaaaa" is 160 wide: two lines in the 100-wide box.
    const Case cases[] = {
        {Text::OverflowNone, 3, 160, 20},
        {Text::OverflowWrapped, 0, 100, 40},
        {Text::OverflowWrapped, 3, 100, 46},
        {Text::OverflowPingPong, 3, 100, 46},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "overflow " << c.overflow);
        auto entity = MakeEntity(L"aaaaaaaa", c.overflow);
        entity->m_LineHeightModifier = c.lineHeightModifier;
        auto node = MakeNode(entity, 100.0f);
        EXPECT_EQ(node->GetContentWidth(), c.width);
        EXPECT_EQ(node->GetContentHeight(), c.height);
    }
}

TEST_F(TextNodeTest, ScrollInfoCarriesOverToAnotherNode)
{
    auto first = MakeNode(MakeEntity(L"aaaaaaaaa", Text::OverflowPingPong), 100.0f);
    first->OnPrepare(m_Sprites);
    first->OnUpdate(Timestep(3100));
    first->OnUpdate(Timestep(700));
    auto second = MakeNode(MakeEntity(L"aaaaaaaaa", Text::OverflowPingPong), 100.0f);
    second->SetScrollingInfo(first->GetScrollingInfo());
    const Text::ScrollInfo carried = second->GetScrollingInfo();
    EXPECT_EQ(carried.m_Width, 180.0f);
    EXPECT_EQ(carried.m_State, Text::ScrollMovingToEnd);
    EXPECT_NEAR(carried.m_Offset, 0.35f, 1e-5f);
    // The pause of -1 is the usual pause.
    second->SetScrollingInfo(Text::ScrollInfo{180.0f, 0.0f, -1.0f, Text::ScrollPausedAtEnd});
    EXPECT_EQ(second->GetScrollingInfo().m_Pause, 2.0f);
}

} // namespace
