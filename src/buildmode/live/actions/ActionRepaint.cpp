// Repainting a room or the whole house.
#include "buildmode/live/actions/ActionRepaint.h"

#include "house/live/House.h"
#include "house/live/Room.h"
#include "savegame/HouseRecord.h"
#include "savegame/RoomRecord.h"
#include "savegame/SurfaceData.h"
#include "world/live/ZebWorld.h"

#include <limits>
#include <utility>

namespace qf::app {
namespace {

// Repaints one surface type, in a single room or across the house, and undoes it by painting the
// earlier surface back. The constructors look up that earlier surface in the room's or the house's
// record, and m_Effective tells whether it differs from the new one. Perform picks the house's
// repaint call by surface type and takes the cost from its result; Rollback reuses Perform with
// the two surfaces swapped.
const std::wstring s_RepaintTelemetry = L"BM Repaint";

// Put in both m_X and m_Z to mark a step that belongs to no room.
constexpr int32_t kNoRoom = std::numeric_limits<int32_t>::max();

bool IsWallType(int32_t type)
{
    return type == Surface::WallExterior || type == Surface::WallInterior;
}

} // namespace

// m_PreviousSurface starts out equal to the new surface, so without a record, or for a type not
// looked up here such as a floor, the step counts as not effective.
ActionRepaint::ActionRepaint(BuildMode* buildMode, const Symbol& surface, int32_t surfaceType)
    : Action(buildMode), m_Tile(kNoRoom, kNoRoom, 0), m_Surface(surface), m_PreviousSurface(surface),
      m_SurfaceType(surfaceType)
{
    const HouseRecord* record = m_House ? m_House->GetRecord().get() : nullptr;
    if (record != nullptr && IsWallType(surfaceType))
        m_PreviousSurface = record->GetWallSurface();
    else if (record != nullptr && surfaceType == Surface::Roof)
        m_PreviousSurface = record->GetRoofSurface();
    m_Effective = m_PreviousSurface != m_Surface;
}

ActionRepaint::ActionRepaint(BuildMode* buildMode, const std::shared_ptr<Room>& room, const Symbol& surface,
                             int32_t surfaceType)
    : ActionRepaint(buildMode, surface, surfaceType)
{
    // Without a room the step is the whole house's, as Perform finds no room
    // at the tile.
    if (!room)
        return;
    // The room's first tile is kept instead of the room, and Perform looks up whichever room
    // covers it then.
    const Footprint& footprint = room->GetFootprint();
    m_Tile = Tile(footprint.m_X, footprint.m_Z, footprint.m_Floor);
    const RoomRecord* record = room->GetRecord().get();
    // The delegated constructor may have filled in the house's surface, so it is always replaced
    // here. For a roof with a room given, the last branch makes both surfaces equal and the step
    // not effective.
    if (record != nullptr && surfaceType == Surface::Floor)
        m_PreviousSurface = record->GetFloorSurface();
    else if (record != nullptr && IsWallType(surfaceType))
        m_PreviousSurface = record->GetWallSurface();
    else
        m_PreviousSurface = surface;
    m_Effective = m_PreviousSurface != m_Surface;
}

ActionRepaint::~ActionRepaint() = default;

bool ActionRepaint::IsHouseWide() const
{
    return m_Tile.m_X == kNoRoom && m_Tile.m_Z == kNoRoom;
}

void ActionRepaint::Perform()
{
    if (!m_House)
        return;
    const std::shared_ptr<Room> room = !IsHouseWide() && m_World ? m_World->GetRoomAt(m_Tile) : nullptr;
    switch (m_SurfaceType) {
    case Surface::Floor:
        m_Cost = m_House->RepaintFloor(room, m_Surface);
        break;
    case Surface::WallExterior:
    case Surface::WallInterior:
        // Without a room the house's outer walls are repainted.
        m_Cost = m_House->RepaintWalls(room, m_Surface);
        break;
    case Surface::Roof:
        // Only the roof is skipped when the surface would not change; m_Cost then keeps its value.
        if (m_Effective)
            m_Cost = m_House->RepaintRoof(m_Surface);
        break;
    default:
        break;
    }
}

// For a repaint from A to B, the first swap makes Perform paint A, and the second makes B the new
// surface again, so a later Perform paints B. m_Cost is written by this Perform as well.
void ActionRepaint::Rollback()
{
    std::swap(m_Surface, m_PreviousSurface);
    Perform();
    std::swap(m_Surface, m_PreviousSurface);
}

const std::wstring* ActionRepaint::GetTelemetryID() const
{
    return &s_RepaintTelemetry;
}

} // namespace qf::app
