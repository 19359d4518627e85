// A GL render buffer that a frame buffer draws into or presents: its GL name
// and its size in pixels.
#pragma once

#include <cstdint>

namespace qf::m3g {

class RenderBufferGLES {
public:
    // Wraps an existing render buffer. A size that is not positive stands for
    // the size the GL buffer has; with no GL to ask, it reads as 0 by 0.
    RenderBufferGLES(uint32_t name, int32_t width, int32_t height);
    ~RenderBufferGLES();
    RenderBufferGLES(const RenderBufferGLES&) = delete;
    RenderBufferGLES& operator=(const RenderBufferGLES&) = delete;

    uint32_t GetName() const { return m_Name; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }

private:
    uint32_t m_Name;
    int32_t m_Width;
    int32_t m_Height;
};

} // namespace qf::m3g
