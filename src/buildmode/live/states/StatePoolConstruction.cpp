// The pool tool: handles on the rim stretches, new pools, side drags and
// pool sales.
#include "buildmode/live/states/StatePoolConstruction.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeArcTool.h"
#include "buildmode/live/BuildModeMesh.h"
#include "buildmode/live/HouseEditFootprint.h"
#include "buildmode/live/actions/ActionRemovePool.h"
#include "buildmode/live/states/StateAddPool.h"
#include "buildmode/live/states/StateConstruction.h"
#include "buildmode/live/states/StateResizePool.h"
#include "house/live/House.h"
#include "house/live/Pool.h"
#include "sound/GameSoundManager.h"
#include "store/Price.h"
#include "world/live/ZebWorld.h"

namespace qf::app {

// Turns the rims of the pools into handles and passes the player's choice on to the right edit.
// DoCreateMeshes fills m_EdgeMeshes, where OnMeshSelected looks up a handle to push the resize
// state; free ground pushes the state for a new pool. IsExistingRegion stores the pool it finds in
// m_SelectedPool, which the arc tool's set-up, the sale and its checks read, so it has to run
// before them.
StatePoolConstruction::StatePoolConstruction(BuildMode* buildMode) : StateConstructionBase(buildMode, "", true) {}

StatePoolConstruction::~StatePoolConstruction() = default;

void StatePoolConstruction::DoCreateMeshes()
{
    // Pools lie on the ground: the ground storey shows, the selector rests.
    if (m_BuildMode)
        m_BuildMode->SetFloorSelect(BuildMode::kFloorSelectGround);
    // The keys are raw mesh pointers, so entries from an earlier build must not outlive their
    // meshes. Clearing before the house test leaves no handles when there is no house.
    m_EdgeMeshes.clear();
    const std::shared_ptr<House> house = m_BuildMode ? m_BuildMode->GetHouse() : nullptr;
    if (!house)
        return;
    for (const std::shared_ptr<Pool>& pool : house->GetPools()) {
        if (!pool)
            continue;
        // A side shared with a touching pool carries no stretch, so it gets
        // no handle.
        const std::vector<Pool::PoolEdge>& edges = pool->GetEdges();
        for (size_t i = 0; i < edges.size(); ++i) {
            std::shared_ptr<BuildModeMesh> handle = BuildModeMesh::CreatePoolEdgeMesh(edges[i].m_Start, edges[i].m_End);
            if (!handle)
                continue;
            // Recorded before the handle is moved into m_Meshes, since the moved-from pointer
            // would give a null key. The index refers to the pool's edge list as it is now.
            m_EdgeMeshes[handle.get()] = {pool, int(i)};
            m_Meshes.push_back(std::move(handle));
        }
    }
}

std::pair<std::shared_ptr<Pool>, int> StatePoolConstruction::GetHandleEdge(const BuildModeMesh* mesh) const
{
    const auto found = m_EdgeMeshes.find(mesh);
    // An unknown mesh gives a null pool, which OnMeshSelected tests before it uses the index.
    return found != m_EdgeMeshes.end() ? found->second : std::pair<std::shared_ptr<Pool>, int>{nullptr, 0};
}

bool StatePoolConstruction::IsExistingRegion(const Tile& tile) const
{
    m_SelectedPool = m_World ? m_World->GetPoolAt(tile) : nullptr;
    return m_SelectedPool != nullptr;
}

void StatePoolConstruction::OnRegionSelected(const Tile& tile)
{
    (void)tile;
    TriggerArcTool();
}

void StatePoolConstruction::OnAddRegion(const Tile& tile)
{
    if (m_BuildMode)
        m_BuildMode->PushState(new StateAddPool(m_BuildMode, tile));
}

void StatePoolConstruction::OnMeshSelected(const std::shared_ptr<BuildModeMesh>& mesh)
{
    const auto [pool, edge] = GetHandleEdge(mesh.get());
    if (pool && m_BuildMode)
        m_BuildMode->PushState(new StateResizePool(m_BuildMode, pool, edge));
}

void StatePoolConstruction::OnCreateArcTool()
{
    // The handles go as soon as the arc tool opens, even when no pool is selected.
    DestroyMeshes();
    if (!m_ArcTool || !m_SelectedPool)
        return;
    BuildModeArcTool::HouseTarget target;
    target.m_Position = m_SelectedPool->GetCentreInWorldSpace();
    target.m_Cost = m_SelectedPool->GetPrice().GetConstructionRefund();
    // Both callbacks judge the sale when they are called, not now, so the answer follows changes
    // to the house. They hold this, so the state must outlive their use.
    target.m_CanSell = [this] { return CanSellPool(); };
    target.m_SellTitle = Symbol("STRING_POOL_DELETE_TITLE");
    target.m_SellText = Symbol("STRING_POOL_DELETE");
    target.m_CantSellReason = [this] { return CantSellReason(); };
    m_ArcTool->SetHouseTarget(target, false, false);
}

void StatePoolConstruction::OnArcToolSell()
{
    if (!m_SelectedPool)
        return;
    // Read before the removal is pushed, so the sound's place does not depend on what the action
    // does to the pool.
    const Vectormath::Aos::Point3 centre = m_SelectedPool->GetCentreInWorldSpace();
    PushAction(new ActionRemovePool(m_BuildMode, m_SelectedPool));
    sound::GameSoundManager::GetInstance().PlaySound(Symbol("SOUND_UI_BUILDBUY_REMOVEPOOL"), centre);
}

// A trial edit, built anew on each call and never pushed, so asking changes nothing in the house.
HouseEditFootprint StatePoolConstruction::RemovalEdit() const
{
    HouseEditFootprint edit;
    edit.DeletePoolFootprint(m_SelectedPool);
    return edit;
}

bool StatePoolConstruction::CanSellPool() const
{
    // The null test comes first, so no trial removal is built without a pool.
    return m_SelectedPool != nullptr && RemovalEdit().m_Valid;
}

Symbol StatePoolConstruction::CantSellReason() const
{
    return StateConstruction::SaleRefusal(RemovalEdit(), "STRING_CANT_SELL_POOL_ZEB_PRESENT",
                                          "STRING_CANT_SELL_POOL_OBJECT_IN_USE",
                                          "STRING_MSG_BUILD_ERROR_OBJECT_IN_USE");
}

} // namespace qf::app
