// The house shown: its exits, its start marker and its residents.
#include "house/live/House.h"

#include "savegame/HouseRecord.h"
#include "game/ISceneGame.h"
#include "game/Random.h"
#include "house/live/Pool.h"
#include "house/live/Room.h"
#include "house/live/RoomWall.h"
#include "microedition/m3g/Mesh.h"
#include "world/live/MapObject.h"
#include "worldgrid/ZebWorld.h"

#include <algorithm>

namespace qf::app {

House::House(const Symbol& id, std::shared_ptr<HouseRecord> record) : m_ID(id), m_Record(std::move(record)) {}

House::~House() = default;

MapObject* House::GetExit() const
{
    if (m_Exits.empty())
        return nullptr;
    return m_Exits[size_t(Random::GetInt(0, int(m_Exits.size())))];
}

// ---- random walk targets ----
Tile House::GetTilePositionOfExit() const
{
    if (m_Exits.empty())
        return Tile::NotSet;
    const MapObject* exit = m_Exits[size_t(Random::GetInt(0, int(m_Exits.size())))];
    return exit ? ZebWorld::WorldToTile(exit->GetPos()) : Tile::NotSet;
}

Footprint House::GetBoundsOfRooms() const
{
    constexpr int32_t kNotSet = 2147483647;
    Footprint bounds(kNotSet, kNotSet, kNotSet, 0, 0);
    for (const std::shared_ptr<Room>& room : m_Rooms) {
        if (!room || room->GetFootprint().m_Floor != 0)
            continue;
        const Footprint& rect = room->GetFootprint();
        if (bounds.m_Width == 0 || bounds.m_Depth == 0) {
            bounds = rect;
            continue;
        }
        // In 64 bits: the far edges of rooms at the grid's end do not wrap.
        const int64_t x = std::min<int64_t>(bounds.m_X, rect.m_X);
        const int64_t z = std::min<int64_t>(bounds.m_Z, rect.m_Z);
        const int64_t right = std::max<int64_t>(int64_t(bounds.m_X) + bounds.m_Width, int64_t(rect.m_X) + rect.m_Width);
        const int64_t bottom =
            std::max<int64_t>(int64_t(bounds.m_Z) + bounds.m_Depth, int64_t(rect.m_Z) + rect.m_Depth);
        bounds.ResetRect(int32_t(x), int32_t(z), int32_t(std::min<int64_t>(right - x, kNotSet)),
                         int32_t(std::min<int64_t>(bottom - z, kNotSet)));
    }
    return bounds;
}

ObjectRecord House::GetPlayerStartPos() const
{
    if (!m_Record)
        return ObjectRecord();
    const bool atHome = m_ID == Symbol("HOUSE_PLAYER_HOME");
    return m_Record->GetFirstObjectRecord(Symbol(atHome ? "OBJECT_STARTPOS_ATHOME" : "OBJECT_STARTPOS_VISITOR"));
}

namespace {

// Whether the tile lies in the rectangle grown by `margin` on every side,
// on the rectangle's storeys; in 64 bits, so that nothing at the edge of
// the grid wraps.
bool HouseFootprintHolds(const Footprint& footprint, const Tile& tile, int64_t margin)
{
    const auto inside = [](int32_t value, int32_t start, int32_t count, int64_t grow) {
        return int64_t(value) >= int64_t(start) - grow && int64_t(value) < int64_t(start) + count + grow;
    };
    return inside(tile.m_X, footprint.m_X, footprint.m_Width, margin) &&
           inside(tile.m_Z, footprint.m_Z, footprint.m_Depth, margin) &&
           inside(tile.m_Floor, footprint.m_Floor, footprint.m_FloorCount, 0);
}

} // namespace

std::shared_ptr<Room> House::GetRoomAt(const Tile& tile) const
{
    for (const std::shared_ptr<Room>& room : m_Rooms)
        if (room && HouseFootprintHolds(room->GetFootprint(), tile, 0))
            return room;
    return nullptr;
}

std::shared_ptr<Pool> House::GetPoolAt(const Tile& tile) const
{
    for (const std::shared_ptr<Pool>& pool : m_Pools)
        if (pool && HouseFootprintHolds(pool->GetFootprint(), tile, 0))
            return pool;
    return nullptr;
}

std::shared_ptr<Pool> House::GetPoolWithPaversAt(const Tile& tile) const
{
    for (const std::shared_ptr<Pool>& pool : m_Pools)
        if (pool && HouseFootprintHolds(pool->GetFootprint(), tile, 1))
            return pool;
    return nullptr;
}

void House::CreateInitialNPCs()
{
    if (!m_Scene)
        return;
    // A developer test house's driver puts its own people in instead.
    if (m_Scene->SpawnLocationZebs())
        return;
    // A copy: restoring a person may change who the house lists.
    const std::vector<Symbol> residents = m_Residents;
    for (const Symbol& id : residents)
        m_Scene->RestoreZeb(id);
}

} // namespace qf::app
