// Removing the top storey.
#include "buildmode/live/actions/ActionRemoveFloor.h"

#include "house/live/House.h"
#include "house/live/Room.h"

#include <vector>

namespace qf::app {
namespace {

// Takes a storey off the house along with the rooms that reach it. The constructor gives the base
// an edit that marks the storey as deleted. Perform removes the rooms first, then the storey, and
// only then lets InvalidateObjects deal with the objects.
const std::wstring s_RemoveFloorTelemetry = L"BM RemoveFloor";

HouseEditFootprint StoreyRemovalEdit(int32_t storey)
{
    HouseEditFootprint edit;
    edit.DeleteFloorFootprint(storey);
    return edit;
}

} // namespace

ActionRemoveFloor::ActionRemoveFloor(BuildMode* buildMode, int32_t storey)
    : ActionAlterHouse(buildMode, StoreyRemovalEdit(storey)), m_Floor(storey)
{
}

ActionRemoveFloor::~ActionRemoveFloor() = default;

void ActionRemoveFloor::Perform()
{
    if (!m_House)
        return;
    // Collected first: removing changes the house's list.
    std::vector<House::RoomPointer> spanning;
    for (const House::RoomPointer& room : m_House->GetRooms()) {
        const Footprint& footprint = room->GetFootprint();
        // A room reaches the storey when it starts at or below it and ends above it. Starting at 0
        // with 2 storeys, it reaches storey 1 (0 + 2 > 1) but not storey 2. The sum is made in 64
        // bits so that it cannot overflow.
        if (footprint.m_Floor <= m_Floor && int64_t(footprint.m_Floor) + footprint.m_FloorCount > m_Floor)
            spanning.push_back(room);
    }
    for (const House::RoomPointer& room : spanning)
        m_House->RemoveRoom(room, false);
    m_Cost = CurrencyValue::Free;
    m_House->RemoveFloor(true);
    PerformSubActions(m_Cost);
    InvalidateObjects();
}

void ActionRemoveFloor::Rollback() {}

const std::wstring* ActionRemoveFloor::GetTelemetryID() const
{
    return &s_RemoveFloorTelemetry;
}

} // namespace qf::app
