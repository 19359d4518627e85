// The background layer's clear.
#include "qf/scene2dnew/BackgroundLayer.h"

#include "qf/prism/RenderCommand.h"
#include "qf/prism/Renderer.h"

#include <cstdint>

namespace qf {

namespace {

// The values a clear command carries, copied so that the command does not
// depend on the layer.
struct BackgroundClearCommand {
    bool m_ClearColor;
    bool m_ClearDepth;
    uint32_t m_Color;
};

void RunBackgroundClear(void* payload)
{
    const BackgroundClearCommand* command = static_cast<const BackgroundClearCommand*>(payload);
    prism::RenderCommand::Clear(command->m_ClearColor, command->m_ClearDepth, true, command->m_Color, 0);
}

} // namespace

BackgroundLayer::BackgroundLayer(const Color& color, const char* name)
    : Layer(name), m_Background(new ::m3g::Background())
{
    m_Background->SetColor(static_cast<int>(color.GetARGB()));
    m_Background->SetDepthClearEnable(true);
}

BackgroundLayer::~BackgroundLayer() = default;

void BackgroundLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    (void)renderer;
    const BackgroundClearCommand values{m_Background->IsColorClearEnabled(), m_Background->IsDepthClearEnabled(),
                                        static_cast<uint32_t>(m_Background->GetColor())};
    void* payload = prism::Renderer::Submit(sizeof(BackgroundClearCommand), &RunBackgroundClear);
    if (payload != nullptr) {
        *static_cast<BackgroundClearCommand*>(payload) = values;
        return;
    }
    // No render framework runs the queue, yet every frame must start from a
    // defined state: clear now, in the drawing thread's context, leaving the
    // clear depth as the 3D renderer that draws next expects it.
    prism::RenderCommand::ClearSharedContext(values.m_ClearColor, values.m_ClearDepth, true, values.m_Color, 0);
}

} // namespace qf
