// The render framework's render buffer: its viewport, attachment and the
// deletion of its GL name on the render thread.
#include "qf/prism/RenderBufferGLES.h"

#include "platform/opengles/GLES.h"
#include "qf/prism/RenderCommand.h"
#include "qf/prism/Renderer.h"

namespace qf::prism {

ContextRestoreList RenderBufferGLES::s_ContextRestoreList;

namespace {

// The payload of the deletion job: the name alone, since the buffer is gone
// by the time the job runs.
struct RenderBufferDeletion {
    uint32_t m_Name;
};

void RenderBufferDeleteJob(void* payload)
{
    RenderCommand::DeleteRenderBuffer(Renderer::ReadPayload<RenderBufferDeletion>(payload).m_Name);
}

} // namespace

RenderBufferGLES::RenderBufferGLES(int32_t width, int32_t height, int32_t viewportWidth, int32_t viewportHeight)
    : m_Width(width)
    , m_Height(height)
    , m_ViewportWidth(viewportWidth > 0 && viewportHeight > 0 ? viewportWidth : width)
    , m_ViewportHeight(viewportWidth > 0 && viewportHeight > 0 ? viewportHeight : height)
{
}

RenderBufferGLES::~RenderBufferGLES()
{
    if (GetName() != 0)
        Renderer::SubmitResource(&RenderBufferDeleteJob, RenderBufferDeletion{GetName()});
}

void RenderBufferGLES::Attach(uint32_t attachment)
{
    const uint32_t name = GetName();
    if (name == 0)
        return;
    qf::gles::BindRenderbuffer(qf::gles::kRenderbufferTarget, name);
    qf::gles::FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, name);
}

} // namespace qf::prism
