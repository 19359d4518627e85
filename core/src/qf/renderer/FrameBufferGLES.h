// The frame buffer of the GL renderer: a GL framebuffer name with a colour
// and a depth attachment, the multisample resolve and the discard of
// contents a finished frame no longer needs. Its name goes back through the
// context binder, so it may be dropped on any thread.
#pragma once

#include "qf/renderer/IFrameBuffer.h"

#include <cstdint>

namespace qf::m3g {

// Whether the context offers "GL_EXT_discard_framebuffer": -1 until the first
// frame buffer made with a context asks, then 0 or 1. On the GL thread.
extern int g_HasDiscardExt;

class FrameBufferGLES : public IFrameBuffer {
public:
    // Generates a GL framebuffer name when a context is current (0
    // otherwise: such a frame buffer only holds its attachments).
    FrameBufferGLES();
    // Over an existing name; `ownsName` gives it back on destruction. Name 0
    // makes a frame buffer that calls no GL at all.
    FrameBufferGLES(uint32_t name, bool ownsName);
    ~FrameBufferGLES() override;
    FrameBufferGLES(const FrameBufferGLES&) = delete;
    FrameBufferGLES& operator=(const FrameBufferGLES&) = delete;

    int32_t GetWidth() const override { return m_Width; }
    int32_t GetHeight() const override { return m_Height; }
    int32_t GetViewportWidth() const override { return m_ViewportWidth; }
    int32_t GetViewportHeight() const override { return m_ViewportHeight; }
    void SetColorBuffer(const std::shared_ptr<IRenderBuffer>& buffer) override;
    void SetDepthBuffer(const std::shared_ptr<IRenderBuffer>& buffer) override;
    std::shared_ptr<IRenderBuffer> GetColorBuffer() const override { return m_ColorBuffer; }
    std::shared_ptr<IRenderBuffer> GetDepthBuffer() const override { return m_DepthBuffer; }
    // False for a frame buffer without a name or without a context current.
    bool IsValid() override;
    // Into another FrameBufferGLES only: with the multisample extension it
    // resolves and discards both attachments here; on OpenGL ES 3 the colour
    // is blitted (and both discarded where the discard extension exists).
    void Resolve(const std::shared_ptr<IFrameBuffer>& target) override;
    // Discards the depth of the bound frame buffer where the context offers
    // the discard extension.
    void FrameCompleted() override;

    uint32_t GetName() const { return m_Name; }

private:
    // Attaches `buffer` at `attachment` with this frame buffer bound, then
    // binds the frame buffer bound before.
    void AttachBound(IRenderBuffer* buffer, uint32_t attachment);
    bool CanCallGL() const;

    std::shared_ptr<IRenderBuffer> m_ColorBuffer;
    std::shared_ptr<IRenderBuffer> m_DepthBuffer;
    uint32_t m_Name = 0;
    bool m_OwnsName = true;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_ViewportWidth = 0;
    int32_t m_ViewportHeight = 0;
};

} // namespace qf::m3g
