// Mesh data: the quad index pattern and the conversion into a scene-graph
// mesh.
#include "house/gen/mesh/MeshData.h"

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/LogBuffer.h"

#include <cstring>
#include <new>

namespace qf::app {
namespace {

// An array of `count` elements, sized in 64 bits so that no count wraps;
// null when the memory is not there.
template <class T>
T* MeshDataAllocate(uint64_t count)
{
    // The nothrow form gives null instead of throwing. CreateMesh looks at the pointers rather
    // than the type bits, so an array that got no memory is passed over like one the type does not
    // ask for.
    return new (std::nothrow) T[size_t(count)];
}

// A float vertex array of `components` values a vertex.
::m3g::VertexArray* MeshDataFloatArray(const float* values, int vertexCount, int components)
{
    auto* array = new ::m3g::VertexArray(vertexCount, components, ::m3g::VertexArray::FLOAT);
    array->Set(0, vertexCount, values);
    return array;
}

} // namespace

// An index count above INT32_MAX leaves m_Indices empty while m_IndexCount keeps the requested
// number. CreateMesh compares the two to find such data.
MeshData::MeshData(TYPE type, uint32_t vertexCount, uint32_t indexCount, bool whiteColours, bool quadIndices)
    : m_Type(type), m_IndexCount(indexCount), m_VertexCount(vertexCount),
      m_Indices(indexCount <= uint32_t(INT32_MAX) ? int32_t(indexCount) : 0)
{
    // m_Indices already has its length here, so 0 vertices with 6 indices still leaves six zero
    // entries. The pointers stay null and the cursors stay 0.
    if (indexCount == 0 || vertexCount == 0)
        return;
    // The products below need 64 bits: 3 * 0x60000000 would wrap to 0x20000000 in 32.
    const uint64_t vertices = vertexCount;
    if (m_Type & TYPE_POSITIONS)
        m_Positions = MeshDataAllocate<float>(3 * vertices);
    if (m_Type & TYPE_NORMALS)
        m_Normals = MeshDataAllocate<float>(3 * vertices);
    if (m_Type & TYPE_TEXCOORDS0)
        m_TexCoords0 = MeshDataAllocate<float>(2 * vertices);
    if (m_Type & TYPE_TEXCOORDS1)
        m_TexCoords1 = MeshDataAllocate<float>(2 * vertices);
    if (m_Type & TYPE_COLOURS)
        m_Colours = MeshDataAllocate<uint32_t>(vertices);
    // The pattern follows the index count alone, so the caller must provide four vertices for
    // every six indices.
    if (quadIndices)
        FillIndexBuffer();
    // Filling bytes with 0xFF gives 0xFFFFFFFF in each colour. The cursor then stands at the end
    // of the array, with no room left to append.
    if (whiteColours && m_Colours) {
        std::memset(m_Colours, 0xFF, size_t(vertices) * sizeof(uint32_t));
        m_ColoursWritten = m_VertexCount;
    }
}

MeshData::~MeshData()
{
    delete[] m_Positions;
    delete[] m_Normals;
    delete[] m_TexCoords0;
    delete[] m_TexCoords1;
    delete[] m_Colours;
}

void MeshData::FillIndexBuffer()
{
    // Both triangles share the edge between corners 1 and 2. The second runs along it the opposite
    // way, which keeps the winding of the two equal.
    static constexpr int kQuadCorners[6] = {0, 1, 2, 2, 1, 3};
    // Bounded by the array itself, which a count too large to hold left empty.
    const uint64_t count = uint64_t(m_Indices.Length());
    int* indices = m_Indices.Data();
    // Both loops test the count, so a last partial quad is cut short: with 9 indices, q = 1 writes
    // only 4, 5, 6 at places 6 to 8.
    for (uint64_t q = 0; 6 * q < count; ++q) {
        for (uint64_t k = 0; k < 6 && 6 * q + k < count; ++k)
            indices[6 * q + k] = int(4 * q + uint64_t(kQuadCorners[k]));
    }
    m_IndicesWritten = m_IndexCount;
}

::m3g::Mesh* MeshData::CreateMesh(::m3g::Texture2D* texture0, ::m3g::Texture2D* texture1) const
{
    if (m_IndexCount == 0 || m_VertexCount == 0)
        return nullptr;
    // 65536 vertices are numbered 0 to 65535 and still fit; one more would need number 65536,
    // which wraps to 0. The limit also keeps the conversion to int below in range.
    if (m_VertexCount > kMaxVertices) {
        log::error.GetStream() << "Mesh data of " << m_VertexCount << " vertices is past the " << kMaxVertices
                               << " that 16-bit indices reach: no mesh made\n";
        return nullptr;
    }
    if (uint64_t(m_Indices.Length()) != m_IndexCount) {
        log::error.GetStream() << "Mesh data of " << m_IndexCount << " indices could not hold them: no mesh made\n";
        return nullptr;
    }
    const int vertices = int(m_VertexCount);

    // These local pointers let go of their objects on return, and from then on the references held
    // through the mesh keep them alive.
    midp::ReferenceCountedPointer<::m3g::CompositingMode> compositing(new ::m3g::CompositingMode());
    compositing->SetDepthWriteEnable(true);
    compositing->SetBlending(::m3g::CompositingMode::REPLACE);
    midp::ReferenceCountedPointer<::m3g::PolygonMode> polygon(new ::m3g::PolygonMode());
    // Back faces are dropped, so generators must write quad corners in the order FillIndexBuffer
    // expects or their surfaces vanish.
    polygon->SetCulling(::m3g::PolygonMode::CULL_BACK);
    midp::ReferenceCountedPointer<::m3g::Appearance> appearance(new ::m3g::Appearance());
    appearance->SetLayer(0);
    appearance->SetCompositingMode(compositing.get());
    appearance->SetPolygonMode(polygon.get());

    midp::ReferenceCountedPointer<::m3g::VertexBuffer> buffer(new ::m3g::VertexBuffer());
    buffer->SetUseBufferObject(true);
    // The arrays are in world units already: no scale, no bias.
    const float noBias[3] = {0.0f, 0.0f, 0.0f};
    if (m_Positions)
        buffer->SetPositions(MeshDataFloatArray(m_Positions, vertices, 3), 1.0f, noBias);
    if (m_Normals)
        buffer->SetNormals(MeshDataFloatArray(m_Normals, vertices, 3));
    // A texture is set only along with coordinates for its unit; one passed without them is
    // ignored.
    if (m_TexCoords0) {
        buffer->SetTexCoords(0, MeshDataFloatArray(m_TexCoords0, vertices, 2), 1.0f, noBias);
        appearance->SetTexture(0, texture0);
    }
    if (m_TexCoords1) {
        buffer->SetTexCoords(1, MeshDataFloatArray(m_TexCoords1, vertices, 2), 1.0f, noBias);
        appearance->SetTexture(1, texture1);
    }
    if (m_Colours) {
        // Each colour is read as four separate bytes, so 0x80332211 becomes 0x11, 0x22, 0x33,
        // 0x80. This relies on the low byte coming first in memory.
        auto* colours = new ::m3g::VertexArray(vertices, 4, ::m3g::VertexArray::BYTE);
        colours->Set(0, vertices, reinterpret_cast<const signed char*>(m_Colours));
        buffer->SetColors(colours);
    }

    // The division drops an incomplete triangle: 7 indices make 2 triangles.
    auto* triangles = new ::m3g::IndexBuffer(::m3g::IndexBuffer::TRIANGLES, int(m_IndexCount / 3), m_Indices, true);
    return new ::m3g::Mesh(buffer.get(), triangles, appearance.get());
}

} // namespace qf::app
