// The house's people, the player's start marker, its exits and the bounds of
// its rooms.
#include "house/live/House.h"

#include "game/ISceneGame.h"
#include "game/Random.h"
#include "house/live/HouseFootPathMesh.h"
#include "house/live/Room.h"
#include "people/IZebObject.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <cstdint>

namespace qf::app {

namespace {

// The facings the exits are made with: along the footpath, and the one
// fallback exit.
constexpr int32_t kPeopleFootPathExitFacing = 3;
constexpr int32_t kPeopleFallbackExitFacing = 1;

// Whether the person is of the type: the live object's own type when it
// shows one, else the type its record names.
bool PeopleZebIsType(const IZebObject& zeb, const Symbol& type)
{
    if (const IMapObject* object = zeb.GetPersonObject()) {
        if (const IObjectType* own = object->GetObjectType())
            return own->IsType(type);
    }
    const ZebRecord* record = zeb.GetZebRecord();
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    const ObjectType* recorded = record && factory ? factory->GetObjectType(record->GetObjectType()) : nullptr;
    return recorded && recorded->IsType(type);
}

// A person the player can take control of: one of the people, not a pet.
bool PeopleZebIsControllable(const IZebObject& zeb)
{
    return PeopleZebIsType(zeb, SYMBOL_OBJECT_ABSTRACT_ZEB);
}

Symbol PeopleZebId(const IZebObject* zeb)
{
    const ZebRecord* record = zeb ? zeb->GetZebRecord() : nullptr;
    return record ? record->GetID() : Symbol();
}

} // namespace

void House::SpawnExitObject()
{
    m_Exits.clear();
    IPlacedObjectScene* objects = IPlacedObjectScene::GetCurrent();
    const Symbol town(SYMBOL_OBJECT_TOWN);
    ISceneGame* scene = GetScene();
    const auto create = [this, &town, scene](const Tile& tile, int32_t facing) {
        if (!scene)
            return;
        if (MapObject* exit = scene->CreateObjectOnWorldTile(town, tile, facing, Symbol(), ObjectRecord(), true))
            m_Exits.push_back(exit);
    };

    if (m_Record && m_Record->FootpathRequired()) {
        // Exits on the free tiles of the block around the footpath's end; a
        // footpath that reports no end makes none there.
        Tile end = Tile::NotSet;
        if (m_FootPath && m_FootPath->GetDestination(m_Record, end) && end.IsSet()) {
            for (int32_t dx = -1; dx <= 1; ++dx) {
                for (int32_t dz = -1; dz <= 1; ++dz) {
                    const int64_t x = int64_t(end.m_X) + dx;
                    const int64_t z = int64_t(end.m_Z) + dz;
                    if (x < INT32_MIN || x > INT32_MAX || z < INT32_MIN || z > INT32_MAX)
                        continue;
                    const Tile tile(int32_t(x), int32_t(z), end.m_Floor);
                    if (!objects || !objects->GetObjectAt(tile, false))
                        create(tile, kPeopleFootPathExitFacing);
                }
            }
        }
    } else if (objects) {
        std::vector<MapObject*> towns;
        objects->FindObjectsByType(town, towns);
        for (MapObject* exit : towns)
            if (exit)
                m_Exits.push_back(exit);
    }
    if (m_Exits.empty())
        create(Tile::Zero, kPeopleFallbackExitFacing);
}

MapObject* House::GetExit() const
{
    if (m_Exits.empty())
        return nullptr;
    return m_Exits[size_t(Random::GetInt(0, int(m_Exits.size())))];
}

Tile House::GetTilePositionOfExit() const
{
    if (m_Exits.empty())
        return Tile::NotSet;
    const MapObject* exit = m_Exits[size_t(Random::GetInt(0, int(m_Exits.size())))];
    return exit ? WorldToTile(exit->GetPos()) : Tile::NotSet;
}

Footprint House::GetBoundsOfRooms() const
{
    constexpr int32_t kNotSet = 2147483647;
    Footprint bounds(kNotSet, kNotSet, kNotSet, 0, 0);
    for (const RoomPointer& room : m_Rooms) {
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
        bounds.ResetRect(BaseRectangle<int>{int32_t(x), int32_t(z), int32_t(std::min<int64_t>(right - x, kNotSet)),
                                            int32_t(std::min<int64_t>(bottom - z, kNotSet))});
    }
    return bounds;
}

ObjectRecord House::GetPlayerStartPos() const
{
    if (!m_Record)
        return ObjectRecord();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const std::shared_ptr<ZebRecord> player = save ? save->GetZebRecord(save->GetPlayerZeb()) : nullptr;
    const bool atHome = player && player->GetHome() == GetID();
    return m_Record->GetFirstObjectRecord(atHome ? SYMBOL_OBJECT_STARTPOS_ATHOME : SYMBOL_OBJECT_STARTPOS_VISITOR);
}

void House::CreateInitialNPCs()
{
    ISceneGame* scene = GetScene();
    if (!scene)
        return;
    const Symbol here = GetID();
    IZebObject* player = scene->GetPlayerZeb();
    const ZebRecord* playerRecord = player ? player->GetZebRecord() : nullptr;
    const Symbol playerId = PeopleZebId(player);
    bool needPlayer = !(playerRecord && playerRecord->GetMapLocation() == here);
    IPlacedObjectScene* objects = IPlacedObjectScene::GetCurrent();

    // A developer test house's driver puts its own people in instead.
    if (!scene->SpawnLocationZebs()) {
        const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
        const SaveGame::ZebIdList ids = save ? save->GetZebIds() : SaveGame::ZebIdList();
        const auto locatedHere = [&here](const IZebObject& zeb) {
            const ZebRecord* record = zeb.GetZebRecord();
            return record && record->GetMapLocation() == here;
        };
        bool playerIsHere = false;
        // The adults first; the first of them who lives here and can be
        // controlled becomes the player when the scene needs one.
        for (const Symbol& id : ids) {
            IZebObject* zeb = scene->GetZeb(id);
            if (!zeb)
                continue;
            const bool isHere = locatedHere(*zeb);
            if (isHere && player && PeopleZebId(zeb) == playerId)
                playerIsHere = true;
            if (!isHere || zeb->IsActive() || PeopleZebIsType(*zeb, SYMBOL_OBJECT_ABSTRACT_CHILD))
                continue;
            scene->RestoreZeb(id);
            const ZebRecord* record = zeb->GetZebRecord();
            if (needPlayer && zeb->IsActive() && record && record->GetHome() == here &&
                PeopleZebIsControllable(*zeb)) {
                if (objects)
                    objects->SetPlayer(id);
                needPlayer = false;
            }
        }
        // Then the children.
        for (const Symbol& id : ids) {
            IZebObject* zeb = scene->GetZeb(id);
            if (zeb && locatedHere(*zeb) && !zeb->IsActive() && PeopleZebIsType(*zeb, SYMBOL_OBJECT_ABSTRACT_CHILD))
                scene->RestoreZeb(id);
        }
        // A player who was here already stays the player, made active again.
        if (player && playerIsHere) {
            if (objects)
                objects->SetPlayer(playerId);
            needPlayer = true;
        }
    }
    if (needPlayer)
        scene->MakeActiveZebPlayer();
    RefreshRoomLighting();
}

} // namespace qf::app
