// A new pool dragged out, bought and offered to the arc tool.
#include "buildmode/live/states/StateAddPool.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeArcTool.h"
#include "buildmode/live/BuildModeMesh.h"
#include "buildmode/live/actions/ActionAddPool.h"
#include "house/live/House.h"
#include "house/live/Pool.h"
#include "sound/GameSoundManager.h"
#include "world/live/ZebWorld.h"

namespace qf::app {

// Lets the player drag out a pool and buys it on release. The start tile is checked first, the
// dragged rectangle then feeds both the footprint and the preview mesh, and the end of the drag
// pushes the action and opens the arc tool. The tool is aimed at the last pool in the house's
// list, so the action has to come before it.
StateAddPool::StateAddPool(BuildMode* buildMode, const Tile& start) : StateNewConstruction(buildMode, "", start) {}

StateAddPool::~StateAddPool() = default;

bool StateAddPool::OnBeginCreate()
{
    constexpr uint32_t kNoNewPool = BuildMode::kTileRoomFloor | BuildMode::kTilePoolWater | BuildMode::kTilePoolPaving;
    // A single one of the three flags on the start tile is enough to refuse, and so is a missing
    // world.
    return m_World != nullptr && (m_World->GetAttribute(m_StartTile) & kNoNewPool) == 0;
}

void StateAddPool::UpdateFootprint()
{
    // A fresh edit is built each time, so nothing from an earlier rectangle lingers in it.
    HouseEditFootprint edit;
    edit.AddPoolFootprint(m_Rectangle);
    SetFootprint(edit);
}

void StateAddPool::UpdateMeshes()
{
    m_Mesh = BuildModeMesh::CreatePoolMesh(m_Rectangle, HasValidFootprint(), false, false);
}

void StateAddPool::OnEndCreate()
{
    PushAction(new ActionAddPool(m_BuildMode, m_Footprint));
    TriggerArcTool();
    sound::GameSoundManager::GetInstance().PlaySound(Symbol("SOUND_UI_BUILDBUY_CONFIRMPOOL"),
                                                     TileToWorld(m_StartTile));
}

void StateAddPool::TargetLastPool(BuildMode* buildMode, BuildModeArcTool* tool)
{
    const std::shared_ptr<House> house = buildMode ? buildMode->GetHouse() : nullptr;
    // Calling back() on an empty list is undefined, so the tool is left without a target in that
    // case.
    if (!tool || !house || house->GetPools().empty())
        return;
    const std::shared_ptr<Pool> pool = house->GetPools().back();
    BuildModeArcTool::HouseTarget target;
    target.m_Position = pool->GetCentreInWorldSpace();
    // The captured shared pointer keeps the pool alive as long as the target holds this check,
    // which itself passes on a raw pointer.
    target.m_CheckGoals = [pool](const BuildModeArcTool::HouseTarget& t) {
        BuildModeArcTool::CheckGoalsPoolTarget(t, pool.get());
    };
    tool->SetHouseTarget(target, true, true);
}

void StateAddPool::RegroupPools(BuildMode* buildMode)
{
    if (const std::shared_ptr<House> house = buildMode ? buildMode->GetHouse() : nullptr)
        house->UpdatePoolDirtiness();
}

void StateAddPool::SetArcToolTarget()
{
    // The action has appended the new pool.
    TargetLastPool(m_BuildMode, m_ArcTool.get());
}

void StateAddPool::OnArcToolConfirm()
{
    StateNewConstruction::OnArcToolConfirm();
    RegroupPools(m_BuildMode);
}

} // namespace qf::app
