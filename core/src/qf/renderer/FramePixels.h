// A frame read back from a render buffer: RGBA bytes, 4 a pixel, the top row
// first.
#pragma once

#include <cstdint>
#include <vector>

namespace qf::m3g {

struct FramePixels {
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    std::vector<uint8_t> m_RGBA;

    // The pixel at (x, y) from the top left as 0xRRGGBBAA; 0 outside.
    uint32_t GetPixel(int32_t x, int32_t y) const;

    // Takes `width` by `height` RGBA pixels whose rows run from the bottom
    // up, as glReadPixels leaves them.
    void SetFromBottomUpRows(int32_t width, int32_t height, const uint8_t* rows);
};

} // namespace qf::m3g
