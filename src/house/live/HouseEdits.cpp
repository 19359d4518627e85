// Build mode's edits of the house: rooms, storeys and pools, repaints with
// their costs, the network of wall corners and walls, and the refresh.
#include "house/live/House.h"

#include "house/PoolRecord.h"
#include "house/live/HouseFootPathMesh.h"
#include "house/live/HouseGeneratedMeshes.h"
#include "house/live/HouseInternalRoofMesh.h"
#include "house/gen/mesh/MeshData.h"
#include "house/gen/mesh/ShadowMesh.h"
#include "house/gen/OutlineGenerator.h"
#include "house/live/Pool.h"
#include "house/live/Room.h"
#include "house/live/RoomCorner.h"
#include "house/live/RoomWall.h"
#include "qf/math/Saturate.h"
#include "savegame/HouseRecord.h"
#include "savegame/RoomRecord.h"
#include "savegame/SurfaceData.h"
#include "symbols/SymbolConstants.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

#include "microedition/m3g/AppearanceBase.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Mesh.h"
#include "qf/LogBuffer.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Vector3.h"

#include <algorithm>
#include <cmath>

namespace qf::app {

namespace {

// The scene's build-mode state: a haunting does not hold the tint there.
constexpr int32_t kHouseEditsBuildModeState = 7;

// The price of one tile of the surface; free for a surface the table does
// not have (the table would answer with its first surface).
CurrencyValue HouseEditsSurfacePrice(const Symbol& id)
{
    const SurfaceData* data = SurfaceData::GetSurfaceData();
    const Surface* surface = data ? data->GetSurface(id) : nullptr;
    return surface && surface->m_Id == id ? surface->m_Price : CurrencyValue();
}

// Whether the closed ranges [a0, a1] and [b0, b1] share more than a point.
bool HouseEditsSpansOverlap(int64_t a0, int64_t a1, int64_t b0, int64_t b1)
{
    // The overlap is the smaller end minus the larger start. [0, 4] and [3, 6] give 4 - 3 = 1 and
    // overlap; [0, 4] and [4, 6] give 0 and only touch; ranges that lie apart give a negative
    // number.
    return std::min(a1, b1) - std::max(a0, b0) > 0;
}

// Whether a lamp lights the room: their storeys meet and their rectangles
// share an area, not only an edge.
bool HouseEditsLampInRoom(const Footprint& lamp, const Footprint& room)
{
    // The top storey is inclusive, and a count below one is taken as one: floor 1 with a count of
    // 2 reaches storey 1 + 2 - 1 = 2. The sums here and below are made in 64 bits, so extreme
    // footprints cannot overflow.
    const int64_t lampTop = int64_t(lamp.m_Floor) + std::max(lamp.m_FloorCount, 1) - 1;
    const int64_t roomTop = int64_t(room.m_Floor) + std::max(room.m_FloorCount, 1) - 1;
    if (std::max<int64_t>(lamp.m_Floor, room.m_Floor) > std::min(lampTop, roomTop))
        return false;
    return HouseEditsSpansOverlap(lamp.m_X, int64_t(lamp.m_X) + lamp.m_Width, room.m_X,
                                  int64_t(room.m_X) + room.m_Width) &&
           HouseEditsSpansOverlap(lamp.m_Z, int64_t(lamp.m_Z) + lamp.m_Depth, room.m_Z,
                                  int64_t(room.m_Z) + room.m_Depth);
}

// An outline vertex as a tile corner; false for one that no tile of the
// grid could have (a vertex from a room far off the lot).
bool HouseEditsRingVertex(const Vectormath::Aos::Vector3& point, Tile& out)
{
    // Up to 2^24 a float holds each whole number exactly, and the casts below stay well inside
    // int32_t. Converting a NaN, an infinity or a value out of range would be undefined behaviour,
    // so those are refused first.
    constexpr float kLimit = float(1 << 24);
    const float x = point.getX();
    const float y = point.getY();
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kLimit || std::fabs(y) > kLimit)
        return false;
    // The outline is flat, so its y becomes the tile's z. The storey is only a placeholder: users
    // of the rings put their own storey in its place.
    out = Tile(int32_t(x), int32_t(y), 0);
    return true;
}

} // namespace

// ---- Rooms, storeys and pools ----------------------------------------------

House::RoomPointer House::AddRoom(const std::shared_ptr<RoomRecord>& record, bool refresh)
{
    // The room must be in m_Rooms before the refresh, because the refresh walks that list to ask
    // for corners and walls. A room on floor 0 passes storey 0, which refreshes the whole house; a
    // room on floor 2 refreshes only that storey's network.
    RoomPointer room = std::make_shared<Room>(this, record);
    m_Rooms.push_back(room);
    room->CreateGeometry();
    if (refresh)
        RefreshGeometryAndAttributes(kRefreshRooms, room->GetFootprint().m_Floor);
    // Lamps that were switched on before the room existed are counted now, with one AddLight for
    // each. Two lit lamps over the same room therefore add two lights. Without a current scene no
    // lamp is counted.
    if (const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent()) {
        std::vector<MapObject*> lamps;
        scene->FindObjectsByType(SYMBOL_OBJECT_ABSTRACT_LAMP, lamps);
        for (const MapObject* lamp : lamps)
            if (lamp && lamp->GetRuntimeFlag(MapObject::kRuntimeFlagOn) &&
                HouseEditsLampInRoom(lamp->GetFootprint(), room->GetFootprint()))
                room->AddLight();
    }
    return room;
}

House::RoomPointer House::AddRoom(const Footprint& footprint, const Symbol& floorSurface, const Symbol& wallSurface,
                                  bool refresh)
{
    if (!m_Record)
        return nullptr;
    // The record comes first, then the world's attributes are painted from it, and the live room
    // is built on the same record by the overload above. Without a house record nothing is created
    // and the result is null.
    const std::shared_ptr<RoomRecord> record = m_Record->AddRoom(footprint, floorSurface, wallSurface);
    if (m_World)
        m_World->PaintRoomAttributes(record);
    return AddRoom(record, refresh);
}

void House::RemoveRoom(const RoomPointer& room, bool refresh)
{
    if (!room)
        return;
    // The live room leaves m_Rooms and its record leaves the house record before the refresh. The
    // refresh reads both, so a room still listed would ask for its walls again and keep them from
    // being swept.
    room->DestroyGeometry();
    const auto found = std::find(m_Rooms.begin(), m_Rooms.end(), room);
    if (found != m_Rooms.end())
        m_Rooms.erase(found);
    if (m_Record)
        m_Record->RemoveRoom(room->GetRecord());
    if (refresh)
        RefreshGeometryAndAttributes(kRefreshRooms, room->GetFootprint().m_Floor);
}

void House::AddFloor(bool refresh)
{
    if (!m_Record)
        return;
    const int32_t floors = m_Record->GetFloors();
    // A negative count is treated as zero, so -3 becomes 1, and the largest int32_t stays as it is
    // instead of overflowing.
    m_Record->SetFloors(floors < INT32_MAX ? std::max(floors, 0) + 1 : floors);
    // Storey 0 asks for the whole house, since a change in the number of storeys also affects the
    // outline rings, the roof and the upper walls.
    if (refresh)
        RefreshGeometryAndAttributes(kRefreshRooms, 0);
}

void House::RemoveFloor(bool refresh)
{
    if (!m_Record)
        return;
    const int32_t floors = m_Record->GetFloors();
    // The count does not fall below one: 3 becomes 2, while 1, 0 and negative counts give 1.
    m_Record->SetFloors(floors > 1 ? floors - 1 : 1);
    if (refresh)
        RefreshGeometryAndAttributes(kRefreshRooms, 0);
}

House::PoolPointer House::AddPool(const std::shared_ptr<PoolRecord>& record, bool refresh)
{
    PoolPointer pool = std::make_shared<Pool>(this, record);
    m_Pools.push_back(pool);
    // The edges are refreshed after the pool has joined m_Pools and before its geometry is
    // created. Keep this order when changing either step.
    pool->RefreshPoolEdges();
    pool->CreateGeometry();
    if (refresh)
        RefreshGeometryAndAttributes(kRefreshPools, 0);
    // RebuildGrassAndPools sets this flag too, but it runs only with a refresh. Setting it here
    // covers a pool that is added without one.
    m_PoolGroupsDirty = true;
    return pool;
}

House::PoolPointer House::AddPool(const Footprint& footprint, float dirtiness, const Symbol& poolSurface,
                                  const Symbol& paverSurface, const Symbol& paverWidth, bool refresh)
{
    if (!m_Record)
        return nullptr;
    const std::shared_ptr<PoolRecord> record =
        m_Record->AddPool(footprint, dirtiness, poolSurface, paverSurface, paverWidth);
    if (m_World)
        m_World->PaintPoolAttributes(record);
    return AddPool(record, refresh);
}

void House::RemovePool(const PoolPointer& pool, bool refresh)
{
    if (!pool)
        return;
    pool->DestroyGeometry();
    const auto found = std::find(m_Pools.begin(), m_Pools.end(), pool);
    if (found != m_Pools.end())
        m_Pools.erase(found);
    if (m_Record)
        m_Record->RemovePool(pool->GetRecord());
    if (refresh)
        RefreshGeometryAndAttributes(kRefreshPools, 0);
}

// ---- Repaints ------------------------------------------------------------------

CurrencyValue House::RepaintRoof(const Symbol& surface)
{
    // Painting the surface that is already there costs nothing and changes nothing.
    if (!m_Record || m_Record->GetRoofSurface() == surface)
        return {};
    m_InternalRoof->Repaint(surface);
    m_Record->SetRoofSurface(surface);
    CalcAreaAndPerimeter();
    // The roof is charged by the ground floor's area, not by its own sloping surface: 40 ground
    // tiles cost 40 times the price of one tile. A surface missing from the table costs nothing
    // but is still applied.
    return m_FloorArea * HouseEditsSurfacePrice(surface);
}

CurrencyValue House::RepaintWalls(const RoomPointer& room, const Symbol& surface)
{
    if (!m_Record)
        return {};
    CurrencyValue cost;
    if (room) {
        // The room's own walls decide: a room may wear the surface that the
        // outside walls wear.
        const std::shared_ptr<RoomRecord>& record = room->GetRecord();
        if (!record || record->GetWallSurface() == surface)
            return {};
        room->SetWallType(surface);
        const Footprint& footprint = room->GetFootprint();
        // The charge is the rectangle's perimeter, without a deduction for edges shared with other
        // rooms: a 4 by 3 room pays for 2 * (4 + 3) = 14 tiles. The sum is widened first so that
        // large sides cannot overflow.
        cost = 2 * (int64_t(footprint.m_Width) + footprint.m_Depth) * HouseEditsSurfacePrice(surface);
    } else {
        if (m_Record->GetWallSurface() == surface)
            return {};
        // A null room means the outside of the house, whose surface lives in the house record. The
        // cost then follows the cached exterior perimeter, which is brought up to date just before
        // it is read.
        m_Record->SetWallSurface(surface);
        CalcAreaAndPerimeter();
        cost = m_ExteriorPerimeter * HouseEditsSurfacePrice(surface);
    }
    // This point is reached only when the surface has really changed. All walls and corners
    // receive the room, with null standing for the outside, and the new surface must already be
    // set by then.
    for (const WallPointer& wall : m_Walls)
        wall->Repaint(room);
    for (const CornerPointer& corner : m_Corners)
        corner->Repaint(room.get());
    return cost;
}

CurrencyValue House::RepaintFloor(const RoomPointer& room, const Symbol& surface)
{
    return room ? room->SetFloorType(surface) : CurrencyValue();
}

CurrencyValue House::RepaintPoolInterior(const PoolPointer& pool, const Symbol& surface)
{
    return pool ? pool->SetPoolTypeForGroup(surface) : CurrencyValue();
}

CurrencyValue House::RepaintPoolPaving(const PoolPointer& pool, const Symbol& surface)
{
    return pool ? pool->SetPaverTypeForGroup(surface) : CurrencyValue();
}

CurrencyValue House::RepaintPaverWidth(const PoolPointer& pool, const Symbol& width)
{
    return pool ? pool->SetPaverWidthTypeForGroup(width) : CurrencyValue();
}

// ---- The wall network ------------------------------------------------------------

void House::CreateCornersForRoom(const RoomPointer& room)
{
    // Mesh rooms take no part in the wall network. CreateWallsForRoom has the same test, and the
    // two must agree, because walls can only be laid between corners that exist.
    if (!room || room->IsMeshRoom())
        return;
    Tile corners[4];
    room->FillCornerPositions(corners);
    for (const Tile& corner : corners)
        AddCorner(corner);
}

void House::CreateWallsForRoom(const RoomPointer& room)
{
    if (!room || room->IsMeshRoom())
        return;
    Tile corners[4];
    room->FillCornerPositions(corners);
    // The four calls go round the rectangle and close it, starting with the edge from the last
    // corner to the first. Each edge may become several walls, as AddWallsBetween splits it at the
    // corners of other rooms lying on it.
    AddWallsBetween(corners[3], corners[0]);
    AddWallsBetween(corners[0], corners[1]);
    AddWallsBetween(corners[1], corners[2]);
    AddWallsBetween(corners[2], corners[3]);
}

void House::AddCorner(const Tile& tile)
{
    if (const CornerPointer corner = GetCornerAt(tile)) {
        // Asking for an existing corner rescues it from the sweep at the end of the refresh. Rooms
        // that meet at a tile thus share one corner, and the list does not gain a second one
        // there.
        corner->m_RemovalMark = false;
        return;
    }
    m_Corners.push_back(std::make_shared<RoomCorner>(this, tile));
}

House::CornerPointer House::GetCornerAt(const Tile& tile) const
{
    for (const CornerPointer& corner : m_Corners)
        if (corner->GetTile() == tile)
            return corner;
    return nullptr;
}

// Finds the corner nearest to the start that lies strictly between the two ends, on the same
// storey and the same row or column. Null means the stretch is free of corners, or that the ends
// are missing or coincide in plan.
House::CornerPointer House::GetFirstCornerBetween(const CornerPointer& from, const CornerPointer& to) const
{
    if (!from || !to)
        return nullptr;
    const Tile& a = from->GetTile();
    const Tile& b = to->GetTile();
    const float dx = float(int64_t(b.m_X) - a.m_X);
    const float dz = float(int64_t(b.m_Z) - a.m_Z);
    const float length = std::sqrt(dx * dx + dz * dz);
    if (!(length > 0.0f))
        return nullptr;
    const float ux = dx / length;
    const float uz = dz / length;
    CornerPointer best;
    // Starting from the full length means that only a corner closer than the end can win, so
    // corners beyond the end are left out.
    float bestDistance = length;
    for (const CornerPointer& corner : m_Corners) {
        // A corner still marked for removal belongs to the old layout and has not been asked for
        // again. Splitting a wall there would tie the new network to a corner about to be swept.
        if (corner == from || corner == to || corner->m_RemovalMark)
            continue;
        const Tile& c = corner->GetTile();
        if (c.m_Floor != a.m_Floor)
            continue;
        // Equal x at both ends means a run along a column, so the candidate must share that x;
        // otherwise the run is along a row and z must match.
        if (a.m_X == b.m_X ? c.m_X != a.m_X : c.m_Z != a.m_Z)
            continue;
        const float vx = float(int64_t(c.m_X) - a.m_X);
        const float vz = float(int64_t(c.m_Z) - a.m_Z);
        const float distance = std::sqrt(vx * vx + vz * vz);
        if (!(distance > 0.0f))
            continue;
        // The left side is the cosine between the run and the candidate. From (2, 5) to (8, 5), a
        // corner at (4, 5) gives 1 with distance 2 and is taken; one at (1, 5) gives -1, lies
        // behind the start and is refused.
        if ((ux * vx + uz * vz) / distance > 0.99f && distance < bestDistance) {
            best = corner;
            bestDistance = distance;
        }
    }
    return best;
}

void House::AddWallsBetween(const Tile& a, const Tile& b)
{
    // Both end corners must have been added before, or no wall is made at all. With corners at x =
    // 0, 3 and 7 on one row, a call from 0 to 7 makes the walls 0-3 and 3-7, the second by the
    // call after the loop.
    CornerPointer current = GetCornerAt(a);
    const CornerPointer end = GetCornerAt(b);
    if (!current || !end)
        return;
    // Each step moves strictly closer to the end, so the run ends.
    while (const CornerPointer next = GetFirstCornerBetween(current, end)) {
        AddWall(current, next);
        current = next;
    }
    AddWall(current, end);
}

House::WallPointer House::AddWall(CornerPointer a, CornerPointer b)
{
    if (!a || !b || a == b)
        return nullptr;
    const Tile& from = a->GetTile();
    const Tile& to = b->GetTile();
    // A wall runs along one row or column of one storey.
    if (from.m_Floor != to.m_Floor || (from.m_X != to.m_X && from.m_Z != to.m_Z))
        return nullptr;
    // Walls are stored from the lower tile to the higher one. Two rooms walk their common edge in
    // opposite directions, so (5, 2) to (1, 2) must become (1, 2) to (5, 2) for the search below
    // to find the wall already made.
    if (to.m_X < from.m_X || to.m_Z < from.m_Z)
        std::swap(a, b);
    WallPointer wall;
    for (const WallPointer& existing : m_Walls) {
        if (existing->GetFromCorner() == a && existing->GetToCorner() == b) {
            wall = existing;
            break;
        }
    }
    if (wall) {
        // A reused wall may have gained or lost a room since the last refresh, so its rooms are
        // looked up again. Clearing the mark keeps it through the sweep.
        wall->RefreshRooms();
        wall->m_RemovalMark = false;
    } else {
        wall = std::make_shared<RoomWall>(this, a, b);
        m_Walls.push_back(wall);
    }
    // This runs for reused walls as well as new ones, so AttachWall can be handed a wall that the
    // corner already holds.
    a->AttachWall(wall);
    b->AttachWall(wall);
    return wall;
}

void House::RecalculateBoundary()
{
    // Clearing comes before the early return, so a house that drops to one storey also loses its
    // old rings.
    m_Boundary.clear();
    if (!m_Record || m_Record->GetFloors() <= 1)
        return;
    const OutlineGenerator outline(m_Record, false, false, true);
    const auto addRing = [this](const Poly2& polygon) {
        Ring ring;
        ring.reserve(polygon.size());
        for (const Vectormath::Aos::Vector3& point : polygon.m_Points) {
            Tile vertex;
            if (!HouseEditsRingVertex(point, vertex)) {
                log::warn.GetStream() << "House " << m_Record->GetID().c_str()
                                      << ": an outline far off the lot gets no upper walls\n";
                // One bad vertex discards the whole ring, because a ring with a gap would close
                // across the wrong tiles. The other rings are still added.
                return;
            }
            ring.push_back(vertex);
        }
        m_Boundary.push_back(std::move(ring));
    };
    for (const Poly2& shape : outline.m_Outlines) {
        addRing(shape);
        // Holes become rings of their own, so the edges of a courtyard get upper walls like the
        // outer edge does.
        for (const Poly2& hole : shape.m_Holes)
            addRing(hole);
    }
}

void House::CreateBoundaryWallsForFloor(int32_t storey)
{
    // Ground-floor walls come from the rooms alone; the outline rings serve only the storeys
    // above.
    if (storey <= 0)
        return;
    for (const Ring& ring : m_Boundary) {
        const size_t count = ring.size();
        for (size_t i = 0; i < count; ++i) {
            const Tile& from = ring[i];
            // The remainder closes the ring: with four vertices, the last step joins vertex 3 to
            // vertex 0.
            const Tile& to = ring[(i + 1) % count];
            AddWallsBetween(Tile(from.m_X, from.m_Z, storey), Tile(to.m_X, to.m_Z, storey));
        }
    }
}

// ---- Refresh --------------------------------------------------------------------

void House::RefreshGeometryAndAttributes(int flags, int32_t storey)
{
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (scene)
        scene->InvalidatePathfinding();
    RefreshAttributeLayer(nullptr);

    if (flags & kRefreshPools)
        RebuildGrassAndPools();

    if ((flags & kRefreshRooms) && m_Record) {
        // Storey 0 stands for the whole house, not for the ground floor alone. Any other number
        // limits the marking and the rebuilding of corners and walls to that storey.
        const bool everyStorey = storey == 0;
        const int32_t floors = m_Record->GetFloors();
        // The network is rebuilt by mark and sweep. Walls in range and their end corners are
        // marked here, AddCorner and AddWall clear the mark on what is still wanted, and the rest
        // is dropped below. Unchanged parts thus keep their objects.
        for (const WallPointer& wall : m_Walls) {
            if (!everyStorey && wall->GetFloor() != storey)
                continue;
            wall->m_RemovalMark = true;
            if (const CornerPointer& corner = wall->GetFromCorner())
                corner->m_RemovalMark = true;
            if (const CornerPointer& corner = wall->GetToCorner())
                corner->m_RemovalMark = true;
        }
        if (everyStorey) {
            // The rings must be ready before the corner and wall passes below read them.
            // Refreshing a single upper storey reuses the rings from the last whole refresh.
            RecalculateBoundary();
            // Only the flag is set here. The walls are still being replaced, so the area and
            // perimeter are left for the next call that needs them.
            m_AreaDirty = true;
            RefreshShadowGeometry();
            RefreshRoofGeometry();
        }
        m_Attic->Refresh(m_Record, storey);

        const auto onStorey = [everyStorey, storey](const RoomPointer& room) {
            return everyStorey || room->GetFootprint().m_Floor == storey;
        };
        // All corners are laid before the first wall. AddWallsBetween splits a wall only at
        // corners it can find, so a corner added later would leave one long wall running through
        // it.
        for (const RoomPointer& room : m_Rooms)
            if (onStorey(room))
                CreateCornersForRoom(room);
        for (int32_t upper = 1; upper < floors; ++upper) {
            if (!everyStorey && upper != storey)
                continue;
            // The outline's vertices need corners on each upper storey as well, since a storey may
            // have no room that would supply them.
            for (const Ring& ring : m_Boundary)
                for (const Tile& vertex : ring)
                    AddCorner(Tile(vertex.m_X, vertex.m_Z, upper));
        }
        for (const RoomPointer& room : m_Rooms)
            if (onStorey(room))
                CreateWallsForRoom(room);
        if (floors > 1) {
            if (everyStorey) {
                for (int32_t upper = 1; upper < floors; ++upper)
                    CreateBoundaryWallsForFloor(upper);
            } else if (storey >= 1 && storey < floors) {
                CreateBoundaryWallsForFloor(storey);
            }
        }

        // What no room or outline asked for again leaves the network. The
        // parts drop each other, so that nothing keeps a removed one alive.
        std::vector<WallPointer> keptWalls;
        keptWalls.reserve(m_Walls.size());
        for (const WallPointer& wall : m_Walls) {
            if (!wall->m_RemovalMark) {
                keptWalls.push_back(wall);
                continue;
            }
            wall->DestroyGeometry();
            if (const CornerPointer corner = wall->GetFromCorner())
                corner->RemoveWall(wall.get());
            if (const CornerPointer corner = wall->GetToCorner())
                corner->RemoveWall(wall.get());
            wall->ReleaseReferences();
        }
        // The walls are swept before the corners, so that a corner to be removed has already let
        // go of its removed walls.
        m_Walls.swap(keptWalls);
        std::vector<CornerPointer> keptCorners;
        keptCorners.reserve(m_Corners.size());
        for (const CornerPointer& corner : m_Corners) {
            if (corner->m_RemovalMark) {
                corner->DestroyGeometry();
                corner->ReleaseReferences();
                continue;
            }
            // Corners that stay are refreshed on all storeys, even when only one storey was
            // rebuilt.
            corner->RefreshGeometry();
            keptCorners.push_back(corner);
        }
        m_Corners.swap(keptCorners);
    }

    if (storey == 0)
        RefreshFootPathGeometry();
    // A haunting keeps its own tint on the house, except in build mode. With no scene the
    // build-mode test fails, so the haunting still holds it.
    const bool hauntingHoldsTint = m_Haunting && !(scene && scene->GetSceneState() == kHouseEditsBuildModeState);
    if (!hauntingHoldsTint)
        CalculateDayNightTint(m_ExteriorTint, 0xFFFFFFFFu, false);
    RefreshRoomLighting();
}

void House::RebuildGrassAndPools()
{
    if (m_Grass)
        m_Grass->Refresh(m_Record);
    for (const PoolPointer& pool : m_Pools) {
        pool->DestroyGeometry();
        pool->CreateGeometry();
    }
    m_PoolGroupsDirty = true;
}

void House::RefreshRoofGeometry()
{
    m_InternalRoof->Refresh(m_Record);
}

void House::RefreshShadowGeometry()
{
    // The old shadow goes first, so the early returns below leave the house without a shadow
    // instead of with an outdated one.
    m_Shadow = nullptr;
    if (m_Rooms.empty() || m_HasMeshRooms || !m_Record)
        return;
    const OutlineGenerator outline(m_Record, false, false, true);
    const ShadowMesh shadow(outline, 0);
    // The counts are known once the ShadowMesh is constructed, so the buffers are sized before
    // Generate fills them. The transform is the identity, unlike in the town-map mesh, which turns
    // and moves its shadow.
    MeshData data(MeshData::TYPE_POSITIONS | MeshData::TYPE_COLOURS, uint32_t(shadow.m_NumVertices),
                  uint32_t(shadow.m_NumIndices), false, false);
    shadow.Generate(data, Vectormath::Aos::Matrix4::identity(), 0);
    m_Shadow = data.CreateMesh(nullptr, nullptr);
    if (!m_Shadow)
        return;
    ::m3g::AppearanceBase* appearance = m_Shadow->GetAppearance(0);
    if (!appearance)
        return;
    // A compositing mode is created only when the appearance has none, so one that came with the
    // mesh is kept and adjusted.
    if (!appearance->GetCompositingMode())
        appearance->SetCompositingMode(new ::m3g::CompositingMode());
    ::m3g::CompositingMode* compositing = appearance->GetCompositingMode();
    compositing->SetBlending(::m3g::CompositingMode::ALPHA);
    // Without depth test or writes the shadow neither hides behind the ground nor blocks what
    // follows. Its negative layer puts it ahead of the default layer 0 in drawing order, so later
    // surfaces cover it.
    compositing->SetDepthTestEnable(false);
    compositing->SetDepthWriteEnable(false);
    appearance->SetLayer(-10);
}

void House::RefreshFootPathGeometry()
{
    if (m_FootPath)
        m_FootPath->Refresh(m_Record);
}

void House::DoRefreshWallGeometry()
{
    for (const WallPointer& wall : m_Walls)
        wall->DoRefreshGeometry();
}

void House::CalcAreaAndPerimeter()
{
    // The results are cached until a whole-house refresh sets the flag again, so repeated
    // questions about area or price do not walk the lists.
    if (!m_AreaDirty)
        return;
    int64_t area = 0;
    for (const RoomPointer& room : m_Rooms) {
        const Footprint& footprint = room->GetFootprint();
        // Only ground-floor rooms count towards the area, so a second storey does not change it.
        if (footprint.m_Floor == 0)
            area += int64_t(footprint.m_Width) * footprint.m_Depth;
    }
    int64_t perimeter = 0;
    // The perimeter adds up the exterior walls of all storeys. Both sums are kept in 64 bits and
    // clamped to the range from 0 to the int32_t maximum when stored.
    for (const WallPointer& wall : m_Walls)
        if (wall->IsExterior())
            perimeter += wall->Length();
    m_FloorArea = SaturateToInt32(std::max<int64_t>(area, 0));
    m_ExteriorPerimeter = SaturateToInt32(std::max<int64_t>(perimeter, 0));
    m_AreaDirty = false;
}

int House::GetFloorArea()
{
    CalcAreaAndPerimeter();
    return m_FloorArea;
}

int House::GetExteriorPerimeter()
{
    CalcAreaAndPerimeter();
    return m_ExteriorPerimeter;
}

} // namespace qf::app
