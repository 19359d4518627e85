// The house's footpath: its tiles from the front door to the road path, its
// end and its mesh.
#include "house/live/HouseFootPathMesh.h"

#include "house/live/FindFrontDoor.h"
#include "microedition/m3g/Mesh.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectRecord.h"
#include "worldgrid/ZebWorld.h"

#include <algorithm>
#include <cstdlib>

namespace qf::app {
namespace {

constexpr int kFootPathMeshBit = 0x200;
// However large a damaged save makes the lot, no path is longer than this.
constexpr int64_t kFootPathMeshMostTiles = 1024;

// Where the path leaves the door: the door's own tile when no room covers
// it, else its neighbour across the wall the door stands in (along x for
// facings 0 and 2, along z for 1 and 3) that no room covers.
bool FootPathMeshOutsideTile(const HouseRecord& record, const ObjectRecord& door, const Tile& at, Tile& outside)
{
    if (at.m_Floor != 0)
        return false;
    const int facing = door.GetFacingEnum();
    const bool alongX = facing == 0 || facing == 2;
    const int64_t dx = alongX ? 1 : 0;
    const int64_t dz = alongX ? 0 : 1;
    // In 64 bits: a door at the edge of the 32-bit range has no neighbour
    // beyond it.
    const int64_t candidates[3][2] = {{at.m_X, at.m_Z}, {at.m_X + dx, at.m_Z + dz}, {at.m_X - dx, at.m_Z - dz}};
    for (const auto& candidate : candidates) {
        if (candidate[0] != int32_t(candidate[0]) || candidate[1] != int32_t(candidate[1]))
            continue;
        const Tile tile{int32_t(candidate[0]), int32_t(candidate[1]), 0};
        if (!record.GetRoomAt(tile)) {
            outside = tile;
            return true;
        }
    }
    return false;
}

} // namespace

HouseFootPathMesh::HouseFootPathMesh(bool flag)
{
    (void)flag;
}

HouseFootPathMesh::HouseFootPathMesh(::m3g::Mesh* mesh) : m_Mesh(mesh) {}

HouseFootPathMesh::~HouseFootPathMesh() = default;

void HouseFootPathMesh::Refresh(const std::shared_ptr<HouseRecord>& record)
{
    m_Tiles.clear();
    m_HasGeometry = false;
    Tile end;
    ObjectRecord door;
    Tile doorTile;
    Tile start;
    if (!GetDestination(record, end) || !FindFrontDoor(record, door, doorTile) ||
        !FootPathMeshOutsideTile(*record, door, doorTile, start))
        return;

    const int64_t columns = std::llabs(int64_t(end.m_X) - start.m_X);
    const int64_t rows = std::llabs(int64_t(end.m_Z) - start.m_Z);
    const int64_t longest = std::min<int64_t>(
        int64_t(std::max(record->GetLotWidth(), 0)) + std::max(record->GetLotHeight(), 0), kFootPathMeshMostTiles);
    if (columns + rows + 1 > longest)
        return;
    m_Tiles.reserve(size_t(columns + rows + 1));
    const int32_t stepX = end.m_X < start.m_X ? -1 : 1;
    const int32_t stepZ = end.m_Z < start.m_Z ? -1 : 1;
    for (int64_t i = 0; i <= columns; ++i)
        m_Tiles.emplace_back(int32_t(start.m_X + stepX * i), start.m_Z, 0);
    for (int64_t i = 1; i <= rows; ++i)
        m_Tiles.emplace_back(end.m_X, int32_t(start.m_Z + stepZ * i), 0);
    m_HasGeometry = true;
}

void HouseFootPathMesh::PaintAttributes(ZebWorld& world) const
{
    for (const Tile& tile : m_Tiles)
        world.PaintAttributes(tile, 1, 1, ~0, kFootPathMeshBit);
}

bool HouseFootPathMesh::GetDestination(const std::shared_ptr<HouseRecord>& record, Tile& tile) const
{
    if (!record)
        return false;
    const ObjectRecord roadPath = record->GetFirstObjectRecord(Symbol("OBJECT_ROAD_PATH"));
    if (!roadPath.IsValid())
        return false;
    tile = roadPath.GetPosition();
    return true;
}

void HouseFootPathMesh::ApplyDayNightTint(uint32_t colour)
{
    m_Tint = colour;
}

} // namespace qf::app
