// The scene-graph application: view, renderer and frame buffers, and the
// update, draw and present of each tick.
#include "qf/m3gapplication/M3GApplication.h"

#include "platform/opengles/ContextBinder.h"
#include "platform/opengles/GLES.h"
#include "qf/BufferedEventListener.h"
#include "qf/DevicePlatform.h"
#include "qf/IRunLoop.h"
#include "qf/IViewM3G.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/application/BufferedPlatformDelegate.h"
#include "qf/debug/DebugGraph.h"
#include "qf/debug/DebugMenu.h"
#include "qf/layer/LayerStack.h"
#include "qf/renderer/GLESConfig.h"
#include "qf/renderer/IFrameBuffer.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"

#include <algorithm>
#include <chrono>

namespace qf {

namespace log {
LogBuffer traceM3GApplication("M3GApplication", &trace, true, false);
}

M3GApplication* M3GApplication::s_M3GApplication = nullptr;

namespace {

enum RendererJobState : int32_t {
    JobIdle = 0,
    JobWaiting = 1,
    JobHandedOver = 2,
};

// How often a caller waiting for its job looks whether the application is
// being destroyed.
constexpr int32_t kJobCheckMilliseconds = 20;

} // namespace

M3GApplication::M3GApplication()
{
    s_M3GApplication = this;
}

M3GApplication::~M3GApplication()
{
    // The ticks call into this class: end them while it still exists.
    if (!IsDestroyed())
        OnDestroyThreadUnsafe();
    m_RendererJob = nullptr;
    m_RenderTarget.reset();
    m_DisplayTarget.reset();
    if (::m3g::Renderer::GetApplicationRenderer() == m_Renderer.get())
        ::m3g::Renderer::SetApplicationRenderer(nullptr);
    m_Renderer.reset();
    m_View.reset();
    if (s_M3GApplication == this)
        s_M3GApplication = nullptr;
}

M3GApplication* M3GApplication::GetM3GApplication()
{
    return s_M3GApplication;
}

std::shared_ptr<IViewM3G> M3GApplication::CreateM3GView()
{
    GLESConfig config;
    config.m_RedBits = 8;
    config.m_GreenBits = 8;
    config.m_BlueBits = 8;
    config.m_AlphaBits = 8;
    if (Platform* platform = Platform::GetPlatform()) {
        if (DoesDevicePlatformSupportGLES2(platform->GetTargetDeviceType()))
            config.m_MajorVersion = 2;
    }
    return IViewM3G::CreateViewM3G(m_EventListener, config);
}

void M3GApplication::CreateApplicationView()
{
    m_View = CreateM3GView();
    if (!m_View) {
        log::traceM3GApplication.GetStream() << "No GL view could be created: nothing is drawn\n";
        return;
    }
    m_Renderer = new ::m3g::OpenGLESRenderer(m_View->GetContextBinder());
    ::m3g::Renderer::SetApplicationRenderer(m_Renderer.get());
    CreateFrameBuffers(m_RenderTarget, m_DisplayTarget);
    if (Platform* platform = Platform::GetPlatform())
        platform->PushView(m_View);
    if (m_LayerStack)
        m_LayerStack->SetSize(m_View->GetWidth(), m_View->GetHeight());
}

void M3GApplication::CreateFrameBuffers(std::shared_ptr<m3g::IFrameBuffer>& renderTarget,
                                        std::shared_ptr<m3g::IFrameBuffer>& displayTarget)
{
    auto* renderer = static_cast<::m3g::OpenGLESRenderer*>(m_Renderer.get());
    const int32_t samples = std::min(GetMaxSamples(), renderer->GetMaxSamples());
    const std::shared_ptr<m3g::IRenderBuffer> color = m_View->GetRenderBuffer();
    const int32_t width = color ? color->GetWidth() : 0;
    const int32_t height = color ? color->GetHeight() : 0;

    renderTarget = renderer->CreateFrameBuffer();
    renderTarget->SetDepthBuffer(renderer->CreateDepthRenderBuffer(width, height, 16, samples));
    if (samples >= 2) {
        renderTarget->SetColorBuffer(renderer->CreateColorRenderBuffer(width, height, samples));
        displayTarget = renderer->CreateFrameBuffer();
        displayTarget->SetColorBuffer(color);
    } else {
        renderTarget->SetColorBuffer(color);
        displayTarget = renderTarget;
    }
}

void M3GApplication::RunWithRenderer(const RendererJob& job)
{
    if (!job || IsDestroyed())
        return;
    if (InRunLoopThread()) {
        job(m_Renderer);
        return;
    }
    m_RendererMonitor.Wait(JobIdle, JobHandedOver);
    if (IsDestroyed()) {
        m_RendererMonitor.Set(JobIdle);
        return;
    }
    m_RendererJob = job;
    m_RendererMonitor.Set(JobWaiting);
    for (;;) {
        const int32_t state = m_RendererMonitor.Get();
        if (state == JobIdle)
            return;
        // Destruction may have begun after the check above, too late for
        // OnDestroy to find the job: once the run-loop thread can no longer
        // take it, the caller takes it back instead of waiting for ever.
        if (state == JobWaiting && IsDestroyed() && m_RendererMonitor.Change(JobWaiting, JobHandedOver)) {
            m_RendererJob = nullptr;
            m_RendererMonitor.Set(JobIdle);
            return;
        }
        m_RendererMonitor.WaitForChange(state, kJobCheckMilliseconds);
    }
}

bool M3GApplication::RunPendingRendererJob()
{
    // Waits for the monitor's lock: a caller that holds it for an instant
    // must not put the job off to a later frame.
    if (!m_RendererMonitor.Change(JobWaiting, JobHandedOver))
        return false;
    RendererJob job;
    job.swap(m_RendererJob);
    if (job)
        job(m_Renderer);
    m_RendererMonitor.Set(JobIdle);
    return true;
}

namespace {

int64_t M3GApplicationMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

bool M3GApplication::UpdateAndRender()
{
    // The shipped build measures nothing; the developer switch feeds the
    // standard graphs.
    const bool measured = debug::DebugMenu::IsEnabled();
    const int64_t frameStart = measured ? M3GApplicationMicroseconds() : 0;
    if (measured) {
        if (m_LastFrameStart >= 0)
            debug::DebugGraph::AddSample(debug::DebugGraph::kFrameTime, static_cast<float>(frameStart - m_LastFrameStart));
        m_LastFrameStart = frameStart;
    }
    if (m_Renderer) {
        if (m_DrawCallLimit != -1)
            m_Renderer->SetDebugDrawCallCount(m_DrawCallLimit);
        m_Renderer->SetDebugSkipDrawCallCount(m_SkipDrawCalls);
    }
    m_Delegate->Flush();
    if (m_BufferedListener)
        m_BufferedListener->Flush();
    OnUpdate();
    if (measured)
        debug::DebugGraph::AddSample(debug::DebugGraph::kUpdateTime,
                                     static_cast<float>(M3GApplicationMicroseconds() - frameStart));

    if (!RunPendingRendererJob())
        PauseRunLoop();

    if (!m_Lock.TryLock())
        return false;
    // Without a view (none could be created) there is nothing to draw into.
    if (!m_Renderer || !m_RenderTarget || !m_DisplayTarget) {
        m_Lock.Unlock();
        return false;
    }
    // Binding the render target makes the context current and deletes the
    // GL objects other threads let go of since the last frame.
    auto* renderer = static_cast<::m3g::OpenGLESRenderer*>(m_Renderer.get());
    const int64_t renderStart = measured ? M3GApplicationMicroseconds() : 0;
    m_LayerStack->Prepare(m_Renderer);
    renderer->Bind(m_RenderTarget);
    m_LayerStack->Draw(m_Renderer);
    renderer->Release();
    ::m3g::Renderer::ReportPairsWithoutCompositingMode();
    OnPostRender();
    if (m_DisplayTarget != m_RenderTarget)
        m_RenderTarget->Resolve(m_DisplayTarget);
    m_DisplayTarget->FrameCompleted();
    if (m_RunLoop)
        m_RunLoop->PresentM3G(*m_View, m_DisplayTarget->GetColorBuffer());
    if (measured)
        debug::DebugGraph::AddSample(debug::DebugGraph::kRenderTime,
                                     static_cast<float>(M3GApplicationMicroseconds() - renderStart));
    m_Lock.Unlock();
    return true;
}

void M3GApplication::OnDestroy()
{
    BaseApplication::OnDestroy();
    // The run-loop thread has ended: a job still waiting would never run,
    // so its caller is let go.
    if (m_RendererMonitor.Change(JobWaiting, JobHandedOver)) {
        m_RendererJob = nullptr;
        m_RendererMonitor.Set(JobIdle);
    }
    m_View.reset();
}

} // namespace qf
