// The game scene's placing of people: where a person entering the lot shown
// stands, restoring a saved person, loading one whose map location is the lot,
// and calling a person over to it.
#include "app/SceneGame.h"

#include "savegame/HouseRecord.h"
#include "savegame/ObjectRecord.h"
#include "savegame/ZebRecord.h"
#include "game/Random.h"
#include "house/live/FindFrontDoor.h"
#include "house/live/House.h"
#include "people/live/ZebObject.h"
#include "symbols/SymbolConstants.h"
#include "world/live/MapObject.h"
#include "world/live/ZebLoader.h"
#include "worldgrid/Facing.h"
#include "world/live/ZebWorld.h"

#include <utility>
#include <vector>

namespace qf::app {

namespace {

using PlacementPoint3 = Vectormath::Aos::Point3;

// The rotation from a door's facing to the side its entering person stands on.
constexpr int kPlacementDoorSideRotation = -90;

} // namespace

// Tries the places that suit the kind of person first: a cot, a parent's interest point or the
// spot by the front door. A kind whose own places fail falls through to the visitor markers if its
// record is human, then to the first room, then to a random town object. The first success
// returns. When nothing fits, the person stays out of the scene, with its action queue already
// cleared.
void SceneGame::SpawnZeb(const Symbol& id)
{
    // This check has to come before the queue is cleared, or a person already in the lot would
    // lose its running actions.
    if (m_Zebs.FindActive(id) != nullptr)
        return;
    ZebObject* zeb = m_Zebs.Get(id);
    if (zeb == nullptr)
        return;
    zeb->ClearActionQueue();
    const Symbol type = zeb->GetType();
    // Stays null without a world or a house. A non-null house therefore implies a world, which is
    // why the player's branch uses m_ZebWorld unchecked once it has a valid marker.
    const std::shared_ptr<House> house = m_ZebWorld ? m_ZebWorld->GetHouse() : nullptr;
    auto activate = [&](const PlacementPoint3& at, int32_t facing) {
        return CreateObject(type, at, facing, id, zeb->GetRecord(), true);
    };

    if (zeb->IsType(Symbol(OBJECT_INFANT))) {
        // A cot takes the infant when its benchtop spot is free of people and
        // the cot can be occupied: the nearest cot to its saved tile first.
        auto tryCot = [&](MapObject* cot) {
            const PlacementPoint3 spot = cot->GetBenchtopPosition(0);
            if (!IsTileFreeOfZebs(WorldToTile(spot)) || !cot->CanOccupy())
                return false;
            activate(spot, cot->GetFacing());
            return true;
        };
        const Symbol cotType(OBJECT_ABSTRACT_COT);
        const PlacementPoint3 saved = TileToWorld(zeb->GetRecord().GetPosition());
        // If the nearest cot is refused, the loop below meets it again and refuses it again, as
        // nothing has changed in between.
        if (MapObject* nearest = FindObjectByTypeNearest(cotType, saved, false); nearest != nullptr && tryCot(nearest))
            return;
        std::vector<MapObject*> cots;
        FindObjectsByType(cotType, cots);
        for (MapObject* cot : cots) {
            if (tryCot(cot))
                return;
        }
    } else if (zeb->IsType(Symbol(OBJECT_TODDLER))) {
        Symbol parent1;
        Symbol parent2;
        zeb->GetParents(parent1, parent2);
        // Parents are looked up among all people, so one who is not in the lot can still give its
        // point. The second parent counts just when the first id has no person, not when the first
        // parent lacks a walkable point.
        ZebObject* parent = m_Zebs.Get(parent1);
        if (parent == nullptr)
            parent = m_Zebs.Get(parent2);
        if (parent != nullptr) {
            const int point = parent->GetWalkableInterestPoint();
            if (point != -1) {
                activate(parent->GetInterestPoint(point), 0);
                return;
            }
        }
    } else if (zeb->IsPlayerZeb()) {
        // Without a house an empty record stands in, so the one validity check below covers both a
        // missing house and a missing marker.
        const ObjectRecord marker = house ? house->GetPlayerStartPos() : ObjectRecord();
        if (marker.IsValid()) {
            Tile tile = marker.GetPosition();
            ObjectRecord door;
            Tile doorTile;
            if (FindFrontDoor(m_ZebWorld->GetHouseRecord(), door, doorTile)) {
                // The door's facing is turned by -90 degrees to get the neighbouring tile. A door
                // at (6, 0) with rotation 0 faces +z, its side is -x, and the person stands at (5,
                // 0).
                const int side = Facing::RotationToFacing(
                    Facing::MultiplyRotations(Facing::FacingToRotation(door.GetFacingEnum()), kPlacementDoorSideRotation));
                tile = doorTile;
                tile.m_X += Facing::GetOffsetX(side);
                tile.m_Z += Facing::GetOffsetZ(side);
            }
            // A blocked door side is not replaced by the marker's own tile; the player goes on to
            // the first room. On success the facing is the marker's, even where the tile is the
            // door's.
            if (m_ZebWorld->IsWorldTileWalkable(tile)) {
                activate(TileToWorld(tile), marker.GetFacingEnum());
                return;
            }
        }
        if (house && !house->GetRooms().empty()) {
            CreateObjectInRoom(type, house->GetRooms().front(), id, zeb->GetRecord());
            return;
        }
    }

    // Visitor markers in a shuffled order, so that visitors spread over them.
    if (zeb->GetZebRecord() != nullptr && zeb->GetZebRecord()->IsHuman()) {
        std::vector<MapObject*> markers;
        FindObjectsByType(Symbol(OBJECT_STARTPOS_VISITOR), markers);
        // Starts at the second marker, so a list of none or one is left as it is without drawing a
        // random number.
        for (size_t i = 1; i < markers.size(); ++i)
            std::swap(markers[i], markers[static_cast<size_t>(Random::GetInt(0, static_cast<int>(i) + 1))]);
        const Symbol chairType(OBJECT_ABSTRACT_SIDE_CHAIR);
        for (MapObject* marker : markers) {
            // A chair has to be empty and is taken at its own position; another marker needs a
            // free interest point. Null means the marker was refused and the next one gets its
            // turn.
            const bool placed = marker->IsType(chairType) ? TrySpawnZebOnChair(zeb, marker) != nullptr
                                                          : TrySpawnZebOnObject(zeb, marker) != nullptr;
            if (placed)
                return;
        }
    }

    if (house && !house->GetRooms().empty()) {
        CreateObjectInRoom(type, house->GetRooms().front(), id, zeb->GetRecord());
        return;
    }
    // The last resort goes through the loader, with false for loading in the background, so the
    // load happens within this call.
    if (MapObject* town = FindRandomObjectByType(Symbol(OBJECT_TOWN)))
        ZebLoader::GetInstance()->LoadZebOnObjectInterestPoint(id, town, nullptr, false);
}

// Returns the person it was given, as a sign that the chair was accepted, or null when an argument
// is missing or somebody occupies the chair.
ZebObject* SceneGame::TrySpawnZebOnChair(ZebObject* zeb, MapObject* chair)
{
    if (zeb == nullptr || chair == nullptr || chair->GetOccupantCount() != 0)
        return nullptr;
    ZebLoader::GetInstance()->LoadZeb(zeb->GetID(), chair->GetPos(), 0, nullptr, false);
    return zeb;
}

// Takes the first interest point, in index order, that is both walkable and free of people. The
// new object turns as that point does. Null tells SpawnZeb to try the next marker.
MapObject* SceneGame::TrySpawnZebOnObject(ZebObject* zeb, MapObject* object)
{
    if (zeb == nullptr || object == nullptr || m_ZebWorld == nullptr)
        return nullptr;
    for (int index = 0; index < object->GetInterestPointCount(); ++index) {
        const PlacementPoint3 point = object->GetInterestPoint(index);
        if (!m_ZebWorld->IsWorldPointWalkable(point) || !IsTileFreeOfZebs(WorldToTile(point)))
            continue;
        return CreateObject(zeb->GetType(), point, object->GetInterestPointFacing(index), zeb->GetID(), ObjectRecord(),
                            true);
    }
    return nullptr;
}

// A save that is valid for the current house is resumed where it was; any other save leads to a
// normal spawn. On the town map neither happens.
void SceneGame::RestoreZeb(const Symbol& id)
{
    ZebObject* zeb = m_Zebs.Get(id);
    if (zeb == nullptr || m_WorldMode == kWorldTownMap)
        return;
    const Symbol house = m_ZebWorld ? m_ZebWorld->GetHouseID() : Symbol();
    if (!zeb->IsPersistenceValid(house)) {
        SpawnZeb(id);
        return;
    }
    // The models are loaded in the calling thread so that they are there when RestoreZeb resumes
    // the saved state; the person joins the active people after that.
    AddObject(zeb, true);
    zeb->LoadZebModelsInCallingThread();
    zeb->RestoreZeb();
    AddToActiveZebs(zeb);
}

// Does nothing for a person already in the scene or whose recorded location is another place. Only
// kSpawnInBackground defers the load; another value loads at once.
void SceneGame::SpawnZebIfInCurrentScene(ZebObject* zeb, int thread)
{
    if (zeb == nullptr || zeb->m_InScene || zeb->GetZebRecord() == nullptr || m_ZebWorld == nullptr)
        return;
    if (zeb->GetZebRecord()->GetMapLocation() != m_ZebWorld->GetHouseID())
        return;
    // Measuring from the origin fixes which town object is used, where SpawnZeb picks one at
    // random. It is also preferred here to cots, markers and rooms.
    if (MapObject* town = FindObjectByTypeNearest(Symbol(OBJECT_TOWN), PlacementPoint3(0.0f, 0.0f, 0.0f), false)) {
        ZebLoader::GetInstance()->LoadZebOnObjectInterestPoint(zeb->GetID(), town, nullptr,
                                                               thread == kSpawnInBackground);
        return;
    }
    // The thread choice plays no part on this path.
    SpawnZeb(zeb->GetID());
}

void SceneGame::CallOver(const Symbol& id)
{
    ZebObject* zeb = m_Zebs.Get(id);
    if (zeb == nullptr)
        return;
    // The location is written before the load, so the person already belongs to this place while
    // its loading is pending.
    if (ZebRecord* record = zeb->GetZebRecord())
        record->SetMapLocation(m_Location);
    const std::shared_ptr<House> house = m_ZebWorld ? m_ZebWorld->GetHouse() : nullptr;
    MapObject* exit = house ? house->GetExit() : nullptr;
    // Without an exit, SpawnZeb clears the queue itself, and control stays with the current
    // player.
    if (exit == nullptr) {
        SpawnZeb(id);
        return;
    }
    zeb->ClearActionQueue();
    // The load runs in the background and control passes when it is done. The callback holds its
    // own copy of the id, since the caller's reference may be gone by then; the scene must still
    // exist.
    ZebLoader::GetInstance()->LoadZebOnObjectInterestPoint(id, exit, [this, id] { SwitchPlayer(id, true); }, true);
}

} // namespace qf::app
