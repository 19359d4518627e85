// The context binder of the render framework's views. All of them share one
// OpenGL ES 2 context, which the framework's render thread creates through a
// resource job; the last binder to go lets go of it.
#pragma once

#include "platform/opengles/ContextBinder.h"

namespace qf {
class GLContext;
}

class ViewPrismContextBinder : public qf::gles::ContextBinder {
public:
    // Queues the job that creates the shared context on the render thread,
    // once for all binders.
    ViewPrismContextBinder();
    ~ViewPrismContextBinder() override;
    ViewPrismContextBinder(const ViewPrismContextBinder&) = delete;
    ViewPrismContextBinder& operator=(const ViewPrismContextBinder&) = delete;

    // Makes the shared context current when it exists.
    void Bind() override;
    // Binds the render buffer's GL buffer and presents it through the
    // shared context.
    void Present(const qf::Ref<qf::prism::IRenderBuffer>& renderBuffer) override;

    // The shared context; null until the render thread has made it.
    static qf::GLContext* GetSharedContext();
    // How many binders hold the shared context.
    static int GetBinderCount();

private:
    static void CreateSharedContext(void* payload);
};
