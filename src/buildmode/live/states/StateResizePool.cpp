// A side of a pool dragged, previewed, moved and offered to the arc tool.
#include "buildmode/live/states/StateResizePool.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeMesh.h"
#include "buildmode/live/PoolWall.h"
#include "buildmode/live/actions/ActionResizePool.h"
#include "buildmode/live/states/StateAddPool.h"
#include "house/live/Pool.h"
#include "sound/GameSoundManager.h"
#include "world/live/ZebWorld.h"

namespace qf::app {
namespace {

// The grabbed stretch; null for an index the pool's rim does not have.
const Pool::PoolEdge* GrabbedEdge(const std::shared_ptr<Pool>& pool, int edgeIndex)
{
    if (!pool || edgeIndex < 0 || size_t(edgeIndex) >= pool->GetEdges().size())
        return nullptr;
    return &pool->GetEdges()[size_t(edgeIndex)];
}

Tile ResizeStartTile(const std::shared_ptr<Pool>& pool, int edgeIndex)
{
    const Pool::PoolEdge* edge = GrabbedEdge(pool, edgeIndex);
    return edge ? edge->m_Start : Tile::NotSet;
}

// A stretch running along z moves along x.
bool ResizeAlongX(const std::shared_ptr<Pool>& pool, int edgeIndex)
{
    const Pool::PoolEdge* edge = GrabbedEdge(pool, edgeIndex);
    return edge && edge->m_Start.m_Z != edge->m_End.m_Z;
}

} // namespace

StateResizePool::StateResizePool(BuildMode* buildMode, const std::shared_ptr<Pool>& pool, int edgeIndex)
    : StateResizeConstruction(buildMode, "", ResizeStartTile(pool, edgeIndex), ResizeAlongX(pool, edgeIndex)),
      m_Pool(pool), m_EdgeIndex(edgeIndex)
{
}

StateResizePool::~StateResizePool() = default;

void StateResizePool::BeginResize()
{
    if (!m_Pool)
        return;
    m_PoolFootprint = m_Pool->GetFootprint();
    m_PreviewMesh = BuildModeMesh::CreatePoolMesh(m_PoolFootprint, true, false, false);
    // The side nearer the grabbed stretch moves; a stretch on the middle
    // line moves the high side.
    const Footprint& f = m_PoolFootprint;
    if (m_DragAlongX)
        m_DragWall = m_StartTile.m_X >= f.m_X + f.m_Width / 2 ? DRAG_WALL_HIGH_X : DRAG_WALL_LOW_X;
    else
        m_DragWall = m_StartTile.m_Z >= f.m_Z + f.m_Depth / 2 ? DRAG_WALL_HIGH_Z : DRAG_WALL_LOW_Z;
}

void StateResizePool::OnUpdateResize()
{
    if (!m_Pool)
        return;
    m_PoolFootprint = GetNewFootprint(m_DragWall, m_Pool->GetFootprint());
    PoolWall wall;
    wall.m_Pool = m_Pool;
    wall.m_EdgeIndex = m_EdgeIndex;
    HouseEditFootprint edit;
    edit.ResizePoolFootprint(wall, m_PoolFootprint);
    SetFootprint(edit);
}

void StateResizePool::UpdateMeshes()
{
    m_PreviewMesh = BuildModeMesh::CreatePoolMesh(m_PoolFootprint, HasValidFootprint(), false, false);
}

void StateResizePool::ClearMeshes()
{
    m_PreviewMesh.reset();
}

void StateResizePool::SetMeshAlpha(float alpha)
{
    if (m_PreviewMesh)
        m_PreviewMesh->SetAlpha(alpha);
}

void StateResizePool::OnEndResize()
{
    PushAction(new ActionResizePool(m_BuildMode, m_Footprint, m_OffsetX, m_OffsetZ));
    sound::GameSoundManager::GetInstance().PlaySound(Symbol("SOUND_UI_BUILDBUY_RESIZEPOOL"),
                                                     TileToWorld(m_StartTile));
}

void StateResizePool::SetArcToolTarget()
{
    // The resize rebuilt the pool at the end of the house's list; the
    // grabbed one is gone.
    StateAddPool::TargetLastPool(m_BuildMode, m_ArcTool.get());
}

void StateResizePool::OnArcToolConfirm()
{
    StateResizeConstruction::OnArcToolConfirm();
    StateAddPool::RegroupPools(m_BuildMode);
}

} // namespace qf::app
