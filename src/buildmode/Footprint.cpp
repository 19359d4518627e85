// The footprint's derived rectangles, its centre, and the walk over its tiles.
#include "buildmode/Footprint.h"

#include "game/Random.h"

namespace qf::app {

namespace {

constexpr float kFootprintTileSize = 32.0f;
constexpr float kFootprintStoreyHeight = 96.0f;

// `value` brought into 0 .. count - 1.
int64_t FootprintWrap(int64_t value, int64_t count)
{
    const int64_t rest = value % count;
    return rest < 0 ? rest + count : rest;
}

} // namespace

Footprint Footprint::GetLevelFootprint(int32_t deltaLevel) const
{
    Footprint level = *this;
    level.m_Floor = int32_t(int64_t(m_Floor) + deltaLevel);
    level.m_FloorCount = 1;
    return level;
}

Footprint Footprint::GetInset(int32_t margin) const
{
    return GetExpanded(-margin);
}

Footprint Footprint::GetExpanded(int32_t n) const
{
    Footprint grown = *this;
    grown.m_X = int32_t(int64_t(m_X) - n);
    grown.m_Z = int32_t(int64_t(m_Z) - n);
    grown.m_Width = int32_t(int64_t(m_Width) + 2 * int64_t(n));
    grown.m_Depth = int32_t(int64_t(m_Depth) + 2 * int64_t(n));
    return grown;
}

Vectormath::Aos::Point3 Footprint::GetCenterInWorldSpace() const
{
    // Computed in double: the far tiles of the 32-bit range stay finite.
    const double x = (double(m_X) + double(m_Width) * 0.5) * kFootprintTileSize;
    const double z = (double(m_Z) + double(m_Depth) * 0.5) * kFootprintTileSize;
    return Vectormath::Aos::Point3(float(x), float(double(m_Floor) * kFootprintStoreyHeight), float(z));
}

Tile Footprint::GetRandomStart() const
{
    if (m_Width <= 0 || m_Depth <= 0)
        return Tile::Zero;
    const int32_t column = Random::GetInt(0, m_Width);
    const int32_t row = Random::GetInt(0, m_Depth);
    return Tile(column, row, 0);
}

Footprint::TileIterator::TileIterator(const Footprint& footprint, const Tile& start) : m_Footprint(footprint)
{
    if (footprint.IsEmpty())
        return;
    const int64_t width = footprint.m_Width;
    const int64_t depth = footprint.m_Depth;
    const int64_t floors = footprint.m_FloorCount;
    m_Total = width * depth * floors;
    m_Index = FootprintWrap(start.m_X, width) + width * FootprintWrap(start.m_Z, depth) +
              width * depth * FootprintWrap(start.m_Floor, floors);
}

Footprint::TileIterator& Footprint::TileIterator::operator++()
{
    if (!IsDone()) {
        ++m_Visited;
        m_Index = m_Index + 1 == m_Total ? 0 : m_Index + 1;
    }
    return *this;
}

Tile Footprint::TileIterator::GetTile() const
{
    if (IsDone())
        return Tile::NotSet;
    const int64_t width = m_Footprint.m_Width;
    const int64_t perFloor = width * m_Footprint.m_Depth;
    const int64_t floor = m_Index / perFloor;
    const int64_t inFloor = m_Index % perFloor;
    return Tile(int32_t(m_Footprint.m_X + inFloor % width), int32_t(m_Footprint.m_Z + inFloor / width),
                int32_t(m_Footprint.m_Floor + floor));
}

} // namespace qf::app
