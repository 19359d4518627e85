// A GL render buffer's name and size, and reading its pixels back.
#include "qf/renderer/RenderBufferGLES.h"

#include "platform/opengles/GLES.h"
#include "qf/renderer/FramePixels.h"

#include <cstddef>
#include <cstring>

namespace qf::m3g {

RenderBufferGLES::RenderBufferGLES(uint32_t name, int32_t width, int32_t height)
    : RenderBufferGLES(name, width, height, 0, false)
{
}

RenderBufferGLES::RenderBufferGLES(uint32_t name, int32_t width, int32_t height, int32_t samples, bool owned)
    : m_Name(name)
    , m_Width(width > 0 && height > 0 ? width : 0)
    , m_Height(width > 0 && height > 0 ? height : 0)
    , m_Samples(samples > 0 ? samples : 0)
    , m_Owned(owned)
    , m_Context(gles::GetCurrentContext())
{
    if ((width <= 0 || height <= 0) && name != 0 && gles::IsContextCurrent()) {
        gles::BindRenderbuffer(gles::kRenderbufferTarget, name);
        GLint glWidth = 0;
        GLint glHeight = 0;
        qf::gles::GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &glWidth);
        qf::gles::GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &glHeight);
        if (glWidth > 0 && glHeight > 0) {
            m_Width = glWidth;
            m_Height = glHeight;
        }
    }
}

RenderBufferGLES::~RenderBufferGLES()
{
    // Another context, or none, has no business with the name; the buffer
    // then goes with its context.
    if (m_Owned && m_Name != 0 && m_Context != nullptr && gles::GetCurrentContext() == m_Context) {
        GLuint name = m_Name;
        qf::gles::DeleteRenderbuffers(1, &name);
    }
}

bool RenderBufferGLES::ReadPixels(FramePixels& out) const
{
    if (m_Name == 0 || m_Width <= 0 || m_Height <= 0 || m_Samples > 0)
        return false;
    if (!gles::IsContextCurrent() || (m_Context != nullptr && gles::GetCurrentContext() != m_Context))
        return false;

    GLint previous = 0;
    qf::gles::GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint frame = 0;
    qf::gles::GenFramebuffers(1, &frame);
    qf::gles::BindFramebuffer(GL_FRAMEBUFFER, frame);
    qf::gles::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Name);
    bool complete = qf::gles::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    std::vector<uint8_t> rows;
    if (complete) {
        size_t rowBytes = static_cast<size_t>(m_Width) * 4;
        rows.resize(rowBytes * static_cast<size_t>(m_Height));
        // Earlier errors are not this read's; a lost context keeps one, so the
        // drain is bounded.
        for (int i = 0; i < 16 && qf::gles::GetError() != GL_NO_ERROR; ++i) {
        }
        qf::gles::PixelStorei(GL_PACK_ALIGNMENT, 1);
        qf::gles::ReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        complete = qf::gles::GetError() == GL_NO_ERROR;
        if (complete)
            out.SetFromBottomUpRows(m_Width, m_Height, rows.data());
    }
    qf::gles::BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    qf::gles::DeleteFramebuffers(1, &frame);
    return complete;
}

} // namespace qf::m3g
