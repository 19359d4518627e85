// Grids for the path and search tests, which draw their fixtures from tile
// (0, 0) at the top-left corner: the world's layers are centred on tile
// (0, 0), so the fixture gets a layer twice its size in each direction whose
// cells outside the fixture read as they would outside a layer (0x78).
#pragma once

#include "world/live/ZebWorld.h"

namespace qf::app::test {

inline bool SetCornerAttributeLayer(ZebWorld& world, int32_t storey, int32_t width, int32_t depth)
{
    if (!world.SetAttributeLayer(storey, width * 2, depth * 2))
        return false;
    for (int32_t z = -depth; z < depth; ++z) {
        for (int32_t x = -width; x < width; ++x) {
            if (x < 0 || z < 0 || x >= width || z >= depth)
                world.SetAttribute(Tile(x, z, storey), 0x78);
        }
    }
    return true;
}

} // namespace qf::app::test
