// Random spots to walk to: close by, in the room, outside and near the
// house. Each writes the chosen tile into the current action's target tile,
// which the walk phase after it heads for.
#include "people/live/ZebRandomSpots.h"

#include "people/live/ZebObject.h"

#include "buildmode/Footprint.h"
#include "game/Random.h"
#include "house/live/House.h"
#include "house/live/Room.h"
#include "world/live/ZebWorld.h"

#include <algorithm>

namespace qf::app {

namespace {

using Vectormath::Aos::Point3;

constexpr int32_t kRandomSpotCloseBy = 6;
constexpr int32_t kRandomSpotOutside = 10;
constexpr int32_t kRandomSpotNoRooms = 10;

// No lot is this wide; an exit placed further away (a damaged position)
// would make the search visit billions of tiles.
constexpr int64_t kRandomSpotLargestSide = 1024;

// The rectangle from (x, z) to the far edge, each side cut to the largest.
Footprint RandomSpotRectangle(int32_t storey, int64_t x, int64_t z, int64_t right, int64_t bottom)
{
    const auto size = [](int64_t from, int64_t to) {
        return int32_t(std::clamp<int64_t>(to - from, 0, kRandomSpotLargestSide));
    };
    return Footprint(storey, int32_t(x), int32_t(z), size(x, right), size(z, bottom));
}

} // namespace

ZebRandomSpots::ZebRandomSpots(ZebObject& person) : m_Person(person) {}

void ZebRandomSpots::WalkToRandomSpotCloseBy()
{
    ActionData* data = m_Person.GetCurrentActionData();
    if (data == nullptr)
        return;
    const Tile own = m_Person.GetTilePosition();
    Point3 spot(0.0f);
    const ZebWorld* world = m_Person.GetZebWorld();
    const Footprint around = Footprint::CreateCentered(own, kRandomSpotCloseBy);
    const bool found = world != nullptr && world->FindWalkableLocationInFootprint(&m_Person, around, spot, false);
    data->m_ArgTile = found ? WorldToTile(spot) : own;
}

void ZebRandomSpots::WalkToRandomSpotInRoom()
{
    ActionData* data = m_Person.GetCurrentActionData();
    if (data == nullptr)
        return;
    const Tile own = m_Person.GetTilePosition();
    Point3 spot(0.0f);
    const ZebWorld* world = m_Person.GetZebWorld();
    const bool found = world != nullptr && world->FindWalkableLocationInRoom(world->GetRoomAt(own), &m_Person, spot);
    data->m_ArgTile = found ? WorldToTile(spot) : own;
}

void ZebRandomSpots::WalkToRandomSpotOutside()
{
    ActionData* data = m_Person.GetCurrentActionData();
    if (data == nullptr)
        return;
    // One of the four squares that meet at the corner of tile (0, 0).
    const int32_t x = Random::GetBool() ? -kRandomSpotOutside : 0;
    const int32_t z = Random::GetBool() ? -kRandomSpotOutside : 0;
    const Footprint square(0, x, z, kRandomSpotOutside, kRandomSpotOutside);
    Point3 spot(0.0f);
    const ZebWorld* world = m_Person.GetZebWorld();
    if (world != nullptr && world->FindWalkableLocationInFootprint(&m_Person, square, spot, true)) {
        data->m_ArgTile = WorldToTile(spot);
        return;
    }
    m_Person.FailZebPhase(false);
}

void ZebRandomSpots::WalkToRandomSpotNearHouse(bool leaveRoom, bool teleportIfNeeded)
{
    ActionData* data = m_Person.GetCurrentActionData();
    if (data == nullptr)
        return;
    ZebWorld* world = m_Person.GetZebWorld();
    if (world == nullptr) {
        m_Person.FailZebPhase(false);
        return;
    }
    const Tile own = m_Person.GetTilePosition();
    const std::shared_ptr<qf::app::House>& house = world->GetHouse();
    Footprint area = Footprint::CreateCentered(own, kRandomSpotNoRooms);
    if (house && !house->GetRooms().empty()) {
        std::shared_ptr<Room> other = leaveRoom ? world->FindRandomOtherRoom(world->GetRoomAt(own)) : nullptr;
        const Footprint bounds = house->GetBoundsOfRooms();
        if (other) {
            area = other->GetFootprint();
        } else if (!bounds.IsEmpty()) {
            // The rooms and the way out of the house; without an exit (the
            // house always has one once built) the rooms alone.
            const Tile exit = house->GetTilePositionOfExit();
            int64_t x = bounds.m_X;
            int64_t z = bounds.m_Z;
            int64_t right = int64_t(bounds.m_X) + bounds.m_Width;
            int64_t bottom = int64_t(bounds.m_Z) + bounds.m_Depth;
            if (exit != Tile::NotSet) {
                x = std::min<int64_t>(x, exit.m_X);
                z = std::min<int64_t>(z, exit.m_Z);
                right = std::max<int64_t>(right, int64_t(exit.m_X) + 1);
                bottom = std::max<int64_t>(bottom, int64_t(exit.m_Z) + 1);
            }
            area = RandomSpotRectangle(bounds.m_Floor, x, z, right, bottom);
        }
        // Rooms only upstairs give no bounds: the square around the person
        // stays the area.
    }
    Point3 spot(0.0f);
    if (world->FindWalkableLocationInFootprint(&m_Person, area, spot, false)) {
        data->m_ArgTile = WorldToTile(spot);
        return;
    }
    if (teleportIfNeeded && world->FindStandableLocationInRectangle(area, spot)) {
        m_Person.Reposition(spot, m_Person.GetFacing());
        data->m_ArgTile = WorldToTile(spot);
        return;
    }
    m_Person.FailZebPhase(false);
}

// ---- The person's random walk targets ----

void ZebObject::WalkToRandomSpotCloseBy() { m_RandomSpots->WalkToRandomSpotCloseBy(); }
void ZebObject::WalkToRandomSpotInRoom() { m_RandomSpots->WalkToRandomSpotInRoom(); }
void ZebObject::WalkToRandomSpotOutside() { m_RandomSpots->WalkToRandomSpotOutside(); }
void ZebObject::WalkToRandomSpotNearHouse(bool leaveRoom, bool teleportIfNeeded)
{
    m_RandomSpots->WalkToRandomSpotNearHouse(leaveRoom, teleportIfNeeded);
}

} // namespace qf::app
