// The world grid's tile arithmetic: world positions to tiles and storeys and
// back, never converting an out-of-range float.
#include "worldgrid/ZebWorld.h"

#include "vectormath/Point3.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace qf::app {
namespace {

int32_t ZebWorldFloorToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    const double floored = std::floor(value);
    if (floored <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (floored >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(floored);
}

} // namespace

Tile ZebWorld::WorldToTile(const Vectormath::Aos::Point3& point)
{
    return WorldToTile(point.getX(), point.getY(), point.getZ());
}

Tile ZebWorld::WorldToTile(float x, float y, float z)
{
    // In double, so that the offset and the divisions lose nothing a float
    // position holds.
    return Tile(ZebWorldFloorToInt32(double(x) / kTileSize), ZebWorldFloorToInt32(double(z) / kTileSize),
                ZebWorldFloorToInt32((double(y) + kStoreyOffset) / kStoreyHeight));
}

Vectormath::Aos::Point3 ZebWorld::TileToWorld(const Tile& tile)
{
    return Vectormath::Aos::Point3(float(double(tile.m_X) * kTileSize + kTileSize / 2),
                                   float(double(tile.m_Floor) * kStoreyHeight),
                                   float(double(tile.m_Z) * kTileSize + kTileSize / 2));
}

float ZebWorld::FloorToWorldY(int32_t storey)
{
    return float(double(storey) * kStoreyHeight);
}

int32_t ZebWorld::WorldToFloor(float y)
{
    return ZebWorldFloorToInt32((double(y) + kStoreyOffset) / kStoreyHeight);
}

} // namespace qf::app
