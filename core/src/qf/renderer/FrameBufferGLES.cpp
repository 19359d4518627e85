// The GL renderer's frame buffer: its name, attachments, sizes, completeness,
// resolve and discard.
#include "qf/renderer/FrameBufferGLES.h"

#include "platform/opengles/ContextBinder.h"
#include "platform/opengles/GLES.h"
#include "qf/renderer/IRenderBufferGLES.h"

namespace qf::m3g {

// Wraps one GL framebuffer name and keeps the colour and depth buffers attached to it, with the
// sizes they give. Both setters store the buffer and then go through AttachBound, which, like
// IsValid, puts the earlier binding back, while Resolve leaves this frame buffer bound. Attaching,
// checking, resolving and discarding are gated by CanCallGL, so with name 0 or no current context
// the object still holds its attachments and sizes.
int g_HasDiscardExt = -1;

namespace {

// GL_READ_FRAMEBUFFER_APPLE and GL_DRAW_FRAMEBUFFER_APPLE have the values of
// OpenGL ES 3's read and draw targets.
constexpr GLenum kFrameBufferReadTarget = 0x8CA8;
constexpr GLenum kFrameBufferDrawTarget = 0x8CA9;

void FrameBufferDiscard(GLenum target, GLsizei count, const GLenum* attachments)
{
    // Both -1 (not asked yet) and 0 skip the call, so callers need no check of their own.
    if (g_HasDiscardExt == 1)
        qf::gles::DiscardFramebufferEXT(target, count, attachments);
}

} // namespace

FrameBufferGLES::FrameBufferGLES()
    : FrameBufferGLES(0, true)
{
    if (!gles::IsContextCurrent())
        return;
    GLuint name = 0;
    qf::gles::GenFramebuffers(1, &name);
    m_Name = name;
    // The answer comes from the list gles::Init recorded, so Init has to run before the first
    // frame buffer is made; a 0 stored here is not asked again.
    if (g_HasDiscardExt == -1)
        g_HasDiscardExt = qf::gles::HasExtension("GL_EXT_discard_framebuffer") ? 1 : 0;
}

FrameBufferGLES::FrameBufferGLES(uint32_t name, bool ownsName)
    : m_Name(name)
    , m_OwnsName(ownsName)
{
}

FrameBufferGLES::~FrameBufferGLES()
{
    if (m_OwnsName)
        qf::gles::ContextBinder::DeleteFrameBuffer(static_cast<int>(m_Name));
}

bool FrameBufferGLES::CanCallGL() const
{
    return m_Name != 0 && gles::IsContextCurrent();
}

void FrameBufferGLES::AttachBound(IRenderBuffer* buffer, uint32_t attachment)
{
    if (!CanCallGL())
        return;
    GLint previous = 0;
    qf::gles::GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    qf::gles::BindFramebuffer(GL_FRAMEBUFFER, m_Name);
    // A null buffer, or one that is not a GL buffer, fails the cast and detaches whatever was at
    // this attachment point.
    if (auto* gl = dynamic_cast<IRenderBufferGLES*>(buffer))
        gl->Attach(attachment);
    else
        qf::gles::FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
    qf::gles::BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

void FrameBufferGLES::SetColorBuffer(const std::shared_ptr<IRenderBuffer>& buffer)
{
    m_ColorBuffer = buffer;
    AttachBound(buffer.get(), GL_COLOR_ATTACHMENT0);
    // Detaching with null leaves the last sizes in place.
    if (buffer) {
        m_Width = buffer->GetWidth();
        m_Height = buffer->GetHeight();
        m_ViewportWidth = buffer->GetViewportWidth();
        m_ViewportHeight = buffer->GetViewportHeight();
    }
}

void FrameBufferGLES::SetDepthBuffer(const std::shared_ptr<IRenderBuffer>& buffer)
{
    m_DepthBuffer = buffer;
    AttachBound(buffer.get(), GL_DEPTH_ATTACHMENT);
    // Colour decides the size: with a 20 by 10 colour buffer set, a 64 by 32 depth buffer leaves
    // it at 20 by 10.
    if (buffer && !m_ColorBuffer) {
        m_Width = buffer->GetWidth();
        m_Height = buffer->GetHeight();
        m_ViewportWidth = buffer->GetViewportWidth();
        m_ViewportHeight = buffer->GetViewportHeight();
    }
}

bool FrameBufferGLES::IsValid()
{
    if (!CanCallGL())
        return false;
    GLint previous = 0;
    qf::gles::GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    qf::gles::BindFramebuffer(GL_FRAMEBUFFER, m_Name);
    const GLenum status = qf::gles::CheckFramebufferStatus(GL_FRAMEBUFFER);
    qf::gles::BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return status == GL_FRAMEBUFFER_COMPLETE;
}

void FrameBufferGLES::Resolve(const std::shared_ptr<IFrameBuffer>& target)
{
    auto* into = dynamic_cast<FrameBufferGLES*>(target.get());
    // Name 0 in the target would bind GL's default framebuffer as the destination, so it is
    // refused along with a resolve into itself.
    if (into == nullptr || into == this || !CanCallGL() || into->m_Name == 0)
        return;
    const GLenum both[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
    qf::gles::BindFramebuffer(kFrameBufferReadTarget, m_Name);
    qf::gles::BindFramebuffer(kFrameBufferDrawTarget, into->m_Name);
    if (qf::gles::HasExtension("GL_APPLE_framebuffer_multisample")) {
        // The clear acts on the draw target, so it wipes `into` and not the samples about to be
        // read.
        qf::gles::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        qf::gles::ResolveMultisampleFramebufferAPPLE();
        // Only after the resolve has read the samples may they be dropped.
        FrameBufferDiscard(kFrameBufferReadTarget, 2, both);
    } else if (gles::GetContextMajorVersion() >= 3) {
        // OpenGL ES 3 resolves by blitting the colour; depth is not wanted.
        qf::gles::BlitFramebuffer(0, 0, m_Width, m_Height, 0, 0, into->m_Width, into->m_Height,
                                  GL_COLOR_BUFFER_BIT, GL_NEAREST);
        FrameBufferDiscard(kFrameBufferReadTarget, 2, both);
    }
    qf::gles::BindFramebuffer(GL_FRAMEBUFFER, m_Name);
}

void FrameBufferGLES::FrameCompleted()
{
    if (!CanCallGL())
        return;
    const GLenum depth = GL_DEPTH_ATTACHMENT;
    FrameBufferDiscard(GL_FRAMEBUFFER, 1, &depth);
}

} // namespace qf::m3g
