// The GL renderer's frame buffer: its render buffers.
#include "qf/renderer/FrameBufferGLES.h"

#include "qf/renderer/RenderBufferGLES.h"

namespace qf::m3g {

FrameBufferGLES::FrameBufferGLES() = default;

FrameBufferGLES::~FrameBufferGLES() = default;

void FrameBufferGLES::SetColorBuffer(const std::shared_ptr<RenderBufferGLES>& buffer)
{
    m_ColorBuffer = buffer;
}

void FrameBufferGLES::SetDepthBuffer(const std::shared_ptr<RenderBufferGLES>& buffer)
{
    m_DepthBuffer = buffer;
}

std::shared_ptr<RenderBufferGLES> FrameBufferGLES::GetColorBuffer() const
{
    return m_ColorBuffer;
}

std::shared_ptr<RenderBufferGLES> FrameBufferGLES::GetDepthBuffer() const
{
    return m_DepthBuffer;
}

void FrameBufferGLES::Resolve(const std::shared_ptr<IFrameBuffer>& target)
{
    (void)target;
}

void FrameBufferGLES::FrameCompleted()
{
}

} // namespace qf::m3g
