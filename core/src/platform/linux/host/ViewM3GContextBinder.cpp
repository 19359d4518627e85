// Binding the GL view's context.
#include "platform/linux/host/ViewM3GContextBinder.h"

#include "platform/linux/host/GLContext.h"

ViewM3GContextBinder::ViewM3GContextBinder(qf::GLContext* context)
    : m_Context(context)
{
}

ViewM3GContextBinder::~ViewM3GContextBinder()
{
    // The objects still waiting go with the context; only the calling
    // thread's own current context may be used to delete them.
    if (m_Context != nullptr && m_Context->IsCurrent())
        CollectGarbage();
}

void ViewM3GContextBinder::Bind()
{
    // The renderer binds before every batch of GL calls; switching contexts
    // is not free, so a current context is left alone.
    if (m_Context != nullptr && !m_Context->IsCurrent())
        m_Context->MakeCurrent();
}

void ViewM3GContextBinder::Present(const qf::Ref<qf::prism::IRenderBuffer>& renderBuffer)
{
    (void)renderBuffer;
}
