// Moving a wall between or around rooms, and moving it back.
#include "buildmode/live/actions/ActionResizeRoom.h"

#include "buildmode/live/actions/ActionMoveObject.h"
#include "house/live/House.h"
#include "house/live/Room.h"
#include "house/live/RoomWall.h"
#include "qf/math/Saturate.h"
#include "savegame/HouseRecord.h"
#include "savegame/RoomRecord.h"
#include "store/Price.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

#include <cstdint>

namespace qf::app {
namespace {

// Moves a wall by replacing the rooms at its sides, up to two, and carries the wall's objects
// along as sub-actions. Perform and Rollback share Rebuild, which swaps rooms between the edit's
// old and new footprints in either direction. Both then refresh the house and go on to the
// objects, so these are handled when the rooms already stand in their final shape.
const std::wstring s_ResizeRoomTelemetry = L"BM ResizeRoom";

// What one rebuilt room's change of price charges. A wall between two rooms
// charges only a room that got dearer: the first non-zero amount, from the
// rarest currency down, decides. Any other wall charges the change either
// way.
CurrencyValue ResizeCharge(const CurrencyValue& now, const CurrencyValue& before, bool innerWall)
{
    CurrencyValue d;
    d.m_Zebcoins = SaturateToInt32(int64_t(now.m_Zebcoins) - before.m_Zebcoins);
    d.m_LifestylePoints = SaturateToInt32(int64_t(now.m_LifestylePoints) - before.m_LifestylePoints);
    d.m_Currency3 = SaturateToInt32(int64_t(now.m_Currency3) - before.m_Currency3);
    // A room going from 500 to 650 coins charges 150, and its neighbour falling from 400 to 300
    // charges nothing. With Currency3 unchanged, lifestyle points down 2 and coins up 100, the
    // points decide and the room is free.
    if (innerWall) {
        for (const int32_t amount : {d.m_Currency3, d.m_LifestylePoints, d.m_Zebcoins}) {
            if (amount != 0)
                return amount > 0 ? d : CurrencyValue::Free;
        }
        return d;
    }
    // The amount is widened before abs because the lowest int32_t has no positive counterpart in
    // 32 bits. A room on an outer wall that falls from 400 to 300 coins charges 100.
    d.m_Zebcoins = SaturateToInt32(std::abs(int64_t(d.m_Zebcoins)));
    d.m_LifestylePoints = SaturateToInt32(std::abs(int64_t(d.m_LifestylePoints)));
    d.m_Currency3 = SaturateToInt32(std::abs(int64_t(d.m_Currency3)));
    return d;
}

} // namespace

ActionResizeRoom::ActionResizeRoom(BuildMode* buildMode, const HouseEditFootprint& edit, int dx, int dz)
    : ActionAlterHouse(buildMode, edit)
{
    m_Effective = dx != 0 || dz != 0;
    // Without a wall there are no objects to carry, but the step stays effective and still
    // rebuilds the rooms.
    if (!m_Footprint.m_Wall)
        return;
    // Doors, windows and pictures on the wall travel with it.
    for (MapObject* object : m_Footprint.m_Wall->GetTrackedObjects(false)) {
        if (object == nullptr)
            continue;
        Tile tile = WorldToTile(object->GetPos());
        tile.m_X += dx;
        tile.m_Z += dz;
        AddSubAction(std::make_unique<ActionMoveObject>(buildMode, object, tile, object->GetFacing()));
    }
}

ActionResizeRoom::~ActionResizeRoom() = default;

// Works in three passes over both spaces: take the old rooms out, add and paint the new records,
// then create and price the live rooms. Merging the passes would let one room's new footprint meet
// its neighbour's old room, since a moved inner wall gives tiles of one to the other.
void ActionResizeRoom::Rebuild(bool toNew, bool charge)
{
    struct Rebuilt {
        Symbol m_Floor;
        Symbol m_Walls;
        CurrencyValue m_Before;
        std::shared_ptr<RoomRecord> m_Record;
    };
    Rebuilt rebuilt[2];
    bool edited[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        const HouseEditFootprint::SpaceEdit& space = m_Footprint.m_Spaces[i];
        if (space.m_Type == HouseEditFootprint::SPACE_UNCHANGED)
            continue;
        const Footprint& from = toNew ? space.m_OldFootprint : space.m_NewFootprint;
        const House::RoomPointer room = m_House->GetRoomAt(FirstTile(from));
        // A space with no room on its starting footprint stays unmarked, so the later passes add
        // nothing for it.
        if (!room)
            continue;
        edited[i] = true;
        // Coverings and price are read before the removal, as the new record and the charge need
        // them afterwards. A room without a record leaves both coverings as default symbols.
        if (room->GetRecord()) {
            rebuilt[i].m_Floor = room->GetRecord()->GetFloorSurface();
            rebuilt[i].m_Walls = room->GetRecord()->GetWallSurface();
        }
        rebuilt[i].m_Before = room->GetPrice().GetCost(false);
        m_House->RemoveRoom(room, false);
    }
    const std::shared_ptr<HouseRecord>& record = m_House->GetRecord();
    for (int i = 0; i < 2; ++i) {
        if (!edited[i] || !record)
            continue;
        const HouseEditFootprint::SpaceEdit& space = m_Footprint.m_Spaces[i];
        rebuilt[i].m_Record =
            record->AddRoom(toNew ? space.m_NewFootprint : space.m_OldFootprint, rebuilt[i].m_Floor, rebuilt[i].m_Walls);
        if (m_World && rebuilt[i].m_Record)
            m_World->PaintRoomAttributes(rebuilt[i].m_Record);
    }
    const bool innerWall = m_Footprint.m_EditType == HouseEditFootprint::EDIT_INNER_WALL;
    // By now both records exist and their tiles are painted, so neither room is priced while its
    // neighbour is still missing from the grid.
    for (int i = 0; i < 2; ++i) {
        if (!rebuilt[i].m_Record)
            continue;
        const House::RoomPointer room = m_House->AddRoom(rebuilt[i].m_Record, false);
        if (charge && room)
            m_Cost += ResizeCharge(room->GetPrice().GetCost(false), rebuilt[i].m_Before, innerWall);
    }
}

void ActionResizeRoom::Perform()
{
    if (!m_Effective || !m_House)
        return;
    // Rebuild adds to the cost rather than setting it, so a redo would pile up on the earlier
    // amount without this reset.
    m_Cost = CurrencyValue::Free;
    Rebuild(true, true);
    // Rebuild passes false to skip refreshing per room; this one call covers both rooms and must
    // come before the objects move.
    m_House->RefreshGeometryAndAttributes(House::kRefreshRooms, m_Footprint.m_Region.m_Floor);
    // The wall's objects move with it, are put back while the objects in
    // the edit's way leave, and then move again onto the cleared tiles.
    PerformSubActions(m_Cost);
    InvalidateObjects();
    RollbackSubActions(m_Cost);
    PerformSubActions(m_Cost);
    InvalidateMoreObjects();
}

void ActionResizeRoom::Rollback()
{
    if (!m_Effective || !m_House)
        return;
    // Going back charges nothing for the rooms, and the cost left by Perform is cleared before the
    // sub-actions receive it.
    Rebuild(false, false);
    m_Cost = CurrencyValue::Free;
    m_House->RefreshGeometryAndAttributes(House::kRefreshRooms, m_Footprint.m_Region.m_Floor);
    RestoreInvalidatedObjects();
    RollbackSubActions(m_Cost);
}

const std::wstring* ActionResizeRoom::GetTelemetryID() const
{
    return &s_ResizeRoomTelemetry;
}

} // namespace qf::app
