// One part of a mesh: an index buffer drawn with an appearance, a
// visibility switch, optional morph targets with their weights and coarser
// index buffers for lower levels of detail.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/AppearanceBase.h"
#include "microedition/m3g/BindingEdits.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Object3D.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/vnstl.h"

#include <cstdint>

namespace m3g {

class Mesh;

class Submesh : public Object3D {
public:
    static constexpr int s_M3GCastID = 0xF;
    static constexpr int s_M3GCastMask = 0x1F;

    // No appearance, no index buffer, visible, no morph targets, no levels.
    Submesh();
    // Holds both (counted).
    Submesh(IndexBuffer* indexBuffer, AppearanceBase* appearance);
    ~Submesh() override;

    Object3D* NewInstance() const override;
    // Morph weights (266) accumulate per target; visibility (276) takes
    // effect at once (shown above 0.5).
    void UpdateAnimationProperty(int property, const float* values, int count) override;
    // Commits the morph weights accumulated since the last commit.
    void PostAnimate(int time) override;
    // Morph weights: one per morph target (0 without targets); visibility 1.
    int GetAnimationPropertyComponentCount(int property) const override;
    // The appearance is duplicated in the same context; index buffers and
    // morph targets are shared.
    void DuplicateTo(Object3D* copy, DuplicateContext& context) override;
    void FindReferences(Object3DFinder& finder) const override;
    // The tracks and the appearance.
    int AnimateReferences(int time) const override;
    int GetReferences(midp::array<Object3D*>& references) const override;
    int GetM3GUniqueClassID() const override;
    int GetM3GCastID() const override;
    int GetM3GCastMask() const override;

    void SetAppearance(AppearanceBase* appearance)
    {
        if (m_Appearance.get() != appearance)
            NoteBindingEdit();
        m_Appearance = appearance;
    }
    AppearanceBase* GetAppearance() const { return m_Appearance; }
    void SetIndexBuffer(IndexBuffer* indexBuffer) { m_IndexBuffer = indexBuffer; }
    // The buffer drawn at a level of detail: level 0 (and every level when
    // there are no level buffers) the full-detail one; level k the level
    // buffer min(k, count) - 1.
    IndexBuffer* GetIndexBuffer(int level = 0) const;

    void SetVisible(bool visible) { m_Visible = visible; }
    bool IsVisible() const { return m_Visible; }

    // Level buffers: entry k holds level k + 1. New entries are null.
    void SetLODCount(int count);
    int GetLODCount() const { return static_cast<int>(m_LODs.size()); }
    // Entries outside the list are ignored.
    void SetLOD(int entry, IndexBuffer* indexBuffer);
    // The level actually used for a requested level.
    int SelectLOD(int level) const;

    // The mesh holding the submesh (not counted); set by the mesh.
    Mesh* GetParentMesh() const { return m_Parent; }
    void SetParentMesh(Mesh* mesh) { m_Parent = mesh; }

    // Morph targets, as the scene loader gives them: the count makes that
    // many empty targets with weights 0; targets outside it are ignored.
    void SetMorphTargetCount(int count);
    int GetMorphTargetCount() const { return m_MorphTargetCount; }
    void SetMorphTarget(int index, VertexBuffer* target);
    VertexBuffer* GetMorphTarget(int index) const;
    // The weights the renderer blends with, one per target.
    const float* GetMorphWeights() const { return m_MorphWeights.data(); }
    const float* GetAccumulatedMorphWeights() const { return m_AccumulatedMorphWeights.data(); }

private:
    midp::ReferenceCountedPointer<AppearanceBase> m_Appearance;
    midp::ReferenceCountedPointer<IndexBuffer> m_IndexBuffer;
    vnstl::vector<midp::ReferenceCountedPointer<IndexBuffer>> m_LODs;
    Mesh* m_Parent;
    vnstl::vector<midp::ReferenceCountedPointer<VertexBuffer>> m_MorphTargets;
    vnstl::vector<float> m_MorphWeights;
    vnstl::vector<float> m_AccumulatedMorphWeights;
    int32_t m_MorphTargetCount;
    bool m_Visible;
    // How many leading morph weights a sample reached since the last commit:
    // a mesh commits its submeshes as well as their own animation does, and
    // a second commit must not wipe the weights.
    int32_t m_AnimatedMorphWeightCount;
};

} // namespace m3g
