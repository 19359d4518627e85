// A flat segment of pool geometry in its own panel coordinates (tiles): the
// shaded rectangles of the pool's floor and walls, the lip and paver strips
// along its rim and the paving around it. A panel batcher places panels in
// the world and turns them into one mesh data.
#pragma once

#include "house/gen/PanelDefinition.h"
#include "house/gen/PaverEndType.h"
#include "worldgrid/Tile.h"

#include "qf/RefCounted.h"

#include <cstdint>
#include <vector>

namespace qf::app {

class Panel : public RefCounted {
public:
    // A panel must fit one mesh, whose indices are 16-bit.
    static constexpr int64_t kMaxVertices = 65536;
    static constexpr int64_t kMaxIndices = 6 * kMaxVertices;

    // Shading bits of a rectangle: its sides and corners.
    static constexpr uint32_t kShadeHighY = 0x1;
    static constexpr uint32_t kShadeLowX = 0x2;
    static constexpr uint32_t kShadeLowY = 0x4;
    static constexpr uint32_t kShadeHighX = 0x8;
    static constexpr uint32_t kShadeLowXHighY = 0x10;
    static constexpr uint32_t kShadeLowXLowY = 0x20;
    static constexpr uint32_t kShadeHighXHighY = 0x40;
    static constexpr uint32_t kShadeHighXLowY = 0x80;

    ~Panel() override = default;

    // A panel with room for that many vertices and indices, all zero; null
    // for a negative count or more than a mesh can hold.
    static Ref<Panel> CreateEmptyPanel(int64_t vertexCount, int64_t indexCount);
    // A rectangle whose vertices take `shade` where the shading bits hit
    // them and `base` elsewhere; the bands give where the shading fades.
    static Ref<Panel> CreatePanel(const PanelDefinition& definition, uint32_t shade, uint32_t base, uint32_t shading);
    // The same with bands of one tile.
    static Ref<Panel> CreatePanel(float width, float height, uint32_t shade, uint32_t base, uint32_t shading);
    // The pool's lip: unit segments along panel x, `height` high; the end mask
    // (bits 2 and 8) shades the low and the high end. Null when too long
    // for a mesh.
    static Ref<Panel> LipPanel(float length, float height, uint32_t shade, uint32_t base, uint32_t endMask);
    // One tile of paving along a rim edge of `length` tiles, panel y running
    // outwards from the pool, its ends closed by corner triangles as the
    // end types ask. Null when too long for a mesh.
    static Ref<Panel> PaverPanel(int32_t length, uint32_t colour, PaverEndType lowEnd, PaverEndType highEnd);
    // One quad per tile (panel x the tile's x, panel y its z). Null for more
    // tiles than a mesh can hold.
    static Ref<Panel> PavingAreaPanel(std::vector<Tile> tiles, uint32_t colour);

    int32_t m_VertexCount = 0;
    int32_t m_IndexCount = 0;
    // Two floats a vertex: panel x, panel y.
    std::vector<float> m_Positions;
    // Two floats a vertex: u, v.
    std::vector<float> m_TexCoords;
    // One engine colour a vertex, copied as it is into the mesh data.
    std::vector<uint32_t> m_Colours;
    // Three a triangle, into this panel's vertices.
    std::vector<int32_t> m_Indices;
};

} // namespace qf::app
