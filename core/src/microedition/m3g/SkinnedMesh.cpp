// Skinned meshes: bones found in a skeleton, the bone palette, the
// per-frame skinning matrices, animation, references and duplication.
#include "microedition/m3g/SkinnedMesh.h"

#include "microedition/m3g/Object3DFinder.h"
#include "qf/LogBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace m3g {

using Vectormath::Aos::Matrix4;

// Diagnostics of skinned meshes, made at start-up.
qf::log::LogBuffer traceSkinnedMesh("SkinnedMesh", nullptr, true, false);

// Appends the groups whose names start with "J_", each parent before its children and siblings in
// child order. Groups with other names are not added but are still searched: "J_hip" holding "arm"
// (which holds "J_hand") and "J_leg" gives J_hip, J_hand, J_leg. Children that are not groups are
// skipped with whatever they hold. The vector is not cleared first.
void FindBones(Group* group, vnstl::vector<midp::ReferenceCountedPointer<Node>, qf::VNSTLAllocator>& bones)
{
    if (!group)
        return;
    const qf::CString& name = group->GetName();
    // The size test comes first so that short or empty names are never indexed.
    if (name.size() >= 2 && name[0] == 'J' && name[1] == '_')
        bones.emplace_back(group);
    const int count = group->GetChildCount();
    for (int i = 0; i < count; ++i) {
        if (Group* child = m3g_cast<Group>(group->GetChild(i)))
            FindBones(child, bones);
    }
}

SkinnedMesh::SkinnedMesh() = default;

SkinnedMesh::SkinnedMesh(Group* skeleton, bool byteWeights)
{
    midp::ReferenceCountedPointer<VertexBuffer> buffer(new (std::nothrow) VertexBuffer());
    if (buffer) {
        buffer->SetPositions(new (std::nothrow) VertexArray(0, 3, VertexArray::FLOAT), 1.0f, nullptr);
        buffer->SetTexCoords(0, new (std::nothrow) VertexArray(0, 2, VertexArray::FLOAT), 1.0f, nullptr);
        buffer->SetBoneInfluences(
            new (std::nothrow) VertexArray(0, 4, VertexArray::BYTE),
            new (std::nothrow) VertexArray(0, 4, byteWeights ? VertexArray::BYTE : VertexArray::FLOAT));
        SetVertexBuffer(buffer);
    }
    // Attached before the palette is filled, because each entry below measures the transform from
    // this mesh to its bone, and that needs the bones in the mesh's tree.
    SetSkeleton(skeleton);

    vnstl::vector<midp::ReferenceCountedPointer<Node>, qf::VNSTLAllocator> bones;
    FindBones(skeleton, bones);
    // Sized first: SetBonePaletteEntry ignores slots outside the palette.
    SetBonePaletteSize(static_cast<int>(bones.size()));
    for (size_t i = 0; i < bones.size(); ++i)
        SetBonePaletteEntry(static_cast<int>(i), bones[i]);
}

SkinnedMesh::~SkinnedMesh()
{
    ReleaseSkeleton();
}

Object3D* SkinnedMesh::NewInstance() const
{
    return new (std::nothrow) SkinnedMesh();
}

int SkinnedMesh::GetM3GUniqueClassID() const
{
    return 16;
}

int SkinnedMesh::GetM3GCastID() const
{
    return s_M3GCastID;
}

int SkinnedMesh::GetM3GCastMask() const
{
    return s_M3GCastMask;
}

Group* SkinnedMesh::AsGroup()
{
    return nullptr;
}

Mesh* SkinnedMesh::AsMesh()
{
    return this;
}

SkinnedMesh* SkinnedMesh::AsSkinnedMesh()
{
    return this;
}

const Group* SkinnedMesh::AsGroup() const
{
    return nullptr;
}

const Mesh* SkinnedMesh::AsMesh() const
{
    return this;
}

const SkinnedMesh* SkinnedMesh::AsSkinnedMesh() const
{
    return this;
}

void SkinnedMesh::SetRenderingEnable(bool enable)
{
    Node::SetRenderingEnable(enable);
}

void SkinnedMesh::SetParentVisibility(bool visible)
{
    Node::SetParentVisibility(visible);
}

bool SkinnedMesh::GetUseWorldSpaceTransform() const
{
    return false;
}

void SkinnedMesh::ReleaseSkeleton()
{
    // The skeleton may have been given another parent since; only a link that still points here is
    // undone. This happens before the reference is dropped, as that may destroy the skeleton.
    if (m_Skeleton && m_Skeleton->GetParent() == this)
        m_Skeleton->SetParent(nullptr);
    m_Skeleton = nullptr;
}

void SkinnedMesh::SetSkeleton(Group* skeleton)
{
    if (skeleton == m_Skeleton.get())
        return;
    // Keeps the new skeleton alive while the old one is released, which matters when the old tree
    // holds the only other reference to it.
    midp::ReferenceCountedPointer<Group> hold(skeleton);
    NoteBindingEdit();
    ReleaseSkeleton();
    m_Skeleton = skeleton;
    if (skeleton)
        skeleton->SetParent(this);
}

void SkinnedMesh::SetBonePaletteSize(int size)
{
    const size_t count = static_cast<size_t>(std::max(0, size));
    // Clearing before resizing drops the old bones even when the size stays the same, so every
    // slot starts without a node. A negative size counts as 0.
    m_Bones.clear();
    m_Bones.resize(count);
    m_BoneMatrices.assign(count, Matrix4::identity());
}

void SkinnedMesh::SetBonePaletteEntry(int slot, const midp::ReferenceCountedPointer<Node>& node,
                                      const Matrix4& atRest)
{
    if (slot < 0 || slot >= GetBonePaletteSize())
        return;
    Bone& bone = m_Bones[static_cast<size_t>(slot)];
    bone.m_Node = node;
    bone.m_AtRest.SetMatrix(atRest);
}

// Takes the current pose as the rest pose: the transform from mesh to bone is measured at the time
// of the call, so bones must be posed before it. A null node leaves the slot without a bone.
void SkinnedMesh::SetBonePaletteEntry(int slot, const midp::ReferenceCountedPointer<Node>& node)
{
    Transform atRest;
    if (node)
        GetTransformTo(node, &atRest);
    SetBonePaletteEntry(slot, node, atRest.GetMatrix());
}

const SkinnedMesh::MatrixVector& SkinnedMesh::GetBoneTransforms() const
{
    // The result lives in a member that each call overwrites; the returned reference shows the
    // latest call's matrices.
    m_BoneMatrices.resize(m_Bones.size());
    Transform meshInverse(GetWorldTransform()->GetMatrix());
    // A mesh whose world transform has no inverse (scaled to nothing) is
    // not seen; its vertices collapse instead of turning into NaN.
    const bool invertible = meshInverse.Invert();
    for (size_t i = 0; i < m_Bones.size(); ++i) {
        const Bone& bone = m_Bones[i];
        if (!invertible) {
            m_BoneMatrices[i] = Matrix4(Vectormath::Aos::Vector4(0.0f), Vectormath::Aos::Vector4(0.0f),
                                        Vectormath::Aos::Vector4(0.0f), Vectormath::Aos::Vector4(0.0f));
        } else if (!bone.m_Node) {
            // A slot without a bone (one left outside a duplicated
            // skeleton) leaves its vertices where the mesh has them.
            m_BoneMatrices[i] = Matrix4::identity();
        } else {
            // Read from right to left: mesh space to the bone's space at rest, then to the world
            // through the bone's present pose, then back to mesh space. With the mesh at the
            // origin and a bone resting at x = 2, a vertex at x = 3 lies at 1 in bone space; when
            // the bone moves to x = 5 the vertex lands at 6. In the rest pose the product is the
            // identity.
            m_BoneMatrices[i] =
                meshInverse.GetMatrix() * bone.m_Node->GetWorldTransform()->GetMatrix() * bone.m_AtRest.GetMatrix();
        }
    }
    return m_BoneMatrices;
}

VertexArray* SkinnedMesh::GetSkinIndices() const
{
    return GetVertexBuffer() ? GetVertexBuffer()->GetSkinIndices() : nullptr;
}

VertexArray* SkinnedMesh::GetSkinWeights() const
{
    return GetVertexBuffer() ? GetVertexBuffer()->GetSkinWeights() : nullptr;
}

int SkinnedMesh::AnimateReferences(int time) const
{
    if (!IsAnimationEnabled())
        return 0;
    const int meshTime = Mesh::AnimateReferences(time);
    // The smaller time wins. A skeleton whose own animation is switched off returns 0 and takes
    // part in the minimum like any other.
    return m_Skeleton ? std::min(meshTime, m_Skeleton->Animate(time)) : meshTime;
}

void SkinnedMesh::FindReferences(Object3DFinder& finder) const
{
    Mesh::FindReferences(finder);
    // Searched after the mesh's own references, so a match among those wins.
    finder.Search(m_Skeleton);
}

int SkinnedMesh::GetReferences(midp::array<Object3D*>& references) const
{
    int count = Mesh::GetReferences(references);
    if (m_Skeleton) {
        // The skeleton is written only if there is room but counted either way: two mesh
        // references and an array of length 2 leave it out and still return 3.
        if (count < references.Length())
            references[count] = m_Skeleton;
        ++count;
    }
    return count;
}

// Runs on the copy, with `bones` being the source's palette. It walks both skeletons in step and
// pairs nodes by child position, so the two trees must have the same child order. Where a source
// slot names the source node, the same slot here gets the copied node and the rest matrix. Slots
// whose bone is outside the skeleton are never met and stay empty.
void SkinnedMesh::CopyBonePaletteNode(Node* source, Node* copy, BoneVector& bones)
{
    if (!source || !copy)
        return;
    for (size_t i = 0; i < bones.size() && i < m_Bones.size(); ++i) {
        if (bones[i].m_Node.get() == source) {
            m_Bones[i].m_Node = copy;
            m_Bones[i].m_AtRest.SetMatrix(bones[i].m_AtRest.GetMatrix());
            break;
        }
    }
    const Group* sourceGroup = m3g_cast<Group>(source);
    const Group* copyGroup = m3g_cast<Group>(copy);
    if (!sourceGroup || !copyGroup)
        return;
    const int count = std::min(sourceGroup->GetChildCount(), copyGroup->GetChildCount());
    for (int k = 0; k < count; ++k)
        CopyBonePaletteNode(sourceGroup->GetChild(k), copyGroup->GetChild(k), bones);
}

void SkinnedMesh::DuplicateTo(Object3D* copy, DuplicateContext& context)
{
    Mesh::DuplicateTo(copy, context);
    SkinnedMesh* target = static_cast<SkinnedMesh*>(copy);
    // Duplicating through the shared context reuses a skeleton copy already made there. The copy
    // comes with count 0 and SetSkeleton takes hold of it.
    if (m_Skeleton)
        target->SetSkeleton(static_cast<Group*>(m_Skeleton->Duplicate(&context)));
    // Must come before the walk, which fills only slots that exist. If the skeleton could not be
    // copied, the walk returns at once and the slots stay empty.
    target->SetBonePaletteSize(GetBonePaletteSize());
    target->CopyBonePaletteNode(m_Skeleton, target->m_Skeleton, m_Bones);
}

} // namespace m3g
