// Dragging one rim stretch of a pool: the side of the pool nearer the
// grabbed stretch moves; a valid release rebuilds the pool on its new
// footprint and opens the arc tool on it.
#pragma once

#include "buildmode/Footprint.h"
#include "buildmode/live/states/StateResizeConstruction.h"

#include <memory>

namespace qf::app {

class BuildModeMesh;
class Pool;

class StateResizePool : public StateResizeConstruction {
public:
    StateResizePool(BuildMode* buildMode, const std::shared_ptr<Pool>& pool, int edgeIndex);
    ~StateResizePool() override;

    // Regroups the pools once the resize stands.
    void OnArcToolConfirm() override;
    void UpdateMeshes() override;
    void ClearMeshes() override;
    void SetArcToolTarget() override;
    void BeginResize() override;
    void OnUpdateResize() override;
    void OnEndResize() override;
    void SetMeshAlpha(float alpha) override;

    const std::shared_ptr<Pool>& GetPool() const { return m_Pool; }
    int GetEdgeIndex() const { return m_EdgeIndex; }
    DRAG_WALL GetDragWall() const { return m_DragWall; }
    // The proposed footprint of the pool.
    const Footprint& GetPoolFootprint() const { return m_PoolFootprint; }
    const BuildModeMesh* GetPreviewMesh() const { return m_PreviewMesh.get(); }

private:
    std::shared_ptr<Pool> m_Pool;
    int m_EdgeIndex;
    DRAG_WALL m_DragWall = DRAG_WALL_LOW_Z;
    // Named apart from the edit the base holds as m_Footprint.
    Footprint m_PoolFootprint{2147483647, 2147483647, 2147483647, 0, 0};
    std::shared_ptr<BuildModeMesh> m_PreviewMesh;
};

} // namespace qf::app
