// A pool's rectangle as the world asks which tiles it covers.
#include "house/live/Pool.h"

namespace qf::app {

bool Pool::Contains(const Tile& tile) const
{
    // In 64 bits, so that a rectangle at the edge of the grid cannot wrap.
    const auto inside = [](int32_t value, int32_t start, int32_t count) {
        return int64_t(value) >= start && int64_t(value) < int64_t(start) + count;
    };
    return inside(tile.m_X, m_Footprint.m_X, m_Footprint.m_Width) &&
           inside(tile.m_Z, m_Footprint.m_Z, m_Footprint.m_Depth) &&
           inside(tile.m_Floor, m_Footprint.m_Floor, m_Footprint.m_FloorCount);
}

} // namespace qf::app
