// A render buffer that attaches itself to the GL frame buffer bound at the
// time: a GL renderbuffer or a texture rendered into.
#pragma once

#include "qf/renderer/IRenderBuffer.h"

#include <cstdint>

namespace qf::m3g {

struct FramePixels;

class IRenderBufferGLES : public IRenderBuffer {
public:
    // Attaches to GL_FRAMEBUFFER at `attachment` (GL_COLOR_ATTACHMENT0,
    // GL_DEPTH_ATTACHMENT).
    virtual void Attach(uint32_t attachment) = 0;

    // Reads the colour back through a frame buffer of its own; false without
    // a context current, for an empty surface, for a multisampled one
    // (resolve it first) or when GL cannot read it.
    bool ReadPixels(FramePixels& out);

protected:
    // 0 unless the surface is multisampled.
    virtual int32_t GetSampleCount() const { return 0; }
};

} // namespace qf::m3g
