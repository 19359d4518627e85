// The overlay line batches: what fits, what one flush hands the renderer, and
// where a screen-space segment lands.
#include "qf/debug/LineGraphics.h"

#include "qf/debug/DebugGraphLayer.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/Transform.h"
#include "qf/renderer/RendererTestSupport.h"
#include "qf/scene2dnew/SpriteTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using qf::BaseRectangle;
using qf::Color;
using qf::debug::LineGraphics;
using Vectormath::Aos::Vector2;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

// Runs both batches through the same capacities, including odd ones and ones too small for a
// single segment.
TEST(LineGraphics, ABatchOfNVerticesHoldsHalfAsManySegments)
{
    struct Case {
        int capacity;
        int segmentsKept;
    };
    // With capacity 17, eight segments bring the count to 16; a ninth would need 18 vertices and
    // is dropped. Capacity 1 fails on the first segment, since 0 + 2 is already more than 1.
    const Case cases[] = {{16, 8}, {17, 8}, {2, 1}, {1, 0}, {0, 0}};
    for (const Case& c : cases) {
        LineGraphics lines(c.capacity, c.capacity);
        // Twenty segments need 40 vertices, more than the largest capacity in the table, so each
        // case reaches its limit and goes on appending past it.
        for (int i = 0; i < 20; ++i) {
            lines.DrawLine(Vector3(float(i), 0, 0), Vector3(float(i), 1, 0), Color::RED);
            lines.DrawLine2D(Vector2(float(i), 0), Vector2(float(i), 1), Color::RED);
        }
        EXPECT_EQ(lines.GetVertexCount3D(), 2 * c.segmentsKept) << "capacity " << c.capacity;
        EXPECT_EQ(lines.GetVertexCount2D(), 2 * c.segmentsKept) << "capacity " << c.capacity;
    }
}

// Draws into a recording renderer and then inspects the recorded call: its primitive type and
// count, its appearance, and the vertex data behind it.
TEST(LineGraphics, OneFlushDrawsTheWorldBatchOverTheSceneAndEmptiesIt)
{
    boost::intrusive_ptr<m3g::test::RecordingRenderer> renderer = new m3g::test::RecordingRenderer;
    LineGraphics lines(16, 16);
    // Four different channel values, with an alpha below 255, so that a swapped or lost channel
    // would show in the comparison.
    const Color colour(10, 20, 30, 128);
    lines.DrawLine(Vector3(1, 2, 3), Vector3(4, 5, 6), colour);
    lines.DrawLine(Vector3(7, 8, 9), Vector3(10, 11, 12), Color::GREEN);

    lines.Flush(renderer);

    // Two segments must arrive as one draw call, not one call each.
    ASSERT_EQ(renderer->m_Calls.size(), 1u);
    const m3g::test::RecordedCall& draw = renderer->m_Calls[0];
    EXPECT_EQ(draw.kind, m3g::test::RecordedCall::kDraw);
    EXPECT_EQ(draw.indexBuffer->GetPrimitiveType(), m3g::IndexBuffer::LINES);
    // The count is the two segments appended, not the eight that 16 vertices could hold.
    EXPECT_EQ(draw.indexBuffer->GetPrimitiveCount(), 2);
    EXPECT_EQ(draw.appearance, lines.GetAppearance());
    const m3g::CompositingMode* compositing = lines.GetAppearance()->GetCompositingMode();
    EXPECT_EQ(compositing->GetBlending(), m3g::CompositingMode::ALPHA);
    EXPECT_FALSE(compositing->IsDepthTestEnabled());
    EXPECT_FALSE(compositing->IsDepthWriteEnabled());
    EXPECT_EQ(lines.GetAppearance()->GetPolygonMode()->GetCulling(), m3g::PolygonMode::CULL_NONE);

    float scaleBias[4];
    const auto* positions = static_cast<const float*>(draw.vertexBuffer->GetPositions(scaleBias)->GetData());
    const auto* colours = static_cast<const Color*>(draw.vertexBuffer->GetColors()->GetData());
    // Each end is followed by the 1 that DrawLine adds as its fourth component.
    const float expected[8] = {1, 2, 3, 1, 4, 5, 6, 1};
    EXPECT_TRUE(std::equal(expected, expected + 8, positions));
    // Colours are stored per vertex: entries 0 and 1 are the two ends of the first segment, and
    // entry 2 starts the second.
    EXPECT_EQ(colours[0].GetARGB(), colour.GetARGB());
    EXPECT_EQ(colours[1].GetARGB(), colour.GetARGB());
    EXPECT_EQ(colours[2].GetARGB(), Color::GREEN.GetARGB());
    EXPECT_EQ(lines.GetVertexCount3D(), 0);
}

TEST(LineGraphics, EmptyFlushesDrawNothingAndLeaveTheCamera)
{
    boost::intrusive_ptr<m3g::test::RecordingRenderer> renderer = new m3g::test::RecordingRenderer;
    midp::ReferenceCountedPointer<m3g::Camera> sceneCamera = new m3g::Camera;
    // A camera of the scene's own is set first, so that a flush replacing it would be noticed at
    // the end.
    renderer->SetCamera(sceneCamera.get(), nullptr);
    LineGraphics lines(16, 16);

    lines.Flush(renderer);
    lines.Flush2D(renderer, BaseRectangle<float>{0, 0, 320, 480});

    // The recorder may hold calls of other kinds, so the check rules out draws rather than asking
    // for an empty list.
    EXPECT_TRUE(renderer->m_Calls.empty() ||
                std::none_of(renderer->m_Calls.begin(), renderer->m_Calls.end(), [](const auto& call) {
                    return call.kind == m3g::test::RecordedCall::kDraw;
                }));
    EXPECT_EQ(renderer->GetCamera(nullptr), sceneCamera.get());
}

// Checks the two halves of Flush2D separately: the projection left on the renderer's camera, and
// the quad the sprite batch produced in pixels.
TEST(LineGraphics, AScreenSegmentAtTheOriginRunsAlongTheTopEdgeInItsColour)
{
    boost::intrusive_ptr<qf::sprite_test::BatchRecordingRenderer> renderer =
        new qf::sprite_test::BatchRecordingRenderer;
    LineGraphics lines(16, 16);
    const Color colour(200, 100, 50, 255);
    lines.DrawLine2D(Vector2(0, 0), Vector2(10, 0), colour);

    lines.Flush2D(renderer, BaseRectangle<float>{0, 0, 320, 480});

    // The 2D camera maps pixels to clip space with y down.
    ASSERT_EQ(renderer->GetCamera(nullptr), lines.GetCamera2D());
    m3g::Transform projection;
    // Reads back the matrix that Flush2D set, so the corners can be mapped by hand.
    lines.GetCamera2D()->GetProjection(&projection);
    const Vector4 topLeft = projection.GetMatrix() * Vector4(0, 0, 0, 1);
    const Vector4 end = projection.GetMatrix() * Vector4(10, 0, 0, 1);
    const Vector4 bottomRight = projection.GetMatrix() * Vector4(320, 480, 0, 1);
    EXPECT_FLOAT_EQ(topLeft.getX(), -1.0f);
    EXPECT_FLOAT_EQ(topLeft.getY(), 1.0f);
    // The 320 pixels span 2 units of clip space, so 10 pixels are 20 / 320 = 0.0625 and the end
    // lies at -0.9375.
    EXPECT_FLOAT_EQ(end.getX(), -1.0f + 20.0f / 320.0f);
    EXPECT_FLOAT_EQ(bottomRight.getX(), 1.0f);
    EXPECT_FLOAT_EQ(bottomRight.getY(), -1.0f);

    // The sprite batch drew one thin quad from x 0 to 10 about y 0.
    ASSERT_EQ(renderer->m_Batches.size(), 1u);
    const auto& vertices = renderer->m_Batches[0].vertices;
    ASSERT_EQ(vertices.size(), 4u);
    // The bounds start inverted, so the first vertex replaces all four of them.
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const auto& v : vertices) {
        left = std::min(left, v.x);
        right = std::max(right, v.x);
        top = std::min(top, v.y);
        bottom = std::max(bottom, v.y);
        EXPECT_EQ(v.color.GetARGB(), colour.GetARGB());
    }
    // The tolerance of one pixel leaves room for the thickness the sprite batch gives a line,
    // without fixing how it is spread around the segment.
    EXPECT_NEAR(left, 0.0f, 1.0f);
    EXPECT_NEAR(right, 10.0f, 1.0f);
    EXPECT_NEAR(top, 0.0f, 1.0f);
    EXPECT_NEAR(bottom, 0.0f, 1.0f);
    EXPECT_EQ(lines.GetVertexCount2D(), 0);
}

// The instance lives as long as the process and may already exist when this test runs, so the
// first request must use the same capacities as the other user; otherwise the result would depend
// on test order.
TEST(LineGraphics, TheSharedInstanceKeepsItsFirstCapacities)
{
    // The graph layer's capacities, whichever of the two asks first.
    LineGraphics& first = LineGraphics::GetLineGraphics(16, qf::debug::DebugGraphLayer::kLineVertices);
    // Asks for different capacities on purpose: 100 and 100 must be ignored, and the same object
    // returned.
    LineGraphics& second = LineGraphics::GetLineGraphics(100, 100);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.GetCapacity3D(), 16);
    EXPECT_EQ(second.GetCapacity2D(), qf::debug::DebugGraphLayer::kLineVertices);
}

} // namespace
