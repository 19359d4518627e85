// The store all generated house geometry is built in before it
// becomes a drawable mesh: arrays sized once for a known number of vertices
// and indices, filled by the generator through plain write cursors, then
// turned into one mesh or handed to the texture batcher.
#pragma once

#include "microedition/array.h"

#include <cstdint>

namespace m3g {
class Mesh;
class Texture2D;
} // namespace m3g

namespace qf::app {

class MeshData {
public:
    // Which per-vertex arrays exist.
    enum TYPE : uint32_t {
        TYPE_POSITIONS = 0x01,  // 3 floats a vertex
        TYPE_TEXCOORDS0 = 0x02, // 2 floats a vertex, texture unit 0
        TYPE_TEXCOORDS1 = 0x04, // 2 floats a vertex, texture unit 1
        TYPE_COLOURS = 0x08,    // 1 engine colour a vertex
        TYPE_NORMALS = 0x10,    // 3 floats a vertex
    };
    friend constexpr TYPE operator|(TYPE a, TYPE b) { return TYPE(uint32_t(a) | uint32_t(b)); }

    // The drawn index buffers keep 16-bit vertex numbers: data past this
    // many vertices would draw wrapped indices, so it never becomes a mesh.
    static constexpr uint32_t kMaxVertices = 65536;

    // Sizes every array of the type's bits once (their contents undefined);
    // zero counts allocate nothing. `quadIndices` fills the indices by
    // FillIndexBuffer; `whiteColours` makes every colour opaque white and
    // counts them written.
    MeshData(TYPE type, uint32_t vertexCount, uint32_t indexCount, bool whiteColours, bool quadIndices);
    ~MeshData();
    MeshData(const MeshData&) = delete;
    MeshData& operator=(const MeshData&) = delete;

    // Quad q takes indices 4q, 4q+1, 4q+2, 4q+2, 4q+1, 4q+3, so a quad's
    // corners written first, second, third, fourth give the front-facing
    // triangles (1, 2, 3) and (3, 2, 4). Counts every index as written.
    void FillIndexBuffer();

    // A new mesh (the caller takes the reference) of the whole capacity,
    // whatever the cursors say: `texture0` on unit 0 when the data has
    // TYPE_TEXCOORDS0, `texture1` on unit 1 likewise (either may be null).
    // Null for zero counts, and (with one line on the error channel) for
    // more than kMaxVertices vertices or an index array too large to hold.
    ::m3g::Mesh* CreateMesh(::m3g::Texture2D* texture0, ::m3g::Texture2D* texture1) const;

    TYPE m_Type;
    uint32_t m_IndexCount;
    uint32_t m_VertexCount;
    float* m_Positions = nullptr;
    float* m_Normals = nullptr;
    float* m_TexCoords0 = nullptr;
    float* m_TexCoords1 = nullptr;
    // Engine colours: red in the low byte, alpha in the high one, so the
    // bytes in memory read red, green, blue, alpha.
    uint32_t* m_Colours = nullptr;
    // Write cursors: floats (colours, indices) written so far.
    uint32_t m_PositionsWritten = 0;
    uint32_t m_TexCoords0Written = 0;
    uint32_t m_TexCoords1Written = 0;
    uint32_t m_ColoursWritten = 0;
    uint32_t m_NormalsWritten = 0;
    uint32_t m_IndicesWritten = 0;
    midp::array<int> m_Indices;
};

} // namespace qf::app
