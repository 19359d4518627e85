// The render thread's loop over handed-over frames.
#include "qf/prism/RenderThread.h"

#include "qf/prism/PrismLog.h"
#include "qf/prism/Renderer.h"

namespace qf::prism {

RenderThread rendererState;

RenderThread::RenderThread() : m_Monitor(kIdle), m_ThreadID(-1), m_Stop(false)
{
}

RenderThread::~RenderThread() = default;

void RenderThread::SetHooks(void (*onStart)(void*), void (*onStop)(void*), void* data)
{
    m_OnStart = onStart;
    m_OnStop = onStop;
    m_HookData = data;
}

void RenderThread::Run()
{
    // The system keeps 15 bytes of a thread's name; the log keeps the whole.
    IThread::SetName("PrismRender");
    m_ThreadID.store(IThread::GetCurrentThreadID());
    trace.GetStream() << "Prism Render Thread started\n";
    if (m_OnStart != nullptr)
        m_OnStart(m_HookData);
    // The stop flag is read after a frame only: the shutdown hands over one
    // last frame, so the thread never stops with a hand-over unseen.
    for (;;) {
        m_Monitor.Wait(kHandedOver, kExecuting);
        Renderer::InternalRenderFrame();
        if (m_Stop.load())
            break;
        m_Monitor.Set(kIdle);
    }
    if (m_OnStop != nullptr)
        m_OnStop(m_HookData);
    trace.GetStream() << "Prism Render Thread stopped\n";
    m_Monitor.Set(kStopped);
}

} // namespace qf::prism
