// Draws the shown text fields into the game's frame on the presenting
// thread, after the game has drawn and before the frame is shown or read
// back, as native fields lie over the game's view. Each field's picture is
// painted again only when its look changed.
#pragma once

#include "platform/linux/host/OverlayQuad.h"

#include <cstdint>

namespace qf {

class TextInputOverlay {
public:
    TextInputOverlay() = default;
    TextInputOverlay(const TextInputOverlay&) = delete;
    TextInputOverlay& operator=(const TextInputOverlay&) = delete;

    // With the view's context current: draws every shown field over the
    // render buffer `renderBuffer` of `width` x `height` pixels, at `scale`
    // pixels a point. How many fields were drawn.
    int32_t Draw(uint32_t renderBuffer, int32_t width, int32_t height, int32_t scale);
    // With the context that drew current: deletes the overlay's own GL
    // objects (the fields' textures go with their fields).
    void Release();

private:
    OverlayQuad m_Quad;
    uint32_t m_FrameBuffer = 0;
};

} // namespace qf
