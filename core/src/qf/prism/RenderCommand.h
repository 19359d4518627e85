// The render framework's GL commands, run on its render thread with the
// context current.
#pragma once

#include <cstdint>

namespace qf::prism {

class RenderCommand {
public:
    // Deletes the GL renderbuffer `name`; 0 names nothing.
    static void DeleteRenderBuffer(uint32_t name);

    // Clears the selected buffers of the bound frame buffer: colour to
    // `argb` (0xAARRGGBB), depth to 0.0, stencil to `stencil` with every
    // stencil bit writable; colour writes are switched on for the clear.
    // Selecting nothing sets the values asked for and clears nothing.
    static void Clear(bool clearColor, bool clearDepth, bool clearStencil, uint32_t argb, int32_t stencil);

    // The same clear for a context that others draw into afterwards: the
    // clear depth is left at 1.0, GL's default, because later depth clears
    // of the 3D renderer do not set it and its depth test is GL_LESS.
    static void ClearSharedContext(bool clearColor, bool clearDepth, bool clearStencil, uint32_t argb,
                                   int32_t stencil);
};

} // namespace qf::prism
