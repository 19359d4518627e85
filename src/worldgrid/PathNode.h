// One step of a walking path: the tile stepped into, how the step is made
// (empty for plain walking) and the save id of the object used for it.
#pragma once

#include "symbols/ZebSymbol.h"
#include "worldgrid/Tile.h"

#include <cstdint>

namespace qf::app {

struct PathNode {
    Tile m_Tile;
    Symbol m_Annotation;
    // 0 when the step uses no object.
    int32_t m_UseObjectId = 0;

    bool operator==(const PathNode& other) const
    {
        return m_Tile == other.m_Tile && m_Annotation == other.m_Annotation && m_UseObjectId == other.m_UseObjectId;
    }
};

} // namespace qf::app
