// The frame buffer the GL renderer creates: it holds its render buffers.
// Nothing is drawn, resolved or discarded until GL drawing arrives.
#pragma once

#include "qf/renderer/IFrameBuffer.h"

namespace qf::m3g {

class FrameBufferGLES : public IFrameBuffer {
public:
    FrameBufferGLES();
    ~FrameBufferGLES() override;
    FrameBufferGLES(const FrameBufferGLES&) = delete;
    FrameBufferGLES& operator=(const FrameBufferGLES&) = delete;

    void SetColorBuffer(const std::shared_ptr<RenderBufferGLES>& buffer) override;
    void SetDepthBuffer(const std::shared_ptr<RenderBufferGLES>& buffer) override;
    std::shared_ptr<RenderBufferGLES> GetColorBuffer() const override;
    std::shared_ptr<RenderBufferGLES> GetDepthBuffer() const override;
    void Resolve(const std::shared_ptr<IFrameBuffer>& target) override;
    void FrameCompleted() override;

private:
    std::shared_ptr<RenderBufferGLES> m_ColorBuffer;
    std::shared_ptr<RenderBufferGLES> m_DepthBuffer;
};

} // namespace qf::m3g
