// Collects the pool panels of one geometry build, each with where its panel
// axes land in the world, and turns them into one mesh data.
#pragma once

#include "house/gen/Panel.h"
#include "house/gen/PositionCalculator.h"

#include "qf/RefCounted.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qf::app {

class MeshData;

class PanelBatcher {
public:
    struct BatchPanel {
        Ref<Panel> m_Panel;
        PositionCalculator m_X;
        PositionCalculator m_Y;
        PositionCalculator m_Z;
    };

    // Keeps the panel (a null panel adds nothing) and adds its counts to the
    // totals.
    void AddPanel(const Ref<Panel>& panel, const PositionCalculator& x, const PositionCalculator& y,
                  const PositionCalculator& z);

    // Mesh data with positions, first texture coordinates and colours for
    // the totals, filled with every panel in the order added. Null when the
    // totals pass what one mesh can draw (MeshData::kMaxVertices vertices).
    std::shared_ptr<MeshData> CreateMeshData() const;

    const std::vector<BatchPanel>& GetPanels() const { return m_Panels; }
    int64_t GetVertexCount() const { return m_VertexCount; }
    int64_t GetIndexCount() const { return m_IndexCount; }

private:
    std::vector<BatchPanel> m_Panels;
    int64_t m_VertexCount = 0;
    int64_t m_IndexCount = 0;
};

} // namespace qf::app
