// Writing pool panels into mesh data.
#include "house/gen/MeshDataFiller.h"

#include "house/gen/Panel.h"
#include "house/gen/PositionCalculator.h"
#include "house/gen/mesh/MeshData.h"

namespace qf::app {

// Appends one panel to the mesh in stages: the capacities are tested, then the panel's indices,
// and only then are vertices and indices written. A return from either test leaves the cursors and
// the vertex base as they were, so a later, smaller panel can still be added. The cursors belong
// to the mesh data, the base to the filler.
void MeshDataFiller::operator()(const Panel& panel, const PositionCalculator& x, const PositionCalculator& y,
                                const PositionCalculator& z)
{
    MeshData& data = m_Data;
    const int64_t vertices = panel.m_VertexCount;
    const int64_t indices = panel.m_IndexCount;
    const bool texCoords = data.m_TexCoords0 != nullptr;
    const bool colours = data.m_Colours != nullptr;
    const auto fits = [](int64_t written, int64_t count, int64_t capacity) { return written + count <= capacity; };
    // Negative counts go first because they would pass the capacity tests. With room for 10
    // vertices and 6 written, a panel of 4 fits exactly and one of 5 is refused.
    if (vertices < 0 || indices < 0 || data.m_Positions == nullptr ||
        !fits(m_VertexBase, vertices, data.m_VertexCount) ||
        !fits(data.m_PositionsWritten, 3 * vertices, 3 * int64_t(data.m_VertexCount)) ||
        (texCoords && !fits(data.m_TexCoords0Written, 2 * vertices, 2 * int64_t(data.m_VertexCount))) ||
        (colours && !fits(data.m_ColoursWritten, vertices, data.m_VertexCount)) ||
        !fits(data.m_IndicesWritten, indices, data.m_IndexCount))
        return;
    // A panel whose indices leave its own vertices would draw garbage.
    for (int64_t i = 0; i < indices; ++i) {
        if (panel.m_Indices[size_t(i)] < 0 || panel.m_Indices[size_t(i)] >= vertices)
            return;
    }
    for (int64_t i = 0; i < vertices; ++i) {
        const float px = panel.m_Positions[size_t(2 * i)];
        const float py = panel.m_Positions[size_t(2 * i + 1)];
        // Each calculator gets both panel coordinates, and the calls must stay in x, y, z order
        // because they share one cursor.
        data.m_Positions[data.m_PositionsWritten++] = x.Calculate(px, py);
        data.m_Positions[data.m_PositionsWritten++] = y.Calculate(px, py);
        data.m_Positions[data.m_PositionsWritten++] = z.Calculate(px, py);
        if (texCoords) {
            data.m_TexCoords0[data.m_TexCoords0Written++] = panel.m_TexCoords[size_t(2 * i)];
            data.m_TexCoords0[data.m_TexCoords0Written++] = panel.m_TexCoords[size_t(2 * i + 1)];
        }
        if (colours)
            data.m_Colours[data.m_ColoursWritten++] = panel.m_Colours[size_t(i)];
    }
    // Panel indices start at 0, so with 6 vertices already written index 2 becomes 8. The base may
    // only move on after this loop.
    for (int64_t i = 0; i < indices; ++i)
        data.m_Indices[int32_t(data.m_IndicesWritten++)] = int(int64_t(m_VertexBase) + panel.m_Indices[size_t(i)]);
    m_VertexBase += uint32_t(vertices);
}

} // namespace qf::app
