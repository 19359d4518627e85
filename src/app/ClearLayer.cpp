// Clearing the frame.
#include "app/ClearLayer.h"

#include "qf/renderer/Renderer.h"

namespace qf::app {

ClearLayer::ClearLayer()
    : Layer("ClearLayer")
    , m_Background(new ::m3g::Background())
{
    // The background's colour word is ARGB.
    m_Background->SetColor(static_cast<int>((kClearColor << 24) | (kClearColor >> 8)));
    m_Background->SetColorClearEnable(true);
    m_Background->SetDepthClearEnable(true);
}

void ClearLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    if (renderer)
        renderer->Clear(m_Background.get());
}

} // namespace qf::app
