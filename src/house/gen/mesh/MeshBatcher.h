// Texture-batched meshes: all mesh data added under one texture
// key becomes a submesh of that key's one mesh, over one shared vertex
// buffer, so a house costs one draw per texture. Each addition is known
// afterwards by its submesh, through which it is repainted (moved to another
// key), recoloured in place or removed.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Submesh.h"
#include "qf/renderer/SortedRenderNode.h"

#include <cstdint>
#include <map>
#include <string>

namespace qf::app {

class MeshData;

class MeshBatcher {
public:
    // The batch key: texture file names below "/textures/" (empty for
    // none) and a tag that keeps otherwise equal keys apart.
    struct TextureID {
        std::string m_Texture0;
        std::string m_Texture1;
        std::string m_Tag;

        TextureID() = default;
        explicit TextureID(std::string texture0, std::string texture1 = {}, std::string tag = {})
            : m_Texture0(std::move(texture0)), m_Texture1(std::move(texture1)), m_Tag(std::move(tag))
        {
        }
        bool operator==(const TextureID& other) const;
        // By texture 0, then texture 1, then the tag; strings by their
        // bytes (as unsigned), a prefix before the longer string.
        bool operator<(const TextureID& other) const;
    };
    using SubmeshPointer = midp::ReferenceCountedPointer<::m3g::Submesh>;
    using MeshPointer = midp::ReferenceCountedPointer<::m3g::Mesh>;

    // The appearance layers of new batches with and without a texture.
    MeshBatcher(int32_t texturedLayer, int32_t untexturedLayer);
    ~MeshBatcher();
    MeshBatcher(const MeshBatcher&) = delete;
    MeshBatcher& operator=(const MeshBatcher&) = delete;

    // Appends the data (positions and colours, and the coordinates of the
    // units the key names) to the key's batch, made on first use, and
    // returns the submesh that now holds it. Null, the batch unchanged, for
    // data without positions, vertices or a triangle, and (with one error
    // line) for data with an index outside its vertices or that would take
    // the batch past MeshData::kMaxVertices.
    SubmeshPointer AddMeshData(const MeshData& data, const TextureID& key);
    SubmeshPointer AddMeshData(const MeshData& data, const std::string& texture)
    {
        return AddMeshData(data, TextureID(texture));
    }
    SubmeshPointer AddMeshData(const MeshData& data) { return AddMeshData(data, TextureID()); }

    // Takes the submesh and its vertices out of the key's batch; the last
    // submesh takes the batch with it. Nothing for a null submesh, a key
    // without a batch or a submesh the batch does not hold.
    void RemoveMeshData(const SubmeshPointer& submesh, const TextureID& key);
    void RemoveMeshData(const SubmeshPointer& submesh, const std::string& texture)
    {
        RemoveMeshData(submesh, TextureID(texture));
    }

    // Moves the submesh's geometry, with its colours and coordinates, from
    // the old key's batch to the new key's and returns the submesh holding
    // it there; the given one when the keys are equal. Null for a null
    // submesh or an old key without a batch holding it, and when the new
    // batch refuses the geometry (which has then left the old one).
    SubmeshPointer Repaint(const SubmeshPointer& submesh, const TextureID& from, const TextureID& to);
    SubmeshPointer Repaint(const SubmeshPointer& submesh, const std::string& from, const std::string& to)
    {
        return Repaint(submesh, TextureID(from), TextureID(to));
    }

    // Moves the old key's whole batch to the new key, with the new key's
    // textures set up as a new batch's. Nothing when the keys are equal, the
    // new key has a batch or the old one has none.
    void RepaintAll(const TextureID& from, const TextureID& to);
    void RepaintAll(const std::string& from, const std::string& to) { RepaintAll(TextureID(from), TextureID(to)); }

    // The submesh's engine vertex colours inside its batch's vertex buffer,
    // for the caller to overwrite in place, and how many there are; the
    // buffer is marked for upload again. Null and 0 for a null submesh, a
    // key without a batch or a submesh the batch does not hold.
    void GetVertexColours(const SubmeshPointer& submesh, const TextureID& key, uint32_t*& colours, uint32_t& count);
    void GetVertexColours(const SubmeshPointer& submesh, const std::string& texture, uint32_t*& colours,
                          uint32_t& count)
    {
        GetVertexColours(submesh, TextureID(texture), colours, count);
    }
    void GetVertexColours(const SubmeshPointer& submesh, uint32_t*& colours, uint32_t& count)
    {
        GetVertexColours(submesh, TextureID(), colours, count);
    }

    // The key's batch mesh, or null.
    MeshPointer GetMesh(const TextureID& key) const;
    MeshPointer GetMesh(const std::string& texture) const { return GetMesh(TextureID(texture)); }

    // Releases every batch.
    void Clear();

    // Adds every batch, in key order, to the frame's render list through the
    // application's renderer, with the world transform its mesh stores.
    void OnRender(::m3g::RenderNodeList& list) const;

private:
    using Batches = std::map<TextureID, MeshPointer>;

    // The key's batch, or the end of the batches.
    Batches::const_iterator FindBatch(const TextureID& key) const;
    // The key's batch when it holds the submesh, else null.
    ::m3g::Mesh* FindHolder(const SubmeshPointer& submesh, const TextureID& key) const;
    // A new batch of the data under the key; null when the data makes none.
    MeshPointer CreateBatch(const MeshData& data, const TextureID& key, bool usesTexture0, bool usesTexture1) const;

    int32_t m_TexturedLayer;
    int32_t m_UntexturedLayer;
    Batches m_Batches;
    // The batch the last look-up found, kept by the const look-ups too; the
    // end whenever a batch leaves.
    mutable Batches::const_iterator m_LastFound = m_Batches.end();
    // The one index range of the item being added, handed to its index
    // buffer: kept so that an add allocates no list of its own for it.
    vnstl::vector<::m3g::IndexBuffer::IndexRange> m_ItemRange = vnstl::vector<::m3g::IndexBuffer::IndexRange>(1);
};

} // namespace qf::app
