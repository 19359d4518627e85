// The house's placed objects, created from its record when the lot is shown.
#include "house/live/House.h"

#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "qf/String.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectRecord.h"
#include "savegame/ObjectType.h"
#include "savegame/RoomRecord.h"
#include "house/live/Room.h"
#include "worldgrid/Tile.h"

#include <cstdio>
#include <vector>

namespace qf::app {

void House::CreateRooms()
{
    const int count = m_Record ? m_Record->GetRoomCount() : 0;
    if (count <= 0)
        return;
    m_Rooms.clear();
    for (int i = 0; i < count; ++i) {
        // Null rooms are left out, so a position in `m_Rooms` can be lower than the room's index
        // in the record.
        if (const HouseRecord::RoomPointer room = m_Record->GetRoom(i))
            m_Rooms.push_back(std::make_shared<Room>(room->GetFootprint()));
    }
}

// Alpha and green stay in place while red and blue change places: 0xFF336699 becomes 0xFF996633.
void House::ApplyDayNightTint(uint32_t colour)
{
    // The world's tint has red in the low byte; a room's tint is ARGB.
    const uint32_t argb = (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
    for (const std::shared_ptr<Room>& room : m_Rooms)
        if (room)
            room->SetTintInside(argb);
}

void House::CreateObjects()
{
    IAppEngine* canvas = IAppEngine::GetCanvas();
    // The house's own scene comes first, and the canvas is asked when there is none. Without
    // either, nothing is created and the record stays as it is.
    ISceneGame* scene = m_Scene ? m_Scene : canvas ? canvas->GetSceneGame() : nullptr;
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    if (!m_Record || !scene || !factory)
        return;
    const Symbol car("OBJECT_ABSTRACT_CAR");
    const Symbol actor("OBJECT_ABSTRACT_AUTONOMOUS_ACTOR");
    std::vector<ObjectRecord> benchtops;
    std::vector<ObjectRecord> actors;
    const int count = m_Record->GetObjectCount();
    for (int i = 0; i < count; ++i) {
        // A copy, so the lists below stay valid when records are removed at the end.
        const ObjectRecord record = m_Record->GetObject(i);
        // A record whose type this build does not know is skipped.
        const ObjectType* type = factory->GetObjectType(record.GetType());
        // Cars are passed over here but remain in the record.
        if (!type || type->IsType(car))
            continue;
        if (type->IsType(actor)) {
            // Actors are not created here. They are removed after the loop, because removing one
            // now could shift the indexes still to be visited.
            actors.push_back(record);
            continue;
        }
        if (type->GetFlags() & ObjectType::BuildBenchtop) {
            benchtops.push_back(record);
            continue;
        }
        char name[32];
        // Numbered by the index in the record, so skipped entries leave gaps: with a car at 1, the
        // names go from HOUSE_OBJECT_0 to HOUSE_OBJECT_2.
        std::snprintf(name, sizeof(name), "HOUSE_OBJECT_%d", i);
        scene->CreateObjectOnWorldTile(record.GetType(), record.GetPosition(), record.GetFacingEnum(), Symbol(name),
                                       record, true);
    }
    // Benchtop objects stand on what the first pass made.
    for (const ObjectRecord& record : benchtops)
        scene->CreateObjectOnWorldTile(record.GetType(), record.GetPosition(), record.GetFacingEnum(), Symbol(),
                                       record, true);
    for (const ObjectRecord& record : actors)
        m_Record->RemoveObject(record);
}

} // namespace qf::app
