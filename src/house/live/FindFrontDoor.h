// The front door of a house: of the house's doors (objects of a type that is
// or derives from OBJECT_ABSTRACT_DOOR, pool gates excepted), the one nearest
// the street side's reference tile.
#pragma once

#include <memory>

namespace qf::app {

class HouseRecord;
class ObjectRecord;
struct Tile;

// The short form: the long form with the reference tile (20, 0, 0), path
// flags 0 and no path requirement. False, leaving both outputs untouched,
// for a null record or a house without a door that leads outside.
bool FindFrontDoor(const std::shared_ptr<HouseRecord>& house, ObjectRecord& door, Tile& tile);
// The long form: the doors the world accepts as outside doors (ZebWorld::
// IsExternalDoor, `tile` being the tile in front), nearest `reference` first:
// the smallest column distance, then the smallest row distance, then the
// house's order. With `requirePath`, the first of them with a path from its
// tile to the reference tile under `pathFlags` (the nearest when none has
// one). Doors build mode is dragging to an invalid spot are left out. Without
// a registered world every door counts, with its own tile.
bool FindFrontDoor(const std::shared_ptr<HouseRecord>& house, const Tile& reference, int pathFlags,
                   ObjectRecord& door, Tile& tile, bool requirePath);

} // namespace qf::app
