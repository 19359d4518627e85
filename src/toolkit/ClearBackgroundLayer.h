// A layer that only clears the frame when drawn: a screen that draws its own
// 3D background over nothing of the game puts one below it.
#pragma once

#include "qf/layer/Layer.h"

namespace qf::app {

class ClearBackgroundLayer : public Layer {
public:
    // Clears nothing until its owner switches the clears on.
    explicit ClearBackgroundLayer(const char* name);
    ~ClearBackgroundLayer() override;

    // Clears what the three flags ask for; draws nothing.
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;

    bool m_ClearColor = false;
    bool m_ClearDepth = false;
    bool m_ClearStencil = false;
};

} // namespace qf::app
