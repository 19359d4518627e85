// The world's town-map houses, storeys and lookups: houses painted onto and
// taken off the town grid, the camera following a storey change, the lot's
// bounds, outside doors, and the object records of the shown house.
#include "world/live/ZebWorld.h"

#include "buildmode/IBuildMode.h"
#include "house/live/House.h"
#include "house/live/HouseExternalMesh.h"
#include "qf/math/AABB.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectRecord.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "world/live/IPlacedObjectScene.h"
#include "worldgrid/Facing.h"
#include "worldview/ui/gamecamera/DollyController.h"

namespace qf::app {

namespace {

// The no-building bit a town house leaves on the map, and its walls.
constexpr int kZebWorldTownNoBuild = 0x100;
constexpr int kZebWorldTownWalls = 0x78;
// Build mode drives the camera in this state.
constexpr int kZebWorldBuildModeCamera = 2;
// Lot bounds: the lot's far corner in x and its near edge in z, in tiles.
constexpr int32_t kZebWorldLotEdge = 9;
constexpr int32_t kZebWorldDefaultLotTiles = 18;

} // namespace

// ---- Town-map houses --------------------------------------------------------

void ZebWorld::PrepareTownMapHouse(const std::shared_ptr<HouseRecord>& house, MapObject* object)
{
    (void)object;
    if (!house)
        return;
    PaintTownmapHouseAttributes(house, -1, kZebWorldTownNoBuild, false, true);
    PaintTownmapHouseAttributes(house, -1, kZebWorldTownWalls, false, false);
    std::shared_ptr<HouseExternalMesh>& mesh = m_TownHouseMeshes[house];
    if (mesh)
        mesh->HideMeshes(&m_MeshBatcher);
    mesh = std::make_shared<HouseExternalMesh>(house, &m_MeshBatcher);
}

void ZebWorld::RemoveTownHouse(const std::shared_ptr<HouseRecord>& house)
{
    const auto entry = m_TownHouseMeshes.find(house);
    if (entry == m_TownHouseMeshes.end())
        return;
    if (entry->second)
        entry->second->HideMeshes(&m_MeshBatcher);
    PaintTownmapHouseAttributes(house, ~kZebWorldTownWalls, 0, false, false);
    m_TownHouseMeshes.erase(entry);
}

std::shared_ptr<HouseExternalMesh> ZebWorld::GetExternalMeshForHouseRecord(
    const std::shared_ptr<HouseRecord>& house) const
{
    const auto entry = m_TownHouseMeshes.find(house);
    return entry != m_TownHouseMeshes.end() ? entry->second : nullptr;
}

// ---- Storeys ----------------------------------------------------------------

void ZebWorld::IncrementCurrentFloor()
{
    SetCurrentFloor(m_CurrentFloor + 1);
}

void ZebWorld::DecrementCurrentFloor()
{
    SetCurrentFloor(m_CurrentFloor - 1);
}

void ZebWorld::PostFloorChange()
{
    Vectormath::Aos::Point3 target(0.0f, FloorToWorldY(m_CurrentFloor), 0.0f);
    if (m_Dolly) {
        const math::AABB box = GetCurrentCameraBoundingBox();
        m_Dolly->SetBounds(Vectormath::Aos::Point3(box.m_Min), Vectormath::Aos::Point3(box.m_Max));
        target = m_Dolly->m_Target;
        target.setY(FloorToWorldY(m_CurrentFloor));
    }
    IBuildMode* buildMode = IBuildMode::GetCurrent();
    if (buildMode && buildMode->GetState() == kZebWorldBuildModeCamera) {
        buildMode->SetCameraTarget(target, false);
        buildMode->OnHouseFloorChanged();
    } else if (m_Dolly) {
        m_Dolly->ResetTargetPosition(target, false, false);
    }
    if (IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent())
        scene->IgnoreNextCameraNavigation();
}

// ---- Lookups ----------------------------------------------------------------

int32_t ZebWorld::GetObjectFootprintWidth(const Symbol& type) const
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    const ObjectType* objectType = factory ? factory->GetObjectType(type) : nullptr;
    return objectType ? objectType->m_FootprintWidth : 0;
}

int32_t ZebWorld::GetObjectFootprintHeight(const Symbol& type) const
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    const ObjectType* objectType = factory ? factory->GetObjectType(type) : nullptr;
    return objectType ? objectType->m_FootprintHeight : 0;
}

bool ZebWorld::IsExternalDoor(const std::shared_ptr<HouseRecord>& house, ObjectRecord door, Tile& outside)
{
    if (!house)
        return false;
    const Tile at = door.GetPosition();
    if (at.m_Floor != 0)
        return false;
    const int facing = door.GetFacingEnum();
    // A door facing along x opens to its neighbours in x.
    const bool alongX = facing == 0 || facing == 2;
    const Tile first = alongX ? Tile(at.m_X + 1, at.m_Z, 0) : Tile(at.m_X, at.m_Z + 1, 0);
    const Tile second = alongX ? Tile(at.m_X - 1, at.m_Z, 0) : Tile(at.m_X, at.m_Z - 1, 0);
    if (!house->GetRoomAt(at))
        outside = at;
    else if (!house->GetRoomAt(first))
        outside = first;
    else if (!house->GetRoomAt(second))
        outside = second;
    else
        return false;
    return true;
}

bool ZebWorld::IsPointInBounds(const Tile& tile) const
{
    if (const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent(); scene && scene->AreLotBoundsLifted())
        return true;
    int32_t width = kZebWorldDefaultLotTiles;
    int32_t height = kZebWorldDefaultLotTiles;
    if (const HouseRecord* record = m_House ? m_House->GetRecord().get() : nullptr) {
        // Revisions are unique in the process: another house, another record
        // or a record that took over another lot all read the size anew.
        if (record->GetLotSizeRevision() != m_LotSizeRevision) {
            m_LotWidth = record->GetLotWidth();
            m_LotHeight = record->GetLotHeight();
            m_LotSizeRevision = record->GetLotSizeRevision();
        }
        width = m_LotWidth;
        height = m_LotHeight;
    }
    // In 64 bits: lot sizes come from saves.
    const int64_t x = tile.m_X;
    const int64_t z = tile.m_Z;
    return int64_t(kZebWorldLotEdge) - width <= x && x <= kZebWorldLotEdge - 1 && -kZebWorldLotEdge <= z &&
           z < int64_t(height) - kZebWorldLotEdge;
}

ObjectRecord ZebWorld::AddObject(const Symbol& type, const Tile& tile, int facing)
{
    // The town map has no house record to add to.
    const std::shared_ptr<HouseRecord> record = GetHouseRecord();
    if (!record)
        return ObjectRecord();
    return record->AddObject(type, tile, Facing::FacingToRotation(facing));
}

ObjectRecord ZebWorld::AddObject(const Symbol& type, const Vectormath::Aos::Point3& position, int facing)
{
    return AddObject(type, WorldToTile(position), facing);
}

void ZebWorld::RemoveObject(ObjectRecord record)
{
    if (const std::shared_ptr<HouseRecord> house = GetHouseRecord())
        house->RemoveObject(record);
}

Symbol ZebWorld::GetCarForHouse(Symbol houseId) const
{
    if (houseId == Symbol())
        return Symbol();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const std::shared_ptr<HouseRecord> house = save ? save->GetHouseRecord(houseId) : nullptr;
    return house ? house->GetHouseCar() : Symbol();
}

} // namespace qf::app
