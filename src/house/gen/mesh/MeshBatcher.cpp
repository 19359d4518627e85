// Texture-batched meshes. Every add and remove leaves the batch's vertex
// buffer holding each item's vertices in one contiguous range that its
// submesh's indices name: grown or closed up in the batch's own storage when
// nothing else holds it, else rebuilt whole, so a holder keeps what it held.
// Geometry changes only when a house is built or edited, never per frame.
#include "house/gen/mesh/MeshBatcher.h"

#include "house/gen/mesh/MeshData.h"
#include "world/model/ResourceManager.h"

#include "microedition/array.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/LogBuffer.h"
#include "qf/renderer/Renderer.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace qf::app {
namespace {

// The smallest and largest vertex number of an index buffer; false for one
// without indices.
bool BatcherIndexRange(const ::m3g::IndexBuffer* buffer, uint32_t& lo, uint32_t& hi)
{
    if (!buffer || buffer->GetIndices().Length() == 0)
        return false;
    const midp::array<unsigned short>& indices = buffer->GetIndices();
    const unsigned short* first = indices.Data();
    const auto [low, high] = std::minmax_element(first, first + indices.Length());
    lo = *low;
    hi = *high;
    return true;
}

// The arrays a batch's vertex buffer carries, in the order they are built.
enum BatcherAttribute { kBatcherPositions, kBatcherColours, kBatcherTexCoords0, kBatcherTexCoords1, kBatcherAttributes };

// The buffer's array of the attribute; coordinates only of the units in
// `units`. Null when the buffer has none.
const ::m3g::VertexArray* BatcherArray(const ::m3g::VertexBuffer& buffer, int attribute, const bool units[2])
{
    switch (attribute) {
    case kBatcherPositions:
        return buffer.GetPositions(nullptr);
    case kBatcherColours:
        return buffer.GetColors();
    default: {
        const int unit = attribute - kBatcherTexCoords0;
        return units[unit] ? buffer.GetTexCoords(unit, nullptr) : nullptr;
    }
    }
}

// The bytes of vertex `vertex` of the array.
uint8_t* BatcherBytes(::m3g::VertexArray& array, uint32_t vertex)
{
    return static_cast<uint8_t*>(array.GetData()) + size_t(vertex) * size_t(array.GetVertexStride());
}

const uint8_t* BatcherBytes(const ::m3g::VertexArray& array, uint32_t vertex)
{
    return static_cast<const uint8_t*>(array.GetData()) + size_t(vertex) * size_t(array.GetVertexStride());
}

// A new vertex buffer of `count` vertices, drawn from a GPU buffer object,
// with an array for each array `old` carries (coordinates of `units` only),
// each filled by `fill(attribute, old array, new array)`.
template <class Fill>
::m3g::VertexBuffer* BatcherRebuild(const ::m3g::VertexBuffer& old, uint32_t count, const bool units[2], Fill fill)
{
    const float noBias[3] = {0.0f, 0.0f, 0.0f};
    auto* buffer = new ::m3g::VertexBuffer();
    buffer->SetUseBufferObject(true);
    for (int attribute = 0; attribute < kBatcherAttributes; ++attribute) {
        const ::m3g::VertexArray* source = BatcherArray(old, attribute, units);
        if (!source)
            continue;
        auto* array = new ::m3g::VertexArray(int(count), source->GetComponentCount(), source->GetComponentType());
        fill(attribute, *source, *array);
        if (attribute == kBatcherPositions)
            buffer->SetPositions(array, 1.0f, noBias);
        else if (attribute == kBatcherColours)
            buffer->SetColors(array);
        else
            buffer->SetTexCoords(attribute - kBatcherTexCoords0, array, 1.0f, noBias);
    }
    return buffer;
}

// Whether the batch's own buffer can take `count` more vertices in place and
// end as the rebuild would have made it: nothing else holds the buffer or
// its arrays (a holder would see them change), and it carries exactly the
// arrays a rebuild keeps, unscaled, unbiased and with the default colour a
// rebuilt buffer starts with. Appending in place costs the new vertices
// only; rebuilding copies the whole batch on every add.
bool BatcherAppendsInPlace(const ::m3g::VertexBuffer& buffer, const bool units[2])
{
    if (buffer.GetReferenceCount() != 1 || !buffer.GetUseBufferObject() || buffer.GetDefaultColor() != 0xFFFFFFFFu ||
        buffer.GetNormals() || buffer.GetTangents() || buffer.GetBinormals() || buffer.GetPointSizes() ||
        buffer.GetSkinIndices() || buffer.GetSkinWeights() || buffer.GetTexCoords(2, nullptr))
        return false;
    const float plain[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    float scaleBias[4];
    const ::m3g::VertexArray* positions = buffer.GetPositions(scaleBias);
    if (!positions || std::memcmp(scaleBias, plain, sizeof(plain)) != 0)
        return false;
    for (int unit = 0; unit < 2; ++unit) {
        const ::m3g::VertexArray* coords = buffer.GetTexCoords(unit, scaleBias);
        if (coords && (!units[unit] || std::memcmp(scaleBias, plain, sizeof(plain)) != 0))
            return false;
    }
    for (int attribute = 0; attribute < kBatcherAttributes; ++attribute) {
        const ::m3g::VertexArray* array = BatcherArray(buffer, attribute, units);
        if (array && array->GetReferenceCount() != 1)
            return false;
    }
    return true;
}

// A triangle list of the indices, with its index ranges. Built from 16-bit
// indices directly: a removal renumbers every later submesh of the batch, and
// indices that lie in a batch need no range check of a conversion.
::m3g::IndexBuffer* BatcherTriangles(const midp::array<unsigned short>& indices, int primitives)
{
    return new ::m3g::IndexBuffer(::m3g::IndexBuffer::TRIANGLES, primitives, indices, true);
}

// Whether a later submesh's indices can move down in place and end as a new
// triangle list of the moved indices would: nothing but its submesh holds
// the buffer, nothing else shares the indices' storage, and the buffer is a
// plain list of explicit indices drawn from client memory, as the batch made
// it. Moving in place costs a subtraction an index; a new buffer costs its
// allocations, and a storey's refresh removes hundreds of items, each moving
// every later one.
bool BatcherRenumbersInPlace(const ::m3g::IndexBuffer& buffer)
{
    const midp::array_data* block = buffer.GetIndices().GetBlock();
    return buffer.GetReferenceCount() == 1 && block && block->GetReferenceCount() == 1 &&
           buffer.GetPrimitiveType() == ::m3g::IndexBuffer::TRIANGLES && buffer.GetFirstIndex() < 0 &&
           buffer.GetStripLengths().IsEmpty() && !buffer.GetUseBufferObject() && buffer.GetGLBufferName() == 0 &&
           !buffer.IsCommitted();
}

// The settings every textured batch's textures get: smooth and repeating,
// the second laid over the first.
void BatcherSetUpTexture(::m3g::Texture2D* texture, int unit)
{
    if (!texture)
        return;
    texture->SetFiltering(::m3g::Texture2D::FILTER_LINEAR, ::m3g::Texture2D::FILTER_LINEAR);
    texture->SetWrapping(::m3g::Texture2D::WRAP_REPEAT, ::m3g::Texture2D::WRAP_REPEAT);
    if (unit == 1)
        texture->SetBlending(::m3g::Texture2D::FUNC_DECAL);
}

midp::ReferenceCountedPointer<::m3g::Texture2D> BatcherLoadTexture(const std::string& name)
{
    return ResourceManager::LoadM3GTexture2D(CString(name.c_str()));
}

} // namespace

bool MeshBatcher::TextureID::operator==(const TextureID& other) const
{
    return m_Texture0 == other.m_Texture0 && m_Texture1 == other.m_Texture1 && m_Tag == other.m_Tag;
}

bool MeshBatcher::TextureID::operator<(const TextureID& other) const
{
    // std::string compares as memcmp does: bytes as unsigned, then length.
    return std::tie(m_Texture0, m_Texture1, m_Tag) < std::tie(other.m_Texture0, other.m_Texture1, other.m_Tag);
}

MeshBatcher::MeshBatcher(int32_t texturedLayer, int32_t untexturedLayer)
    : m_TexturedLayer(texturedLayer), m_UntexturedLayer(untexturedLayer)
{
}

MeshBatcher::~MeshBatcher()
{
    Clear();
}

MeshBatcher::Batches::const_iterator MeshBatcher::FindBatch(const TextureID& key) const
{
    // A house adds, recolours and removes its items a key at a time: the
    // last key found is asked again far more often than not, and one
    // equality test is cheaper than a search that compares names.
    if (m_LastFound == m_Batches.end() || !(m_LastFound->first == key))
        m_LastFound = m_Batches.find(key);
    return m_LastFound;
}

::m3g::Mesh* MeshBatcher::FindHolder(const SubmeshPointer& submesh, const TextureID& key) const
{
    if (!submesh)
        return nullptr;
    const auto found = FindBatch(key);
    if (found == m_Batches.end() || submesh->GetParentMesh() != found->second.get())
        return nullptr;
    return found->second.get();
}

MeshBatcher::MeshPointer MeshBatcher::CreateBatch(const MeshData& data, const TextureID& key, bool usesTexture0,
                                                  bool usesTexture1) const
{
    midp::ReferenceCountedPointer<::m3g::Texture2D> textures[2];
    if (usesTexture0)
        textures[0] = BatcherLoadTexture(key.m_Texture0);
    if (usesTexture1)
        textures[1] = BatcherLoadTexture(key.m_Texture1);
    for (int unit = 0; unit < 2; ++unit)
        BatcherSetUpTexture(textures[unit].get(), unit);
    MeshPointer mesh(data.CreateMesh(textures[0].get(), textures[1].get()));
    if (!mesh)
        return nullptr;
    ::m3g::AppearanceBase* appearance = mesh->GetAppearance(0);
    if (usesTexture0 || usesTexture1) {
        appearance->SetLayer(m_TexturedLayer);
    } else {
        // Untextured geometry (the shadow) is blended over what lies below
        // and hides nothing.
        ::m3g::CompositingMode* compositing = appearance->GetCompositingMode();
        compositing->SetBlending(::m3g::CompositingMode::ALPHA);
        compositing->SetDepthTestEnable(false);
        compositing->SetDepthWriteEnable(false);
        appearance->SetLayer(m_UntexturedLayer);
    }
    // Batched geometry faces both ways (a wall's two sides share a key).
    appearance->GetPolygonMode()->SetCulling(::m3g::PolygonMode::CULL_NONE);
    return mesh;
}

MeshBatcher::SubmeshPointer MeshBatcher::AddMeshData(const MeshData& data, const TextureID& key)
{
    if (!data.m_Positions || data.m_VertexCount == 0 || data.m_IndexCount < 3)
        return nullptr;
    // Every later operation trusts a submesh's indices to lie in its range:
    // data naming a vertex it does not have is not batched.
    const int* dataIndices = data.m_Indices.Data();
    const uint32_t vertexCount = data.m_VertexCount;
    // One pass without early exit, which the compiler vectorises: every
    // index read as unsigned lies below the vertex count (a negative one
    // reads as a large number). The smallest gives the item's index range.
    uint32_t largest = 0;
    uint32_t smallest = UINT32_MAX;
    for (int32_t i = 0; i < data.m_Indices.Length(); ++i) {
        largest = std::max(largest, uint32_t(dataIndices[i]));
        smallest = std::min(smallest, uint32_t(dataIndices[i]));
    }
    if (uint64_t(data.m_Indices.Length()) != data.m_IndexCount || largest >= vertexCount) {
        log::error.GetStream() << "Mesh data of " << vertexCount
                               << " vertices has an index outside them: not batched\n";
        return nullptr;
    }
    const bool usesTexture0 = (data.m_Type & MeshData::TYPE_TEXCOORDS0) && !key.m_Texture0.empty();
    const bool usesTexture1 = (data.m_Type & MeshData::TYPE_TEXCOORDS1) && !key.m_Texture1.empty();

    const auto found = FindBatch(key);
    if (found == m_Batches.end()) {
        MeshPointer mesh = CreateBatch(data, key, usesTexture0, usesTexture1);
        if (!mesh)
            return nullptr;
        m_LastFound = m_Batches.emplace(key, mesh).first;
        return SubmeshPointer(mesh->GetSubmesh(0));
    }

    ::m3g::Mesh& mesh = *found->second;
    ::m3g::VertexBuffer& old = *mesh.GetVertexBuffer();
    const uint32_t n = uint32_t(old.GetVertexCount());
    const uint32_t m = data.m_VertexCount;
    if (uint64_t(n) + m > MeshData::kMaxVertices) {
        log::error.GetStream() << "Batch \"" << key.m_Texture0 << "\" of " << n << " vertices cannot take "
                               << m << " more: past the " << MeshData::kMaxVertices
                               << " that 16-bit indices reach\n";
        return nullptr;
    }

    // The batch's arrays decide what the new buffer carries, so its earlier
    // items keep their coordinates for every texture the key names; data
    // without one of them brings white colours or zero coordinates.
    const bool units[2] = {!key.m_Texture0.empty(), !key.m_Texture1.empty()};
    const void* dataArrays[kBatcherAttributes] = {data.m_Positions, data.m_Colours,
                                                  usesTexture0 ? data.m_TexCoords0 : nullptr,
                                                  usesTexture1 ? data.m_TexCoords1 : nullptr};
    const auto append = [&](int attribute, ::m3g::VertexArray& array) {
        const size_t stride = size_t(array.GetVertexStride());
        if (dataArrays[attribute])
            std::memcpy(BatcherBytes(array, n), dataArrays[attribute], size_t(m) * stride);
        else
            std::memset(BatcherBytes(array, n), attribute == kBatcherColours ? 0xFF : 0, size_t(m) * stride);
    };
    ::m3g::VertexBuffer* rebuilt = nullptr;
    if (BatcherAppendsInPlace(old, units)) {
        ::m3g::VertexArray* arrays[kBatcherAttributes] = {};
        bool grown = true;
        for (int attribute = 0; attribute < kBatcherAttributes && grown; ++attribute) {
            arrays[attribute] = const_cast<::m3g::VertexArray*>(BatcherArray(old, attribute, units));
            grown = !arrays[attribute] || arrays[attribute]->Resize(int(n + m));
        }
        if (!grown) {
            for (::m3g::VertexArray* array : arrays) {
                if (array)
                    array->Resize(int(n));
            }
            log::error.GetStream() << "Batch \"" << key.m_Texture0 << "\" could not grow by " << m
                                   << " vertices: not batched\n";
            return nullptr;
        }
        for (int attribute = 0; attribute < kBatcherAttributes; ++attribute) {
            if (arrays[attribute])
                append(attribute, *arrays[attribute]);
        }
        // The arrays set again, so the buffer counts their new length; the
        // next draw uploads the whole buffer again.
        const float noBias[3] = {0.0f, 0.0f, 0.0f};
        old.SetPositions(arrays[kBatcherPositions], 1.0f, noBias);
        old.SetBufferUploaded(false);
    } else {
        rebuilt = BatcherRebuild(old, n + m, units,
                                 [&](int attribute, const ::m3g::VertexArray& source, ::m3g::VertexArray& array) {
                                     std::memcpy(BatcherBytes(array, 0), BatcherBytes(source, 0),
                                                 size_t(n) * size_t(array.GetVertexStride()));
                                     append(attribute, array);
                                 });
    }
    // Checked above: every index plus n lies below n + m, within 16 bits.
    midp::array<unsigned short> indices(int32_t(data.m_IndexCount));
    unsigned short* shortIndices = indices.Data();
    for (uint32_t i = 0; i < data.m_IndexCount; ++i)
        shortIndices[i] = static_cast<unsigned short>(dataIndices[i] + int(n));
    // The range is the one the buffer would find by a second pass over the
    // moved indices: from the smallest to the largest, both moved by n.
    auto* triangles =
        new ::m3g::IndexBuffer(::m3g::IndexBuffer::TRIANGLES, int(data.m_IndexCount / 3), indices, false);
    m_ItemRange[0] = {int32_t(n + smallest), int32_t(largest + 1 - smallest)};
    triangles->SetIndexRanges(m_ItemRange);
    SubmeshPointer submesh(new ::m3g::Submesh(triangles, mesh.GetAppearance(0)));
    if (rebuilt)
        mesh.SetVertexBuffer(rebuilt);
    mesh.AddSubmesh(submesh);
    return submesh;
}

void MeshBatcher::RemoveMeshData(const SubmeshPointer& submesh, const TextureID& key)
{
    ::m3g::Mesh* mesh = FindHolder(submesh, key);
    if (!mesh)
        return;
    if (mesh->GetSubmeshCount() == 1) {
        // Unlinked first, so a caller still holding the batch mesh cannot
        // reach the item through it.
        mesh->RemoveSubmesh(submesh);
        m_LastFound = m_Batches.end();
        m_Batches.erase(key);
        return;
    }
    uint32_t lo = 0, hi = 0;
    if (BatcherIndexRange(submesh->GetIndexBuffer(), lo, hi)) {
        const int cut = int(hi - lo + 1);
        // Only the submeshes after the removed range move down; the first
        // index alone tells where a submesh lies.
        for (int s = 0; s < mesh->GetSubmeshCount(); ++s) {
            ::m3g::Submesh* other = mesh->GetSubmesh(s);
            const ::m3g::IndexBuffer* buffer = other == submesh.get() ? nullptr : other->GetIndexBuffer();
            if (!buffer || buffer->GetIndices().Length() == 0 || buffer->GetIndices()[0] <= hi)
                continue;
            const midp::array<unsigned short>& old = buffer->GetIndices();
            // Every index of a later submesh lies above the cut range, so
            // the moved one stays within 0 .. 65535.
            if (BatcherRenumbersInPlace(*buffer)) {
                unsigned short* indices = old.Data();
                for (int32_t i = 0; i < old.Length(); ++i)
                    indices[i] = static_cast<unsigned short>(int(indices[i]) - cut);
                other->GetIndexBuffer()->CalculateIndexRanges();
                continue;
            }
            midp::array<unsigned short> moved(old.Length());
            for (int32_t i = 0; i < old.Length(); ++i)
                moved[i] = static_cast<unsigned short>(int(old[i]) - cut);
            other->SetIndexBuffer(BatcherTriangles(moved, buffer->GetPrimitiveCount()));
        }
        ::m3g::VertexBuffer& old = *mesh->GetVertexBuffer();
        const uint32_t n = uint32_t(old.GetVertexCount());
        const bool units[2] = {!key.m_Texture0.empty(), !key.m_Texture1.empty()};
        const uint32_t below = std::min(lo, n);
        const uint32_t above = hi + 1 < n ? n - hi - 1 : 0;
        if (BatcherAppendsInPlace(old, units)) {
            // The later vertices move down inside the batch's own arrays,
            // which end as a rebuild would have made them; the next draw
            // uploads the whole buffer again.
            ::m3g::VertexArray* positions = nullptr;
            for (int attribute = 0; attribute < kBatcherAttributes; ++attribute) {
                auto* array = const_cast<::m3g::VertexArray*>(BatcherArray(old, attribute, units));
                if (!array)
                    continue;
                const size_t stride = size_t(array->GetVertexStride());
                std::memmove(BatcherBytes(*array, below), BatcherBytes(*array, hi + 1), size_t(above) * stride);
                array->Resize(int(below + above));
                if (attribute == kBatcherPositions)
                    positions = array;
            }
            const float noBias[3] = {0.0f, 0.0f, 0.0f};
            old.SetPositions(positions, 1.0f, noBias);
            old.SetBufferUploaded(false);
        } else {
            mesh->SetVertexBuffer(BatcherRebuild(
                old, below + above, units, [&](int, const ::m3g::VertexArray& source, ::m3g::VertexArray& array) {
                    const size_t stride = size_t(array.GetVertexStride());
                    std::memcpy(BatcherBytes(array, 0), BatcherBytes(source, 0), size_t(below) * stride);
                    std::memcpy(BatcherBytes(array, below), BatcherBytes(source, hi + 1), size_t(above) * stride);
                }));
        }
    }
    mesh->RemoveSubmesh(submesh);
}

MeshBatcher::SubmeshPointer MeshBatcher::Repaint(const SubmeshPointer& submesh, const TextureID& from,
                                                 const TextureID& to)
{
    if (from == to)
        return submesh;
    ::m3g::Mesh* mesh = FindHolder(submesh, from);
    uint32_t lo = 0, hi = 0;
    if (!mesh || !BatcherIndexRange(submesh->GetIndexBuffer(), lo, hi))
        return nullptr;

    // The copy carries what the old key drew with: colours always, the
    // coordinates of the textures it names (a second texture only with a
    // first).
    MeshData::TYPE type = MeshData::TYPE_POSITIONS | MeshData::TYPE_COLOURS;
    if (!from.m_Texture0.empty())
        type = type | MeshData::TYPE_TEXCOORDS0;
    if (!from.m_Texture0.empty() && !from.m_Texture1.empty())
        type = type | MeshData::TYPE_TEXCOORDS1;
    const ::m3g::IndexBuffer* buffer = submesh->GetIndexBuffer();
    const uint32_t count = hi - lo + 1;
    const uint32_t indexCount = uint32_t(buffer->GetIndices().Length());
    MeshData copy(type, count, indexCount, false, false);

    const bool units[2] = {(type & MeshData::TYPE_TEXCOORDS0) != 0, (type & MeshData::TYPE_TEXCOORDS1) != 0};
    const ::m3g::VertexBuffer& source = *mesh->GetVertexBuffer();
    void* copyArrays[kBatcherAttributes] = {copy.m_Positions, copy.m_Colours, copy.m_TexCoords0, copy.m_TexCoords1};
    const size_t strides[kBatcherAttributes] = {3 * sizeof(float), sizeof(uint32_t), 2 * sizeof(float),
                                                2 * sizeof(float)};
    for (int attribute = 0; attribute < kBatcherAttributes; ++attribute) {
        if (!copyArrays[attribute])
            continue;
        // An array the batch lacks copies as white colours or zeros.
        if (const ::m3g::VertexArray* array = BatcherArray(source, attribute, units))
            std::memcpy(copyArrays[attribute], BatcherBytes(*array, lo), size_t(count) * strides[attribute]);
        else
            std::memset(copyArrays[attribute], attribute == kBatcherColours ? 0xFF : 0,
                        size_t(count) * strides[attribute]);
    }
    for (uint32_t i = 0; i < indexCount; ++i)
        copy.m_Indices[int32_t(i)] = int(buffer->GetIndices()[int32_t(i)]) - int(lo);
    copy.m_PositionsWritten = 3 * count;
    copy.m_ColoursWritten = count;
    copy.m_TexCoords0Written = units[0] ? 2 * count : 0;
    copy.m_TexCoords1Written = units[1] ? 2 * count : 0;
    copy.m_IndicesWritten = indexCount;

    RemoveMeshData(submesh, from);
    return AddMeshData(copy, to);
}

void MeshBatcher::RepaintAll(const TextureID& from, const TextureID& to)
{
    if (from == to || m_Batches.count(to) != 0)
        return;
    const auto found = m_Batches.find(from);
    if (found == m_Batches.end())
        return;
    MeshPointer mesh = found->second;
    m_LastFound = m_Batches.end();
    m_Batches.erase(found);
    m_Batches.emplace(to, mesh);
    auto* appearance = dynamic_cast<::m3g::Appearance*>(mesh->GetAppearance(0));
    if (!appearance)
        return;
    const std::string* names[2] = {&to.m_Texture0, &to.m_Texture1};
    for (int unit = 0; unit < 2; ++unit) {
        if (names[unit]->empty())
            continue;
        midp::ReferenceCountedPointer<::m3g::Texture2D> texture = BatcherLoadTexture(*names[unit]);
        // Set up as a new batch's, so a repainted roof looks like a fresh one.
        BatcherSetUpTexture(texture.get(), unit);
        appearance->SetTexture(unit, texture.get());
    }
}

void MeshBatcher::GetVertexColours(const SubmeshPointer& submesh, const TextureID& key, uint32_t*& colours,
                                   uint32_t& count)
{
    colours = nullptr;
    count = 0;
    ::m3g::Mesh* mesh = FindHolder(submesh, key);
    uint32_t lo = 0, hi = 0;
    if (!mesh || !BatcherIndexRange(submesh->GetIndexBuffer(), lo, hi))
        return;
    ::m3g::VertexBuffer* buffer = mesh->GetVertexBuffer();
    ::m3g::VertexArray* array = buffer->GetColors();
    if (!array)
        return;
    colours = static_cast<uint32_t*>(array->GetData()) + lo;
    // The whole range: a submesh of 65,536 vertices has them all, not none.
    count = hi + 1 - lo;
    buffer->SetBufferUploaded(false);
}

MeshBatcher::MeshPointer MeshBatcher::GetMesh(const TextureID& key) const
{
    const auto found = FindBatch(key);
    return found != m_Batches.end() ? found->second : MeshPointer();
}

void MeshBatcher::Clear()
{
    m_LastFound = m_Batches.end();
    m_Batches.clear();
}

void MeshBatcher::OnRender(::m3g::RenderNodeList& list) const
{
    ::m3g::Renderer* renderer = ::m3g::Renderer::GetApplicationRenderer();
    if (!renderer)
        return;
    for (const auto& [key, mesh] : m_Batches)
        renderer->AddToRenderNodeList(list, *mesh, mesh->GetWorldTransform()->GetMatrix(), 0, nullptr);
}

} // namespace qf::app
