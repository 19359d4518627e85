// The render framework's view: its size and the render jobs that give it GL
// render buffers.
#include "platform/linux/host/ViewPrism.h"

#include "platform/linux/host/ViewPrismContextBinder.h"
#include "platform/opengles/GLES.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "qf/prism/RenderBufferGLES.h"
#include "qf/prism/Renderer.h"

#include <algorithm>

namespace {

// What the render job needs, copied into the queue as bytes: the buffer is
// held by a count that the job gives back, so that it outlives the job.
struct RenderBufferJob {
    qf::prism::RenderBufferGLES* m_Buffer;
    int32_t m_Width;
    int32_t m_Height;
};

} // namespace

ViewPrism::ViewPrism(qf::IEventListener* listener, int32_t screenID)
    : ViewInteractive(listener, screenID)
{
}

ViewPrism::~ViewPrism() = default;

bool ViewPrism::InitWithConfig(const qf::GLESConfig& config)
{
    (void)config;
    m_ContextValid = false;
    // Only the device screen exists on this host; another screen has no
    // bounds.
    const qf::PlatformSettings& settings = qf::PlatformSettings::Get();
    int32_t width = 0;
    int32_t height = 0;
    int32_t scale = 1;
    if (GetScreenID() == 0) {
        width = settings.m_ScreenWidth;
        height = settings.m_ScreenHeight;
        scale = qf::Platform::IsInitialized() ? qf::Platform::GetPlatform()->GetContentScale(0)
                                              : settings.m_ContentScale;
    }
    if (qf::Platform::IsLandscape() && height > width)
        std::swap(width, height);
    SetFrameSize(width, height);
    m_ContentScale = std::max(scale, 1);
    m_GLESMajorVersion = 2;
    m_GLESMinorVersion = 0;
    m_Binder = std::make_unique<ViewPrismContextBinder>();
    return true;
}

qf::Ref<qf::prism::RenderBufferGLES> ViewPrism::CreateRenderBuffer()
{
    int32_t width = GetFrameWidth() * m_ContentScale;
    int32_t height = GetFrameHeight() * m_ContentScale;
    qf::Ref<qf::prism::RenderBufferGLES> buffer(new qf::prism::RenderBufferGLES(width, height, -1, -1));
    buffer->AddRef();
    if (!qf::prism::Renderer::SubmitResource(&ViewPrism::MakeRenderBuffer, RenderBufferJob{buffer.get(), width, height}))
        buffer->Release();
    return buffer;
}

void ViewPrism::MakeRenderBuffer(void* payload)
{
    const auto job = qf::prism::Renderer::ReadPayload<RenderBufferJob>(payload);
    const qf::Ref<qf::prism::RenderBufferGLES> buffer(job.m_Buffer);
    job.m_Buffer->Release();
    if (job.m_Width <= 0 || job.m_Height <= 0 || !qf::gles::IsContextCurrent())
        return;
    uint32_t name = 0;
    qf::gles::GenRenderbuffers(1, &name);
    qf::gles::BindRenderbuffer(qf::gles::kRenderbufferTarget, name);
    qf::gles::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, job.m_Width, job.m_Height);
    buffer->SetName(name);
}
