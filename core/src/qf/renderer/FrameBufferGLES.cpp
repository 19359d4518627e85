// The GL renderer's frame buffer: its GL object, attachments and resolve.
#include "qf/renderer/FrameBufferGLES.h"

#include "platform/opengles/GLES.h"
#include "qf/Log.h"
#include "qf/renderer/RenderBufferGLES.h"

namespace qf::m3g {

FrameBufferGLES::FrameBufferGLES() = default;

FrameBufferGLES::~FrameBufferGLES()
{
    // Deleted only in the context that made it; otherwise it goes with that
    // context.
    if (m_Name != 0 && gles::GetCurrentContext() == m_Context) {
        GLuint name = m_Name;
        qf::gles::DeleteFramebuffers(1, &name);
    }
}

void FrameBufferGLES::SetColorBuffer(const std::shared_ptr<RenderBufferGLES>& buffer)
{
    m_ColorBuffer = buffer;
    m_AttachmentsChanged = true;
}

void FrameBufferGLES::SetDepthBuffer(const std::shared_ptr<RenderBufferGLES>& buffer)
{
    m_DepthBuffer = buffer;
    m_AttachmentsChanged = true;
}

std::shared_ptr<RenderBufferGLES> FrameBufferGLES::GetColorBuffer() const
{
    return m_ColorBuffer;
}

std::shared_ptr<RenderBufferGLES> FrameBufferGLES::GetDepthBuffer() const
{
    return m_DepthBuffer;
}

bool FrameBufferGLES::Prepare()
{
    if (!gles::IsContextCurrent())
        return false;
    if (m_Name != 0 && m_Context != gles::GetCurrentContext())
        return false;
    if (m_Name == 0) {
        GLuint name = 0;
        qf::gles::GenFramebuffers(1, &name);
        m_Name = name;
        m_Context = gles::GetCurrentContext();
        m_AttachmentsChanged = true;
    }
    qf::gles::BindFramebuffer(GL_FRAMEBUFFER, m_Name);
    if (m_AttachmentsChanged) {
        qf::gles::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                          m_ColorBuffer ? m_ColorBuffer->GetName() : 0);
        qf::gles::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                          m_DepthBuffer ? m_DepthBuffer->GetName() : 0);
        m_AttachmentsChanged = false;
    }
    return qf::gles::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

bool FrameBufferGLES::BindForDrawing()
{
    if (!Prepare()) {
        if (m_Name != 0 && gles::GetCurrentContext() == m_Context)
            log::warn.GetStream() << "FrameBufferGLES: frame buffer incomplete\n";
        return false;
    }
    if (m_ColorBuffer)
        qf::gles::Viewport(0, 0, m_ColorBuffer->GetWidth(), m_ColorBuffer->GetHeight());
    return true;
}

void FrameBufferGLES::Resolve(const std::shared_ptr<IFrameBuffer>& target)
{
    auto* into = dynamic_cast<FrameBufferGLES*>(target.get());
    if (into == nullptr || into == this || !m_ColorBuffer || !into->m_ColorBuffer)
        return;
    // Blitting is core from OpenGL ES 3.0 on.
    if (gles::GetContextMajorVersion() < 3)
        return;
    if (!into->Prepare() || !Prepare())
        return;
    qf::gles::BindFramebuffer(GL_READ_FRAMEBUFFER, m_Name);
    qf::gles::BindFramebuffer(GL_DRAW_FRAMEBUFFER, into->m_Name);
    GLint width = m_ColorBuffer->GetWidth();
    GLint height = m_ColorBuffer->GetHeight();
    qf::gles::BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    qf::gles::BindFramebuffer(GL_FRAMEBUFFER, m_Name);
}

void FrameBufferGLES::FrameCompleted()
{
    if (!m_DepthBuffer || m_Name == 0 || gles::GetCurrentContext() != m_Context)
        return;
    if (gles::GetContextMajorVersion() < 3)
        return;
    qf::gles::BindFramebuffer(GL_FRAMEBUFFER, m_Name);
    const GLenum depth = GL_DEPTH_ATTACHMENT;
    qf::gles::InvalidateFramebuffer(GL_FRAMEBUFFER, 1, &depth);
}

} // namespace qf::m3g
