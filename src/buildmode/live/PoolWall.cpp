// The poolside objects along one rim stretch of a pool.
#include "buildmode/live/PoolWall.h"

#include "buildmode/live/BuildMode.h"
#include "house/live/Pool.h"
#include "savegame/ObjectType.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"

namespace qf::app {

void PoolWall::CollectObjects(std::vector<MapObject*>& out) const
{
    out.clear();
    if (!m_Pool)
        return;
    const std::vector<Pool::PoolEdge>& edges = m_Pool->GetEdges();
    // The edges are rebuilt whenever the pool changes: an index kept from
    // before may no longer name one.
    if (m_EdgeIndex < 0 || size_t(m_EdgeIndex) >= edges.size())
        return;
    const Pool::PoolEdge& edge = edges[size_t(m_EdgeIndex)];
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (scene == nullptr)
        return;
    scene->VisitMapObjects([&](MapObject& object) {
        if (object.HasObjectFlag(ObjectType::BuildPoolside) &&
            BuildMode::IsObjectOnWall(object, edge.m_Start, edge.m_End, true))
            out.push_back(&object);
    });
}

} // namespace qf::app
