// The world grid's tile arithmetic: world positions to tiles and storeys and
// back, never converting an out-of-range float.
#include "worldgrid/Tile.h"

#include "vectormath/Point3.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace qf::app {

Vectormath::Aos::Point3 TileToWorld(const Tile& tile)
{
    return Vectormath::Aos::Point3(float(double(tile.m_X) * kTileSize + kTileSize / 2),
                                   float(double(tile.m_Floor) * kStoreyHeight),
                                   float(double(tile.m_Z) * kTileSize + kTileSize / 2));
}

float FloorToWorldY(int32_t storey)
{
    return float(double(storey) * kStoreyHeight);
}

bool IsAboveFloor(float y, int32_t storey)
{
    // The same scaled height as WorldToFloor: its storey lies above `storey`
    // exactly when the height reaches storey + 1 (compared in double, where
    // every storey and float is exact). Clamping changes nothing, a height
    // that is not a number is storey 0.
    const float scaled = (y + kStoreyOffset) * tile_arithmetic::kWorldPerStorey;
    if (std::isnan(scaled))
        return storey < 0;
    return storey < std::numeric_limits<int32_t>::max() && double(scaled) >= double(storey) + 1.0;
}

} // namespace qf::app
