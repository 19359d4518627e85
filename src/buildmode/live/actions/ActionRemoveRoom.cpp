// Selling a room.
#include "buildmode/live/actions/ActionRemoveRoom.h"

#include "house/live/House.h"
#include "house/live/Room.h"
#include "savegame/RoomRecord.h"
#include "store/Price.h"

#include <cstdint>

namespace qf::app {
namespace {

const std::wstring s_RemoveRoomTelemetry = L"BM RemoveRoom";

HouseEditFootprint RoomRemovalEdit(const std::shared_ptr<Room>& room)
{
    HouseEditFootprint edit;
    edit.DeleteRoomFootprint(room);
    return edit;
}

int32_t NegatedAmount(int32_t amount)
{
    return amount == INT32_MIN ? INT32_MAX : -amount;
}

} // namespace

ActionRemoveRoom::ActionRemoveRoom(BuildMode* buildMode, const std::shared_ptr<Room>& room)
    : ActionAlterHouse(buildMode, RoomRemovalEdit(room))
{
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
    const House::RoomPointer room = m_House->GetRoomAt(FirstTile(m_Footprint.m_Spaces[0].m_OldFootprint));
    if (!room)
        return;
    // The step pays the refund out.
    const CurrencyValue refund = room->GetPrice().GetConstructionRefund();
    m_Cost.m_Zebcoins = NegatedAmount(refund.m_Zebcoins);
    m_Cost.m_LifestylePoints = NegatedAmount(refund.m_LifestylePoints);
    m_Cost.m_Currency3 = NegatedAmount(refund.m_Currency3);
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
