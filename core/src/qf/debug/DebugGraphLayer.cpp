// The developer graphs' drawing: curves, values and histogram bars through
// the shared line batch, texts through the sprite batch.
#include "qf/debug/DebugGraphLayer.h"

#include "qf/Format.h"
#include "qf/debug/DebugGraph.h"
#include "qf/debug/LineGraphics.h"
#include "qf/renderer/Renderer.h"
#include "qf/scene2dnew/IFont.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/TextAlignment.h"
#include "vectormath/Matrix4.h"

namespace qf::debug {

namespace {

// Both caps size handle arrays on OnDraw's stack and are passed to the listings as their maximum,
// so a ninth switched-on curve is left out instead of being written past the array. Raising them
// also means raising kLineVertices in the header, which counts eight curves and four histograms.
constexpr int kMaxTimeSeries = 8;
constexpr int kMaxHistograms = 4;
// Pixels between the curves' range and the screen's top and bottom.
constexpr float kMargin = 50.0f;
// Width in pixels that one bucket takes along the baseline; its bar stands in the middle of it.
constexpr float kBarSpacing = 24.0f;
constexpr float kChartSpacing = 20.0f;

} // namespace

DebugGraphLayer::DebugGraphLayer() : Layer("DebugGraphLayer"), m_Font(IFont::CreateDefaultFont(10.0f)) {}

DebugGraphLayer::~DebugGraphLayer() = default;

void DebugGraphLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    if (!DebugGraph::IsEnabled())
        return;
    void* series[kMaxTimeSeries];
    const int seriesCount = DebugGraph::GetTimeSeriesGraphs(kMaxTimeSeries, series);
    void* histograms[kMaxHistograms];
    // This listing only decides whether there is anything to draw; DrawHistograms fetches its own
    // handles again.
    const int histogramCount = DebugGraph::GetHistogramGraphs(kMaxHistograms, histograms);
    if (seriesCount == 0 && histogramCount == 0)
        return;

    renderer->SetDebugDrawCallCount(-1);
    // The second argument counts vertices, two for each segment: 2 * (8 * 1024 + 4 * 64) = 16896.
    LineGraphics& lines = LineGraphics::GetLineGraphics(16, kLineVertices);
    SpriteGraphics& sprites = SpriteGraphics::GetSpriteGraphics();
    const float width = static_cast<float>(GetWidth());
    const float height = static_cast<float>(GetHeight());
    using Vectormath::Aos::Matrix4;
    using Vectormath::Aos::Vector4;
    // The vectors are the matrix's columns. Pixel x 0 to width maps to -1 to 1, and y 0 to height
    // maps to 1 to -1, so y grows downwards: on a 320 by 480 layer pixel (160, 240) lands on (0,
    // 0).
    const Matrix4 pixels(Vector4(2.0f / width, 0.0f, 0.0f, 0.0f), Vector4(0.0f, -2.0f / height, 0.0f, 0.0f),
                         Vector4(0.0f, 0.0f, -1.0f, 0.0f), Vector4(-1.0f, 1.0f, 0.0f, 1.0f));
    renderer->SetProjectionAndViewTransform(pixels, Matrix4::identity());

    // Texts need the sprite batch bound, so both kinds of graph are drawn between Bind and Unbind.
    // Their segments go to the line batch, which is flushed once at the end.
    sprites.Bind(renderer.get());
    sprites.SetFont(m_Font);
    for (int i = 0; i < seriesCount; ++i)
        DrawTimeSeries(lines, sprites, series[i]);
    DrawHistograms(lines, sprites);
    sprites.Unbind();
    lines.Flush2D(renderer, BaseRectangle<float>{0.0f, 0.0f, width, height});
}

void DebugGraphLayer::DrawTimeSeries(LineGraphics& lines, SpriteGraphics& sprites, void* graph)
{
    const CString& label = DebugGraph::GetLabel(graph);
    const Color colour = DebugGraph::GetColor(graph);
    float minimum, maximum;
    DebugGraph::GetRange(graph, minimum, maximum);
    const float* values;
    int size, head, tail;
    // The window is a ring: head is the oldest sample, tail the newest, and tail lies below head
    // once it has wrapped.
    DebugGraph::GetValues(graph, values, size, head, tail);

    const float width = static_cast<float>(GetWidth());
    const float height = static_cast<float>(GetHeight());
    sprites.SetColor(colour);
    // An empty window has no newest sample to plot or print.
    if (tail < 0 || size <= 0) {
        sprites.DrawString(label, width, height - kMargin,
                           TextAlignment(TextAlignment::RIGHT, TextAlignment::BOTTOM), nullptr, 0);
        return;
    }
    const float plotHeight = height - 2.0f * kMargin;
    // A flat range puts every sample on the bottom line rather than at
    // an infinite height.
    const float scale = maximum > minimum ? plotHeight / (maximum - minimum) : 0.0f;
    // On a 480-pixel-high layer plotHeight is 380; with a range of 0 to 63 a sample of 0 lands on
    // y 430 and one of 63 on y 50.
    auto y = [&](float v) { return kMargin + plotHeight + (minimum - v) * scale; };
    // The step comes from the window's capacity, not from its sample count, so a part-filled
    // window covers only the left of the screen. 64 slots on 320 pixels give 5 pixels a step.
    const float step = width / static_cast<float>(size);

    // The oldest sample is the starting point at x 0, so n samples give n - 1 segments and a
    // single one gives only its text.
    Vectormath::Aos::Vector2 previous(0.0f, y(values[head]));
    auto lineTo = [&](int i) {
        const Vectormath::Aos::Vector2 next(previous.getX() + step, y(values[i]));
        lines.DrawLine2D(previous, next, colour);
        previous = next;
    };
    // With size 4, head 2 and tail 1 the first loop draws to slot 3 and the wrapped part then to
    // slots 0 and 1. Without a wrap the first loop stops at tail.
    const int last = tail < head ? size - 1 : tail;
    for (int i = head + 1; i <= last; ++i)
        lineTo(i);
    if (tail < head) {
        for (int i = 0; i <= tail; ++i)
            lineTo(i);
    }
    sprites.DrawString(Format(CString("{0} = {1}"), label, values[tail]), previous.getX(), previous.getY(),
                       TextAlignment(TextAlignment::RIGHT, TextAlignment::BOTTOM), nullptr, 0);
}

void DebugGraphLayer::DrawHistograms(LineGraphics& lines, SpriteGraphics& sprites)
{
    void* graphs[kMaxHistograms];
    const int count = DebugGraph::GetHistogramGraphs(kMaxHistograms, graphs);
    // The width set here is a placeholder: DrawHistogram overwrites it with the chart's real
    // width.
    BaseRectangle<float> rect{kMargin, 0.0f, static_cast<float>(GetWidth()) - 2.0f * kMargin,
                              static_cast<float>(GetHeight()) - kMargin};
    for (int i = 0; i < count; ++i) {
        DrawHistogram(lines, sprites, graphs[i], rect);
        // Relies on the width DrawHistogram has just written. Eight buckets are 192 pixels wide,
        // so the next chart starts at x 50 + 192 + 20 = 262.
        rect.x += rect.width + kChartSpacing;
    }
}

void DebugGraphLayer::DrawHistogram(LineGraphics& lines, SpriteGraphics& sprites, void* graph,
                                    BaseRectangle<float>& rect)
{
    const float* bounds;
    const int* counts;
    int buckets;
    DebugGraph::GetHistogramValues(graph, bounds, counts, buckets);
    const Color colour = DebugGraph::GetColor(graph);
    rect.width = static_cast<float>(buckets) * kBarSpacing;
    const float baseline = rect.y + rect.height;
    lines.DrawLine2D(Vectormath::Aos::Vector2(rect.x, baseline),
                     Vectormath::Aos::Vector2(rect.x + rect.width, baseline), colour);

    sprites.SetColor(colour);
    const TextAlignment below(TextAlignment::HCENTER, TextAlignment::TOP);
    // There is one limit fewer than there are buckets. Limit i is printed under the border between
    // buckets i and i + 1, at 24, 48 and so on from the left edge, while the bars stand at 12, 36
    // and so on.
    for (int i = 0; i + 1 < buckets; ++i)
        sprites.DrawString(Format(CString("{0}"), bounds[i]), rect.x + kBarSpacing * static_cast<float>(i + 1),
                           baseline, below, nullptr, 0);
    // The label sits one text line below the limits; without a font the offset is 0.
    sprites.DrawString(DebugGraph::GetLabel(graph), rect.x + rect.width * 0.5f,
                       baseline + (m_Font ? m_Font->GetLineHeight() : 0.0f), below, nullptr, 0);
    for (int i = 0; i < buckets; ++i) {
        const float x = rect.x + kBarSpacing * 0.5f + kBarSpacing * static_cast<float>(i);
        // A bar is one pixel high for each counted sample, with no scaling: a count of 3 runs from
        // y 430 up to 427 on a 480-pixel-high layer.
        lines.DrawLine2D(Vectormath::Aos::Vector2(x, baseline),
                         Vectormath::Aos::Vector2(x, baseline - static_cast<float>(counts[i])), colour);
    }
}

} // namespace qf::debug
