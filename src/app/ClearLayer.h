// The stand-in game's only layer: visible and opaque, it clears the whole
// frame to one colour.
#pragma once

#include "microedition/m3g/Background.h"
#include "qf/layer/Layer.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace qf::app {

class ClearLayer : public Layer {
public:
    // The colour as 0xRRGGBBAA; each channel is an exact step of 1/255.
    static constexpr uint32_t kClearColor = 0x336699FFu;

    ClearLayer();

    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;
    bool IsOpaque() const override { return true; }

private:
    // Clears colour and depth to kClearColor.
    boost::intrusive_ptr<::m3g::Background> m_Background;
};

} // namespace qf::app
