// The live world: the houses of the town, the attribute grid and its
// storeys.
#include "world/live/ZebWorld.h"

#include "game/CameraAlignedGroup.h"
#include "house/live/House.h"
#include "house/live/MeshCompactor.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/World.h"
#include "world/model/AnimPlayer3D.h"
#include "house/live/Pool.h"
#include "house/live/Room.h"
#include "savegame/HouseRecord.h"
#include "savegame/SaveGame.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/World.h"
#include "qf/scene2dnew/BackgroundLayer.h"
#include "vectormath/Matrix4.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/Pathfinding.h"
#include "world/live/TownmapRoadHelper.h"
#include "worldview/ui/gamecamera/Camera.h"

#include <algorithm>
#include <cmath>

namespace qf::app {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

namespace {

// The fixed camera that camera-facing parts turn to until the scene gives
// the world its game camera.
const Point3 kZebWorldCameraEye(0.0f, 640.0f, 640.0f);
// Seen from the eye at (0, 640, 640) this makes a view along -z, tilted down by 45 degrees.
const Point3 kZebWorldCameraTarget(0.0f, 0.0f, 0.0f);

Matrix4 ZebWorldCameraToWorld()
{
    // lookAt yields the world-to-camera matrix, so it is inverted here. orthoInverse is enough
    // because that matrix holds only a rotation and a translation, and the result carries the eye
    // in its last column.
    return orthoInverse(Matrix4::lookAt(kZebWorldCameraEye, kZebWorldCameraTarget, Vector3(0.0f, 1.0f, 0.0f)));
}

} // namespace

// Both helpers receive this while the world is still under construction, when members declared
// after them do not exist yet.
ZebWorld::ZebWorld()
    : m_Pathfinding(std::make_unique<Pathfinding>(this)), m_RoadHelper(std::make_unique<TownmapRoadHelper>(this))
{
}

// ---- Houses ---------------------------------------------------------------

Symbol ZebWorld::GetHouseID() const
{
    // Without a house the world reports the id TOWN, so callers get a usable id on the town map
    // too.
    return m_House ? m_House->GetID() : Symbol("TOWN");
}

std::shared_ptr<HouseRecord> ZebWorld::GetHouseRecord() const
{
    return m_House ? m_House->GetRecord() : nullptr;
}

// Ids stay unique: a second house with a known id replaces the entry in its place instead of being
// appended.
void ZebWorld::AddTownHouse(const TownHouse& house)
{
    for (TownHouse& entry : m_TownHouses) {
        if (entry.m_HouseID == house.m_HouseID) {
            entry = house;
            return;
        }
    }
    m_TownHouses.push_back(house);
}

// The pointer refers into m_TownHouses, so it should not be kept across a call to AddTownHouse. An
// unknown id gives null.
const ZebWorld::TownHouse* ZebWorld::FindTownHouse(const Symbol& houseID) const
{
    for (const TownHouse& entry : m_TownHouses) {
        if (entry.m_HouseID == houseID)
            return &entry;
    }
    return nullptr;
}

Symbol ZebWorld::GetHouseForObject(const Symbol& type) const
{
    // The empty type names no building, even where a house lacks one.
    if (type == Symbol())
        return Symbol();
    for (const TownHouse& entry : m_TownHouses) {
        if (entry.m_MacroObjectType == type)
            return entry.m_HouseID;
    }
    // The town's houses stand for their buildings through their records in
    // the save; the entries above are the houses that tests and tools lay out.
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // Reached only when no entry matched. With no current save, or no record for the type, the
    // result is the empty symbol.
    const std::shared_ptr<HouseRecord> record = save ? save->GetHouses().GetHouseRecordWithTownObjectType(type) : nullptr;
    return record ? record->GetID() : Symbol();
}

Symbol ZebWorld::GetHouseMacroObject(const Symbol& houseID) const
{
    // An entry found here decides the answer even if its type is empty; the save is asked only for
    // ids without an entry.
    if (const TownHouse* entry = FindTownHouse(houseID))
        return entry->m_MacroObjectType;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const std::shared_ptr<HouseRecord> record = save ? save->GetHouseRecord(houseID) : nullptr;
    return record ? record->GetTownObjectType() : Symbol();
}

// ---- Attribute grid -------------------------------------------------------

bool ZebWorld::IsWorldTileWalkable(const Tile& tile) const
{
    const uint32_t bits = GetAttribute(tile);
    // The mask blocks a tile only when all its bits are set together, while either of the other
    // two flags is enough alone.
    return (bits & kAttributeBlockedMask) != kAttributeBlockedMask && (bits & kAttributeBlocked) == 0 &&
           (bits & kAttributeWalkTap) == 0;
}

bool ZebWorld::IsWorldPointWalkable(const Point3& point) const
{
    return IsWorldTileWalkable(WorldToTile(point));
}

// ---- Storeys --------------------------------------------------------------

int32_t ZebWorld::GetTopFloor() const
{
    const std::shared_ptr<HouseRecord> record = GetHouseRecord();
    // The house's record takes precedence over the grid's layers. Two storeys give 1, and an empty
    // grid gives -1, which is raised to 0 so that the clamps below have a valid range.
    const int32_t storeys = record ? record->GetFloors() : int32_t(m_AttributeLayers.size());
    return std::max(storeys - 1, 0);
}

void ZebWorld::SetCurrentFloor(int32_t storey)
{
    const int32_t clamped = std::clamp(storey, 0, GetTopFloor());
    if (clamped == m_CurrentFloor)
        return;
    // The new storey is stored before PostFloorChange runs. Asking for the storey already shown
    // returns earlier, so neither the camera's target nor the follow-up work is touched.
    m_CurrentFloor = clamped;
    if (IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent())
        scene->SetCameraLookAt(nullptr);
    PostFloorChange();
}

// Clamps like SetCurrentFloor but leaves the scene's look-at target alone, so a storey change that
// comes from a position does not drop what the camera is following.
void ZebWorld::UpdateFloorFromPosition(const Vector3& position)
{
    const int32_t storey = std::clamp(WorldToFloor(position.getY()), 0, GetTopFloor());
    if (storey == m_CurrentFloor)
        return;
    m_CurrentFloor = storey;
    PostFloorChange();
}

Matrix4 ZebWorld::FixedCameraToWorld()
{
    return ZebWorldCameraToWorld();
}

} // namespace qf::app
