// A GL render buffer that a frame buffer draws into or presents: its GL name,
// its size in pixels and its multisample count.
#pragma once

#include <cstdint>

namespace qf::m3g {

struct FramePixels;

class RenderBufferGLES {
public:
    // Wraps an existing render buffer, which stays its maker's. A size that
    // is not positive stands for the size the GL buffer has: with a context
    // current the buffer is bound and its size read; without one it reads as
    // 0 by 0.
    RenderBufferGLES(uint32_t name, int32_t width, int32_t height);
    // A render buffer the caller made in the current context and hands over:
    // it is deleted with this object when that context is current then.
    RenderBufferGLES(uint32_t name, int32_t width, int32_t height, int32_t samples, bool owned);
    ~RenderBufferGLES();
    RenderBufferGLES(const RenderBufferGLES&) = delete;
    RenderBufferGLES& operator=(const RenderBufferGLES&) = delete;

    uint32_t GetName() const { return m_Name; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    // 0 for a buffer that is not multisampled.
    int32_t GetSamples() const { return m_Samples; }
    // The context the buffer was made in; null when none was current.
    const void* GetContext() const { return m_Context; }

    // Reads the buffer's pixels back; false without its context current, for
    // a buffer without a name or size, or for a multisampled one (resolve it
    // first).
    bool ReadPixels(FramePixels& out) const;

private:
    uint32_t m_Name;
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_Samples;
    bool m_Owned;
    const void* m_Context;
};

} // namespace qf::m3g
