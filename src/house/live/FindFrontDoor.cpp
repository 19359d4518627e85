// The house's front door: of the doors that lead outside, the one nearest the
// reference tile, optionally the first with a path to it.
#include "house/live/FindFrontDoor.h"

#include "savegame/HouseRecord.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectRecord.h"
#include "savegame/ObjectType.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "worldgrid/Tile.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace qf::app {
namespace {

// Where a person arriving from the street reaches the lot.
constexpr Tile kFrontDoorReferenceTile(20, 0, 0);

// A door leading outside and the tile in front of it.
struct FrontDoorResult {
    ObjectRecord m_Record;
    Tile m_Tile;
    int64_t m_Column = 0;
    int64_t m_Row = 0;
};

bool FrontDoorIsCandidate(const ObjectRecord& record)
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    if (!factory)
        return false;
    const ObjectType* type = factory->GetObjectType(record.GetType());
    // Pool gates are doors of the pool's fence, not of the house.
    if (!type || (type->GetFlags() & ObjectType::BuildPoolside) != 0)
        return false;
    return type->IsType(Symbol("OBJECT_ABSTRACT_DOOR"));
}

// Whether build mode is dragging the record's live door to a spot where it
// may not stand.
bool FrontDoorIsPlacedInvalidly(const IPlacedObjectScene* scene, const ObjectRecord& record)
{
    if (!scene || !scene->IsHouseMode())
        return false;
    const MapObject* live = scene->GetObjectAtByType(record.GetType(), record.GetPosition(), false);
    return live && live->GetRuntimeFlag(MapObject::kRuntimeFlagBuildModeCarried);
}

} // namespace

bool FindFrontDoor(const std::shared_ptr<HouseRecord>& house, ObjectRecord& door, Tile& tile)
{
    return FindFrontDoor(house, kFrontDoorReferenceTile, 0, door, tile, false);
}

bool FindFrontDoor(const std::shared_ptr<HouseRecord>& house, const Tile& reference, int pathFlags,
                   ObjectRecord& door, Tile& tile, bool requirePath)
{
    if (!house)
        return false;
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    ZebWorld* world = scene ? scene->GetZebWorld() : nullptr;
    std::vector<FrontDoorResult> results;
    const int count = house->GetObjectCount();
    for (int index = 0; index < count; ++index) {
        const ObjectRecord record = house->GetObject(index);
        if (!FrontDoorIsCandidate(record) || FrontDoorIsPlacedInvalidly(scene, record))
            continue;
        // Without a world nothing tells which side is outside: the door's
        // own tile stands for the tile in front of it.
        Tile front = record.GetPosition();
        if (world && !world->IsExternalDoor(house, record, front))
            continue;
        // In 64 bits: a damaged position must not overflow the distance.
        const int64_t column = std::llabs(int64_t(reference.m_X) - front.m_X);
        const int64_t row = std::llabs(int64_t(reference.m_Z) - front.m_Z);
        results.push_back({record, front, column, row});
    }
    if (results.empty())
        return false;
    // Stable: doors tying on both distances keep the house's order.
    std::stable_sort(results.begin(), results.end(), [](const FrontDoorResult& a, const FrontDoorResult& b) {
        return a.m_Column != b.m_Column ? a.m_Column < b.m_Column : a.m_Row < b.m_Row;
    });
    const FrontDoorResult* chosen = &results.front();
    if (requirePath && world) {
        const Vectormath::Aos::Point3 target = TileToWorld(reference);
        for (const FrontDoorResult& result : results) {
            if (!world->PathFind(TileToWorld(result.m_Tile), target, pathFlags, nullptr).empty()) {
                chosen = &result;
                break;
            }
        }
    }
    door = chosen->m_Record;
    tile = chosen->m_Tile;
    return true;
}

} // namespace qf::app
