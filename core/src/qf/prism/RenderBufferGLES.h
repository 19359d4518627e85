// A render buffer of the render framework: its size, the part of it the
// frame is drawn to, whether it holds depth or stencil, and the GL name that
// a render job fills in once the render thread has made the GL buffer. When
// it goes, a render job is submitted to delete the name. Counted, held by
// qf::Ref.
#pragma once

#include "qf/prism/ContextRestoreList.h"
#include "qf/prism/IRenderBuffer.h"

#include <atomic>
#include <cstdint>

namespace qf::prism {

class RenderBufferGLES : public IRenderBuffer {
public:
    // A viewport with a side that is not positive is the whole buffer.
    RenderBufferGLES(int32_t width, int32_t height, int32_t viewportWidth, int32_t viewportHeight);
    // Submits the deletion of the GL name to the render thread.
    ~RenderBufferGLES() override;
    RenderBufferGLES(const RenderBufferGLES&) = delete;
    RenderBufferGLES& operator=(const RenderBufferGLES&) = delete;

    int32_t GetWidth() const override { return m_Width; }
    int32_t GetHeight() const override { return m_Height; }
    virtual int32_t GetViewportWidth() const { return m_ViewportWidth; }
    virtual int32_t GetViewportHeight() const { return m_ViewportHeight; }
    virtual bool IsDepthBuffer() const { return m_Depth; }
    virtual bool IsStencilBuffer() const { return m_Stencil; }
    // With a name: binds it and attaches it to GL_FRAMEBUFFER at
    // `attachment`. On the render thread.
    virtual void Attach(uint32_t attachment);

    // 0 until the render job has made the GL buffer.
    uint32_t GetName() const override { return m_Name.load(std::memory_order_acquire); }
    // On the render thread.
    void SetName(uint32_t name) { m_Name.store(name, std::memory_order_release); }

    // The buffers to make again when a context is restored (none is kept
    // in this system), with its lock.
    static ContextRestoreList s_ContextRestoreList;

private:
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_ViewportWidth;
    int32_t m_ViewportHeight;
    bool m_Depth = false;
    bool m_Stencil = false;
    std::atomic<uint32_t> m_Name{0};
};

} // namespace qf::prism
