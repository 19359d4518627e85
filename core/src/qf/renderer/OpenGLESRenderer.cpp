// The OpenGL ES renderer: its frame and render buffers, the frame's target
// and reading a frame back.
#include "qf/renderer/OpenGLESRenderer.h"

#include "microedition/m3g/Texture2D.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/opengles/GLES.h"
#include "qf/renderer/FrameBufferGLES.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/Image2DPlatformData.h"
#include "qf/renderer/RenderBufferGLES.h"

#include <algorithm>

namespace m3g {

OpenGLESRenderer::OpenGLESRenderer(qf::gles::ContextBinder* binder)
    : m_ContextBinder(binder)
{
    ReadTextureLimits();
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
    m_LastTexture = nullptr;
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
    // Appended, so that the list runs in upload order.
    data->m_Renderer = this;
    data->m_Previous = m_LastTexture;
    data->m_Next = nullptr;
    if (m_LastTexture != nullptr) {
        m_LastTexture->m_Next = data;
    } else {
        m_Textures = data;
    }
    m_LastTexture = data;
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
        } else {
            m_LastTexture = data->m_Previous;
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
    if (m_ContextBinder == nullptr)
        return 0;
    m_ContextBinder->Bind();
    if (!qf::gles::IsContextCurrent())
        return 0;
    // Multisampled render buffers and their resolve are core from OpenGL ES
    // 3.0 on, which is how this platform's drivers offer them; the OpenGL ES
    // 2 extension of other devices has entry points of its own that are not
    // loaded here.
    if (qf::gles::GetContextMajorVersion() < 3)
        return 0;
    GLint samples = 0;
    qf::gles::GetIntegerv(GL_MAX_SAMPLES, &samples);
    return samples > 0 ? samples : 0;
}

std::shared_ptr<qf::m3g::IFrameBuffer> OpenGLESRenderer::CreateFrameBuffer()
{
    return std::make_shared<qf::m3g::FrameBufferGLES>();
}

std::shared_ptr<qf::m3g::RenderBufferGLES> OpenGLESRenderer::CreateRenderBuffer(int32_t width, int32_t height,
                                                                                int32_t depthBits, int32_t samples)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    if (m_ContextBinder == nullptr)
        return std::make_shared<qf::m3g::RenderBufferGLES>(0, width, height);
    m_ContextBinder->Bind();
    if (!qf::gles::IsContextCurrent())
        return nullptr;
    GLint maxSize = 0;
    qf::gles::GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (width > maxSize || height > maxSize)
        return nullptr;
    samples = samples > 0 ? std::min(samples, GetMaxSamples()) : 0;
    bool modern = qf::gles::GetContextMajorVersion() >= 3;
    GLenum format = 0;
    if (depthBits == 0)
        format = modern || qf::gles::HasExtension("GL_OES_rgb8_rgba8") ? GL_RGBA8 : GL_RGBA4;
    else
        format = depthBits > 16 && (modern || qf::gles::HasExtension("GL_OES_depth24")) ? GL_DEPTH_COMPONENT24
                                                                                      : GL_DEPTH_COMPONENT16;

    for (int i = 0; i < 16 && qf::gles::GetError() != GL_NO_ERROR; ++i) {
    }
    GLuint name = 0;
    qf::gles::GenRenderbuffers(1, &name);
    qf::gles::BindRenderbuffer(GL_RENDERBUFFER, name);
    if (samples > 0) {
        qf::gles::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
        GLint granted = samples;
        qf::gles::GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &granted);
        samples = granted;
    } else {
        qf::gles::RenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    }
    if (qf::gles::GetError() != GL_NO_ERROR) {
        qf::gles::DeleteRenderbuffers(1, &name);
        return nullptr;
    }
    return std::make_shared<qf::m3g::RenderBufferGLES>(name, width, height, samples, true);
}

std::shared_ptr<qf::m3g::RenderBufferGLES> OpenGLESRenderer::CreateDepthRenderBuffer(int32_t width, int32_t height,
                                                                                     int32_t depthBits,
                                                                                     int32_t samples)
{
    return CreateRenderBuffer(width, height, std::max(depthBits, 1), samples);
}

std::shared_ptr<qf::m3g::RenderBufferGLES> OpenGLESRenderer::CreateColorRenderBuffer(int32_t width, int32_t height,
                                                                                     int32_t samples)
{
    return CreateRenderBuffer(width, height, 0, samples);
}

void OpenGLESRenderer::Bind(const std::shared_ptr<qf::m3g::IFrameBuffer>& frameBuffer)
{
    m_Bound = frameBuffer;
    if (m_ContextBinder == nullptr)
        return;
    m_ContextBinder->Bind();
    if (auto* frame = dynamic_cast<qf::m3g::FrameBufferGLES*>(frameBuffer.get()))
        frame->BindForDrawing();
}

void OpenGLESRenderer::Release()
{
    m_Bound.reset();
    if (m_ContextBinder != nullptr && qf::gles::IsContextCurrent())
        qf::gles::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool OpenGLESRenderer::ReadPixels(const std::shared_ptr<qf::m3g::IFrameBuffer>& frameBuffer,
                                  qf::m3g::FramePixels& out)
{
    if (m_ContextBinder == nullptr || !frameBuffer)
        return false;
    std::shared_ptr<qf::m3g::RenderBufferGLES> color = frameBuffer->GetColorBuffer();
    if (!color)
        return false;
    m_ContextBinder->Bind();
    return color->ReadPixels(out);
}

void OpenGLESRenderer::SetProjectionAndViewTransform(const Vectormath::Aos::Matrix4&, const Vectormath::Aos::Matrix4&)
{
}

void OpenGLESRenderer::PushModelTransform(const Vectormath::Aos::Matrix4&)
{
}

void OpenGLESRenderer::PopModelTransform()
{
}

void OpenGLESRenderer::SetViewport(int, int, int, int)
{
}

void OpenGLESRenderer::GetViewport(int& x, int& y, int& width, int& height)
{
    x = 0;
    y = 0;
    width = 0;
    height = 0;
}

void OpenGLESRenderer::Clear(Background*)
{
}

void OpenGLESRenderer::Clear(bool, bool, bool)
{
}

void OpenGLESRenderer::SetFog(const boost::intrusive_ptr<Fog>&)
{
}

bool OpenGLESRenderer::SetWindingInvert(bool)
{
    return false;
}

void OpenGLESRenderer::Render(VertexBuffer*, IndexBuffer*, AppearanceBase*, float, const MeshExtensions*, Submesh*)
{
}

void OpenGLESRenderer::Render(VertexBuffer*, VertexArray*, VertexArray*, const MatrixVector&, IndexBuffer*,
                              AppearanceBase*, float, const MeshExtensions*, Submesh*)
{
}

void OpenGLESRenderer::ValidateShader(const qf::Ref<qf::gles::CustomShader>&)
{
}

void OpenGLESRenderer::ValidateAppearance(Appearance*)
{
}

void OpenGLESRenderer::PushDebugMarker(const char* name)
{
    (void)name;
}

void OpenGLESRenderer::PopDebugMarker()
{
}

} // namespace m3g
