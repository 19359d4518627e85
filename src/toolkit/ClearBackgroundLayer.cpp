// The clearing layer's draw.
#include "toolkit/ClearBackgroundLayer.h"

namespace qf::app {

// Clears the colour, depth and stencil its flags choose when the layer is drawn, and does nothing
// without a renderer.
ClearBackgroundLayer::ClearBackgroundLayer(const char* name) : Layer(name) {}

ClearBackgroundLayer::~ClearBackgroundLayer() = default;

void ClearBackgroundLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    if (renderer)
        renderer->Clear(m_ClearColor, m_ClearDepth, m_ClearStencil);
}

} // namespace qf::app
