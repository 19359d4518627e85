// The OpenGL ES renderer: its frame and render buffers and the frame's target.
#include "qf/renderer/OpenGLESRenderer.h"

#include "qf/renderer/FrameBufferGLES.h"
#include "qf/renderer/RenderBufferGLES.h"

namespace m3g {

OpenGLESRenderer::OpenGLESRenderer(qf::gles::ContextBinder* binder)
    : m_ContextBinder(binder)
{
}

OpenGLESRenderer::~OpenGLESRenderer() = default;

int32_t OpenGLESRenderer::GetMaxSamples() const
{
    // No driver is loaded, so no multisampling extension is offered.
    return 0;
}

std::shared_ptr<qf::m3g::IFrameBuffer> OpenGLESRenderer::CreateFrameBuffer()
{
    return std::make_shared<qf::m3g::FrameBufferGLES>();
}

std::shared_ptr<qf::m3g::RenderBufferGLES> OpenGLESRenderer::CreateDepthRenderBuffer(int32_t width, int32_t height,
                                                                                     int32_t depthBits,
                                                                                     int32_t samples)
{
    (void)depthBits;
    (void)samples;
    return std::make_shared<qf::m3g::RenderBufferGLES>(0, width, height);
}

std::shared_ptr<qf::m3g::RenderBufferGLES> OpenGLESRenderer::CreateColorRenderBuffer(int32_t width, int32_t height,
                                                                                     int32_t samples)
{
    (void)samples;
    return std::make_shared<qf::m3g::RenderBufferGLES>(0, width, height);
}

void OpenGLESRenderer::Bind(const std::shared_ptr<qf::m3g::IFrameBuffer>& frameBuffer)
{
    m_Bound = frameBuffer;
}

void OpenGLESRenderer::Release()
{
    m_Bound.reset();
}

void OpenGLESRenderer::PushDebugMarker(const char* name)
{
    (void)name;
}

void OpenGLESRenderer::PopDebugMarker()
{
}

} // namespace m3g
