// The batcher of the town map's house exteriors, which share it. Until the
// house geometry lands it holds no meshes; it keeps the water's texture
// offset that the exteriors scroll.
#pragma once

#include "qf/renderer/SortedRenderNode.h"

#include <cstdint>

namespace qf::app {

class MeshBatcher {
public:
    // The two values are the batching's and are only kept.
    MeshBatcher(int first, int second) : m_First(first), m_Second(second) {}
    virtual ~MeshBatcher() = default;
    MeshBatcher(const MeshBatcher&) = delete;
    MeshBatcher& operator=(const MeshBatcher&) = delete;

    // Drops the batches: none so far.
    virtual void Clear() {}
    // Adds the batches to the frame's render list: none so far.
    virtual void OnRender(::m3g::RenderNodeList& list) { (void)list; }

    // The water's texture offset, moved by HouseExternalMesh::UpdateWaterScroll.
    float GetWaterOffsetU() const { return m_WaterU; }
    float GetWaterOffsetV() const { return m_WaterV; }
    void MoveWaterOffset(float u, float v)
    {
        m_WaterU += u;
        m_WaterV += v;
    }
    int GetFirst() const { return m_First; }
    int GetSecond() const { return m_Second; }

private:
    int m_First;
    int m_Second;
    float m_WaterU = 0.0f;
    float m_WaterV = 0.0f;
};

} // namespace qf::app
