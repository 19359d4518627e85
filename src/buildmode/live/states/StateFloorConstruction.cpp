// The storey tool: add and remove handles on the top storey's outer walls,
// and the storey's sale.
#include "buildmode/live/states/StateFloorConstruction.h"

#include "buildmode/ConstructionPricingData.h"
#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeArcTool.h"
#include "buildmode/live/BuildModeMesh.h"
#include "buildmode/live/HouseEditFootprint.h"
#include "buildmode/live/actions/ActionRemoveFloor.h"
#include "buildmode/live/states/StateAddFloor.h"
#include "buildmode/live/states/StateConstruction.h"
#include "house/live/House.h"
#include "house/live/RoomWall.h"
#include "sound/GameSoundManager.h"
#include "world/live/ZebWorld.h"

namespace qf::app {

// Puts handles on the top storey's exterior walls and turns a tap on one into an addition or a
// sale. A press has to pass IsExistingRegion, which clears m_SelectedKind, then OnMeshSelected,
// which sets it from the kinds stored by DoCreateMeshes, and last OnRegionSelected, which acts on
// it. An add handle pushes StateAddFloor; a remove handle triggers the arc tool, whose sale is
// carried out by OnArcToolSell.
StateFloorConstruction::StateFloorConstruction(BuildMode* buildMode) : StateConstructionBase(buildMode, "", false) {}

StateFloorConstruction::~StateFloorConstruction() = default;

void StateFloorConstruction::DoCreateMeshes()
{
    if (m_BuildMode)
        m_BuildMode->SetFloorSelect(BuildMode::kFloorSelectTop);
    m_FloorMeshes.clear();
    const std::shared_ptr<House> house = m_BuildMode ? m_BuildMode->GetHouse() : nullptr;
    if (!house || !m_World)
        return;
    const int32_t top = m_World->GetTopFloor();
    // Asks about the storey above: with top at 1 that is storey 2. With top at 0 a wall gets at
    // most an add handle; from 1 up it can carry both kinds.
    const bool canAdd = ConstructionPricingData::Get().IsFloorBuildable(top + 1);
    const auto add = [this](std::shared_ptr<BuildModeMesh> handle, int32_t kind) {
        if (!handle)
            return;
        // The key is taken before the move empties the pointer; m_Meshes keeps the handle alive,
        // while the map only compares its address.
        m_FloorMeshes[handle.get()] = kind;
        m_Meshes.push_back(std::move(handle));
    };
    for (const std::shared_ptr<RoomWall>& wall : house->GetWalls()) {
        if (!wall || !wall->IsExterior() || wall->GetFloor() != top)
            continue;
        if (canAdd)
            add(BuildModeMesh::CreateAddFloorWallMesh(wall), kHandleAdd);
        if (top >= 1)
            add(BuildModeMesh::CreateDeleteFloorWallMesh(wall), kHandleRemove);
    }
}

Vectormath::Aos::Point3 StateFloorConstruction::TopStoreyCentre(const House& house, int32_t top)
{
    Footprint bounds = house.GetBoundsOfRooms();
    // Keeps the ground extent of the rooms but cuts the height to one storey, so with top at 2 the
    // centre lies in storey 2, not halfway up the house.
    bounds.m_Floor = top;
    bounds.m_FloorCount = 1;
    return bounds.GetCenterInWorldSpace();
}

int32_t StateFloorConstruction::GetHandleKind(const BuildModeMesh* mesh) const
{
    const auto found = m_FloorMeshes.find(mesh);
    return found != m_FloorMeshes.end() ? found->second : kHandleNone;
}

bool StateFloorConstruction::IsExistingRegion(const Tile& tile) const
{
    (void)tile;
    // Forgets the previous press, so a tap that hits no handle reaches OnRegionSelected with
    // kHandleNone and does nothing.
    m_SelectedKind = kHandleNone;
    return true;
}

void StateFloorConstruction::OnMeshSelected(const std::shared_ptr<BuildModeMesh>& mesh)
{
    m_SelectedKind = GetHandleKind(mesh.get());
}

void StateFloorConstruction::OnRegionSelected(const Tile& tile)
{
    (void)tile;
    if (m_SelectedKind == kHandleRemove)
        TriggerArcTool();
    else if (m_SelectedKind == kHandleAdd && m_BuildMode)
        m_BuildMode->PushState(new StateAddFloor(m_BuildMode));
    // Cleared only after TriggerArcTool, because OnCreateArcTool sets the sale target only while
    // the kind is still kHandleRemove.
    m_SelectedKind = kHandleNone;
}

void StateFloorConstruction::OnCreateArcTool()
{
    const std::shared_ptr<House> house = m_BuildMode ? m_BuildMode->GetHouse() : nullptr;
    if (m_SelectedKind == kHandleRemove && m_ArcTool && house && m_World) {
        BuildModeArcTool::HouseTarget target;
        target.m_Position = TopStoreyCentre(*house, m_World->GetTopFloor());
        // A storey is not refunded.
        target.m_Cost = CurrencyValue::Free;
        // This callback and the one for the reason capture the state, so it must outlive their
        // use; each call judges a new removal edit, so the answer follows changes in the house.
        target.m_CanSell = [this] { return CanSellFloor(); };
        target.m_SellTitle = Symbol("STRING_FLOOR_DELETE_TITLE");
        target.m_SellText = Symbol("STRING_FLOOR_DELETE");
        target.m_CantSellReason = [this] { return CantSellReason(); };
        m_ArcTool->SetHouseTarget(target, false, false);
    }
    DestroyMeshes();
    if (m_BuildMode)
        m_BuildMode->SetFloorSelect(BuildMode::kFloorSelectTop);
}

void StateFloorConstruction::OnArcToolSell()
{
    if (m_World)
        PushAction(new ActionRemoveFloor(m_BuildMode, m_World->GetTopFloor()));
    if (m_BuildMode)
        m_BuildMode->SetFloorSelect(BuildMode::kFloorSelectTop);
    sound::GameSoundManager::GetInstance().PlaySound(Symbol("SOUND_UI_BUILDBUY_FLOORREMOVE"),
                                                     Vectormath::Aos::Point3(0.0f, 0.0f, 0.0f));
}

HouseEditFootprint StateFloorConstruction::RemovalEdit() const
{
    HouseEditFootprint edit;
    // CanSellFloor reads m_Valid straight after this call, with no Validate between; without a
    // world the edit is for storey 0.
    edit.DeleteFloorFootprint(m_World ? m_World->GetTopFloor() : 0);
    return edit;
}

bool StateFloorConstruction::CanSellFloor() const
{
    return RemovalEdit().m_Valid;
}

Symbol StateFloorConstruction::CantSellReason() const
{
    return StateConstruction::SaleRefusal(RemovalEdit(), "STRING_CANT_SELL_FLOOR_ZEB_PRESENT",
                                          "STRING_CANT_SELL_FLOOR_OBJECT_IN_USE",
                                          "STRING_MSG_BUILD_ERROR_OBJECT_IN_USE");
}

} // namespace qf::app
