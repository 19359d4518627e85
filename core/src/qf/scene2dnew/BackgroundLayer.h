// The layer at the bottom of the stack: it clears the colour, depth and
// stencil buffers at the start of each frame, through the render-command
// queue when a render framework runs it, else at once on the drawing thread.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Background.h"
#include "qf/layer/Layer.h"
#include "qf/math/Color.h"

namespace qf {

class BackgroundLayer : public Layer {
public:
    // Clears colour (to `color`) and depth every frame, and stencil to 0.
    BackgroundLayer(const Color& color, const char* name);
    ~BackgroundLayer() override;

    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;

    ::m3g::Background* GetBackground() const { return m_Background.get(); }

private:
    midp::ReferenceCountedPointer<::m3g::Background> m_Background;
};

} // namespace qf
