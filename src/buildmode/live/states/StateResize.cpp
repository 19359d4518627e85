// A wall of the rooms dragged, its rooms previewed, moved and offered to the
// arc tool.
#include "buildmode/live/states/StateResize.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeArcTool.h"
#include "buildmode/live/BuildModeMesh.h"
#include "buildmode/live/actions/ActionResizeRoom.h"
#include "buildmode/live/states/StateConstruction.h"
#include "house/live/Room.h"
#include "house/live/RoomWall.h"
#include "sound/GameSoundManager.h"
#include "symbols/SymbolConstants.h"
#include "world/live/ZebWorld.h"

namespace qf::app {
namespace {

Tile ResizeStartTile(const std::shared_ptr<RoomWall>& wall)
{
    return wall ? wall->GetFrom() : Tile::NotSet;
}

// A wall running along z moves along x.
bool ResizeAlongX(const std::shared_ptr<RoomWall>& wall)
{
    return wall && wall->Direction().getZ() != 0.0f;
}

} // namespace

StateResize::StateResize(BuildMode* buildMode, const std::shared_ptr<RoomWall>& wall)
    : StateResizeConstruction(buildMode, "", ResizeStartTile(wall), ResizeAlongX(wall)), m_Wall(wall)
{
}

StateResize::~StateResize() = default;

void StateResize::BeginResize()
{
    if (!m_Wall)
        return;
    for (int side = 0; side < 2; ++side) {
        m_Rooms[side] = m_Wall->GetRoom(side);
        if (!m_Rooms[side])
            continue;
        m_Footprints[side] = m_Rooms[side]->GetFootprint();
        m_Meshes[side] = BuildModeMesh::CreateRoomMesh(m_Footprints[side], true, false, false);
    }
    const int p = m_Rooms[0] ? 0 : 1;
    const int q = 1 - p;
    if (!m_Rooms[p])
        return;
    // Which side of the primary room the wall is, by where it was grabbed:
    // before the room's middle it is the room's low side, else its high
    // side; the room beyond has it on the other side.
    const Footprint& primary = m_Rooms[p]->GetFootprint();
    const bool low = m_DragAlongX ? m_StartTile.m_X < primary.m_X + primary.m_Width / 2
                                  : m_StartTile.m_Z < primary.m_Z + primary.m_Depth / 2;
    const DRAG_WALL lowSide = m_DragAlongX ? DRAG_WALL_LOW_X : DRAG_WALL_LOW_Z;
    const DRAG_WALL highSide = m_DragAlongX ? DRAG_WALL_HIGH_X : DRAG_WALL_HIGH_Z;
    m_DragWalls[p] = low ? lowSide : highSide;
    m_DragWalls[q] = low ? highSide : lowSide;
}

void StateResize::OnUpdateResize()
{
    for (int side = 0; side < 2; ++side)
        if (m_Rooms[side])
            m_Footprints[side] = GetNewFootprint(m_DragWalls[side], m_Rooms[side]->GetFootprint());
    HouseEditFootprint edit;
    edit.ResizeRoomFootprint(m_Wall, m_Footprints);
    SetFootprint(edit);
}

void StateResize::UpdateMeshes()
{
    const bool valid = HasValidFootprint();
    for (int side = 0; side < 2; ++side)
        if (m_Rooms[side])
            m_Meshes[side] = BuildModeMesh::CreateRoomMesh(m_Footprints[side], valid, false, false);
}

void StateResize::ClearMeshes()
{
    m_Meshes[0].reset();
    m_Meshes[1].reset();
}

void StateResize::SetMeshAlpha(float alpha)
{
    for (const std::unique_ptr<BuildModeMesh>& mesh : m_Meshes)
        if (mesh)
            mesh->SetAlpha(alpha);
}

void StateResize::OnEndResize()
{
    PushAction(new ActionResizeRoom(m_BuildMode, m_Footprint, m_OffsetX, m_OffsetZ));
    sound::GameSoundManager::GetInstance().PlaySound(SYMBOL_SOUND_UI_BUILDBUY_MOVEWALL,
                                                     TileToWorld(m_StartTile));
}

void StateResize::SetArcToolTarget()
{
    // The resize re-added the edited rooms: the last one is targeted.
    StateConstruction::TargetLastRoom(m_BuildMode, m_ArcTool.get(), &BuildModeArcTool::CheckGoalsRoomTarget);
}

} // namespace qf::app
