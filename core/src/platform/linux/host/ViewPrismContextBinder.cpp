// The shared context of the render framework's views and its binders.
#include "platform/linux/host/ViewPrismContextBinder.h"

#include "platform/linux/host/GLContext.h"
#include "platform/opengles/GLES.h"
#include "qf/Log.h"
#include "qf/prism/IRenderBuffer.h"
#include "qf/prism/Renderer.h"

#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

// Keeps one GL context for all binders, counted under a lock. The first binder queues a job, and
// the thread that runs it makes the context; until then the pointer is null and Bind and Present
// do nothing. Present swaps only when the context is already current on the calling thread, so
// Bind goes first. The destructor that brings the count to zero frees the context.
struct SharedContext {
    std::mutex m_Lock;
    std::unique_ptr<qf::GLContext> m_Context;
    int m_Binders = 0;
    bool m_CreationQueued = false;
};

SharedContext& GetShared()
{
    static SharedContext* s_Shared = new SharedContext;
    return *s_Shared;
}

} // namespace

ViewPrismContextBinder::ViewPrismContextBinder()
{
    SharedContext& shared = GetShared();
    std::lock_guard<std::mutex> hold(shared.m_Lock);
    ++shared.m_Binders;
    if (!shared.m_Context && !shared.m_CreationQueued) {
        // A submission that returns false leaves the flag false, so the next binder tries again.
        // Of two binders made before the job runs, the second finds the flag set and queues
        // nothing.
        shared.m_CreationQueued =
            qf::prism::Renderer::SubmitResource(&ViewPrismContextBinder::CreateSharedContext, nullptr, 0);
    }
}

ViewPrismContextBinder::~ViewPrismContextBinder()
{
    // Every view shares the context, so it goes with the last binder only.
    std::unique_ptr<qf::GLContext> released;
    SharedContext& shared = GetShared();
    {
        std::lock_guard<std::mutex> hold(shared.m_Lock);
        // Moved out under the lock but destroyed after it: `released` outlives the inner block, so
        // the context's teardown does not run with m_Lock held.
        if (--shared.m_Binders == 0)
            released = std::move(shared.m_Context);
    }
}

void ViewPrismContextBinder::CreateSharedContext(void* payload)
{
    (void)payload;
    SharedContext& shared = GetShared();
    // Held through the whole creation, so GetSharedContext on another thread waits instead of
    // seeing a context that is still being set up.
    std::lock_guard<std::mutex> hold(shared.m_Lock);
    shared.m_CreationQueued = false;
    if (shared.m_Context)
        return;
    shared.m_Context = qf::GLContext::Create(2, true, 1, 1);
    if (!shared.m_Context || !shared.m_Context->MakeCurrent()) {
        qf::log::error.GetStream() << "Failed to create GLES context\n";
        std::abort();
    }
    qf::gles::Init(2);
}

void ViewPrismContextBinder::Bind()
{
    qf::GLContext* context = GetSharedContext();
    if (context != nullptr && !context->IsCurrent())
        context->MakeCurrent();
}

void ViewPrismContextBinder::Present(const qf::Ref<qf::prism::IRenderBuffer>& renderBuffer)
{
    qf::GLContext* context = GetSharedContext();
    if (context == nullptr || !context->IsCurrent() || !renderBuffer)
        return;
    qf::gles::BindRenderbuffer(qf::gles::kRenderbufferTarget, renderBuffer->GetName());
    context->SwapBuffers();
}

qf::GLContext* ViewPrismContextBinder::GetSharedContext()
{
    SharedContext& shared = GetShared();
    // The lock covers the read alone; the pointer is good only until the last binder goes.
    std::lock_guard<std::mutex> hold(shared.m_Lock);
    return shared.m_Context.get();
}

int ViewPrismContextBinder::GetBinderCount()
{
    SharedContext& shared = GetShared();
    std::lock_guard<std::mutex> hold(shared.m_Lock);
    return shared.m_Binders;
}
