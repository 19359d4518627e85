// Texture-batched meshes: one mesh per texture key, each piece of mesh data
// added under a key becoming a submesh of that key's mesh, so a house costs
// one draw per texture. The town map's exteriors share the world's batcher,
// whose water texture offset they scroll. A stand-in until the house mesh
// generator lands.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Submesh.h"
#include "qf/renderer/SortedRenderNode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace m3g {
class Mesh;
}

namespace qf::app {

class MeshData;

class MeshBatcher {
public:
    // A key of three texture file names; the house fills only the first.
    struct TextureID {
        std::string m_Names[3];

        TextureID() = default;
        explicit TextureID(std::string first, std::string second = {}, std::string third = {})
            : m_Names{std::move(first), std::move(second), std::move(third)}
        {
        }
        bool operator==(const TextureID& other) const = default;
        bool IsEmpty() const { return m_Names[0].empty() && m_Names[1].empty() && m_Names[2].empty(); }
    };
    using SubmeshPointer = midp::ReferenceCountedPointer<::m3g::Submesh>;

    // The two values are the batching's and are only kept.
    MeshBatcher(int first, int second);
    virtual ~MeshBatcher();
    MeshBatcher(const MeshBatcher&) = delete;
    MeshBatcher& operator=(const MeshBatcher&) = delete;

    // Appends the data as a submesh of the key's mesh (made, with its
    // appearance, on first use) and returns that submesh. All submeshes of a
    // key share its appearance: unit 0 the first name's texture, unit 1 the
    // second's when given, a unit left empty when its texture does not load.
    // Null for data without positions or vertices, with an index past its
    // vertices, or that would take the key's mesh past the vertices 16-bit
    // indices reach (MeshData::kMaxVertices).
    SubmeshPointer AddMeshData(const MeshData& data, const TextureID& key);
    SubmeshPointer AddMeshData(const MeshData& data, const std::string& texture)
    {
        return AddMeshData(data, TextureID(texture));
    }
    // Removes the submesh's data from the key's mesh; nothing for a submesh
    // the key's mesh does not hold.
    void RemoveMeshData(const SubmeshPointer& submesh, const TextureID& key);
    void RemoveMeshData(const SubmeshPointer& submesh, const std::string& texture)
    {
        RemoveMeshData(submesh, TextureID(texture));
    }
    // Moves the submesh's data (with its current colours) to the new key's
    // mesh and returns the new submesh, visible as the old one was; the same
    // submesh when the keys are equal. Null when `from` does not hold the
    // submesh, and when the new key's mesh has no room for the data (which
    // then leaves `from` all the same, so no caller keeps a stale submesh).
    SubmeshPointer Repaint(const SubmeshPointer& submesh, const TextureID& from, const TextureID& to);
    SubmeshPointer Repaint(const SubmeshPointer& submesh, const std::string& from, const std::string& to)
    {
        return Repaint(submesh, TextureID(from), TextureID(to));
    }
    // The submesh's engine vertex colours inside the key's mesh, and their
    // count; they are converted and uploaded before the mesh is next drawn
    // (or handed out by GetMesh). The pointer holds until that submesh is
    // removed or repainted, whatever happens to its neighbours. Null and 0
    // when the key has no mesh or the mesh does not hold the submesh.
    uint32_t* GetVertexColours(const SubmeshPointer& submesh, const TextureID& key, int& count);
    uint32_t* GetVertexColours(const SubmeshPointer& submesh, const std::string& texture, int& count)
    {
        return GetVertexColours(submesh, TextureID(texture), count);
    }
    // The key's mesh, its vertex buffer brought up to date with every
    // change since; null for a key without one.
    ::m3g::Mesh* GetMesh(const TextureID& key) const;
    ::m3g::Mesh* GetMesh(const std::string& texture) const { return GetMesh(TextureID(texture)); }
    // How many keys have a mesh.
    int GetMeshCount() const;

    // Drops every mesh.
    virtual void Clear();
    // Adds every mesh with a visible submesh to the frame's render list,
    // brought up to date first, with the identity transform (the vertices
    // are in world units already); nothing without an application renderer.
    virtual void OnRender(::m3g::RenderNodeList& list);

    // The water's texture offset, moved by HouseExternalMesh::UpdateWaterScroll.
    float GetWaterOffsetU() const { return m_WaterU; }
    float GetWaterOffsetV() const { return m_WaterV; }
    void MoveWaterOffset(float u, float v)
    {
        m_WaterU += u;
        m_WaterV += v;
    }
    int GetFirst() const { return m_First; }
    int GetSecond() const { return m_Second; }

private:
    struct Entry;
    struct Batch;
    Batch* FindBatch(const TextureID& key) const;
    Batch& FindOrMakeBatch(const TextureID& key);
    // Takes the entry of the submesh out of the batch, rebasing the indices
    // of the submeshes after it; null when the batch does not hold it.
    static std::unique_ptr<Entry> TakeEntry(Batch& batch, const ::m3g::Submesh* submesh);
    // Appends the entry to the batch as a new submesh and returns it.
    static SubmeshPointer AddEntry(Batch& batch, std::unique_ptr<Entry> entry);
    // Rebuilds the mesh's vertex arrays after adds and removals, or only
    // converts the colours handed out since the last time.
    static void Sync(Batch& batch);

    int m_First;
    int m_Second;
    float m_WaterU = 0.0f;
    float m_WaterV = 0.0f;
    // In the order the keys were first used.
    std::vector<std::unique_ptr<Batch>> m_Batches;
};

} // namespace qf::app
