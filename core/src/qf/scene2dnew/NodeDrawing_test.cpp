// What nodes hand the sprite renderer: transparent primitives skipped before
// anything is pushed, colours tinted by every drawn ancestor, tiles of a
// repeated sprite, and the stacks left as they were found.
#include "qf/scene2dnew/Group.h"
#include "qf/scene2dnew/Rect.h"
#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/SpriteTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using qf::Color;
using qf::sprite_test::PendingVertices;

// Binds the renderer for the fixture's lifetime. The tests call OnDraw directly and then read the
// vertices still pending in the graphics, so each fixture starts with nothing collected.
struct NodeDrawingFixture {
    NodeDrawingFixture() { m_Sprites.Bind(m_Renderer.get()); }
    ~NodeDrawingFixture() { m_Sprites.Unbind(); }

    // Declared before the graphics, so it is constructed first and destroyed last; the constructor
    // and destructor bodies bind and unbind while both exist.
    boost::intrusive_ptr<qf::sprite_test::BatchRecordingRenderer> m_Renderer{
        new qf::sprite_test::BatchRecordingRenderer()};
    qf::SpriteGraphics m_Sprites;
};

TEST(NodeDrawing, TransparentAlphaBlendedPrimitivesDrawNothing)
{
    struct Case {
        int m_Blending;
        uint8_t m_Alpha;
        size_t m_Vertices;
    };
    // Four vertices are one quad. Blending 68 draws even at alpha 0, and 64 draws at alpha 1, so
    // only an alpha of exactly zero is skipped, and only for some modes.
    const Case cases[] = {{64, 0, 0}, {65, 0, 0}, {71, 0, 0}, {68, 0, 4}, {64, 1, 4}};
    for (const Case& c : cases) {
        // A new fixture per case keeps one case's pending vertices out of the next count.
        NodeDrawingFixture fixture;
        qf::scene2d_new::Rect rect(true);
        rect.SetBox(0, 0, 10, 10, false);
        rect.SetBlending(c.m_Blending);
        rect.SetColor(Color(255, 255, 255, c.m_Alpha));
        rect.OnDraw(fixture.m_Sprites);
        EXPECT_EQ(PendingVertices(fixture.m_Sprites).size(), c.m_Vertices) << c.m_Blending;
    }
}

TEST(NodeDrawing, ColoursAndTransformsApplyToTheSubtreeAndAreUndoneAfter)
{
    NodeDrawingFixture fixture;
    auto group = std::make_shared<qf::scene2d_new::Group>();
    group->SetColor(Color(255, 128, 255, 255));
    group->SetTranslation(100, 0);
    auto rect = std::make_shared<qf::scene2d_new::Rect>(true);
    rect->SetBox(0, 0, 10, 10, false);
    rect->SetBlending(68);
    rect->SetColor(Color(128, 255, 255, 255));
    group->AppendChild(rect);
    group->OnDraw(fixture.m_Sprites);
    rect->OnDraw(fixture.m_Sprites); // alone again: neither tint nor move remains

    // Vertices 0 to 3 come from the draw through the group, 4 to 7 from the rect drawn alone.
    const auto vertices = PendingVertices(fixture.m_Sprites);
    ASSERT_EQ(vertices.size(), 8u);
    // Channels multiply as fractions of 255: red is 255 * 128 / 255 and green 128 * 255 / 255, so
    // each 128 comes from a different node.
    EXPECT_EQ(vertices[0].color.m_R, 128);
    EXPECT_EQ(vertices[0].color.m_G, 128);
    EXPECT_FLOAT_EQ(vertices[0].x, 100.0f);
    EXPECT_EQ(vertices[4].color.m_G, 255);
    EXPECT_FLOAT_EQ(vertices[4].x, 0.0f);
}

TEST(NodeDrawing, ARepeatedSpriteDrawsOneQuadPerTile)
{
    NodeDrawingFixture fixture;
    auto entity = std::make_shared<qf::scene2d_new::layouts::ImageEntity>();
    entity->SetStretchMode(qf::scene2d_new::layouts::ImageEntity::StretchRepeat);
    entity->SetVisible(true);
    qf::scene2d_new::Sprite sprite(entity);
    sprite.SetBox(0, 0, 100, 50, false);
    sprite.SetImage(qf::sprite_test::MakeImage(qf::sprite_test::MakePage(32, 32), 32, 32, {0, 0, 32, 32},
                                               {0, 0, 32, 32}));
    sprite.OnDraw(fixture.m_Sprites);
    // Partial tiles count: 100 / 32 needs 4 columns and 50 / 32 needs 2 rows, giving 8 quads.
    EXPECT_EQ(PendingVertices(fixture.m_Sprites).size(), 8u * 4u);

    // An unknown stretch mode draws nothing.
    NodeDrawingFixture other;
    // The sprite shares this entity, so the change must reach its next draw without rebuilding it.
    entity->SetStretchMode(7);
    sprite.OnDraw(other.m_Sprites);
    EXPECT_TRUE(PendingVertices(other.m_Sprites).empty());
}

} // namespace
