// Mesh data of a generated house mesh: sized arrays filled in order, and the
// scene-graph mesh made from them.
#include "house/gen/mesh/MeshData.h"

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/array.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"

#include <algorithm>

namespace qf::app {
namespace {

// The corner each of a quad's six indices names: 0 1 2, 2 1 3.
constexpr uint16_t kMeshDataQuadCorners[6] = {0, 1, 2, 2, 1, 3};

int MeshDataClamp(int value, int most)
{
    return std::clamp(value, 0, most);
}

// A float vertex array of the values (`components` a vertex).
::m3g::VertexArray* MeshDataFloatArray(const std::vector<float>& values, int vertexCount, int components)
{
    auto* array = new ::m3g::VertexArray(vertexCount, components, ::m3g::VertexArray::FLOAT);
    array->Set(0, vertexCount, values.data());
    return array;
}

} // namespace

MeshData::MeshData(uint32_t flags, int vertexCount, int indexCount, bool whiteColours, bool quadIndices)
    : m_Flags(flags), m_VertexCount(MeshDataClamp(vertexCount, kMaxVertices)),
      m_IndexCount(MeshDataClamp(indexCount, kMaxIndices))
{
    const size_t vertices = size_t(m_VertexCount);
    if (HasAttribute(kPositions))
        m_Positions.assign(3 * vertices, 0.0f);
    if (HasAttribute(kTexCoords0))
        m_TexCoords[0].assign(2 * vertices, 0.0f);
    if (HasAttribute(kTexCoords1))
        m_TexCoords[1].assign(2 * vertices, 0.0f);
    if (HasAttribute(kColours))
        m_Colours.assign(vertices, whiteColours ? 0xFFFFFFFFu : 0u);
    if (HasAttribute(kNormals))
        m_Normals.assign(3 * vertices, 0.0f);
    m_Indices.assign(size_t(m_IndexCount), 0);
    if (quadIndices) {
        // Only quads whose four vertices exist are indexed.
        const int quads = std::min(m_IndexCount / 6, m_VertexCount / 4);
        for (int q = 0; q < quads; ++q)
            for (int k = 0; k < 6; ++k)
                m_Indices[size_t(6 * q + k)] = uint16_t(4 * q + kMeshDataQuadCorners[k]);
    }
}

void MeshData::AppendPosition(float x, float y, float z)
{
    if (size_t(3 * m_NextPosition + 3) > m_Positions.size())
        return;
    float* at = &m_Positions[size_t(3 * m_NextPosition++)];
    at[0] = x;
    at[1] = y;
    at[2] = z;
}

void MeshData::AppendTexCoord(int set, float u, float v)
{
    if (set != 0 && set != 1)
        return;
    std::vector<float>& coords = m_TexCoords[set];
    int& next = m_NextTexCoord[set];
    if (size_t(2 * next + 2) > coords.size())
        return;
    coords[size_t(2 * next)] = u;
    coords[size_t(2 * next + 1)] = v;
    ++next;
}

void MeshData::AppendColour(uint32_t argb)
{
    if (size_t(m_NextColour) < m_Colours.size())
        m_Colours[size_t(m_NextColour++)] = argb;
}

void MeshData::AppendNormal(float x, float y, float z)
{
    if (size_t(3 * m_NextNormal + 3) > m_Normals.size())
        return;
    float* at = &m_Normals[size_t(3 * m_NextNormal++)];
    at[0] = x;
    at[1] = y;
    at[2] = z;
}

void MeshData::AppendIndex(uint16_t index)
{
    if (size_t(m_NextIndex) < m_Indices.size())
        m_Indices[size_t(m_NextIndex++)] = index;
}

bool MeshData::IndicesInRange() const
{
    const size_t whole = m_Indices.size() - m_Indices.size() % 3;
    return std::all_of(m_Indices.begin(), m_Indices.begin() + ptrdiff_t(whole),
                       [this](uint16_t index) { return int(index) < m_VertexCount; });
}

void MeshData::WriteVertexColourBytes(const uint32_t* argb, int count, uint8_t* out)
{
    for (int i = 0; i < count; ++i, out += 4) {
        const uint32_t colour = argb[i];
        out[0] = uint8_t(colour >> 16);
        out[1] = uint8_t(colour >> 8);
        out[2] = uint8_t(colour);
        out[3] = uint8_t(colour >> 24);
    }
}

::m3g::Mesh* MeshData::CreateMesh(::m3g::Texture2D* first, ::m3g::Texture2D* second) const
{
    if (!HasAttribute(kPositions) || m_VertexCount == 0 || !IndicesInRange())
        return nullptr;
    // The arrays are already in world units: no scale, no bias.
    const float noBias[3] = {0.0f, 0.0f, 0.0f};
    midp::ReferenceCountedPointer<::m3g::VertexBuffer> vertices(new ::m3g::VertexBuffer());
    vertices->SetPositions(MeshDataFloatArray(m_Positions, m_VertexCount, 3), 1.0f, noBias);
    for (int set = 0; set < 2; ++set) {
        if (HasAttribute(set == 0 ? kTexCoords0 : kTexCoords1))
            vertices->SetTexCoords(set, MeshDataFloatArray(m_TexCoords[set], m_VertexCount, 2), 1.0f, noBias);
    }
    if (HasAttribute(kNormals))
        vertices->SetNormals(MeshDataFloatArray(m_Normals, m_VertexCount, 3));
    if (HasAttribute(kColours)) {
        auto* colours = new ::m3g::VertexArray(m_VertexCount, 4, ::m3g::VertexArray::BYTE);
        WriteVertexColourBytes(m_Colours.data(), m_VertexCount, static_cast<uint8_t*>(colours->GetData()));
        vertices->SetColors(colours);
    } else {
        vertices->SetDefaultColor(0xFFFFFFFFu);
    }

    const int whole = m_IndexCount - m_IndexCount % 3;
    midp::array<unsigned short> indices(whole);
    std::copy_n(m_Indices.begin(), whole, indices.Data());
    auto* triangles = new ::m3g::IndexBuffer(::m3g::IndexBuffer::TRIANGLES, whole / 3, indices, true);

    auto* appearance = new ::m3g::Appearance();
    if (first)
        appearance->SetTexture(0, first);
    if (second)
        appearance->SetTexture(1, second);
    return new ::m3g::Mesh(vertices.get(), triangles, appearance);
}

} // namespace qf::app
