// What FindObjectAtScreen keeps of a ray pick: the object hit and its tile,
// or the floor tile under the finger. A wall hit keeps nothing, so a shown
// wall in front leaves the object empty.
#pragma once

#include "worldgrid/Tile.h"

#include <memory>

namespace qf::app {

class MapObject;
class RoomWall;

struct FindObjectAtScreenResult {
    MapObject*& m_Object;
    Tile& m_Tile;

    void OnObject(MapObject* object, const Tile& tile)
    {
        m_Object = object;
        m_Tile = tile;
    }
    void OnWall(const std::shared_ptr<RoomWall>& /*wall*/, const Tile& /*tile*/) {}
    void OnFloor(const Tile& tile) { m_Tile = tile; }
};

} // namespace qf::app
