// Selling a room.
#include "buildmode/live/actions/ActionRemoveRoom.h"

#include "house/live/House.h"
#include "house/live/Room.h"
#include "savegame/RoomRecord.h"
#include "store/Price.h"

namespace qf::app {
namespace {

// Removes a room and turns its refund into the step's cost. The constructor records the room's
// footprint in the base's edit and copies its coverings; Perform finds the room again from the
// footprint's first tile.
const std::wstring s_RemoveRoomTelemetry = L"BM RemoveRoom";

HouseEditFootprint RoomRemovalEdit(const std::shared_ptr<Room>& room)
{
    HouseEditFootprint edit;
    edit.DeleteRoomFootprint(room);
    return edit;
}

} // namespace

ActionRemoveRoom::ActionRemoveRoom(BuildMode* buildMode, const std::shared_ptr<Room>& room)
    : ActionAlterHouse(buildMode, RoomRemovalEdit(room))
{
    // The coverings are copied while the room still has its record; without a room or record both
    // symbols stay default.
    if (room && room->GetRecord()) {
        m_FloorSurface = room->GetRecord()->GetFloorSurface();
        m_WallSurface = room->GetRecord()->GetWallSurface();
    }
}

ActionRemoveRoom::~ActionRemoveRoom() = default;

void ActionRemoveRoom::Perform()
{
    if (!m_House)
        return;
    // If no room covers the tile any more, nothing is removed and m_Cost is left as it was.
    const House::RoomPointer room = m_House->GetRoomAt(FirstTile(m_Footprint.m_Spaces[0].m_OldFootprint));
    if (!room)
        return;
    // The step pays the refund out.
    m_Cost = Payout(room->GetPrice().GetConstructionRefund());
    // The price is read before this removal, and InvalidateObjects runs after it because it needs
    // the changed house.
    m_House->RemoveRoom(room, true);
    PerformSubActions(m_Cost);
    InvalidateObjects();
}

void ActionRemoveRoom::Rollback() {}

const std::wstring* ActionRemoveRoom::GetTelemetryID() const
{
    return &s_RemoveRoomTelemetry;
}

} // namespace qf::app
