// Making the offscreen fixture's context and reading its frames back.
#include "OffscreenGL.h"

#include "platform/linux/host/GLContext.h"
#include "platform/opengles/GLES.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace zt {

// Makes a headless GL context current, starts the GL layer on it, and gives tests a frame buffer
// to draw into and a way to read it back. The constructor reports a failure and leaves the context
// empty when a step fails, so later calls must be preceded by IsReady or a checked BindTarget.
// BindTarget replaces an earlier target, and ReadPixels reads whichever frame buffer is bound. All
// of it belongs on the thread that made the object.
OffscreenGL::OffscreenGL(int32_t version, int32_t width, int32_t height)
    : m_Width(width)
    , m_Height(height)
{
    // Run directly rather than through CTest, the test renders as CTest
    // has it render: in software, on the drawing thread.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    if (width <= 0 || height <= 0 || width > kMaxOffscreenSide || height > kMaxOffscreenSide) {
        ADD_FAILURE() << "an offscreen scene is at most " << kMaxOffscreenSide << " pixels a side, not " << width
                      << " x " << height;
        return;
    }
    m_Context = qf::GLContext::CreateHeadless(version, true, width, height);
    if (!m_Context) {
        ADD_FAILURE() << "no OpenGL ES " << version << " context on an EGL pbuffer could be made";
        return;
    }
    if (!m_Context->MakeCurrent()) {
        ADD_FAILURE() << "the OpenGL ES " << version << " pbuffer context could not be made current";
        m_Context.reset();
        return;
    }
    // Comes after MakeCurrent, since the GL layer needs a current context to start on.
    qf::gles::Init(version);
}

OffscreenGL::~OffscreenGL()
{
    if (!m_Context)
        return;
    // GL deletes names in the current context, so the target is deleted only while this one is
    // current.
    if (m_Context->IsCurrent())
        DeleteTarget();
    m_Context->ReleaseCurrent();
}

bool OffscreenGL::BindTarget(bool stencil)
{
    if (!IsReady()) {
        ADD_FAILURE() << "no offscreen context to draw into";
        return false;
    }
    // Lets a test call this repeatedly without leaving the earlier target behind.
    DeleteTarget();
    // The same enumerants serve OpenGL ES 2 and later and 1.1's frame-buffer
    // extensions (GL_RGBA8_OES, GL_DEPTH_COMPONENT24_OES, GL_DEPTH24_STENCIL8_OES).
    qf::gles::GenRenderbuffers(2, m_TargetRenderBuffers);
    // Index 0 holds colour; index 1 holds depth, with stencil packed into it when asked for.
    qf::gles::BindRenderbuffer(GL_RENDERBUFFER, m_TargetRenderBuffers[0]);
    qf::gles::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, m_Width, m_Height);
    qf::gles::BindRenderbuffer(GL_RENDERBUFFER, m_TargetRenderBuffers[1]);
    qf::gles::RenderbufferStorage(GL_RENDERBUFFER, stencil ? GL_DEPTH24_STENCIL8_OES : GL_DEPTH_COMPONENT24_OES,
                                  m_Width, m_Height);
    GLuint frameBuffer = 0;
    qf::gles::GenFramebuffers(1, &frameBuffer);
    m_TargetFrameBuffer = frameBuffer;
    qf::gles::BindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    qf::gles::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_TargetRenderBuffers[0]);
    qf::gles::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_TargetRenderBuffers[1]);
    // The same render buffer is attached a second time, because the packed format carries both
    // depth and stencil.
    if (stencil) {
        qf::gles::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                          m_TargetRenderBuffers[1]);
    }
    qf::gles::Viewport(0, 0, m_Width, m_Height);
    const GLenum status = qf::gles::CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        ADD_FAILURE() << "the offscreen target is incomplete: status 0x" << std::hex << status;
        return false;
    }
    return true;
}

void OffscreenGL::DeleteTarget()
{
    if (m_TargetFrameBuffer != 0) {
        // Goes back to the pbuffer before the target is deleted.
        qf::gles::BindFramebuffer(GL_FRAMEBUFFER, 0);
        qf::gles::DeleteFramebuffers(1, &m_TargetFrameBuffer);
        m_TargetFrameBuffer = 0;
    }
    // Both names are made in one call, so checking the first is enough.
    if (m_TargetRenderBuffers[0] != 0) {
        qf::gles::DeleteRenderbuffers(2, m_TargetRenderBuffers);
        m_TargetRenderBuffers[0] = 0;
        m_TargetRenderBuffers[1] = 0;
    }
}

bool OffscreenGL::IsReady() const
{
    return m_Context && m_Context->IsCurrent();
}

qf::m3g::FramePixels OffscreenGL::ReadPixels() const
{
    return ReadPixels(m_Width, m_Height);
}

qf::m3g::FramePixels OffscreenGL::ReadPixels(int32_t width, int32_t height) const
{
    qf::m3g::FramePixels frame;
    if (!IsReady() || width <= 0 || height <= 0)
        return frame;
    std::vector<uint8_t> rows(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Keeps rows packed at width times 4 bytes, as the vector is sized: 32 by 16 pixels take 2048
    // bytes.
    qf::gles::PixelStorei(GL_PACK_ALIGNMENT, 1);
    qf::gles::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL returns the bottom row first, and the frame keeps the top row first.
    frame.SetFromBottomUpRows(width, height, rows.data());
    return frame;
}

} // namespace zt
