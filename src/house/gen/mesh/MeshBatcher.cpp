// Texture-batched meshes of the house. Each submesh's data stays on the CPU
// in its own entry (the truth the batch is rebuilt from), so removals and
// repaints never disturb a neighbour's data, and the scene-graph vertex
// arrays are rebuilt once before the mesh is used rather than on every add.
#include "house/gen/mesh/MeshBatcher.h"

#include "house/gen/mesh/MeshData.h"
#include "world/model/ResourceManager.h"

#include "microedition/array.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/renderer/Renderer.h"
#include "vectormath/Matrix4.h"

#include <algorithm>
#include <cstring>

namespace qf::app {
namespace {

// The batches' model matrix: the render list keeps a pointer to it.
const Vectormath::Aos::Matrix4& BatcherIdentityMatrix()
{
    static const Vectormath::Aos::Matrix4 s_Identity = Vectormath::Aos::Matrix4::identity();
    return s_Identity;
}

// The texture of a key's name, or null for an empty name or one that does
// not load.
midp::ReferenceCountedPointer<::m3g::Texture2D> BatcherTexture(const std::string& name)
{
    if (name.empty())
        return nullptr;
    return ResourceManager::LoadM3GTexture2D(CString(name.c_str()));
}

} // namespace

struct MeshBatcher::Entry {
    SubmeshPointer m_Submesh;
    int m_VertexCount = 0;
    std::vector<float> m_Positions;
    // Empty when the data had none.
    std::vector<float> m_TexCoords[2];
    std::vector<float> m_Normals;
    // Engine colours, opaque white when the data had none: the batch always has colours.
    std::vector<uint32_t> m_Colours;
    // Relative to the entry's first vertex.
    std::vector<uint16_t> m_Indices;
    // Handed out by GetVertexColours since the last sync.
    bool m_ColoursHandedOut = false;
};

struct MeshBatcher::Batch {
    TextureID m_Key;
    midp::ReferenceCountedPointer<::m3g::Mesh> m_Mesh;
    midp::ReferenceCountedPointer<::m3g::Appearance> m_Appearance;
    // In vertex order: each entry's vertices follow the ones before it.
    std::vector<std::unique_ptr<Entry>> m_Entries;
    int m_VertexCount = 0;
    bool m_LayoutChanged = false;
    bool m_ColoursChanged = false;
};

namespace {

// The entry's indices moved to its first vertex in the batch.
midp::array<unsigned short> BatcherIndices(const std::vector<uint16_t>& local, int first)
{
    midp::array<unsigned short> indices(int(local.size()));
    unsigned short* out = indices.Data();
    for (size_t i = 0; i < local.size(); ++i)
        out[i] = static_cast<unsigned short>(local[i] + first);
    return indices;
}

// Copies each entry's `components` values a vertex from `member` into
// `array`, `fallback` for entries without them.
template <class Entries, class Member>
void BatcherFill(const Entries& entries, ::m3g::VertexArray& array, int components, Member member,
                 const float* fallback)
{
    float* out = static_cast<float*>(array.GetData());
    for (const auto& entry : entries) {
        const std::vector<float>& values = member(*entry);
        const size_t count = size_t(entry->m_VertexCount) * size_t(components);
        if (values.size() == count) {
            std::copy(values.begin(), values.end(), out);
        } else {
            for (size_t i = 0; i < count; ++i)
                out[i] = fallback[i % size_t(components)];
        }
        out += count;
    }
}

} // namespace

MeshBatcher::MeshBatcher(int first, int second) : m_First(first), m_Second(second) {}

MeshBatcher::~MeshBatcher() = default;

MeshBatcher::Batch* MeshBatcher::FindBatch(const TextureID& key) const
{
    for (const std::unique_ptr<Batch>& batch : m_Batches)
        if (batch->m_Key == key)
            return batch.get();
    return nullptr;
}

MeshBatcher::Batch& MeshBatcher::FindOrMakeBatch(const TextureID& key)
{
    if (Batch* found = FindBatch(key))
        return *found;
    auto batch = std::make_unique<Batch>();
    batch->m_Key = key;
    batch->m_Appearance = new ::m3g::Appearance();
    // A batch carries both faces of a wall with one winding: neither side
    // may be culled.
    midp::ReferenceCountedPointer<::m3g::PolygonMode> polygon(new ::m3g::PolygonMode());
    polygon->SetCulling(::m3g::PolygonMode::CULL_NONE);
    batch->m_Appearance->SetPolygonMode(polygon.get());
    for (int unit = 0; unit < 2; ++unit) {
        if (midp::ReferenceCountedPointer<::m3g::Texture2D> texture = BatcherTexture(key.m_Names[unit]))
            batch->m_Appearance->SetTexture(unit, texture.get());
    }
    batch->m_Mesh = new ::m3g::Mesh();
    batch->m_Mesh->SetVertexBuffer(new ::m3g::VertexBuffer());
    m_Batches.push_back(std::move(batch));
    return *m_Batches.back();
}

MeshBatcher::SubmeshPointer MeshBatcher::AddEntry(Batch& batch, std::unique_ptr<Entry> entry)
{
    const int triangles = int(entry->m_Indices.size() / 3);
    auto* indexBuffer = new ::m3g::IndexBuffer(::m3g::IndexBuffer::TRIANGLES, triangles,
                                               BatcherIndices(entry->m_Indices, batch.m_VertexCount), true);
    SubmeshPointer submesh(new ::m3g::Submesh(indexBuffer, batch.m_Appearance.get()));
    entry->m_Submesh = submesh;
    batch.m_Mesh->AddSubmesh(submesh);
    batch.m_VertexCount += entry->m_VertexCount;
    batch.m_Entries.push_back(std::move(entry));
    batch.m_LayoutChanged = true;
    return submesh;
}

std::unique_ptr<MeshBatcher::Entry> MeshBatcher::TakeEntry(Batch& batch, const ::m3g::Submesh* submesh)
{
    if (!submesh)
        return nullptr;
    auto found = std::find_if(batch.m_Entries.begin(), batch.m_Entries.end(),
                              [submesh](const std::unique_ptr<Entry>& entry) { return entry->m_Submesh == submesh; });
    if (found == batch.m_Entries.end())
        return nullptr;
    int first = 0;
    for (auto it = batch.m_Entries.begin(); it != found; ++it)
        first += (*it)->m_VertexCount;
    std::unique_ptr<Entry> taken = std::move(*found);
    found = batch.m_Entries.erase(found);
    batch.m_Mesh->RemoveSubmesh(taken->m_Submesh);
    batch.m_VertexCount -= taken->m_VertexCount;
    batch.m_LayoutChanged = true;
    // The later submeshes' vertices move down by the removed ones.
    for (; found != batch.m_Entries.end(); ++found) {
        Entry& later = **found;
        if (::m3g::IndexBuffer* indexBuffer = later.m_Submesh->GetIndexBuffer()) {
            indexBuffer->SetIndices(BatcherIndices(later.m_Indices, first), true);
            indexBuffer->SetBufferUploaded(false);
        }
        first += later.m_VertexCount;
    }
    return taken;
}

MeshBatcher::SubmeshPointer MeshBatcher::AddMeshData(const MeshData& data, const TextureID& key)
{
    const uint32_t vertices = data.m_VertexCount;
    if (!data.m_Positions || vertices == 0 || vertices > MeshData::kMaxVertices || data.m_IndexCount == 0)
        return nullptr;
    const int* indices = data.m_Indices.Data();
    const size_t whole = size_t(data.m_IndexCount) - size_t(data.m_IndexCount) % 3;
    if (size_t(data.m_Indices.Length()) < whole ||
        !std::all_of(indices, indices + whole,
                     [vertices](int index) { return index >= 0 && uint32_t(index) < vertices; }))
        return nullptr;
    if (const Batch* existing = FindBatch(key);
        existing && uint64_t(existing->m_VertexCount) + vertices > MeshData::kMaxVertices)
        return nullptr;

    const auto copy = [](const float* values, size_t count) {
        return values ? std::vector<float>(values, values + count) : std::vector<float>();
    };
    auto entry = std::make_unique<Entry>();
    entry->m_VertexCount = int(vertices);
    entry->m_Positions = copy(data.m_Positions, 3 * size_t(vertices));
    entry->m_TexCoords[0] = copy(data.m_TexCoords0, 2 * size_t(vertices));
    entry->m_TexCoords[1] = copy(data.m_TexCoords1, 2 * size_t(vertices));
    entry->m_Normals = copy(data.m_Normals, 3 * size_t(vertices));
    if (data.m_Colours)
        entry->m_Colours.assign(data.m_Colours, data.m_Colours + vertices);
    else
        entry->m_Colours.assign(size_t(vertices), 0xFFFFFFFFu);
    entry->m_Indices.assign(indices, indices + whole);
    return AddEntry(FindOrMakeBatch(key), std::move(entry));
}

void MeshBatcher::RemoveMeshData(const SubmeshPointer& submesh, const TextureID& key)
{
    if (Batch* batch = FindBatch(key))
        TakeEntry(*batch, submesh);
}

MeshBatcher::SubmeshPointer MeshBatcher::Repaint(const SubmeshPointer& submesh, const TextureID& from,
                                                 const TextureID& to)
{
    if (from == to)
        return submesh;
    Batch* source = FindBatch(from);
    std::unique_ptr<Entry> entry = source ? TakeEntry(*source, submesh) : nullptr;
    if (!entry)
        return nullptr;
    Batch& target = FindOrMakeBatch(to);
    if (uint64_t(target.m_VertexCount) + uint64_t(entry->m_VertexCount) > MeshData::kMaxVertices)
        return nullptr;
    const bool visible = submesh->IsVisible();
    entry->m_Submesh = nullptr;
    SubmeshPointer moved = AddEntry(target, std::move(entry));
    moved->SetVisible(visible);
    return moved;
}

uint32_t* MeshBatcher::GetVertexColours(const SubmeshPointer& submesh, const TextureID& key, int& count)
{
    count = 0;
    Batch* batch = FindBatch(key);
    if (!batch || !submesh)
        return nullptr;
    for (const std::unique_ptr<Entry>& entry : batch->m_Entries) {
        if (entry->m_Submesh != submesh.get())
            continue;
        entry->m_ColoursHandedOut = true;
        batch->m_ColoursChanged = true;
        count = entry->m_VertexCount;
        return entry->m_Colours.data();
    }
    return nullptr;
}

void MeshBatcher::Sync(Batch& batch)
{
    ::m3g::VertexBuffer* vertices = batch.m_Mesh->GetVertexBuffer();
    if (batch.m_LayoutChanged) {
        const int total = batch.m_VertexCount;
        bool texCoords[2] = {false, false};
        bool normals = false;
        for (const std::unique_ptr<Entry>& entry : batch.m_Entries) {
            texCoords[0] = texCoords[0] || !entry->m_TexCoords[0].empty();
            texCoords[1] = texCoords[1] || !entry->m_TexCoords[1].empty();
            normals = normals || !entry->m_Normals.empty();
        }
        const float zero[3] = {0.0f, 0.0f, 0.0f};
        const float up[3] = {0.0f, 1.0f, 0.0f};
        auto* positions = new ::m3g::VertexArray(total, 3, ::m3g::VertexArray::FLOAT);
        BatcherFill(batch.m_Entries, *positions, 3, [](const Entry& e) -> const auto& { return e.m_Positions; }, zero);
        vertices->SetPositions(positions, 1.0f, zero);
        for (int set = 0; set < 2; ++set) {
            ::m3g::VertexArray* coords = nullptr;
            if (texCoords[set]) {
                coords = new ::m3g::VertexArray(total, 2, ::m3g::VertexArray::FLOAT);
                BatcherFill(batch.m_Entries, *coords, 2,
                            [set](const Entry& e) -> const auto& { return e.m_TexCoords[set]; }, zero);
            }
            vertices->SetTexCoords(set, coords, 1.0f, zero);
        }
        ::m3g::VertexArray* normalArray = nullptr;
        if (normals) {
            normalArray = new ::m3g::VertexArray(total, 3, ::m3g::VertexArray::FLOAT);
            BatcherFill(batch.m_Entries, *normalArray, 3, [](const Entry& e) -> const auto& { return e.m_Normals; },
                        up);
        }
        vertices->SetNormals(normalArray);
        auto* colours = new ::m3g::VertexArray(total, 4, ::m3g::VertexArray::BYTE);
        auto* bytes = static_cast<uint8_t*>(colours->GetData());
        for (const std::unique_ptr<Entry>& entry : batch.m_Entries) {
            std::memcpy(bytes, entry->m_Colours.data(), 4 * size_t(entry->m_VertexCount));
            bytes += 4 * entry->m_VertexCount;
            entry->m_ColoursHandedOut = false;
        }
        vertices->SetColors(colours);
    } else if (batch.m_ColoursChanged) {
        ::m3g::VertexArray* colours = vertices->GetColors();
        auto* bytes = colours ? static_cast<uint8_t*>(colours->GetData()) : nullptr;
        for (const std::unique_ptr<Entry>& entry : batch.m_Entries) {
            if (bytes && entry->m_ColoursHandedOut)
                std::memcpy(bytes, entry->m_Colours.data(), 4 * size_t(entry->m_VertexCount));
            if (bytes)
                bytes += 4 * entry->m_VertexCount;
            entry->m_ColoursHandedOut = false;
        }
    } else {
        return;
    }
    vertices->SetBufferUploaded(false);
    batch.m_LayoutChanged = false;
    batch.m_ColoursChanged = false;
}

::m3g::Mesh* MeshBatcher::GetMesh(const TextureID& key) const
{
    Batch* batch = FindBatch(key);
    if (!batch)
        return nullptr;
    Sync(*batch);
    return batch->m_Mesh.get();
}

int MeshBatcher::GetMeshCount() const
{
    return int(m_Batches.size());
}

void MeshBatcher::Clear()
{
    m_Batches.clear();
}

void MeshBatcher::OnRender(::m3g::RenderNodeList& list)
{
    ::m3g::Renderer* renderer = ::m3g::Renderer::GetApplicationRenderer();
    if (!renderer)
        return;
    for (const std::unique_ptr<Batch>& batch : m_Batches) {
        const bool visible = std::any_of(batch->m_Entries.begin(), batch->m_Entries.end(),
                                         [](const std::unique_ptr<Entry>& entry) {
                                             return entry->m_Submesh->IsVisible();
                                         });
        if (!visible)
            continue;
        Sync(*batch);
        renderer->AddToRenderNodeList(list, *batch->m_Mesh, BatcherIdentityMatrix(), 0, nullptr);
    }
}

} // namespace qf::app
