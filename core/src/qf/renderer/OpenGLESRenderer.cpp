// The OpenGL ES renderer: its frame and render buffers and the frame's target.
#include "qf/renderer/OpenGLESRenderer.h"

#include "platform/opengles/ContextBinder.h"
#include "qf/renderer/FrameBufferGLES.h"
#include "qf/renderer/Image2DPlatformData.h"
#include "qf/renderer/RenderBufferGLES.h"

namespace m3g {

OpenGLESRenderer::OpenGLESRenderer(qf::gles::ContextBinder* binder)
    : m_ContextBinder(binder)
{
}

OpenGLESRenderer::~OpenGLESRenderer()
{
    // Images can outlive the renderer (caches keep them): give their textures
    // back now and forget the owner, so that no record points at a freed
    // renderer.
    std::lock_guard<std::mutex> lock(m_TextureLock);
    while (m_Textures != nullptr) {
        Image2DPlatformData* data = m_Textures;
        m_Textures = data->m_Next;
        qf::gles::ContextBinder::DeleteTexture(data->m_TextureName);
        data->m_TextureName = 0;
        data->m_Renderer = nullptr;
        data->m_Previous = nullptr;
        data->m_Next = nullptr;
    }
    m_TextureCount = 0;
}

void OpenGLESRenderer::LinkTexture(Image2DPlatformData* data)
{
    if (data == nullptr || data->m_TextureName == 0) {
        return;
    }
    if (data->m_Renderer != nullptr && data->m_Renderer != this) {
        // Owned by another renderer: it gives the old texture back first.
        data->m_Renderer->DeleteImage2DPlatformData(data);
    }
    std::lock_guard<std::mutex> lock(m_TextureLock);
    if (data->m_Renderer == this) {
        return;
    }
    data->m_Renderer = this;
    data->m_Previous = nullptr;
    data->m_Next = m_Textures;
    if (m_Textures != nullptr) {
        m_Textures->m_Previous = data;
    }
    m_Textures = data;
    ++m_TextureCount;
}

void OpenGLESRenderer::DeleteImage2DPlatformData(Image2DPlatformData* data)
{
    if (data == nullptr || data->m_TextureName == 0) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_TextureLock);
    if (data->m_Renderer == this) {
        if (data->m_Previous != nullptr) {
            data->m_Previous->m_Next = data->m_Next;
        } else {
            m_Textures = data->m_Next;
        }
        if (data->m_Next != nullptr) {
            data->m_Next->m_Previous = data->m_Previous;
        }
        data->m_Previous = nullptr;
        data->m_Next = nullptr;
        data->m_Renderer = nullptr;
        --m_TextureCount;
    }
    qf::gles::ContextBinder::DeleteTexture(data->m_TextureName);
    data->m_TextureName = 0;
}

size_t OpenGLESRenderer::GetTextureCount() const
{
    std::lock_guard<std::mutex> lock(m_TextureLock);
    return m_TextureCount;
}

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
