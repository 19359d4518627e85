// The graph layer's drawing: nothing while no graph is shown, a curve of one
// segment per sample step across the screen, and histograms along the bottom.
#include "qf/debug/DebugGraphLayer.h"

#include "qf/debug/DebugGraph.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/SpriteTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using qf::Color;
using qf::debug::DebugGraph;
using qf::debug::DebugGraphLayer;
using qf::sprite_test::BatchRecordingRenderer;

// One untextured quad's extent: a line segment, as texts come with glyphs.
struct Extent {
    float left, top, right, bottom;
    uint32_t argb;
};

// Each test starts from fresh standard graphs and a 320 by 480 layer, on which the 64-sample
// window gives a whole step of 5 pixels.
class DebugGraphLayerTest : public testing::Test {
protected:
    void SetUp() override
    {
        DebugGraph::Init();
        m_Layer.SetSize(320, 480);
        m_Renderer = new BatchRecordingRenderer;
    }
    // Deleting the graphs keeps display switches and samples from reaching the next test.
    void TearDown() override { DebugGraph::Shutdown(); }

    // Draws one frame and returns the extents of its untextured quads, in batch order.
    std::vector<Extent> Draw()
    {
        m_Layer.OnDraw(m_Renderer);
        std::vector<Extent> quads;
        for (const auto& batch : m_Renderer->m_Batches) {
            if (batch.texture0)
                continue;
            // Four vertices make a quad. Adding 3 to v, instead of subtracting from the unsigned
            // size, keeps an empty batch from wrapping round to a huge limit.
            for (size_t v = 0; v + 3 < batch.vertices.size(); v += 4) {
                // The extent starts inside out, so the first vertex sets all four sides. The first
                // vertex's colour stands for the whole quad.
                Extent e{1e9f, 1e9f, -1e9f, -1e9f, batch.vertices[v].color.GetARGB()};
                for (size_t k = v; k < v + 4; ++k) {
                    e.left = std::min(e.left, batch.vertices[k].x);
                    e.right = std::max(e.right, batch.vertices[k].x);
                    e.top = std::min(e.top, batch.vertices[k].y);
                    e.bottom = std::max(e.bottom, batch.vertices[k].y);
                }
                quads.push_back(e);
            }
        }
        // Without this a second Draw in the same test would count the first frame's quads again.
        m_Renderer->m_Batches.clear();
        return quads;
    }

    // Colour tells the graphs' segments apart: the standard graphs are green, blue and red.
    static size_t CountColour(const std::vector<Extent>& quads, const Color& colour)
    {
        return std::count_if(quads.begin(), quads.end(),
                             [&](const Extent& e) { return e.argb == colour.GetARGB(); });
    }

    DebugGraphLayer m_Layer;
    boost::intrusive_ptr<BatchRecordingRenderer> m_Renderer;
};

TEST_F(DebugGraphLayerTest, NeverTakesInputAndDrawsNothingWhileNoGraphIsShown)
{
    EXPECT_FALSE(m_Layer.ReceivesEvents());
    EXPECT_TRUE(Draw().empty());
    // OnDraw returns before it touches the renderer, so not even a transform call is recorded.
    EXPECT_TRUE(m_Renderer->m_Calls.empty());
}

TEST_F(DebugGraphLayerTest, ACurveRunsFromTheRangesBottomToItsTopOneSegmentPerStep)
{
    DebugGraph::Graph* frame = DebugGraph::GetGraph(DebugGraph::kFrameTime);
    frame->m_ShowTimeSeries = true;
    for (int i = 0; i < 64; ++i)
        DebugGraph::AddSample(DebugGraph::kFrameTime, static_cast<float>(i));

    const std::vector<Extent> quads = Draw();
    // 64 samples are joined by 63 segments.
    ASSERT_EQ(CountColour(quads, Color::GREEN), 63u);
    // Screen y grows downwards, so the lowest point is the largest bottom and starts from 0, while
    // the highest is the smallest top and starts from a huge value.
    float lowest = 0.0f, highest = 1e9f, right = 0.0f;
    for (const Extent& e : quads) {
        if (e.argb != Color::GREEN.GetARGB())
            continue;
        lowest = std::max(lowest, e.bottom);
        highest = std::min(highest, e.top);
        right = std::max(right, e.right);
    }
    // Minimum 50 pixels above the bottom, maximum 50 below the top, 5 pixels
    // a step across the 320-pixel screen.
    EXPECT_NEAR(lowest, 430.0f, 1.0f);
    EXPECT_NEAR(highest, 50.0f, 1.0f);
    // The curve ends at 315, not 320, because the first of the 64 samples sits at x 0.
    EXPECT_NEAR(right, 63.0f * 5.0f, 1.0f);
}

TEST_F(DebugGraphLayerTest, AnEmptyOrFlatWindowDrawsNoCurveOffTheScreen)
{
    // Graph 7 is created by this call and is green like the frame time graph, which stays switched
    // off here, so green segments can only be its own.
    DebugGraph::GetGraph(7)->m_ShowTimeSeries = true;
    EXPECT_EQ(CountColour(Draw(), Color::GREEN), 0u) << "empty window";

    DebugGraph::AddSample(7, 3.0f);
    DebugGraph::AddSample(7, 3.0f);
    const std::vector<Extent> quads = Draw();
    // Two samples give one segment. Both are 3, so the range is flat, the scale is 0 and the
    // segment lies on the bottom line at y 430.
    ASSERT_EQ(CountColour(quads, Color::GREEN), 1u);
    for (const Extent& e : quads) {
        if (e.argb == Color::GREEN.GetARGB()) {
            EXPECT_NEAR(e.bottom, 430.0f, 1.0f);
        }
    }
}

TEST_F(DebugGraphLayerTest, AHistogramHasABaselineOfItsBucketsAndABarPerCount)
{
    DebugGraph::Graph* update = DebugGraph::GetGraph(DebugGraph::kUpdateTime);
    update->m_ShowHistogram = true;
    for (float v : {0.0f, 70.0f, 70.0f, 70.0f})
        DebugGraph::AddSample(DebugGraph::kUpdateTime, v);
    // The buckets come after the samples because their limits are taken from the range, here 0 to
    // 70. The window is then counted again: the 0 goes to bucket 1 and the three 70s to bucket 7.
    update->CreateDefaultHistogramBuckets();

    const std::vector<Extent> quads = Draw();
    // The baseline spans eight 24-pixel buckets from x 50 on the line 50
    // pixels above the bottom; the last bar rises three pixels from it.
    const auto baseline = std::find_if(quads.begin(), quads.end(), [](const Extent& e) {
        // Only the baseline, 192 pixels long, is wider than 100; the bars are upright segments a
        // line's thickness wide.
        return e.argb == Color::BLUE.GetARGB() && e.right - e.left > 100.0f;
    });
    ASSERT_NE(baseline, quads.end());
    EXPECT_NEAR(baseline->left, 50.0f, 1.0f);
    EXPECT_NEAR(baseline->right, 50.0f + 8 * 24.0f, 1.0f);
    EXPECT_NEAR(baseline->top, 430.0f, 1.0f);
    const auto lastBar = std::find_if(quads.begin(), quads.end(), [](const Extent& e) {
        // The last bar stands at x 50 + 12 + 24 * 7 = 230. The height test leaves out segments
        // that have only the thickness of a line.
        return e.argb == Color::BLUE.GetARGB() && std::abs(e.left - (50.0f + 12 + 24 * 7)) <= 1.0f &&
               e.bottom - e.top > 2.0f;
    });
    ASSERT_NE(lastBar, quads.end());
    // Three samples raise the bar three pixels: 430 - 3 = 427.
    EXPECT_NEAR(lastBar->top, 427.0f, 1.0f);
}

} // namespace
