// Reading one pixel of a read-back frame.
#include "qf/renderer/FramePixels.h"

#include <cstddef>

namespace qf::m3g {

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

} // namespace qf::m3g
