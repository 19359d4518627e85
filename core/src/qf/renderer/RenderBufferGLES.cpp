// A GL renderbuffer's name, size and attachment.
#include "qf/renderer/RenderBufferGLES.h"

#include "platform/opengles/ContextBinder.h"
#include "platform/opengles/GLES.h"

namespace qf::m3g {

// Construction settles the sizes, first from the arguments and then from GL if it can be asked;
// attaching and destruction use only the name.
RenderBufferGLES::RenderBufferGLES(uint32_t name, int32_t viewportWidth, int32_t viewportHeight)
    : RenderBufferGLES(name, viewportWidth, viewportHeight, 0)
{
}

// The viewport sides count only as a pair: 640 by 0 becomes 0 by 0.
RenderBufferGLES::RenderBufferGLES(uint32_t name, int32_t viewportWidth, int32_t viewportHeight, int32_t samples)
    : m_Name(name)
    , m_ViewportWidth(viewportWidth > 0 && viewportHeight > 0 ? viewportWidth : 0)
    , m_ViewportHeight(viewportWidth > 0 && viewportHeight > 0 ? viewportHeight : 0)
    , m_Width(m_ViewportWidth)
    , m_Height(m_ViewportHeight)
    , m_Samples(samples > 1 ? samples : 0)
{
    if (name == 0 || !gles::IsContextCurrent())
        return;
    // The queries below read whichever renderbuffer is bound; this binding stays in place
    // afterwards.
    gles::BindRenderbuffer(gles::kRenderbufferTarget, name);
    GLint width = 0;
    GLint height = 0;
    qf::gles::GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    qf::gles::GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    // A query that writes nothing leaves 0, and the sizes set above stand.
    if (width > 0 && height > 0) {
        m_Width = width;
        m_Height = height;
        // Testing the width is enough, as both sides are zeroed together.
        if (m_ViewportWidth == 0) {
            m_ViewportWidth = width;
            m_ViewportHeight = height;
        }
    }
}

RenderBufferGLES::~RenderBufferGLES()
{
    // From any thread: the GL thread deletes it at its next frame.
    qf::gles::ContextBinder::DeleteRenderBuffer(static_cast<int>(m_Name));
}

void RenderBufferGLES::Attach(uint32_t attachment)
{
    // Acts on the framebuffer bound to GL_FRAMEBUFFER, so the caller binds it first.
    qf::gles::FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, m_Name);
}

} // namespace qf::m3g
