// Adding a room and taking it away again.
#include "buildmode/live/actions/ActionAddRoom.h"

#include "house/live/House.h"
#include "house/live/Room.h"
#include "store/Price.h"
#include "symbols/SymbolConstants.h"

namespace qf::app {
namespace {

// Builds a room on the edit's first space, takes its price as the cost and then sorts out the
// objects standing there. The undo looks the room up by tile and removes it before bringing
// objects back. The edit needs at least one space.
const std::wstring s_AddRoomTelemetry = L"BM AddRoom";

} // namespace

ActionAddRoom::ActionAddRoom(BuildMode* buildMode, const HouseEditFootprint& edit) : ActionAlterHouse(buildMode, edit)
{
}

ActionAddRoom::~ActionAddRoom() = default;

void ActionAddRoom::Perform()
{
    if (!m_House)
        return;
    const House::RoomPointer room =
        m_House->AddRoom(m_Footprint.m_Spaces[0].m_NewFootprint, SYMBOL_FLOOR_WOOD_01, SYMBOL_WALL_PLAIN_01, true);
    // A refused room costs nothing, but the sub-actions and the object pass still run.
    m_Cost = room ? room->GetPrice().GetCost(false) : CurrencyValue::Free;
    PerformSubActions(m_Cost);
    // Needs the room in place, as objects may be added to the house again here.
    InvalidateObjects();
}

void ActionAddRoom::Rollback()
{
    if (!m_House)
        return;
    if (const House::RoomPointer room = m_House->GetRoomAt(FirstTile(m_Footprint.m_Spaces[0].m_NewFootprint)))
        m_House->RemoveRoom(room, true);
    RestoreInvalidatedObjects();
    m_Cost = CurrencyValue::Free;
    RollbackSubActions(m_Cost);
}

const std::wstring* ActionAddRoom::GetTelemetryID() const
{
    return &s_AddRoomTelemetry;
}

} // namespace qf::app
