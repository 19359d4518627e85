// A GL renderbuffer that a frame buffer draws into or a view presents: its
// name, which it owns and gives back through the context binder when it goes,
// its size, the part of it drawn into and its multisample count.
#pragma once

#include "qf/renderer/IRenderBufferGLES.h"

#include <cstdint>

namespace qf::m3g {

class RenderBufferGLES : public IRenderBufferGLES {
public:
    // Takes over the renderbuffer `name`. With both viewport sides positive
    // they are the viewport; otherwise the viewport is the buffer's real
    // size. The size is read from GL once, when a context is current and
    // `name` is not 0; otherwise it is the viewport given (0 by 0 when a side
    // is not positive).
    RenderBufferGLES(uint32_t name, int32_t viewportWidth, int32_t viewportHeight);
    // The same, for a buffer of `samples` samples (0 or 1: not multisampled).
    RenderBufferGLES(uint32_t name, int32_t viewportWidth, int32_t viewportHeight, int32_t samples);
    ~RenderBufferGLES() override;
    RenderBufferGLES(const RenderBufferGLES&) = delete;
    RenderBufferGLES& operator=(const RenderBufferGLES&) = delete;

    // The size is fixed once storage is given, so it is kept rather than
    // asked of GL on every call (which would need the context current).
    int32_t GetWidth() const override { return m_Width; }
    int32_t GetHeight() const override { return m_Height; }
    int32_t GetViewportWidth() const override { return m_ViewportWidth; }
    int32_t GetViewportHeight() const override { return m_ViewportHeight; }
    void Attach(uint32_t attachment) override;

    uint32_t GetName() const { return m_Name; }
    // 0 for a buffer that is not multisampled.
    int32_t GetSamples() const { return m_Samples; }

protected:
    int32_t GetSampleCount() const override { return m_Samples; }

private:
    uint32_t m_Name;
    int32_t m_ViewportWidth;
    int32_t m_ViewportHeight;
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_Samples;
};

} // namespace qf::m3g
