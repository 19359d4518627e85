// Reading one pixel of a read-back frame, and turning GL's rows over.
#include "qf/renderer/FramePixels.h"

#include <cstddef>
#include <cstring>

namespace qf::m3g {

// Holds a frame as tightly packed RGBA rows, top row first, and reads single pixels from it. A
// pixel starts at (y * width + x) * 4, checked against the byte count too, since the public fields
// can disagree.
uint32_t FramePixels::GetPixel(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return 0;
    size_t offset = (static_cast<size_t>(y) * static_cast<size_t>(m_Width) + static_cast<size_t>(x)) * 4;
    if (offset + 4 > m_RGBA.size())
        return 0;
    return (uint32_t(m_RGBA[offset]) << 24) | (uint32_t(m_RGBA[offset + 1]) << 16) |
           (uint32_t(m_RGBA[offset + 2]) << 8) | uint32_t(m_RGBA[offset + 3]);
}

void FramePixels::SetFromBottomUpRows(int32_t width, int32_t height, const uint8_t* rows)
{
    const size_t rowBytes = static_cast<size_t>(width > 0 ? width : 0) * 4;
    const size_t count = static_cast<size_t>(height > 0 ? height : 0);
    m_RGBA.resize(rowBytes * count);
    // Row 0 is copied from the last source row: with 3 rows, 0, 1, 2 come from 2, 1, 0.
    for (size_t y = 0; y < count; ++y)
        std::memcpy(m_RGBA.data() + y * rowBytes, rows + (count - 1 - y) * rowBytes, rowBytes);
    m_Width = width > 0 && height > 0 ? width : 0;
    m_Height = width > 0 && height > 0 ? height : 0;
}

} // namespace qf::m3g
