// Binding the GL view's context.
#include "platform/linux/host/ViewM3GContextBinder.h"

#include "platform/linux/host/GLContext.h"

ViewM3GContextBinder::ViewM3GContextBinder(qf::GLContext* context)
    : m_Context(context)
{
}

ViewM3GContextBinder::~ViewM3GContextBinder() = default;

void ViewM3GContextBinder::Bind()
{
    // The renderer binds before every batch of GL calls; switching contexts
    // is not free, so a current context is left alone.
    if (m_Context != nullptr && !m_Context->IsCurrent())
        m_Context->MakeCurrent();
}

void ViewM3GContextBinder::Present(uint32_t renderBuffer)
{
    (void)renderBuffer;
}
