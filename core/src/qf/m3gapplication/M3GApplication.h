// The application of programs that draw with the scene-graph renderer: it
// creates the GL view and the renderer when the game is created, sets up the
// frame buffers, and updates, draws and presents one frame per tick.
#pragma once

#include "qf/ThreadMonitor.h"
#include "qf/application/BaseApplication.h"

#include <boost/intrusive_ptr.hpp>

#include <functional>
#include <memory>

namespace m3g {
class Renderer;
}

namespace qf {

class IViewM3G;

namespace log {
class LogBuffer;
extern LogBuffer traceM3GApplication;
} // namespace log

namespace m3g {
class IFrameBuffer;
}

class M3GApplication : public BaseApplication {
public:
    using RendererJob = std::function<void(const boost::intrusive_ptr<::m3g::Renderer>&)>;

    M3GApplication();
    ~M3GApplication() override;

    // The instance; null before construction and after destruction.
    static M3GApplication* GetM3GApplication();

    // Runs `job` with the renderer on the run-loop thread: at once when
    // called there, else between the update and the drawing of the next
    // frame, the caller waiting until it has run. Several callers take turns.
    // Once the application is being destroyed, the job is dropped.
    void RunWithRenderer(const RendererJob& job);

    const std::shared_ptr<IViewM3G>& GetView() const { return m_View; }
    const boost::intrusive_ptr<::m3g::Renderer>& GetRenderer() const { return m_Renderer; }
    const std::shared_ptr<m3g::IFrameBuffer>& GetRenderTarget() const { return m_RenderTarget; }
    const std::shared_ptr<m3g::IFrameBuffer>& GetDisplayTarget() const { return m_DisplayTarget; }

    // --- what applications add -------------------------------------------------

    // A view with 8 bits per colour channel, OpenGL ES 2 where the target
    // device supports it.
    virtual std::shared_ptr<IViewM3G> CreateM3GView();
    // The render target and the target whose colour buffer is shown: one
    // frame buffer, or a multisampled one resolved into a second.
    virtual void CreateFrameBuffers(std::shared_ptr<m3g::IFrameBuffer>& renderTarget,
                                    std::shared_ptr<m3g::IFrameBuffer>& displayTarget);

    void CreateApplicationView() override;
    bool UpdateAndRender() override;
    void OnDestroy() override;

protected:
    // Runs the waiting job, if any; true when one ran.
    bool RunPendingRendererJob();

    std::shared_ptr<IViewM3G> m_View;
    boost::intrusive_ptr<::m3g::Renderer> m_Renderer;
    std::shared_ptr<m3g::IFrameBuffer> m_RenderTarget;
    std::shared_ptr<m3g::IFrameBuffer> m_DisplayTarget;
    // 0 idle, 1 a job waits, 2 a job is being handed over or run.
    ThreadMonitor m_RendererMonitor{0};
    RendererJob m_RendererJob;

private:
    static M3GApplication* s_M3GApplication;
    // When the last frame began, in microseconds of the steady clock; -1
    // before the first. With the developer switch the frame, update and
    // render times go to the standard performance graphs.
    int64_t m_LastFrameStart = -1;
};

} // namespace qf
