// The developer graphs' overlay: every graph switched to a time series is
// drawn as a curve across the screen, every graph switched to a histogram as
// a bar chart along the bottom. Pushed by the application below the
// developer menu; it never takes input.
#pragma once

#include "qf/BaseRectangle.h"
#include "qf/layer/Layer.h"

#include <memory>

namespace qf {
class IFont;
class SpriteGraphics;

namespace debug {

class LineGraphics;

class DebugGraphLayer : public Layer {
public:
    // Screen segments the layer's share of the line batch holds: eight
    // curves of the longest window and four histograms with room to spare.
    static constexpr int kLineVertices = 2 * (8 * 1024 + 4 * 64);

    DebugGraphLayer();
    ~DebugGraphLayer() override;

    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;
    bool ReceivesEvents() const override { return false; }

    void DrawTimeSeries(LineGraphics& lines, SpriteGraphics& sprites, void* graph);
    void DrawHistograms(LineGraphics& lines, SpriteGraphics& sprites);
    void DrawHistogram(LineGraphics& lines, SpriteGraphics& sprites, void* graph, BaseRectangle<float>& rect);

private:
    std::shared_ptr<IFont> m_Font;
};

} // namespace debug
} // namespace qf
