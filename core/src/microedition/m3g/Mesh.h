// The scene node that draws one vertex buffer through a list of submeshes,
// tinted by a mesh colour, optionally with vertices already in world
// coordinates. The renderer asks it for its draws at a level of detail.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/array.h"
#include "microedition/m3g/MeshExtensions.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/vnstl.h"

#include <cstdint>

namespace m3g {

class Appearance;
class AppearanceBase;
class IndexBuffer;

class Mesh : public Node {
public:
    static constexpr int s_M3GCastID = 0x471;
    static constexpr int s_M3GCastMask = 0x7FF;

    // No vertex buffer, no submeshes, colour (1, 1, 1, 1).
    Mesh();
    // `submeshCount` default submeshes; the second argument is not consulted.
    Mesh(int submeshCount, int unused);
    // One submesh holding the index buffer and the appearance.
    Mesh(VertexBuffer* vertexBuffer, IndexBuffer* indexBuffer, Appearance* appearance);
    // The given submeshes, shared (null entries stay empty).
    Mesh(VertexBuffer* vertexBuffer, midp::array<Submesh*>& submeshes);
    // Unlinks the submeshes, so that one kept elsewhere never names a dead mesh.
    ~Mesh() override;

    Object3D* NewInstance() const override;
    // Node's properties, and the colour (258) taking the four values at once.
    void UpdateAnimationProperty(int property, const float* values, int count) override;
    void PostAnimate(int time) override;
    // Node's properties, and the colour (4).
    int GetAnimationPropertyComponentCount(int property) const override;
    // The copy shares the vertex buffer and holds duplicates of the submeshes.
    void DuplicateTo(Object3D* copy, DuplicateContext& context) override;
    void FindReferences(Object3DFinder& finder) const override;
    // The tracks and the submeshes; the vertex buffer is not animated.
    int AnimateReferences(int time) const override;
    // The tracks, the submeshes present, then the vertex buffer's slot.
    int GetReferences(midp::array<Object3D*>& references) const override;
    int GetM3GUniqueClassID() const override;
    int GetM3GCastID() const override;
    int GetM3GCastMask() const override;

    Group* AsGroup() override;
    Mesh* AsMesh() override;
    SkinnedMesh* AsSkinnedMesh() override;
    const Group* AsGroup() const override;
    const Mesh* AsMesh() const override;
    const SkinnedMesh* AsSkinnedMesh() const override;

    // When true the renderer does not apply the node's transform.
    virtual bool GetUseWorldSpaceTransform() const;
    virtual void SetUseWorldSpaceTransform(bool use);
    // The number of submeshes, whatever the level of detail.
    virtual int GetDrawCount(int level) const;
    // What the renderer draws for one submesh at a level of detail; false
    // for an empty entry, a hidden submesh or one without index buffer or
    // appearance.
    virtual bool GetDrawInformation(int index, IndexBuffer*& indexBuffer, AppearanceBase*& appearance,
                                    Submesh*& submesh, int level) const;

    VertexBuffer* GetVertexBuffer() const { return m_VertexBuffer; }
    void SetVertexBuffer(VertexBuffer* vertexBuffer)
    {
        if (m_VertexBuffer.get() != vertexBuffer)
            NoteBindingEdit();
        m_VertexBuffer = vertexBuffer;
    }

    int GetSubmeshCount() const { return static_cast<int>(m_Submeshes.size()); }
    // Null for an index outside the list or an empty entry.
    Submesh* GetSubmesh(int index) const;
    // Grows with default submeshes or shrinks, releasing the removed ones.
    void SetSubmeshCount(int count);
    // Indices outside the list are ignored.
    void SetSubmesh(int index, const midp::ReferenceCountedPointer<Submesh>& submesh);
    void AddSubmesh(const midp::ReferenceCountedPointer<Submesh>& submesh);
    // Removes every entry holding the submesh.
    void RemoveSubmesh(const midp::ReferenceCountedPointer<Submesh>& submesh);

    // Forwarded to the submesh at the index; nothing for an empty entry.
    void SetIndexBuffer(int index, IndexBuffer* indexBuffer);
    void SetAppearanceBase(int index, AppearanceBase* appearance);
    void SetAppearance(int index, Appearance* appearance);
    // The submesh's full-detail index buffer and its appearance; null for an empty entry.
    IndexBuffer* GetIndexBuffer(int index) const;
    AppearanceBase* GetAppearance(int index) const;

    // 0xAARRGGBB; each channel becomes channel / 255.
    void SetColor(uint32_t argb);
    // Each channel * 255, truncated, packed the same way.
    uint32_t GetColor() const;
    const MeshExtensions& GetExtensions() const { return m_Extensions; }

private:
    // Links a submesh to this mesh; unlinks one that this mesh lets go of.
    void Adopt(Submesh* submesh);
    void Release(Submesh* submesh);

    MeshExtensions m_Extensions;
    midp::ReferenceCountedPointer<VertexBuffer> m_VertexBuffer;
    vnstl::vector<midp::ReferenceCountedPointer<Submesh>> m_Submeshes;
    bool m_UseWorldSpaceTransform;
};

} // namespace m3g
