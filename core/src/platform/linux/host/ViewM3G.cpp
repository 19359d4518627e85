// The GL view: its size, context, drawable-backed render buffer and frames.
#include "platform/linux/host/ViewM3G.h"

#include "platform/linux/PlatformImpl.h"
#include "platform/linux/host/GLContext.h"
#include "platform/linux/host/SplashOverlay.h"
#include "platform/linux/host/TextInputOverlay.h"
#include "platform/linux/host/ViewM3GContextBinder.h"
#include "platform/opengles/GLES.h"
#include "qf/Log.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "qf/renderer/GLESConfig.h"
#include "qf/renderer/RenderBufferGLES.h"

#include <algorithm>

ViewM3G::ViewM3G(qf::IEventListener* listener)
    : ViewInteractive(listener, 0)
{
}

ViewM3G::~ViewM3G()
{
    if (m_Context && !m_Context->IsCurrentElsewhere()) {
        // Let go of the context here if this thread can have it. One current
        // on another thread is not asked for (some window systems end the
        // program over it); it is destroyed once that thread lets go.
        if (m_Context->MakeCurrent()) {
            if (m_SplashOverlay)
                m_SplashOverlay->Release();
            if (m_TextInputOverlay)
                m_TextInputOverlay->Release();
            m_Context->ReleaseCurrent();
        }
    }
    m_SplashOverlay.reset();
    m_TextInputOverlay.reset();
    m_Binder.reset();
    m_Context.reset();
}

void ViewM3G::ComputeSize(const qf::GLESConfig& config, int32_t screenWidth, int32_t screenHeight, bool landscape,
                          int32_t& width, int32_t& height)
{
    width = config.m_Width;
    height = config.m_Height;
    if (width == 0 || height == 0) {
        width = screenWidth;
        height = screenHeight;
        if (landscape && height > width)
            std::swap(width, height);
    }
}

bool ViewM3G::WantsRGBA8(const qf::GLESConfig& config)
{
    return config.m_RedBits > 5 || config.m_GreenBits > 6 || config.m_BlueBits > 5 || config.m_AlphaBits > 0;
}

bool ViewM3G::InitWithConfig(const qf::GLESConfig& config)
{
    m_ContextValid = false;
    const qf::PlatformSettings& settings = qf::PlatformSettings::Get();
    int32_t width = 0;
    int32_t height = 0;
    ComputeSize(config, settings.m_ScreenWidth, settings.m_ScreenHeight, qf::Platform::IsLandscape(), width,
                height);
    SetFrameSize(width, height);

    // The screen's scale as the platform took it at creation; before that,
    // the one it will take.
    int32_t scale = qf::Platform::IsInitialized() ? qf::Platform::GetPlatform()->GetDefaultContentScale()
                                                  : settings.m_ContentScale;
    m_ContentScale = std::max(scale, 1);
    m_RGBA8 = WantsRGBA8(config);

    int32_t pixelWidth = std::max(GetFrameWidth(), 1) * m_ContentScale;
    int32_t pixelHeight = std::max(GetFrameHeight(), 1) * m_ContentScale;
    if (config.m_MajorVersion == 2) {
        m_Context = qf::GLContext::Create(2, m_RGBA8, pixelWidth, pixelHeight);
        if (m_Context && m_Context->MakeCurrent()) {
            m_GLESMajorVersion = 2;
            m_GLESMinorVersion = 0;
            qf::gles::Init(2);
        } else {
            m_Context.reset();
        }
    }
    if (!m_Context) {
        m_Context = qf::GLContext::Create(1, m_RGBA8, pixelWidth, pixelHeight);
        if (m_Context && m_Context->MakeCurrent()) {
            m_GLESMajorVersion = 1;
            m_GLESMinorVersion = 1;
            qf::gles::Init(1);
        } else {
            m_Context.reset();
        }
    }
    if (!m_Context || !m_Context->IsCurrent()) {
        qf::log::error.GetStream() << "Failed to create GLES context\n";
        m_Context.reset();
        return false;
    }
    m_Binder = std::make_unique<ViewM3GContextBinder>(m_Context.get());
    return true;
}

std::shared_ptr<qf::m3g::RenderBufferGLES> ViewM3G::CreateRenderBuffer()
{
    if (!m_Binder)
        return nullptr;
    m_Binder->Bind();
    if (!m_Context->IsCurrent())
        return nullptr;
    int32_t width = 0;
    int32_t height = 0;
    m_Context->GetDrawableSize(width, height);
    if (width <= 0 || height <= 0)
        return nullptr;

    uint32_t name = 0;
    qf::gles::GenRenderbuffers(1, &name);
    qf::gles::BindRenderbuffer(qf::gles::kRenderbufferTarget, name);
    bool rgba8 = m_RGBA8 && (qf::gles::GetContextMajorVersion() >= 3 || qf::gles::HasExtension("GL_OES_rgb8_rgba8"));
    qf::gles::RenderbufferStorage(GL_RENDERBUFFER, rgba8 ? GL_RGBA8 : GL_RGB565, width, height);
    auto buffer = std::make_shared<qf::m3g::RenderBufferGLES>(name, -1, -1);
    qf::gles::BindRenderbuffer(qf::gles::kRenderbufferTarget, name);
    return buffer;
}

void ViewM3G::Present(const std::shared_ptr<qf::m3g::RenderBufferGLES>& buffer)
{
    if (!m_Binder || !buffer)
        return;
    m_Binder->Bind();
    if (!m_Context->IsCurrent())
        return;
    qf::gles::BindRenderbuffer(qf::gles::kRenderbufferTarget, buffer->GetName());
    // Native fields lie over the game's view: they go into the frame itself,
    // so that a frame read back holds them too.
    if (!m_TextInputOverlay)
        m_TextInputOverlay = std::make_unique<qf::TextInputOverlay>();
    m_TextInputOverlay->Draw(buffer->GetName(), buffer->GetWidth(), buffer->GetHeight(), m_ContentScale);
    if (!m_Context->IsHeadless()) {
        // The window's own frame buffer is 0; the frame is copied there.
        GLint previous = 0;
        qf::gles::GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        int32_t width = 0;
        int32_t height = 0;
        m_Context->GetDrawableSize(width, height);
        if (qf::gles::GetContextMajorVersion() >= 3) {
            GLuint read = 0;
            qf::gles::GenFramebuffers(1, &read);
            qf::gles::BindFramebuffer(GL_READ_FRAMEBUFFER, read);
            qf::gles::FramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                              buffer->GetName());
            qf::gles::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            qf::gles::BlitFramebuffer(0, 0, buffer->GetWidth(), buffer->GetHeight(), 0, 0, width, height,
                                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
            qf::gles::BindFramebuffer(GL_FRAMEBUFFER, 0);
            qf::gles::DeleteFramebuffers(1, &read);
        } else {
            qf::gles::BindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        DrawSplash(width, height);
        qf::gles::BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    }
    m_Context->SwapBuffers();
    ++m_PresentCount;
}

void ViewM3G::DrawSplash(int32_t width, int32_t height)
{
    // The splash covers the window only, never the frame read back, so
    // screenshots hold the game's own drawing. Its visibility is read here,
    // at once, so that the image goes with the frame the splash is removed.
    std::shared_ptr<const qf::SplashImage> splash = qf::SplashOverlay::GetShown();
    if (splash && qf::PlatformImpl::IsSplashShowing()) {
        if (!m_SplashOverlay)
            m_SplashOverlay = std::make_unique<qf::SplashOverlay>();
        m_SplashOverlay->Draw(*splash, width, height);
    } else if (m_SplashOverlay) {
        m_SplashOverlay->Release();
        m_SplashOverlay.reset();
    }
}

void ViewM3G::LayoutSubviews()
{
    m_ContextValid = true;
}
