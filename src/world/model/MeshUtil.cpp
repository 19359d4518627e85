// Scene-tree utilities over the pre-order walk.
#include "world/model/MeshUtil.h"

#include "world/model/ModelManager.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/AnimationGroup.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/m3gext/Visit.h"

#include <cstring>
#include <vector>
#include <new>

namespace qf::app {

// Queries, prunes, updates and joins m3g scene trees. The functions keep no state of their own:
// all they read or change is in the nodes passed in. Some recurse through group children and
// others use qf::m3g::Visit, whose callback ends the walk by returning true. Transforms and mesh
// visits also go on from a skinned mesh into its skeleton. GetOrCreateSkinnedMesh yields a mesh
// over a tree's "joints", MergeSkinnedMeshes appends another mesh's geometry to a target whose
// skeleton has the same bone names, and MoveAnimationGroup hands over animation targets.
bool MeshUtil::IsVisible(const ::m3g::Node* node)
{
    if (!node)
        return false;
    for (const ::m3g::Node* each = node; each; each = each->GetParent()) {
        if (!each->GetRenderingEnable() || !each->GetParentVisibility())
            return false;
    }
    return true;
}

// Looks at the node itself and, for a mesh, at the appearances of its submeshes. Children are not
// searched, so a plain group above an animated node counts as not animated.
bool MeshUtil::IsAnimated(const ::m3g::Node* node)
{
    if (!node)
        return false;
    if (node->GetAnimationTrackCount() > 0)
        return true;
    if (const ::m3g::Mesh* mesh = node->AsMesh()) {
        for (int i = 0; i < mesh->GetSubmeshCount(); ++i) {
            const ::m3g::Submesh* submesh = mesh->GetSubmesh(i);
            // A submesh or its appearance may be missing, so both are tested before the tracks are
            // counted.
            if (submesh && submesh->GetAppearance() && submesh->GetAppearance()->GetAnimationTrackCount() > 0)
                return true;
        }
    }
    return false;
}

// Removes groups that hold nothing, from the bottom up, and returns true when the node itself was
// taken out. An animated group is kept along with everything below it, because the function
// returns before looking at its children. Names are not considered, so an empty group that serves
// as a locator goes too.
bool MeshUtil::Clean(::m3g::Node* node)
{
    if (!node || IsAnimated(node))
        return false;
    ::m3g::Group* group = ::m3g::m3g_cast<::m3g::Group>(static_cast<::m3g::Object3D*>(node));
    if (!group)
        return false;
    // For a group with two empty children, the first is removed at index 0, the second moves to
    // index 0 and is removed as well, and the group is then empty itself. The loop relies on a
    // true result meaning that the child has left the list.
    for (int i = 0; i < group->GetChildCount();) {
        // A removed child leaves the list: the index stays.
        if (!Clean(group->GetChild(i)))
            ++i;
    }
    // Something below was worth keeping, so this group stays as its parent.
    if (group->GetChildCount() != 0)
        return false;
    // After this the caller should not count on its pointer, since leaving the tree can drop the
    // last reference.
    ModelManager::OrphanNode(group);
    return true;
}

void MeshUtil::UpdateWorldTransform(::m3g::Node* node, const Vectormath::Aos::Matrix4& parentWorld)
{
    // A hidden node ends the descent, so it and everything under it keep the world transforms of
    // an earlier update. Only the node's own flags are tested; hidden ancestors above the starting
    // node are not noticed.
    if (!node || !node->GetRenderingEnable() || !node->GetParentVisibility())
        return;
    Vectormath::Aos::Matrix4 local;
    node->GetCompositeTransform(local);
    // The parent's matrix stands on the left, so the local transform applies first. For pure
    // translations, a parent at (1, 0, 0) and a local (0, 2, 0) give (1, 2, 0).
    const Vectormath::Aos::Matrix4 world = parentWorld * local;
    node->GetWorldTransform()->SetMatrix(world);
    if (::m3g::Group* group = ::m3g::m3g_cast<::m3g::Group>(static_cast<::m3g::Object3D*>(node))) {
        for (int i = 0; i < group->GetChildCount(); ++i)
            UpdateWorldTransform(group->GetChild(i), world);
    } else if (::m3g::SkinnedMesh* skinned = node->AsSkinnedMesh()) {
        // The skeleton is not a child in the group sense, so it needs its own step. Its bones are
        // placed relative to the mesh's world transform.
        UpdateWorldTransform(skinned->GetSkeleton(), world);
    }
}

::m3g::Node* MeshUtil::FindFirstLocator(::m3g::Node* root, const Symbol& name)
{
    ::m3g::Node* found = nullptr;
    // Names are compared as symbols. The walk ends at the first match in pre-order, so a parent
    // wins over its descendants; without a match the result stays null.
    qf::m3g::Visit<::m3g::Node>(root, [&](::m3g::Node* node) {
        if (Symbol(node->GetName()) != name)
            return false;
        found = node;
        return true;
    });
    return found;
}

void MeshUtil::GetLocatorsByName(::m3g::Node* root, std::vector<midp::ReferenceCountedPointer<::m3g::Node>>& out,
                                 const Symbol& name)
{
    // Matches are appended to what `out` already holds, as it is not cleared here. Each entry is a
    // counted reference and keeps its node alive even if the tree is changed later.
    qf::m3g::Visit<::m3g::Node>(root, [&](::m3g::Node* node) {
        if (Symbol(node->GetName()) == name)
            out.emplace_back(node);
        return false;
    });
}

::m3g::SkinnedMesh* MeshUtil::GetOrCreateSkinnedMesh(::m3g::Node* root)
{
    ::m3g::SkinnedMesh* skinned = nullptr;
    ::m3g::Group* joints = nullptr;
    // One walk looks for both: an existing skinned mesh ends it at once, while a "joints" group is
    // only remembered, as a skinned mesh may still follow. With several such groups the last one
    // visited is used.
    qf::m3g::Visit<::m3g::Node>(root, [&](::m3g::Node* node) {
        if ((skinned = node->AsSkinnedMesh()))
            return true;
        if (::m3g::Group* group = ::m3g::m3g_cast<::m3g::Group>(static_cast<::m3g::Object3D*>(node))) {
            if (std::strcmp(group->GetName().c_str(), "joints") == 0)
                joints = group;
        }
        return false;
    });
    if (skinned)
        return skinned;
    ::m3g::Group* parent = joints && joints->GetParent() ? joints->GetParent()->AsGroup() : nullptr;
    // The new mesh has to take the place of "joints" under a parent group. If there is no such
    // group, or "joints" is itself the root of the tree, nothing is created.
    if (!parent)
        return nullptr;
    // Out of its parent first: the new mesh becomes the skeleton's parent.
    midp::ReferenceCountedPointer<::m3g::Group> skeleton(joints);
    // The local reference holds the group here, where it has left its old parent and the new mesh
    // may not have taken it yet.
    parent->RemoveChild(joints);
    midp::ReferenceCountedPointer<::m3g::SkinnedMesh> mesh(new (std::nothrow) ::m3g::SkinnedMesh(joints, true));
    if (!mesh || !parent->AddChild(mesh.get())) {
        // Undoes the step: the mesh lets go of the skeleton first, so that "joints" has no parent
        // when it is given back to its old group.
        if (mesh)
            mesh->SetSkeleton(nullptr);
        parent->AddChild(joints);
        return nullptr;
    }
    // The bare pointer stays valid after the local reference ends because the parent now holds the
    // mesh.
    return mesh.get();
}

namespace {

// The two arrays of one kind, both present or both absent, in one format.
bool Alike(const ::m3g::VertexArray* a, const ::m3g::VertexArray* b)
{
    // Two absent arrays match; one present and one absent do not, since the joined buffer would
    // lack data for half of its vertices.
    if (!a || !b)
        return a == b;
    return a->GetComponentCount() == b->GetComponentCount() && a->GetComponentType() == b->GetComponentType() &&
           a->GetVertexDataSize() > 0;
}

// The values are compared exactly because stored components are copied without conversion, and the
// joined array has just one scale and bias. A stored 4 means 1 with scale 0.5 and bias -1, but 4
// with scale 1 and bias 0.
bool SameScaleBias(const float* a, const float* b, int count)
{
    for (int i = 0; i < count; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// The first vertices of `first`, then those of `second`; null when neither
// is there or memory runs out (checked by the caller through `failed`).
midp::ReferenceCountedPointer<::m3g::VertexArray> Concatenate(const ::m3g::VertexArray* first,
                                                             const ::m3g::VertexArray* second, bool& failed)
{
    // Testing `first` alone is enough, since the caller has made sure with Alike that both are
    // present or both absent. An absent kind is not a failure.
    if (!first)
        return nullptr;
    const int firstCount = first->GetVertexCount();
    const int secondCount = second->GetVertexCount();
    midp::ReferenceCountedPointer<::m3g::VertexArray> joined(new (std::nothrow) ::m3g::VertexArray(
        firstCount + secondCount, first->GetComponentCount(), first->GetComponentType()));
    // Missing data counts as a failure only when there are vertices to store. `failed` is set but
    // not cleared here, so the caller can join all arrays and test it once.
    if (!joined || (!joined->GetData() && firstCount + secondCount > 0) ||
        joined->GetVertexDataSize() != first->GetVertexDataSize()) {
        failed = true;
        return nullptr;
    }
    const size_t size = size_t(first->GetVertexDataSize());
    auto* out = static_cast<uint8_t*>(joined->GetData());
    // Vertices are copied one at a time because the arrays may have different strides; only the
    // `size` bytes of actual data are moved. With 3 and 2 vertices, the first fill places 0 to 2
    // and the second 3 and 4.
    const auto copy = [&](const ::m3g::VertexArray& from, int count, int at) {
        const auto* in = static_cast<const uint8_t*>(from.GetData());
        for (int vertex = 0; vertex < count; ++vertex)
            std::memcpy(out + size_t(at + vertex) * joined->GetVertexStride(),
                        in + size_t(vertex) * from.GetVertexStride(), size);
    };
    copy(*first, firstCount, 0);
    copy(*second, secondCount, firstCount);
    return joined;
}

// The target's palette slot of the source's bone, appended when the
// target's skeleton holds a node of that name outside the palette; -1 when
// it holds none.
int TargetSlot(::m3g::SkinnedMesh& target, const ::m3g::SkinnedMesh::Bone& bone)
{
    if (!bone.m_Node)
        return -1;
    const ::m3g::SkinnedMesh::BoneVector& palette = target.GetBonePalette();
    // Bones are matched by node name, not by address, as the two meshes have separate skeletons. A
    // palette entry without a node is passed over.
    for (int slot = 0; slot < int(palette.size()); ++slot) {
        if (palette[slot].m_Node && palette[slot].m_Node->GetName() == bone.m_Node->GetName())
            return slot;
    }
    ::m3g::Node* found = nullptr;
    qf::m3g::Visit<::m3g::Node>(target.GetSkeleton(), [&](::m3g::Node* node) {
        if (node->GetName() == bone.m_Node->GetName())
            found = node;
        return found != nullptr;
    });
    if (!found)
        return -1;
    const int slot = target.GetBonePaletteSize();
    // This changes the target before the merge is certain. The caller notes the palette size
    // beforehand so that it can cut such entries off again.
    target.SetBonePaletteSize(slot + 1);
    // The new entry takes the target's node but the source bone's rest matrix, which belongs to
    // the vertices about to be added.
    target.SetBonePaletteEntry(slot, midp::ReferenceCountedPointer<::m3g::Node>(found), bone.m_AtRest.GetMatrix());
    return slot;
}

} // namespace

// Appends the vertices and submeshes of `source` to `target` and leaves `source` as it is.
// Formats, scales and bones are checked first, then the new arrays and submesh copies are built
// aside, and only at the end does the target get its new buffer and submeshes. Merging without a
// shared skeleton is not supported and returns false.
bool MeshUtil::MergeSkinnedMeshes(::m3g::SkinnedMesh* target, ::m3g::SkinnedMesh* source, bool shareSkeleton)
{
    if (!shareSkeleton || !target || !source || target == source)
        return false;
    ::m3g::VertexBuffer* targetBuffer = target->GetVertexBuffer();
    ::m3g::VertexBuffer* sourceBuffer = source->GetVertexBuffer();
    if (!targetBuffer || !sourceBuffer)
        return false;
    // Element 0 is the scale and elements 1 to 3 are the bias, the split used again when the
    // joined buffer is filled.
    float targetPositionScale[4] = {}, sourcePositionScale[4] = {};
    ::m3g::VertexArray* targetPositions = targetBuffer->GetPositions(targetPositionScale);
    ::m3g::VertexArray* sourcePositions = sourceBuffer->GetPositions(sourcePositionScale);
    // Positions are the one kind that must be present; the others may be absent from both meshes.
    if (!targetPositions || !Alike(targetPositions, sourcePositions) ||
        !SameScaleBias(targetPositionScale, sourcePositionScale, 4))
        return false;
    float targetTexScale[3][4] = {}, sourceTexScale[3][4] = {};
    // Three values are compared for each unit: the scale and a bias for two coordinates.
    for (int unit = 0; unit < 3; ++unit) {
        if (!Alike(targetBuffer->GetTexCoords(unit, targetTexScale[unit]),
                   sourceBuffer->GetTexCoords(unit, sourceTexScale[unit])) ||
            !SameScaleBias(targetTexScale[unit], sourceTexScale[unit], 3))
            return false;
    }
    ::m3g::VertexArray* targetIndices = targetBuffer->GetSkinIndices();
    ::m3g::VertexArray* sourceIndices = sourceBuffer->GetSkinIndices();
    if (!Alike(targetBuffer->GetColors(), sourceBuffer->GetColors()) ||
        !Alike(targetBuffer->GetNormals(), sourceBuffer->GetNormals()) ||
        !Alike(targetBuffer->GetTangents(), sourceBuffer->GetTangents()) ||
        !Alike(targetBuffer->GetBinormals(), sourceBuffer->GetBinormals()) ||
        !Alike(targetIndices, sourceIndices) || !Alike(targetBuffer->GetSkinWeights(), sourceBuffer->GetSkinWeights()))
        return false;
    const int targetCount = targetBuffer->GetVertexCount();
    const int sourceCount = sourceBuffer->GetVertexCount();
    // Indices are 16 bits wide, so the highest vertex they can name is 65535. A target of 40000
    // and a source of 25536 vertices just fit; one more would not.
    if (targetPositions->GetVertexCount() != targetCount || sourcePositions->GetVertexCount() != sourceCount ||
        targetCount + sourceCount > 65536)
        return false;

    // Source bone slots in the target's palette (which may grow).
    const int paletteBefore = target->GetBonePaletteSize();
    // Entry i is the target slot for the source's bone i. With a source palette of spine, arm and
    // a target palette of root, arm, spine, it becomes 2, 1.
    std::vector<int> slots;
    for (const ::m3g::SkinnedMesh::Bone& bone : source->GetBonePalette()) {
        slots.push_back(TargetSlot(*target, bone));
        // A single bone without a counterpart stops the merge, and slots added for earlier bones
        // are taken back.
        if (slots.back() < 0) {
            target->SetBonePaletteSize(paletteBefore);
            return false;
        }
    }
    // Byte indices are handled as int8_t, which ends at 127, so slots of a larger palette might
    // not fit once the indices are rewritten.
    if (sourceIndices && sourceIndices->GetComponentType() == ::m3g::VertexArray::BYTE && target->GetBonePaletteSize() > 127) {
        target->SetBonePaletteSize(paletteBefore);
        return false;
    }

    bool failed = false;
    midp::ReferenceCountedPointer<::m3g::VertexBuffer> joined(new (std::nothrow) ::m3g::VertexBuffer());
    if (!joined)
        return false;
    // Every join puts the target's vertices first. The indices of the target's present submeshes
    // thus stay valid without being touched.
    const auto positions = Concatenate(targetPositions, sourcePositions, failed);
    const auto colors = Concatenate(targetBuffer->GetColors(), sourceBuffer->GetColors(), failed);
    const auto normals = Concatenate(targetBuffer->GetNormals(), sourceBuffer->GetNormals(), failed);
    const auto tangents = Concatenate(targetBuffer->GetTangents(), sourceBuffer->GetTangents(), failed);
    const auto binormals = Concatenate(targetBuffer->GetBinormals(), sourceBuffer->GetBinormals(), failed);
    midp::ReferenceCountedPointer<::m3g::VertexArray> texCoords[3];
    for (int unit = 0; unit < 3; ++unit)
        texCoords[unit] = Concatenate(targetBuffer->GetTexCoords(unit, nullptr), sourceBuffer->GetTexCoords(unit, nullptr), failed);
    const auto indices = Concatenate(targetIndices, sourceIndices, failed);
    const auto weights = Concatenate(targetBuffer->GetSkinWeights(), sourceBuffer->GetSkinWeights(), failed);
    if (failed) {
        target->SetBonePaletteSize(paletteBefore);
        return false;
    }
    // The source's bone indices name the target's slots.
    if (indices) {
        auto* bytes = static_cast<uint8_t*>(indices->GetData());
        const int components = indices->GetComponentCount();
        // Starts after the target's vertices, whose indices already name target slots; sending
        // them through `slots` would bind them to wrong bones.
        for (int vertex = targetIndices->GetVertexCount(); vertex < indices->GetVertexCount(); ++vertex) {
            uint8_t* at = bytes + size_t(vertex) * indices->GetVertexStride();
            for (int component = 0; component < components; ++component) {
                if (indices->GetComponentType() == ::m3g::VertexArray::BYTE) {
                    auto* value = reinterpret_cast<int8_t*>(at) + component;
                    // With slots 2, 1, a stored 0 becomes 2 and a stored 1 becomes 1. A value
                    // outside the source's palette is left alone, which also keeps the look-up
                    // within `slots`.
                    if (*value >= 0 && *value < int(slots.size()))
                        *value = int8_t(slots[*value]);
                } else if (indices->GetComponentType() == ::m3g::VertexArray::SHORT) {
                    int16_t value;
                    // Copied through a local variable because the data is addressed as bytes and
                    // need not be aligned for a 16-bit access.
                    std::memcpy(&value, at + component * 2, 2);
                    if (value >= 0 && value < int(slots.size()))
                        value = int16_t(slots[value]);
                    std::memcpy(at + component * 2, &value, 2);
                }
            }
        }
    }
    // The target's scale and bias hold for the source's vertices as well, since unequal ones were
    // turned down above. The same goes for the texture coordinates.
    joined->SetPositions(positions.get(), targetPositionScale[0], targetPositionScale + 1);
    joined->SetColors(colors.get());
    joined->SetNormals(normals.get());
    joined->SetTangents(tangents.get());
    joined->SetBinormals(binormals.get());
    for (int unit = 0; unit < 3; ++unit)
        joined->SetTexCoords(unit, texCoords[unit].get(), targetTexScale[unit][0], targetTexScale[unit] + 1);
    joined->SetBoneInfluences(indices.get(), weights.get());
    // A buffer has one default colour, so the target's is kept and the source's is not carried
    // over.
    joined->SetDefaultColor(targetBuffer->GetDefaultColor());

    // The source's submeshes, their indices moved past the target's vertices.
    std::vector<midp::ReferenceCountedPointer<::m3g::Submesh>> added;
    for (int index = 0; index < source->GetSubmeshCount(); ++index) {
        ::m3g::Submesh* submesh = source->GetSubmesh(index);
        if (!submesh)
            continue;
        ::m3g::IndexBuffer* buffer = submesh->GetIndexBuffer();
        midp::ReferenceCountedPointer<::m3g::IndexBuffer> moved;
        const midp::array<unsigned short> noIndices;
        // A submesh without an index buffer is treated as having an empty list; `noIndices` has a
        // name so that the reference has something lasting to bind to.
        const midp::array<unsigned short>& explicitIndices = buffer ? buffer->GetIndices() : noIndices;
        if (!buffer) {
            // Draws nothing here as in the source.
        } else if (explicitIndices.Length() > 0) {
            // Shifted in int, where the sum cannot wrap. With 3 target vertices, the source's
            // index 2 becomes 5.
            midp::array<int> shifted(explicitIndices.Length());
            for (int i = 0; i < explicitIndices.Length(); ++i)
                shifted[i] = int(explicitIndices[i]) + targetCount;
            moved = new (std::nothrow)
                ::m3g::IndexBuffer(buffer->GetPrimitiveType(), buffer->GetPrimitiveCount(), shifted, true);
        } else {
            // A buffer without a list draws consecutive vertices, so moving its start is enough: a
            // triangle from 0 becomes one from 3 when the target has 3 vertices.
            moved = new (std::nothrow) ::m3g::IndexBuffer(buffer->GetPrimitiveType(), buffer->GetPrimitiveCount(),
                                                         buffer->GetFirstIndex() + targetCount);
            if (moved)
                moved->CalculateIndexRanges();
        }
        // A duplicate is given the moved indices, so the source's own submesh still fits the
        // source's vertex buffer.
        midp::ReferenceCountedPointer<::m3g::Submesh> copy(::m3g::m3g_cast<::m3g::Submesh>(submesh->Duplicate()));
        if ((buffer && !moved) || !copy) {
            target->SetBonePaletteSize(paletteBefore);
            return false;
        }
        copy->SetIndexBuffer(moved.get());
        added.push_back(copy);
    }
    // The buffer is replaced before the submeshes are added, because their indices point past the
    // end of the old one.
    target->SetVertexBuffer(joined.get());
    for (const midp::ReferenceCountedPointer<::m3g::Submesh>& submesh : added)
        target->AddSubmesh(submesh);
    return true;
}

void MeshUtil::MoveAnimationGroup(::m3g::Node* target, ::m3g::Node* source)
{
    // With the same node on both sides, the group being read would also be the one written to, and
    // would then be removed.
    if (!target || !source || target == source || !source->HasAnimationGroup())
        return;
    const ::m3g::AnimationGroup& from = *source->GetAnimationGroup();
    for (int index = 0; index < from.GetTargetCount(); ++index) {
        const ::m3g::AnimationGroup::Target& each = from.GetTarget(index);
        // The animated object is passed on unchanged: the target node takes over the entry, while
        // the animation still acts on the object it acted on before.
        target->AddAnimationTarget(each.m_Object, each.m_Property, each.m_Sequence.get(), each.m_SkipCount);
    }
    // A map the target already has wins over the source's. The target is asked again whether it
    // has a group, because a source group with no targets adds nothing to it.
    if (from.GetAnimationMap() && target->HasAnimationGroup() && !target->GetAnimationGroup()->GetAnimationMap())
        target->GetAnimationGroup()->SetAnimationMap(from.GetAnimationMap());
    // Has to come last, since `from` refers to the group that is removed here.
    source->RemoveAnimationGroup();
}

MeshUtil::GroupLocatorMap MeshUtil::GetGroupLocators(::m3g::Node* root)
{
    GroupLocatorMap locators;
    qf::m3g::Visit<::m3g::Group>(root, [&](::m3g::Group* group) {
        // Unnamed groups give symbol 0 and are left out. When two groups share a name the later
        // one in the walk replaces the earlier, unlike FindFirstLocator, which returns the first.
        const Symbol name(group->GetName());
        if (int(name) != 0)
            locators[name] = group;
        return false;
    });
    return locators;
}

// Calls `visit` for each mesh under the root, the root included, and also for meshes that hang on
// the bones of a skinned mesh, such as hair attachments.
void MeshUtil::ForEachMesh(::m3g::Node* root, const std::function<void(::m3g::Mesh&)>& visit)
{
    if (!root)
        return;
    if (::m3g::Group* group = ::m3g::m3g_cast<::m3g::Group>(root)) {
        // The child list is read live. A visit that takes its own mesh out of this group makes the
        // loop step over the next sibling, so removals are better collected and done after the
        // walk.
        for (int i = 0; i < group->GetChildCount(); ++i)
            ForEachMesh(group->GetChild(i), visit);
        return;
    }
    ::m3g::Mesh* mesh = ::m3g::m3g_cast<::m3g::Mesh>(root);
    if (!mesh)
        return;
    // The mesh is used again after the call, so the visit must not destroy it. If the visit
    // exchanges the skeleton, the walk goes on into the new one.
    visit(*mesh);
    if (::m3g::SkinnedMesh* skinned = mesh->AsSkinnedMesh())
        ForEachMesh(skinned->GetSkeleton(), visit);
}

} // namespace qf::app
