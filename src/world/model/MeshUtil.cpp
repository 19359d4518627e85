// Scene-tree utilities over the pre-order walk.
#include "world/model/MeshUtil.h"

#include "world/model/ModelManager.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Transform.h"
#include "qf/m3gext/Visit.h"

#include <cstring>
#include <new>

namespace qf::app {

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

bool MeshUtil::IsAnimated(const ::m3g::Node* node)
{
    if (!node)
        return false;
    if (node->GetAnimationTrackCount() > 0)
        return true;
    if (const ::m3g::Mesh* mesh = node->AsMesh()) {
        for (int i = 0; i < mesh->GetSubmeshCount(); ++i) {
            const ::m3g::Submesh* submesh = mesh->GetSubmesh(i);
            if (submesh && submesh->GetAppearance() && submesh->GetAppearance()->GetAnimationTrackCount() > 0)
                return true;
        }
    }
    return false;
}

bool MeshUtil::Clean(::m3g::Node* node)
{
    if (!node || IsAnimated(node))
        return false;
    ::m3g::Group* group = ::m3g::m3g_cast<::m3g::Group>(static_cast<::m3g::Object3D*>(node));
    if (!group)
        return false;
    for (int i = 0; i < group->GetChildCount();) {
        // A removed child leaves the list: the index stays.
        if (!Clean(group->GetChild(i)))
            ++i;
    }
    if (group->GetChildCount() != 0)
        return false;
    ModelManager::OrphanNode(group);
    return true;
}

void MeshUtil::UpdateWorldTransform(::m3g::Node* node, const Vectormath::Aos::Matrix4& parentWorld)
{
    if (!node || !node->GetRenderingEnable() || !node->GetParentVisibility())
        return;
    Vectormath::Aos::Matrix4 local;
    node->GetCompositeTransform(local);
    const Vectormath::Aos::Matrix4 world = parentWorld * local;
    node->GetWorldTransform()->SetMatrix(world);
    if (::m3g::Group* group = ::m3g::m3g_cast<::m3g::Group>(static_cast<::m3g::Object3D*>(node))) {
        for (int i = 0; i < group->GetChildCount(); ++i)
            UpdateWorldTransform(group->GetChild(i), world);
    } else if (::m3g::SkinnedMesh* skinned = node->AsSkinnedMesh()) {
        UpdateWorldTransform(skinned->GetSkeleton(), world);
    }
}

::m3g::Node* MeshUtil::FindFirstLocator(::m3g::Node* root, const Symbol& name)
{
    ::m3g::Node* found = nullptr;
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
    if (!parent)
        return nullptr;
    // Out of its parent first: the new mesh becomes the skeleton's parent.
    midp::ReferenceCountedPointer<::m3g::Group> skeleton(joints);
    parent->RemoveChild(joints);
    midp::ReferenceCountedPointer<::m3g::SkinnedMesh> mesh(new (std::nothrow) ::m3g::SkinnedMesh(joints, true));
    if (!mesh || !parent->AddChild(mesh.get())) {
        if (mesh)
            mesh->SetSkeleton(nullptr);
        parent->AddChild(joints);
        return nullptr;
    }
    return mesh.get();
}

MeshUtil::GroupLocatorMap MeshUtil::GetGroupLocators(::m3g::Node* root)
{
    GroupLocatorMap locators;
    qf::m3g::Visit<::m3g::Group>(root, [&](::m3g::Group* group) {
        const Symbol name(group->GetName());
        if (int(name) != 0)
            locators[name] = group;
        return false;
    });
    return locators;
}

void MeshUtil::ForEachMesh(::m3g::Node* root, const std::function<void(::m3g::Mesh&)>& visit)
{
    if (!root)
        return;
    if (::m3g::Group* group = ::m3g::m3g_cast<::m3g::Group>(root)) {
        for (int i = 0; i < group->GetChildCount(); ++i)
            ForEachMesh(group->GetChild(i), visit);
        return;
    }
    ::m3g::Mesh* mesh = ::m3g::m3g_cast<::m3g::Mesh>(root);
    if (!mesh)
        return;
    visit(*mesh);
    if (::m3g::SkinnedMesh* skinned = mesh->AsSkinnedMesh())
        ForEachMesh(skinned->GetSkeleton(), visit);
}

} // namespace qf::app
