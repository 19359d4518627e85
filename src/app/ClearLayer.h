// The stand-in game's only layer: visible and opaque, it clears the whole
// frame to one colour.
#pragma once

#include "qf/layer/Layer.h"

#include <cstdint>

namespace qf::app {

class ClearLayer : public Layer {
public:
    // The colour as 0xRRGGBBAA; each channel is an exact step of 1/255.
    static constexpr uint32_t kClearColor = 0x336699FFu;

    ClearLayer();

    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;
    bool IsOpaque() const override { return true; }
};

} // namespace qf::app
