// One proposed change of the house's spaces (a room, a pool or the top
// storey added, removed or resized), the tiles it touches and the verdict
// whether it can be made now. The construction states build one for every
// step of a drag and highlight what blocks it; the house edit actions keep a
// copy, apply the change and then ask it what happens to each placed object.
//
// An edit is a plain value: copies share the rooms, walls and pools it names
// and copy its own lists, and it keeps no reference to whoever built it.
// Every builder resets the edit, fills it and validates it at once; the
// verdict stays until the edit is validated again. The world, the house, the
// people and the placed objects are those of the registered scene, and the
// object filter is that of the current build mode's top state.
#pragma once

#include "buildmode/Footprint.h"
#include "buildmode/live/PoolWall.h"
#include "worldgrid/Tile.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qf::app {

class BuildMode;
class MapObject;
class Pool;
class Room;
class RoomWall;

class HouseEditFootprint {
public:
    // The kind of change; the values are fixed, the construction states and
    // house edit actions compare them.
    enum EditType : unsigned int {
        // No edit, or a shape that can never become valid.
        EDIT_NONE = 0,
        EDIT_GROUND_ROOM_REMOVE = 1,
        EDIT_GROUND_ROOM_ADD = 2,
        // A wall between two rooms moved: tiles pass from one to the other.
        EDIT_INNER_WALL = 3,
        EDIT_POOL_ADD = 4,
        EDIT_POOL_REMOVE = 5,
        EDIT_UPPER_ROOM_REMOVE = 6,
        EDIT_UPPER_ROOM_ADD = 7,
        // The top storey removed, or a storey added on top.
        EDIT_FLOOR_REMOVE = 8,
        EDIT_FLOOR_ADD = 9,
    };

    // The change of one edited space.
    enum SpaceEditType : unsigned int {
        // The slot holds no space.
        SPACE_UNCHANGED = 0,
        SPACE_NEW = 1,
        SPACE_DELETED = 2,
        SPACE_GROWN = 3,
        SPACE_SHRUNK = 4,
    };

    // What ValidateObject asks of a placed object once the edit is applied.
    enum ObjectVerdict : int {
        // Nothing.
        OBJECT_UNTOUCHED = 0,
        // It stays, but leaves the house and is added again (its room may
        // have changed).
        OBJECT_READD = 1,
        // It must leave its place.
        OBJECT_DISPLACED = 2,
    };

    // The results of CheckTileAttributes, kept in m_TileCheck.
    enum TileCheck : int32_t {
        TILES_FREE = 0,
        // The grid's attributes forbid the edit (a room above a removed one,
        // no room floor below an upper room, ...).
        TILES_BLOCKED = 1,
        // Someone or something other than a tolerated cleaner stands there.
        TILES_OCCUPIED = 2,
    };

    // The bits of CheckTileAttributes' `checks`.
    static constexpr int kCheckOwnTiles = 0x1;
    static constexpr int kCheckGroundBelow = 0x2;
    static constexpr int kCheckStoreysAbove = 0x4;
    // Alone, the occupancy walk stops at the first occupied tile.
    static constexpr int kCheckOccupantsOnly = 0x8;
    static constexpr int kCheckRequired = 0x10;

    // One edited space: a room or a pool, or the slot's default.
    struct SpaceEdit {
        unsigned int m_Type = SPACE_UNCHANGED;
        std::shared_ptr<Room> m_Room;
        std::shared_ptr<Pool> m_Pool;
        Footprint m_OldFootprint = Footprint::Empty;
        Footprint m_NewFootprint = Footprint::Empty;
    };

    // ---- builders: each resets, fills and validates the edit; an empty
    // room, wall or pool leaves it at its defaults, invalid ----
    void AddRoomFootprint(const Footprint& footprint);
    void DeleteRoomFootprint(const std::shared_ptr<Room>& room);
    // `footprints` holds the new footprints of the rooms on the wall's side
    // 0 and side 1 (a side without a room ignores its entry).
    void ResizeRoomFootprint(const std::shared_ptr<RoomWall>& wall, const Footprint* footprints);
    // A pool always lies on storey 0, whatever the footprint says.
    void AddPoolFootprint(const Footprint& footprint);
    void DeletePoolFootprint(const std::shared_ptr<Pool>& pool);
    void ResizePoolFootprint(const PoolWall& wall, const Footprint& footprint);
    // The house's bounds of rooms on that storey, added or removed.
    void AddFloorFootprint(int level);
    void DeleteFloorFootprint(int level);

    // Judges the edit against the current world; the verdict is left in
    // m_Valid, m_InvalidatingObject and m_TileCheck.
    void Validate();

    // What must happen to the placed object now that the edit has been
    // applied (an ObjectVerdict); untouched for null.
    int ValidateObject(MapObject* object) const;
    // The change of the edited space the footprint lies in (a
    // SpaceEditType).
    unsigned int GetSpaceEditTypeForObject(const Footprint& footprint) const;
    // Whether the footprint lies in a space the edit changed.
    bool IsObjectInEditedSpace(const Footprint& footprint) const;

    // ---- the edit and its verdict, read by the states and the actions ----
    // The tiles whose use the edit changes: the new space, the deleted
    // space, or the strip between the old and new line of a moved wall.
    Footprint m_Region = Footprint::Empty;
    // The region with the margin that must stay clear.
    Footprint m_ExpandedRegion = Footprint::Empty;
    unsigned int m_EditType = EDIT_NONE;
    // The room wall a room resize moves.
    std::shared_ptr<RoomWall> m_Wall;
    // The rim stretch a pool resize moves.
    PoolWall m_PoolWall;
    // Only a wall between two rooms uses both.
    SpaceEdit m_Spaces[2];
    bool m_Valid = false;
    // The object or person that made the last validation fail, or null; not
    // owned.
    MapObject* m_InvalidatingObject = nullptr;
    int32_t m_TileCheck = TILES_FREE;
    // The tiles of cleaners the last validation found in the region and
    // tolerates.
    std::vector<Tile> m_ZebTiles;

private:
    void Reset() { *this = HouseEditFootprint(); }
    // The three region set-ups; each ends with the storey rules and then
    // validates.
    void SetUpNewSpace();
    void SetUpDeletedSpace();
    void SetUpResizedSpace(unsigned int growKind, unsigned int shrinkKind);
    // Marks a shape that can never become valid.
    void Abandon();
    void ApplyStoreyRules();

    bool IsEditRegionValid() const;
    bool AreSpacesOverlapping() const;
    bool AreZebsInvolved();
    int32_t CheckTileAttributes(int checks) const;
    bool CanWallObjectsBeMoved();
    bool CanObjectsBeEdited();
    // Whether the object cannot be moved now and stands in the edit's way.
    bool BlocksEdit(const BuildMode* buildMode, MapObject& object) const;
    bool IsPoolKind() const { return m_EditType == EDIT_POOL_ADD || m_EditType == EDIT_POOL_REMOVE; }
    bool IsRoomKind() const;
};

} // namespace qf::app
