// A new room dragged out, added and offered to the arc tool.
#include "buildmode/live/states/StateAddRoom.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeArcTool.h"
#include "buildmode/live/BuildModeMesh.h"
#include "buildmode/live/actions/ActionAddRoom.h"
#include "buildmode/live/states/StateConstruction.h"
#include "sound/GameSoundManager.h"
#include "symbols/SymbolConstants.h"
#include "world/live/ZebWorld.h"

namespace qf::app {

// Lets the player drag out a room and adds it on release. The dragged rectangle yields both the
// footprint to be judged and the preview mesh, and the end of the drag pushes the action before
// opening the arc tool, whose target is the room added last.
StateAddRoom::StateAddRoom(BuildMode* buildMode, const Tile& start) : StateNewConstruction(buildMode, "", start) {}

StateAddRoom::~StateAddRoom() = default;

bool StateAddRoom::OnBeginCreate()
{
    constexpr uint32_t kNoNewRoom = BuildMode::kTileRoomFloor | BuildMode::kTilePoolWater | BuildMode::kTilePoolPaving;
    // The mask looks at the start tile alone; the rest of the rectangle is judged through the
    // footprint.
    return m_World != nullptr && (m_World->GetAttribute(m_StartTile) & kNoNewRoom) == 0;
}

void StateAddRoom::UpdateFootprint()
{
    HouseEditFootprint edit;
    edit.AddRoomFootprint(m_Rectangle);
    SetFootprint(edit);
}

void StateAddRoom::UpdateMeshes()
{
    // The preview takes its validity from the footprint, so that must be updated first or the mesh
    // shows the previous verdict.
    m_Mesh = BuildModeMesh::CreateRoomMesh(m_Rectangle, HasValidFootprint(), false, false);
}

void StateAddRoom::OnEndCreate()
{
    PushAction(new ActionAddRoom(m_BuildMode, m_Footprint));
    TriggerArcTool();
    sound::GameSoundManager::GetInstance().PlaySound(SYMBOL_SOUND_UI_BUILDBUY_MOVEWALL,
                                                     TileToWorld(m_StartTile));
}

void StateAddRoom::SetArcToolTarget()
{
    // The action has appended the new room.
    StateConstruction::TargetLastRoom(m_BuildMode, m_ArcTool.get(), &BuildModeArcTool::CheckGoalsAddRoomTarget);
}

} // namespace qf::app
