// The world grid's conversion of world positions into tiles, as the save
// game and the definitions use it.
#pragma once

#include "worldgrid/Tile.h"

namespace Vectormath::Aos {
class Point3;
}

namespace qf::app {

class ZebWorld {
public:
    // World units per tile along x and z, and per storey along y.
    static constexpr float kTileSize = 32.0f;
    static constexpr float kStoreyHeight = 96.0f;
    // A position this far below a storey's floor still counts as on it.
    static constexpr float kStoreyOffset = 16.0f;

    // Column floor(x / 32), row floor(z / 32), storey floor((y + 16) / 96).
    // Positions come from saves too: each value is clamped to the 32-bit
    // range, and a value that is not a number gives 0.
    static Tile WorldToTile(const Vectormath::Aos::Point3& point);
    static Tile WorldToTile(float x, float y, float z);
};

} // namespace qf::app
