// The offscreen GL fixture of render tests: an OpenGL ES 2.0 or 1.1 context
// on an EGL pbuffer of Mesa's surfaceless platform, current on the calling
// thread with the GL layer started, and its frames read back as pixels.
#pragma once

#include "qf/renderer/FramePixels.h"

#include <cstdint>
#include <memory>

namespace qf {
class GLContext;
}

namespace zt {

// Scenes stay small, so that software rendering on two cores stays fast.
constexpr int32_t kMaxOffscreenSide = 256;

class OffscreenGL {
public:
    // Makes the context (version 1 or 2, RGBA8, no depth or stencil buffer:
    // draw into frame buffers with their own depth attachments), makes it
    // current and calls qf::gles::Init with the version. A context that
    // cannot be made fails the running test: GL tests never skip.
    OffscreenGL(int32_t version, int32_t width, int32_t height);
    ~OffscreenGL();
    OffscreenGL(const OffscreenGL&) = delete;
    OffscreenGL& operator=(const OffscreenGL&) = delete;

    // Whether the context was made and is current.
    bool IsReady() const;
    qf::GLContext* GetContext() const { return m_Context.get(); }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }

    // Makes and binds (for drawing and reading) a frame buffer of the
    // pbuffer's size with an RGBA8 colour render buffer and a 24-bit depth
    // one, with 8 stencil bits when asked: the pbuffer itself has neither
    // depth nor stencil. False, failing the test, when GL calls it
    // incomplete. The fixture deletes it.
    bool BindTarget(bool stencil);

    // The bound frame buffer's pixels from (0, 0), width by height of the
    // pbuffer unless given, the top row first. Empty without a context.
    qf::m3g::FramePixels ReadPixels() const;
    qf::m3g::FramePixels ReadPixels(int32_t width, int32_t height) const;

private:
    void DeleteTarget();

    std::unique_ptr<qf::GLContext> m_Context;
    uint32_t m_TargetFrameBuffer = 0;
    uint32_t m_TargetRenderBuffers[2] = {0, 0};
    int32_t m_Width;
    int32_t m_Height;
};

} // namespace zt
