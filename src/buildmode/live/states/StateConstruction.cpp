// The room tool: handles on movable walls, the plan below, new rooms, wall
// drags and room sales.
#include "buildmode/live/states/StateConstruction.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeArcTool.h"
#include "buildmode/live/BuildModeMesh.h"
#include "buildmode/live/HouseEditFootprint.h"
#include "buildmode/live/actions/ActionRemoveRoom.h"
#include "buildmode/live/states/StateAddRoom.h"
#include "buildmode/live/states/StateResize.h"
#include "house/live/House.h"
#include "house/live/Room.h"
#include "house/live/RoomCorner.h"
#include "house/live/RoomWall.h"
#include "store/Price.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

namespace qf::app {

// Turns the base state's three events into room edits. DoCreateMeshes puts one handle per movable
// wall into the base's m_Meshes and remembers in m_WallMeshes which wall it stands for; a pressed
// handle is looked up there and its wall goes to StateResize. A press also runs IsExistingRegion,
// which leaves the room under the finger in m_SelectedRoom. A tap then opens the arc tool, and its
// target, the sale check, the refusal reason and the sale itself read that member, so the query
// has to come first.
StateConstruction::StateConstruction(BuildMode* buildMode) : StateConstructionBase(buildMode, "", true) {}

StateConstruction::~StateConstruction() = default;

// Sides without a room are skipped, so a wall with no room at all would pass; DoCreateMeshes drops
// such walls before asking. With a room on a side, a null corner at either end fails the wall.
bool StateConstruction::HasOrdinaryCorners(const std::shared_ptr<RoomWall>& wall)
{
    const std::shared_ptr<RoomCorner>& from = wall->GetFromCorner();
    const std::shared_ptr<RoomCorner>& to = wall->GetToCorner();
    for (int side = 0; side < 2; ++side) {
        if (!wall->GetRoom(side))
            continue;
        const RoomWallFace face = wall->GetFace(side);
        if (!from || !to || from->GetCornerType(face) != RoomCorner::CORNER_INNER ||
            to->GetCornerType(face) != RoomCorner::CORNER_INNER)
            return false;
    }
    return true;
}

void StateConstruction::DoCreateMeshes()
{
    if (m_BuildMode)
        m_BuildMode->SetFloorSelect(BuildMode::kFloorSelectEnabled);
    // CreateMeshes has already emptied m_Meshes, but these two containers are this class's own;
    // old entries would keep their walls and previews alive.
    m_WallMeshes.clear();
    m_FloorPlanMeshes.clear();
    const std::shared_ptr<House> house = m_BuildMode ? m_BuildMode->GetHouse() : nullptr;
    if (!house || !m_World)
        return;
    const int32_t viewed = m_World->GetCurrentFloor();
    for (const std::shared_ptr<RoomWall>& wall : house->GetWalls()) {
        if (!wall || (!wall->GetRoom(0) && !wall->GetRoom(1)))
            continue;
        if (wall->GetFloor() == viewed) {
            if (!HasOrdinaryCorners(wall))
                continue;
            std::shared_ptr<BuildModeMesh> handle = BuildModeMesh::CreateWallMesh(wall);
            if (!handle)
                continue;
            // The key has to be read before the move below empties the pointer.
            m_WallMeshes[handle.get()] = wall;
            m_Meshes.push_back(std::move(handle));
        } else if (int64_t(wall->GetFloor()) + 1 == viewed) {
            // With storey 2 viewed, a wall on storey 1 gets a plan (1 + 1 == 2) and one on storey
            // 0 gets nothing. Plans stay out of m_Meshes, so they are neither picked nor given
            // markers.
            if (std::shared_ptr<BuildModeMesh> plan = BuildModeMesh::CreateFloorPlanMesh(wall, 1))
                m_FloorPlanMeshes.push_back(std::move(plan));
        }
    }
}

// Compares addresses without reading through the pointer, so a null or outdated mesh is harmless.
std::shared_ptr<RoomWall> StateConstruction::GetHandleWall(const BuildModeMesh* mesh) const
{
    const auto found = m_WallMeshes.find(mesh);
    return found != m_WallMeshes.end() ? found->second : nullptr;
}

// Also selects: a press on free ground resets m_SelectedRoom to null.
bool StateConstruction::IsExistingRegion(const Tile& tile) const
{
    m_SelectedRoom = m_World ? m_World->GetRoomAt(tile) : nullptr;
    return m_SelectedRoom != nullptr;
}

void StateConstruction::OnRegionSelected(const Tile& tile)
{
    (void)tile;
    TriggerArcTool();
}

void StateConstruction::OnAddRegion(const Tile& tile)
{
    if (m_BuildMode)
        m_BuildMode->PushState(new StateAddRoom(m_BuildMode, tile));
}

void StateConstruction::OnMeshSelected(const std::shared_ptr<BuildModeMesh>& mesh)
{
    const std::shared_ptr<RoomWall> wall = GetHandleWall(mesh.get());
    if (wall && m_BuildMode)
        m_BuildMode->PushState(new StateResize(m_BuildMode, wall));
}

// The handles go while the tool is open; the base builds them again on cancel or confirm.
void StateConstruction::OnCreateArcTool()
{
    DestroyMeshes();
    if (!m_ArcTool || !m_SelectedRoom)
        return;
    BuildModeArcTool::HouseTarget target;
    target.m_Position = m_SelectedRoom->GetCentreInWorldSpace();
    target.m_Cost = m_SelectedRoom->GetPrice().GetConstructionRefund();
    // Captures this, so the state must outlive the target; the sale is judged at each call, not
    // when the tool opens.
    target.m_CanSell = [this] { return CanSellRoom(); };
    target.m_SellTitle = Symbol("STRING_ROOM_DELETE_TITLE");
    target.m_SellText = Symbol("STRING_ROOM_DELETE");
    target.m_CantSellReason = [this] { return CantSellReason(); };
    m_ArcTool->SetHouseTarget(target, false, false);
}

void StateConstruction::OnArcToolSell()
{
    if (m_SelectedRoom)
        PushAction(new ActionRemoveRoom(m_BuildMode, m_SelectedRoom));
}

void StateConstruction::TargetLastRoom(BuildMode* buildMode, BuildModeArcTool* tool, RoomGoalCheck checkGoals)
{
    const std::shared_ptr<House> house = buildMode ? buildMode->GetHouse() : nullptr;
    if (!tool || !house || house->GetRooms().empty())
        return;
    const std::shared_ptr<Room> room = house->GetRooms().back();
    BuildModeArcTool::HouseTarget target;
    target.m_Position = room->GetCentreInWorldSpace();
    // Holds the room by shared_ptr, so it outlives its removal from the house. checkGoals is
    // called unchecked and must not be null.
    target.m_CheckGoals = [room, checkGoals](const BuildModeArcTool::HouseTarget& t) { checkGoals(t, room.get()); };
    tool->SetHouseTarget(target, true, true);
}

HouseEditFootprint StateConstruction::RemovalEdit() const
{
    HouseEditFootprint edit;
    edit.DeleteRoomFootprint(m_SelectedRoom);
    return edit;
}

bool StateConstruction::CanSellRoom() const
{
    return RemovalEdit().m_Valid;
}

// The order counts: occupied tiles name a person even without an object, and the null test must
// precede the flag test, which reads the object.
Symbol StateConstruction::SaleRefusal(const HouseEditFootprint& edit, const char* person, const char* object,
                                      const char* neither)
{
    if (edit.m_Valid)
        return Symbol();
    if (edit.m_TileCheck == HouseEditFootprint::TILES_OCCUPIED)
        return Symbol(person);
    if (edit.m_InvalidatingObject == nullptr)
        return Symbol(neither);
    if (edit.m_InvalidatingObject->HasObjectFlag(MapObject::ObjectZeb))
        return Symbol(person);
    return Symbol(object);
}

Symbol StateConstruction::CantSellReason() const
{
    return SaleRefusal(RemovalEdit(), "STRING_CANT_SELL_ROOM_ZEB_PRESENT", "STRING_CANT_SELL_ROOM_OBJECT_IN_USE",
                       "STRING_CANT_SELL_ROOM_LOAD_BEARING");
}

} // namespace qf::app
