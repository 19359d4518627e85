// The render framework's GL commands.
#include "qf/prism/RenderCommand.h"

#include "platform/opengles/GLES.h"

namespace qf::prism {

namespace {

void ClearBuffers(bool clearColor, bool clearDepth, bool clearStencil, uint32_t argb, int32_t stencil,
                  float depth)
{
    GLbitfield mask = 0;
    if (clearColor) {
        auto channel = [argb](int shift) { return static_cast<float>((argb >> shift) & 0xFFu) / 255.0f; };
        qf::gles::ClearColor(channel(16), channel(8), channel(0), channel(24));
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (clearDepth) {
        qf::gles::ClearDepthf(depth);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearStencil) {
        qf::gles::ClearStencil(stencil);
        qf::gles::StencilMask(0xFFFFFFFFu);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask == 0)
        return;
    qf::gles::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    qf::gles::Clear(mask);
}

} // namespace

void RenderCommand::Clear(bool clearColor, bool clearDepth, bool clearStencil, uint32_t argb, int32_t stencil)
{
    ClearBuffers(clearColor, clearDepth, clearStencil, argb, stencil, 0.0f);
}

void RenderCommand::ClearSharedContext(bool clearColor, bool clearDepth, bool clearStencil, uint32_t argb,
                                       int32_t stencil)
{
    ClearBuffers(clearColor, clearDepth, clearStencil, argb, stencil, 1.0f);
}

void RenderCommand::DeleteRenderBuffer(uint32_t name)
{
    if (name == 0)
        return;
    GLuint names[] = {name};
    qf::gles::DeleteRenderbuffers(1, names);
}

} // namespace qf::prism
