// The frame buffer the GL renderer creates: a GL frame buffer object over its
// colour and depth render buffers, made in the context that first binds it.
// Without a context it only holds its render buffers.
#pragma once

#include "qf/renderer/IFrameBuffer.h"

#include <cstdint>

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
    // Blits the colour of this (multisampled) frame into `target`'s colour
    // buffer. Needs the context current and a driver that can blit.
    void Resolve(const std::shared_ptr<IFrameBuffer>& target) override;
    // Tells the driver that the depth of the finished frame is not needed.
    void FrameCompleted() override;

    // With a context current: binds the GL frame buffer object (made on the
    // first call, its attachments brought up to date) and sets the viewport
    // to the colour buffer. False without a context or when GL calls the
    // frame buffer incomplete.
    bool BindForDrawing();
    // The GL frame buffer object; 0 until first bound.
    uint32_t GetName() const { return m_Name; }

private:
    bool Prepare();

    std::shared_ptr<RenderBufferGLES> m_ColorBuffer;
    std::shared_ptr<RenderBufferGLES> m_DepthBuffer;
    uint32_t m_Name = 0;
    const void* m_Context = nullptr;
    bool m_AttachmentsChanged = true;
};

} // namespace qf::m3g
