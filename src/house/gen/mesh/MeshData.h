// Vertex and index data of one generated house mesh, sized once and filled
// in order: positions, up to two texture coordinate sets, ARGB colours and
// optional normals, with quad indices made for it (two triangles per four
// vertices). A stand-in until the house mesh generator lands.
#pragma once

#include <cstdint>
#include <vector>

namespace m3g {
class Mesh;
class Texture2D;
} // namespace m3g

namespace qf::app {

class MeshData {
public:
    // Attribute flags.
    static constexpr uint32_t kPositions = 0x1;
    static constexpr uint32_t kTexCoords0 = 0x2;
    static constexpr uint32_t kTexCoords1 = 0x4;
    static constexpr uint32_t kColours = 0x8;
    static constexpr uint32_t kNormals = 0x10;
    // Positions and colours: the shadow's layout.
    static constexpr uint32_t kPositionsAndColours = kPositions | kColours;

    // Meshes draw with 16-bit indices, so no data holds more vertices; the
    // index count is capped at six per vertex. Larger sizes are cut to these.
    static constexpr int kMaxVertices = 65536;
    static constexpr int kMaxIndices = 6 * kMaxVertices;

    // Sized once: `vertexCount` vertices and `indexCount` indices (negative
    // counts are 0), each array of an attribute in `flags` filled with zeros.
    // With `whiteColours` every colour starts opaque white. With
    // `quadIndices` the indices are filled for quads laid out a, b, c, d:
    // 0 1 2, 2 1 3 per four vertices, so both triangles of a quad turn the
    // same way and face where (b - a) x (c - a) points (counter-clockwise
    // seen from there); indices of quads past the vertex count stay 0.
    MeshData(uint32_t flags, int vertexCount, int indexCount, bool whiteColours, bool quadIndices);

    uint32_t GetFlags() const { return m_Flags; }
    bool HasAttribute(uint32_t flag) const { return (m_Flags & flag) == flag; }
    int GetVertexCount() const { return m_VertexCount; }
    int GetIndexCount() const { return m_IndexCount; }

    // Each writes the next slot of its array, from the first; a value past
    // the data's size, or for an attribute the data does not hold, is
    // dropped. Colours and indices overwrite what the constructor filled.
    void AppendPosition(float x, float y, float z);
    void AppendTexCoord(int set, float u, float v);
    void AppendColour(uint32_t argb);
    void AppendNormal(float x, float y, float z);
    void AppendIndex(uint16_t index);

    // How many of each have been appended.
    int GetPositionCount() const { return m_NextPosition; }
    int GetTexCoordCount(int set) const { return set == 0 || set == 1 ? m_NextTexCoord[set] : 0; }
    int GetColourCount() const { return m_NextColour; }
    int GetAppendedIndexCount() const { return m_NextIndex; }

    // The whole arrays (of the data's size; empty for an attribute the data
    // does not hold): 3 floats a position or normal, 2 a texture coordinate.
    const std::vector<float>& GetPositions() const { return m_Positions; }
    const std::vector<float>& GetTexCoords(int set) const { return m_TexCoords[set != 0 ? 1 : 0]; }
    const std::vector<uint32_t>& GetColours() const { return m_Colours; }
    std::vector<uint32_t>& GetColours() { return m_Colours; }
    const std::vector<float>& GetNormals() const { return m_Normals; }
    const std::vector<uint16_t>& GetIndices() const { return m_Indices; }

    // Whether every index of the whole triangles names one of the vertices.
    bool IndicesInRange() const;

    // A mesh of the data: a vertex buffer with the arrays present (colours
    // as the renderer's bytes), one triangle list of the whole triangles, an
    // appearance with `first` on texture unit 0 and `second` on unit 1 when
    // given. Null for data without positions or vertices, or with an index
    // past the vertices. The caller owns the returned mesh (count 0).
    ::m3g::Mesh* CreateMesh(::m3g::Texture2D* first, ::m3g::Texture2D* second) const;

    // Writes ARGB colours as the renderer's vertex colour bytes: red, green,
    // blue, alpha.
    static void WriteVertexColourBytes(const uint32_t* argb, int count, uint8_t* out);

private:
    uint32_t m_Flags;
    int m_VertexCount;
    int m_IndexCount;
    std::vector<float> m_Positions;
    std::vector<float> m_TexCoords[2];
    std::vector<uint32_t> m_Colours;
    std::vector<float> m_Normals;
    std::vector<uint16_t> m_Indices;
    // The next slot each Append writes.
    int m_NextPosition = 0;
    int m_NextTexCoord[2] = {0, 0};
    int m_NextColour = 0;
    int m_NextNormal = 0;
    int m_NextIndex = 0;
};

} // namespace qf::app
