// Quads cut to a clip rectangle through the sprite renderer: trivial accept
// and reject, the clamp of unrotated quads, and polygons of rotated quads
// emitted as fans, also when a gradient splits their pieces again.
#include "qf/scene2dnew/ClipRectangle.h"

#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/SpriteTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using qf::BaseRectangle;
using qf::SpriteGraphics;
using qf::sprite_test::BatchVertex;
using qf::sprite_test::PendingVertices;

// Twice the signed area of the quad's two triangles (0, 1, 2) and (0, 2, 3).
float ClipTestQuadArea(const BatchVertex* q)
{
    auto triangle = [](const BatchVertex& a, const BatchVertex& b, const BatchVertex& c) {
        return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    };
    return std::fabs(triangle(q[0], q[1], q[2]) + triangle(q[0], q[2], q[3])) * 0.5f;
}

class ClipRectangleTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_Renderer = new qf::sprite_test::BatchRecordingRenderer();
        m_Sprites.Bind(m_Renderer.get());
        m_Sprites.SetBlending(0);
    }
    // A quad (corners in the renderer's order) with texture coordinates
    // 0..1, through the clip.
    std::vector<BatchVertex> ClipQuad(const BaseRectangle<float>& clip, const float corners[8])
    {
        m_Sprites.SetClip(clip);
        const float texcoords[8] = {0, 0, 0, 1, 1, 1, 1, 0};
        m_Sprites.FillQuad(corners, texcoords);
        return PendingVertices(m_Sprites);
    }

    boost::intrusive_ptr<qf::sprite_test::BatchRecordingRenderer> m_Renderer;
    SpriteGraphics m_Sprites;
};

TEST_F(ClipRectangleTest, QuadsInsideIncludingTheEdgesPassUnchanged)
{
    const float corners[8] = {0, 0, 0, 100, 100, 100, 100, 0};
    const auto v = ClipQuad({0, 0, 100, 100}, corners);
    ASSERT_EQ(v.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].x, corners[2 * i]);
        EXPECT_EQ(v[i].y, corners[2 * i + 1]);
    }
}

TEST_F(ClipRectangleTest, QuadsWhollyBeyondOneEdgeOrAnEmptyClipEmitNothing)
{
    struct Case {
        const char* name;
        BaseRectangle<float> clip;
        float corners[8];
    };
    const Case cases[] = {
        {"left", {10, 10, 100, 100}, {0, 20, 0, 40, 9, 40, 9, 20}},
        {"right", {10, 10, 100, 100}, {111, 20, 111, 40, 130, 40, 130, 20}},
        {"above", {10, 10, 100, 100}, {20, 0, 20, 9, 40, 9, 40, 0}},
        {"below", {10, 10, 100, 100}, {20, 111, 20, 130, 40, 130, 40, 111}},
        {"empty clip", {10, 10, 0, 100}, {0, 0, 0, 100, 100, 100, 100, 0}},
        // No area: nothing to interpolate over.
        {"zero width", {10, 10, 100, 100}, {20, 0, 20, 50, 20, 50, 20, 0}},
        {"zero height", {10, 10, 100, 100}, {0, 20, 0, 20, 50, 20, 50, 20}},
    };
    for (const Case& c : cases) {
        SpriteGraphics sprites;
        sprites.Bind(m_Renderer.get());
        sprites.SetClip(c.clip);
        const float texcoords[8] = {0, 0, 0, 1, 1, 1, 1, 0};
        sprites.FillQuad(c.corners, texcoords);
        EXPECT_EQ(sprites.GetVertexCount(), 0) << c.name;
    }
}

// Two vertices left of the rectangle and two above it, the band between
// them crossing its corner.
TEST_F(ClipRectangleTest, AQuadAcrossACornerIsClippedAsAPolygon)
{
    const float corners[8] = {0, 50, 5, 60, 60, 5, 50, 0};
    const auto v = ClipQuad({10, 10, 100, 100}, corners);
    ASSERT_FALSE(v.empty());
    for (const BatchVertex& vertex : v) {
        EXPECT_GE(vertex.x, 10.0f);
        EXPECT_GE(vertex.y, 10.0f);
    }
}

TEST_F(ClipRectangleTest, AnUnrotatedQuadIsClampedWithItsTextureCoordinates)
{
    const float corners[8] = {0, 0, 0, 100, 100, 100, 100, 0};
    const auto v = ClipQuad({50, 0, 100, 100}, corners);
    ASSERT_EQ(v.size(), 4u);
    const float expected[4][4] = {{50, 0, 0.5f, 0}, {50, 100, 0.5f, 1}, {100, 100, 1, 1}, {100, 0, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].u0, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v[i].v0, expected[i][3]) << i;
    }
}

// A square turned 45° about the rectangle's centre, poking out of every side
// (8 corners after clipping) or of all but the bottom (7).
TEST_F(ClipRectangleTest, ARotatedQuadBecomesAFanWhoseLastQuadMayBeATriangle)
{
    struct Case {
        BaseRectangle<float> clip;
        size_t quads;
        bool lastIsTriangle;
    };
    for (const Case c : {Case{{0, 0, 100, 100}, 3, false}, Case{{0, 0, 100, 120}, 3, true}}) {
        SpriteGraphics sprites;
        sprites.Bind(m_Renderer.get());
        sprites.SetBlending(0);
        sprites.SetClip(c.clip);
        const float diamond[8] = {50, -10, -10, 50, 50, 110, 110, 50};
        const float texcoords[8] = {0, 0, 0, 1, 1, 1, 1, 0};
        sprites.FillQuad(diamond, texcoords);
        const auto v = PendingVertices(sprites);
        ASSERT_EQ(v.size(), 4 * c.quads) << c.clip.height;
        const BatchVertex& third = v[v.size() - 2];
        const BatchVertex& fourth = v[v.size() - 1];
        EXPECT_EQ(third.x == fourth.x && third.y == fourth.y, c.lastIsTriangle) << c.clip.height;
        // Every quad of the fan shares the polygon's first vertex.
        for (size_t q = 1; q < c.quads; ++q) {
            EXPECT_EQ(v[4 * q].x, v[0].x);
            EXPECT_EQ(v[4 * q].y, v[0].y);
        }
        for (const BatchVertex& vertex : v) {
            EXPECT_GE(vertex.x, c.clip.x - 1e-4f);
            EXPECT_LE(vertex.x, c.clip.x + c.clip.width + 1e-4f);
            EXPECT_GE(vertex.y, c.clip.y - 1e-4f);
            EXPECT_LE(vertex.y, c.clip.y + c.clip.height + 1e-4f);
        }
    }
}

// The pieces a gradient cuts from each fan quad must cover exactly what the
// rectangle left of the quad: the split may not work in the polygon that is
// still being fanned.
TEST_F(ClipRectangleTest, AGradientSplitOfARotatedQuadKeepsItsWholeArea)
{
    const float diamond[8] = {50, -10, -10, 50, 50, 110, 110, 50};
    const float texcoords[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    auto area = [](const std::vector<BatchVertex>& v) {
        float total = 0.0f;
        for (size_t q = 0; q + 3 < v.size(); q += 4)
            total += ClipTestQuadArea(&v[q]);
        return total;
    };
    // The octagon: the diamond (area 7200) less four corner triangles of 100.
    const float expected = 7200.0f - 4 * 100.0f;

    m_Sprites.SetClip({0, 0, 100, 100});
    m_Sprites.FillQuad(diamond, texcoords);
    EXPECT_NEAR(area(PendingVertices(m_Sprites)), expected, 0.05f);
    m_Sprites.Flush();

    m_Sprites.PushGradient();
    m_Sprites.SetGradient(qf::Color::WHITE, 20.0f, 30.0f, qf::Color::BLACK, 70.0f, 60.0f);
    m_Sprites.FillQuad(diamond, texcoords);
    m_Sprites.PopGradient();
    const auto split = PendingVertices(m_Sprites);
    EXPECT_GT(split.size(), 12u);
    EXPECT_NEAR(area(split), expected, 0.05f);
}

} // namespace
