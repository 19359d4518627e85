// Batching pool panels into one mesh data.
#include "house/gen/PanelBatcher.h"

#include "house/gen/MeshDataFiller.h"
#include "house/gen/mesh/MeshData.h"
#include "qf/LogBuffer.h"

#include <limits>

namespace qf::app {

void PanelBatcher::AddPanel(const Ref<Panel>& panel, const PositionCalculator& x, const PositionCalculator& y,
                            const PositionCalculator& z)
{
    if (!panel)
        return;
    // The totals are taken now, but the panel is read when CreateMeshData runs, so its counts must
    // not change in between.
    m_Panels.push_back(BatchPanel{panel, x, y, z});
    m_VertexCount += panel->m_VertexCount;
    m_IndexCount += panel->m_IndexCount;
}

std::shared_ptr<MeshData> PanelBatcher::CreateMeshData() const
{
    // Past the vertex limit the batch's indices would wrap when drawn.
    if (m_VertexCount > int64_t(MeshData::kMaxVertices) ||
        m_IndexCount > int64_t(std::numeric_limits<int32_t>::max())) {
        log::error.GetStream() << "Pool panels of " << m_VertexCount << " vertices are past the "
                               << MeshData::kMaxVertices << " that one mesh draws: no mesh data made\n";
        return nullptr;
    }
    // An empty batch also gets here and gives mesh data with zero counts, not null.
    auto data = std::make_shared<MeshData>(MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 |
                                               MeshData::TYPE_COLOURS,
                                           uint32_t(m_VertexCount), uint32_t(m_IndexCount), false, false);
    // One filler must serve the whole batch, because it carries the vertex base from panel to
    // panel: after a panel of 4 vertices, the next one's index 0 is written as 4.
    MeshDataFiller filler(*data);
    for (const BatchPanel& batched : m_Panels)
        filler(*batched.m_Panel, batched.m_X, batched.m_Y, batched.m_Z);
    return data;
}

} // namespace qf::app
