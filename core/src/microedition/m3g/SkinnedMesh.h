// A mesh deformed by a skeleton: a group subtree whose nodes act as bones.
// Each vertex names up to four palette slots with weights; each slot holds
// a bone node and its at-rest transform, and the mesh turns them into one
// skinning matrix per slot for the renderer.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Transform.h"
#include "qf/Memory.h"
#include "qf/vnstl.h"
#include "vectormath/Matrix4.h"

namespace m3g {

class SkinnedMesh : public Mesh {
public:
    static constexpr int s_M3GCastID = 0xC71;
    static constexpr int s_M3GCastMask = 0xFFF;

    // One palette slot: the bone and the transform from the mesh's
    // coordinates to the bone's in the bind pose.
    struct Bone {
        midp::ReferenceCountedPointer<Node> m_Node;
        Transform m_AtRest;
    };
    using BoneVector = vnstl::vector<Bone, qf::VNSTLAllocator>;
    using MatrixVector = vnstl::vector<Vectormath::Aos::Matrix4, qf::VNSTLAllocator>;

    // No skeleton and no bones.
    SkinnedMesh();
    // A complete skinned mesh around `skeleton`: empty arrays of positions,
    // texture coordinates, bone indices and weights (bytes or floats), and
    // a palette of the skeleton's "J_" groups with their current transforms
    // from the mesh as the at-rest transforms.
    SkinnedMesh(Group* skeleton, bool byteWeights);
    // Unlinks the skeleton, so that one kept elsewhere never names a dead mesh.
    ~SkinnedMesh() override;

    Object3D* NewInstance() const override;
    // The mesh part, a duplicate of the skeleton in the same context, and
    // the palette mapped onto the copied bones.
    void DuplicateTo(Object3D* copy, DuplicateContext& context) override;
    void FindReferences(Object3DFinder& finder) const override;
    int AnimateReferences(int time) const override;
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

    void SetRenderingEnable(bool enable) override;
    void SetParentVisibility(bool visible) override;
    // Always false: a skinned mesh is drawn with its node's transform.
    bool GetUseWorldSpaceTransform() const override;

    // Counted; the skeleton's parent becomes this mesh. Null drops it.
    void SetSkeleton(Group* skeleton);
    Group* GetSkeleton() const { return m_Skeleton; }

    // That many slots without a node and with identity at-rest transforms.
    void SetBonePaletteSize(int size);
    int GetBonePaletteSize() const { return static_cast<int>(m_Bones.size()); }
    const BoneVector& GetBonePalette() const { return m_Bones; }
    // Slots outside the palette are ignored.
    void SetBonePaletteEntry(int slot, const midp::ReferenceCountedPointer<Node>& node,
                             const Vectormath::Aos::Matrix4& atRest);
    // The at-rest transform is the transform from this mesh to the node as
    // the scene stands now (identity when they are not on one line of descent).
    void SetBonePaletteEntry(int slot, const midp::ReferenceCountedPointer<Node>& node);

    // One skinning matrix per slot: the inverse of the mesh's world
    // transform, times the bone's world transform, times the at-rest
    // transform. Reads the world transforms the frame's traversal cached.
    // The vector is the mesh's and is overwritten by the next call.
    const MatrixVector& GetBoneTransforms() const;

    VertexArray* GetSkinIndices() const;
    VertexArray* GetSkinWeights() const;

    // Duplication: walks a source skeleton and its copy in parallel and
    // puts each copied node into the slot its source node has in `bones`.
    void CopyBonePaletteNode(Node* source, Node* copy, BoneVector& bones);

private:
    void ReleaseSkeleton();

    midp::ReferenceCountedPointer<Group> m_Skeleton;
    BoneVector m_Bones;
    mutable MatrixVector m_BoneMatrices;
};

// Appends (counted) the bones of a skeleton: `group` when its name begins
// with "J_", then the bones under each child that is a group, in child
// order; other children are not searched.
void FindBones(Group* group, vnstl::vector<midp::ReferenceCountedPointer<Node>, qf::VNSTLAllocator>& bones);

} // namespace m3g
