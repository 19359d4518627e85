// Binding the GL view's context.
#include "platform/linux/host/ViewM3GContextBinder.h"

#include "platform/linux/host/GLContext.h"

#include <GLES2/gl2.h>

ViewM3GContextBinder::ViewM3GContextBinder(qf::GLContext* context)
    : m_Context(context)
{
    // GL objects that other threads let go of are deleted by the frame loop,
    // with this context current.
    SetDeleteFunction([](ObjectType type, const uint32_t* names, size_t count) {
        if (type == ObjectBuffer)
            glDeleteBuffers(static_cast<GLsizei>(count), names);
        else
            glDeleteTextures(static_cast<GLsizei>(count), names);
    });
}

ViewM3GContextBinder::~ViewM3GContextBinder()
{
    // The objects still waiting go with the context; only the calling
    // thread's own current context may be used to delete them.
    if (m_Context != nullptr && m_Context->IsCurrent())
        DeleteGarbage();
    SetDeleteFunction({});
}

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
