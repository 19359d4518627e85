// Quads split at a gradient's start and end lines: the pieces, their order
// and their colours.
#include "qf/scene2dnew/ClipGradient.h"

#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/SpriteTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using qf::Color;
using qf::SpriteGraphics;
using qf::sprite_test::BatchVertex;
using qf::sprite_test::PendingVertices;

// Checks that rectangles filled under a linear gradient are cut at its two lines, in which order
// the pieces come and what colours they carry. The fixture binds a SpriteGraphics to a recording
// renderer and sets a gradient along x; a test fills a rectangle, takes the vertices from
// PendingVertices and reduces them with GradientPieces. Because the colour varies along x alone,
// the red at the left and right ends describes a whole piece.
struct GradientPiece {
    float left, right;
    uint8_t leftRed, rightRed;
};

// Each emitted quad's x extent and the red of its leftmost and rightmost
// vertices.
std::vector<GradientPiece> GradientPieces(const std::vector<BatchVertex>& v)
{
    std::vector<GradientPiece> pieces;
    // Four vertices make a quad; an incomplete group at the end is left out.
    for (size_t q = 0; q + 3 < v.size(); q += 4) {
        // Two vertices of a rectangle share each extreme x and have the same colour there, so it
        // does not matter which of them is found.
        const auto [minIt, maxIt] =
            std::minmax_element(v.begin() + q, v.begin() + q + 4,
                                [](const BatchVertex& a, const BatchVertex& b) { return a.x < b.x; });
        pieces.push_back({minIt->x, maxIt->x, minIt->color.m_R, maxIt->color.m_R});
    }
    return pieces;
}

class ClipGradientTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_Renderer = new qf::sprite_test::BatchRecordingRenderer();
        m_Sprites.Bind(m_Renderer.get());
        m_Sprites.PushGradient();
        // Red falls from 255 at x = 10 to 0 at x = 20.
        m_Sprites.SetGradient(Color::WHITE, 10.0f, 0.0f, Color::BLACK, 20.0f, 0.0f);
    }

    boost::intrusive_ptr<qf::sprite_test::BatchRecordingRenderer> m_Renderer;
    SpriteGraphics m_Sprites;
};

TEST_F(ClipGradientTest, AQuadAcrossBothLinesSplitsBeforeBeyondThenBetween)
{
    m_Sprites.FillRect(0.0f, 0.0f, 30.0f, 10.0f);
    const auto pieces = GradientPieces(PendingVertices(m_Sprites));
    ASSERT_EQ(pieces.size(), 3u);
    // The middle piece comes last because Clip emits both outer pieces first. Those keep one red
    // throughout, 255 up to x = 10 and 0 from x = 20.
    const GradientPiece expected[3] = {{0, 10, 255, 255}, {20, 30, 0, 0}, {10, 20, 255, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(pieces[i].left, expected[i].left) << i;
        EXPECT_FLOAT_EQ(pieces[i].right, expected[i].right) << i;
        EXPECT_EQ(pieces[i].leftRed, expected[i].leftRed) << i;
        EXPECT_EQ(pieces[i].rightRed, expected[i].rightRed) << i;
    }
}

TEST_F(ClipGradientTest, AQuadBetweenTheLinesIsOneQuadWithInterpolatedColours)
{
    // No vertex lies before the start line or beyond the end line, so both outer polygons come out
    // empty and their fans emit nothing.
    m_Sprites.FillRect(12.0f, 0.0f, 18.0f, 10.0f);
    const auto pieces = GradientPieces(PendingVertices(m_Sprites));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_FLOAT_EQ(pieces[0].left, 12.0f);
    EXPECT_FLOAT_EQ(pieces[0].right, 18.0f);
    // 255 × 0.8 and 255 × 0.2, truncated.
    EXPECT_EQ(pieces[0].leftRed, 204);
    EXPECT_EQ(pieces[0].rightRed, 50);
}

TEST_F(ClipGradientTest, TheGradientFollowsTheTransformItWasSetUnder)
{
    m_Sprites.PopGradient();
    m_Sprites.PushGradient();
    m_Sprites.Push();
    m_Sprites.Translate(100.0f, 0.0f, 0.0f);
    m_Sprites.SetGradient(Color::WHITE, 10.0f, 0.0f, Color::BLACK, 20.0f, 0.0f);
    // With the translation gone before the fill, only the gradient's points carry the offset of
    // 100.
    m_Sprites.Pop();
    // In layer space the lines are at x = 110 and 120.
    m_Sprites.FillRect(100.0f, 0.0f, 130.0f, 10.0f);
    const auto pieces = GradientPieces(PendingVertices(m_Sprites));
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_FLOAT_EQ(pieces[2].left, 110.0f);
    EXPECT_FLOAT_EQ(pieces[2].right, 120.0f);
}

} // namespace
