// Writes pool panels one after the other into one mesh data, placing each
// panel vertex in the world through three position calculators and
// offsetting each panel's indices by the vertices written before it.
#pragma once

#include <cstdint>

namespace qf::app {

class MeshData;
class Panel;
struct PositionCalculator;

class MeshDataFiller {
public:
    // The data must outlive the filler.
    explicit MeshDataFiller(MeshData& data) : m_Data(data) {}

    // Writes the panel's vertices (positions from `x`, `y` and `z`, texture
    // coordinates and colours as they are) and its indices. A panel that
    // does not fit the data's room from its cursors on is not written, so
    // nothing is ever written past a capacity.
    void operator()(const Panel& panel, const PositionCalculator& x, const PositionCalculator& y,
                    const PositionCalculator& z);

    // The vertices written so far: the next panel's index base.
    uint32_t GetVertexBase() const { return m_VertexBase; }

private:
    MeshData& m_Data;
    uint32_t m_VertexBase = 0;
};

} // namespace qf::app
