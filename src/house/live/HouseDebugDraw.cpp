// The house's shapes for the developer overlay: its corners, walls and the
// links between adjacent rooms, then the interior roof's and the foot path's
// own, appended to a debug graphics batch.
#include "house/live/House.h"

#include "house/live/HouseFootPathMesh.h"
#include "house/live/HouseHelpers.h"
#include "house/live/HouseInternalRoofMesh.h"
#include "house/live/Room.h"
#include "house/live/RoomCorner.h"
#include "house/live/RoomWall.h"
#include "qf/debug/DebugGraphics.h"
#include "vectormath/Point3.h"
#include "vectormath/Vector4.h"
#include "world/live/MapObject.h"

#include <vector>

namespace qf::app {

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

namespace {

void HouseDebugLine(debug::DebugGraphics& graphics, const Point3& from, const Point3& to, const Color& colour)
{
    graphics.m_Lines.push_back({ Vector4(from), Vector4(to), colour, 0 });
}

} // namespace

void RoomCorner::DebugDraw(debug::DebugGraphics& graphics) const
{
    // The 4 units of lift match the offset added to the wall lines below, so corner links and
    // walls are raised by the same amount.
    const Point3 corner = HG_TileToWorld_OffsetY(m_Tile, 4.0f);
    for (const std::shared_ptr<RoomWall>& wall : m_Walls) {
        if (!wall)
            continue;
        const Point3 centre = wall->WorldCentre();
        // Only x and z come from the wall's centre. The height stays the corner's, so the link is
        // level whatever height WorldCentre returns.
        HouseDebugLine(graphics, corner, Point3(centre.getX(), corner.getY(), centre.getZ()), Color::GREEN);
    }
    graphics.DrawMarker(HG_TileToWorld(m_Tile), Color::WHITE, 16.0f);
}

void RoomWall::DebugDraw(debug::DebugGraphics& graphics)
{
    const Vector3 up(0.0f, 4.0f, 0.0f);
    HouseDebugLine(graphics, HG_TileToWorld(GetFrom()) + up, HG_TileToWorld(GetTo()) + up, Color::GREEN);
    const Point3 centre = WorldCentre();
    // The normal starts at the wall's centre and is scaled by 32, which shows the side the wall
    // faces.
    HouseDebugLine(graphics, centre, centre + Normal() * 32.0f, Color::MAGENTA);
    for (const std::shared_ptr<Room>& room : m_Rooms) {
        // A wall that no room is attached to shows no white line, which makes a lost link easy to
        // spot.
        if (room)
            HouseDebugLine(graphics, centre, room->GetCentreInWorldSpace(), Color::WHITE);
    }
    for (const MapObject* object : GetTrackedObjects(false)) {
        if (object)
            HouseDebugLine(graphics, centre, object->GetPos(), Color::YELLOW);
    }
}

void House::DebugDraw(debug::DebugGraphics& graphics) const
{
    for (const CornerPointer& corner : m_Corners) {
        if (corner)
            corner->DebugDraw(graphics);
    }
    for (const WallPointer& wall : m_Walls) {
        if (wall)
            wall->DebugDraw(graphics);
    }
    // One buffer serves all the rooms and is emptied before each query, so neighbours of the
    // previous room cannot leak into this one. Two rooms that list each other are joined by two
    // lines, one from each side.
    std::vector<RoomPointer> adjacent;
    for (const RoomPointer& room : m_Rooms) {
        if (!room)
            continue;
        adjacent.clear();
        GetAdjacentRooms(room, adjacent);
        for (const RoomPointer& other : adjacent)
            HouseDebugLine(graphics, room->GetCentreInWorldSpace(), other->GetCentreInWorldSpace(), Color::GREEN);
    }
    // The roof and the foot path are optional here and are skipped while null.
    if (m_InternalRoof)
        m_InternalRoof->DebugDraw(graphics);
    if (m_FootPath)
        m_FootPath->DebugDraw(graphics);
}

} // namespace qf::app
