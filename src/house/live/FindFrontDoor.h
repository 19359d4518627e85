// The front door of a house: of the house's doors (objects of a type that is
// or derives from OBJECT_ABSTRACT_DOOR, pool gates excepted), the one nearest
// the street side's reference tile.
#pragma once

#include <memory>

namespace qf::app {

class HouseRecord;
class ObjectRecord;
struct Tile;

// True when the house has a door; `door` and `tile` then hold the door's
// record and tile. False, leaving both untouched, for a null record or a
// house without doors. Nearest means the smallest column distance from the
// reference tile (20, 0, 0), then the smallest row distance, then the first
// in the house's order.
bool FindFrontDoor(const std::shared_ptr<HouseRecord>& house, ObjectRecord& door, Tile& tile);

} // namespace qf::app
