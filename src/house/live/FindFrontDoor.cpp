// The house's front door: the door nearest the reference tile on the street
// side of the lot.
#include "house/live/FindFrontDoor.h"

#include "savegame/HouseRecord.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectRecord.h"
#include "savegame/ObjectType.h"
#include "worldgrid/Tile.h"

#include <cstdlib>

namespace qf::app {
namespace {

// Where a person arriving from the street reaches the lot.
constexpr Tile kFrontDoorReferenceTile(20, 0, 0);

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

} // namespace

bool FindFrontDoor(const std::shared_ptr<HouseRecord>& house, ObjectRecord& door, Tile& tile)
{
    if (!house)
        return false;
    bool found = false;
    ObjectRecord best;
    Tile bestTile;
    int64_t bestColumn = 0;
    int64_t bestRow = 0;
    const int count = house->GetObjectCount();
    for (int index = 0; index < count; ++index) {
        const ObjectRecord record = house->GetObject(index);
        if (!FrontDoorIsCandidate(record))
            continue;
        const Tile position = record.GetPosition();
        // In 64 bits: a damaged position must not overflow the distance.
        const int64_t column = std::llabs(int64_t(kFrontDoorReferenceTile.m_X) - position.m_X);
        const int64_t row = std::llabs(int64_t(kFrontDoorReferenceTile.m_Z) - position.m_Z);
        if (found && (column > bestColumn || (column == bestColumn && row >= bestRow)))
            continue;
        found = true;
        best = record;
        bestTile = position;
        bestColumn = column;
        bestRow = row;
    }
    if (!found)
        return false;
    door = best;
    tile = bestTile;
    return true;
}

} // namespace qf::app
