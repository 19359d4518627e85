// The debug line batch keeps boxes as their twelve edges, in the order the
// overlay draws them.
#include "qf/debug/DebugGraphics.h"

#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Transform.h"
#include "qf/scene2dnew/SpriteTestSupport.h"
#include "vectormath/Point3.h"
#include "vectormath/Vector3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

using qf::Color;
using qf::debug::DebugGraphics;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

using Corner = std::array<float, 3>;

// Drops w, which the tests check apart where it matters. Corners compare with exact equality,
// which holds here because the coordinates are small whole numbers that a float stores without
// rounding.
Corner At(const Vector4& p)
{
    return {p.getX(), p.getY(), p.getZ()};
}

// Start and end are compared separately, so the test fixes each edge's direction as well as its
// place in the list. A change to the order in DrawAABB has to be made in the table here too.
TEST(DebugGraphics, ABoxIsItsTwelveEdgesGoingRoundTheLowThenHighFaceThenUp)
{
    // Corners 0 to 3 round the low-z face, 4 to 7 round the high one.
    const Corner c[8] = {{1, 2, 3}, {4, 2, 3}, {4, 5, 3}, {1, 5, 3}, {1, 2, 6}, {4, 2, 6}, {4, 5, 6}, {1, 5, 6}};
    // Each pair is the start and end index into c. The first, {3, 0}, is the edge from (1, 5, 3)
    // to (1, 2, 3), and {0, 4} is the upright from (1, 2, 3) to (1, 2, 6).
    const int order[12][2] = {{3, 0}, {7, 4}, {0, 4}, {0, 1}, {4, 5}, {1, 5},
                              {1, 2}, {5, 6}, {2, 6}, {2, 3}, {6, 7}, {3, 7}};
    DebugGraphics fromVectors;
    fromVectors.DrawAABB(Vector3(1, 2, 3), Vector3(4, 5, 6), Color::YELLOW);
    DebugGraphics fromPoints;
    // A line already in the list, with another style and colour, pushes the box to indices 1 to
    // 12. That is why the loop reads this batch at i + 1.
    fromPoints.m_Lines.push_back(DebugGraphics::Line{Vector4(0.0f), Vector4(0.0f), Color::RED, 1});
    fromPoints.DrawAABB(Point3(1, 2, 3), Point3(4, 5, 6), Color::GREEN);

    // The size checks are fatal on failure, since the loop below would otherwise index past the
    // end of a shorter list.
    ASSERT_EQ(fromVectors.m_Lines.size(), 12u);
    ASSERT_EQ(fromPoints.m_Lines.size(), 13u) << "appended after what was there";
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        for (const DebugGraphics::Line* line : {&fromVectors.m_Lines[size_t(i)], &fromPoints.m_Lines[size_t(i) + 1]}) {
            EXPECT_EQ(At(line->m_Start), c[order[i][0]]);
            EXPECT_EQ(At(line->m_End), c[order[i][1]]);
            // Vectormath's Vector4 made straight from a Vector3 has w = 0, a direction that a
            // translation does not move. Both corner types must therefore end up with w = 1.
            EXPECT_EQ(line->m_Start.getW(), 1.0f);
            EXPECT_EQ(line->m_End.getW(), 1.0f);
            EXPECT_EQ(line->m_Style, 0);
        }
        EXPECT_EQ(fromVectors.m_Lines[size_t(i)].m_Colour.GetARGB(), Color::YELLOW.GetARGB());
        EXPECT_EQ(fromPoints.m_Lines[size_t(i) + 1].m_Colour.GetARGB(), Color::GREEN.GetARGB());
    }
}

TEST(DebugGraphics, AFlatOrPointBoxStillGivesTwelveLines)
{
    // `degenerate` is the number of edges expected to start and end at the same corner.
    struct Case {
        Vector3 minimum;
        Vector3 maximum;
        int degenerate;
    };
    const Case cases[] = {
        {Vector3(7, 7, 7), Vector3(7, 7, 7), 12},
        // Flat in y: the four edges along y have no length.
        {Vector3(0, 1, 0), Vector3(2, 1, 2), 4},
    };
    for (const Case& c : cases) {
        DebugGraphics batch;
        batch.DrawAABB(c.minimum, c.maximum, Color::WHITE);
        ASSERT_EQ(batch.m_Lines.size(), 12u);
        // Edges without length are kept, so a box takes twelve entries whatever its shape. In the
        // flat case the edges 3-0, 7-4, 1-2 and 5-6 run along y, which gives the expected 4.
        int degenerate = 0;
        for (const DebugGraphics::Line& line : batch.m_Lines)
            degenerate += At(line.m_Start) == At(line.m_End) ? 1 : 0;
        EXPECT_EQ(degenerate, c.degenerate);
    }
}

TEST(DebugGraphics, MarkersAndTransformsAreCrossesOfTheirSize)
{
    DebugGraphics batch;
    batch.DrawMarker(Point3(1, 2, 3), Color::CYAN, 16.0f);
    batch.DrawMarker(Vector3(1, 2, 3), Color::CYAN, 16.0f);
    batch.DrawTransform(Vectormath::Aos::Matrix4::translation(Vector3(10, 0, 0)), 2.0f);
    ASSERT_EQ(batch.m_Lines.size(), 9u);
    // Size 16 gives arms of 8 either side of (1, 2, 3): x runs from 1 - 8 = -7 to 1 + 8 = 9, y
    // from -6 to 10 and z from -5 to 11. Taking i % 3 checks the Point3 and Vector3 markers
    // against the same table.
    const Corner expected[3][2] = {{{-7, 2, 3}, {9, 2, 3}}, {{1, -6, 3}, {1, 10, 3}}, {{1, 2, -5}, {1, 2, 11}}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(At(batch.m_Lines[i].m_Start), expected[i % 3][0]) << i;
        EXPECT_EQ(At(batch.m_Lines[i].m_End), expected[i % 3][1]) << i;
    }
    const Color axes[3] = {Color::RED, Color::GREEN, Color::BLUE};
    // The origin is moved to (10, 0, 0) and the length is 2, so the x axis ends at 10 + 2 = 12
    // while the other two keep x = 10.
    const Corner ends[3] = {{12, 0, 0}, {10, 2, 0}, {10, 0, 2}};
    for (int i = 0; i < 3; ++i) {
        const DebugGraphics::Line& axis = batch.m_Lines[6 + i];
        EXPECT_EQ(At(axis.m_Start), (Corner{10, 0, 0}));
        EXPECT_EQ(At(axis.m_End), ends[i]);
        EXPECT_EQ(axis.m_Colour.GetARGB(), axes[i].GetARGB());
    }
}

// A recording renderer with a 320 x 480 viewport and a camera at the origin
// looking down -z, 90 degrees tall, near plane 1.
class ViewportRenderer : public qf::sprite_test::BatchRecordingRenderer {
public:
    ViewportRenderer()
    {
        m_Camera = new m3g::Camera;
        // The aspect is width over height. The tangent of half of 90 degrees is 1, so at distance
        // d the view reaches d up and down and 2/3 d to each side. A point then lands at pixel x =
        // 160 + 240 * x / d and y = 240 - 240 * y / d, the sums behind the numbers expected below.
        m_Camera->SetPerspective(90.0f, 320.0f / 480.0f, 1.0f, 100.0f);
        SetCamera(m_Camera.get(), nullptr);
    }
    void GetViewport(int& x, int& y, int& width, int& height) override
    {
        x = 0;
        y = 0;
        width = 320;
        height = 480;
    }
    // Keeps a reference to the camera for as long as the renderer lives.
    midp::ReferenceCountedPointer<m3g::Camera> m_Camera;
};

// The bounding box of a quad in pixels, y growing downwards. A slanted line keeps its extent but
// not which way it slants.
struct ProjectedQuad {
    float left, top, right, bottom;
};

// The untextured quads (lines) the sprite batch handed the renderer.
std::vector<ProjectedQuad> DrawnLines(ViewportRenderer& renderer)
{
    std::vector<ProjectedQuad> quads;
    for (const auto& batch : renderer.m_Batches) {
        if (batch.texture0)
            continue;
        // Four vertices in a row make one quad; a remainder of fewer than four is ignored.
        for (size_t v = 0; v + 3 < batch.vertices.size(); v += 4) {
            // Starts inside out, so the first vertex replaces all four bounds.
            ProjectedQuad q{1e9f, 1e9f, -1e9f, -1e9f};
            for (size_t k = v; k < v + 4; ++k) {
                q.left = std::min(q.left, batch.vertices[k].x);
                q.right = std::max(q.right, batch.vertices[k].x);
                q.top = std::min(q.top, batch.vertices[k].y);
                q.bottom = std::max(q.bottom, batch.vertices[k].y);
            }
            quads.push_back(q);
        }
    }
    // Emptied so that a second call reports only what was drawn since this one.
    renderer.m_Batches.clear();
    return quads;
}

TEST(DebugGraphics, AnEmptyFlushSetsBothProjectionsAndDrawsNothing)
{
    boost::intrusive_ptr<ViewportRenderer> renderer = new ViewportRenderer;
    // Read before the flush, as it is the camera projection that the flush has to put back.
    const Vectormath::Aos::Matrix4 before = renderer->GetProjectionTransform().GetMatrix();
    // Drops whatever setting up the renderer recorded, so that only calls made by Flush are
    // counted.
    renderer->m_Calls.clear();
    DebugGraphics batch;
    batch.Flush(renderer);
    int projections = 0;
    for (const auto& call : renderer->m_Calls)
        projections += call.kind == m3g::test::RecordedCall::kProjectionAndView ? 1 : 0;
    EXPECT_EQ(projections, 2);
    EXPECT_TRUE(renderer->m_Batches.empty());
    // The last projection is the camera's, for 3D drawing after the flush.
    const auto& last = renderer->m_Calls.back();
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r)
            EXPECT_FLOAT_EQ(last.matrix.getCol(c)[r], before.getCol(c)[r]) << c << r;
    }
}

TEST(DebugGraphics, SegmentsAreCutAtTheNearPlaneAndUnknownStylesSkipped)
{
    // `minLeft` matters only when something is drawn: the loop over the quads does not run for the
    // cases that expect 0.
    struct Case {
        const char* what;
        Vector4 start, end;
        int style;
        size_t drawn;
        float minLeft;
    };
    // The crossing segment meets the near plane z = -1 at 4/10 of its length, where x = 0.4, so it
    // ends at pixel 160 + 240 * 0.4 = 256. The reversed case must give the same picture, which
    // exercises the cut at the start point as well as at the end.
    const Case cases[] = {
        // Straight ahead: the screen's centre.
        {"ahead", Vector4(0, 0, -5, 1), Vector4(0.5f, 0, -5, 1), 0, 1, 159.0f},
        // From ahead to behind on the right: drawn to the right of the
        // centre, never mirrored to the left.
        {"crossing", Vector4(0, 0, -5, 1), Vector4(1, 0, 5, 1), 0, 1, 159.0f},
        {"crossing back", Vector4(1, 0, 5, 1), Vector4(0, 0, -5, 1), 0, 1, 159.0f},
        {"behind", Vector4(0, 0, 5, 1), Vector4(1, 0, 6, 1), 0, 0, 0.0f},
        {"on the camera", Vector4(0, 0, 0, 1), Vector4(0, 0, 0, 1), 0, 0, 0.0f},
        {"style 2", Vector4(0, 0, -5, 1), Vector4(1, 0, -5, 1), 2, 0, 0.0f},
    };
    for (const Case& c : cases) {
        boost::intrusive_ptr<ViewportRenderer> renderer = new ViewportRenderer;
        DebugGraphics batch;
        batch.m_Lines.push_back(DebugGraphics::Line{c.start, c.end, Color::RED, c.style});
        batch.Flush(renderer);
        // The list must be empty even after the cases that draw nothing; otherwise undrawn lines
        // would pile up from frame to frame.
        EXPECT_TRUE(batch.m_Lines.empty());
        const std::vector<ProjectedQuad> quads = DrawnLines(*renderer);
        ASSERT_EQ(quads.size(), c.drawn) << c.what;
        for (const ProjectedQuad& q : quads) {
            // The centre is at 160 and the limit at 159, which leaves a pixel for the line's
            // thickness. A mirrored end would lie well to the left of it.
            EXPECT_GE(q.left, c.minLeft) << c.what;
            EXPECT_LE(q.right, 330.0f) << c.what;
            // The drawn cases have y = 0 throughout, so they lie on the middle row, 240. Averaging
            // top and bottom takes the thickness out of the comparison.
            EXPECT_NEAR((q.top + q.bottom) * 0.5f, 240.0f, 1.0f) << c.what;
        }
    }
}

TEST(DebugGraphics, AKnownPointLandsOnItsPixel)
{
    boost::intrusive_ptr<ViewportRenderer> renderer = new ViewportRenderer;
    DebugGraphics batch;
    // 90 degrees tall at distance 2: y = 2 is the top edge, and x = 2/3 * 2
    // the right edge; half of each is a quarter of the way in.
    batch.m_Lines.push_back(DebugGraphics::Line{Vector4(0, 0, -2, 1), Vector4(2.0f / 3.0f, 1, -2, 1), Color::RED, 0});
    // The end point gives x = 160 + 240 * (2/3) / 2 = 240 and y = 240 - 240 * 1 / 2 = 120. World
    // up is therefore the smaller pixel y, and the start at the centre supplies left and bottom.
    batch.Flush(renderer);
    const std::vector<ProjectedQuad> quads = DrawnLines(*renderer);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_NEAR(quads[0].left, 160.0f, 1.5f);
    EXPECT_NEAR(quads[0].right, 240.0f, 1.5f);
    EXPECT_NEAR(quads[0].top, 120.0f, 1.5f);
    EXPECT_NEAR(quads[0].bottom, 240.0f, 1.5f);
}

} // namespace
