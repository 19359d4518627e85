// Loading through the object cache, and user ids from node names.
#include "world/model/ResourceManager.h"

#include "game/CameraAlignedGroup.h"
#include "game/IGameApplication.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "qf/Path.h"
#include "symbols/ZebSymbol.h"

#include <new>
#include <vector>

namespace qf::app {

qf::m3g::Object3DVector ResourceManager::LoadM3GFile(const CString& name)
{
    IGameApplication* application = GetApplication();
    qf::m3g::ObjectCache* cache = application ? application->GetObjectCache() : nullptr;
    if (!cache)
        return {};
    return cache->GetObjects(Path::Join("/published/", name));
}

midp::ReferenceCountedPointer<::m3g::Image2D> ResourceManager::LoadM3GImage2D(const CString& name)
{
    const qf::m3g::Object3DVector roots = LoadM3GFile(name);
    if (roots.empty())
        return nullptr;
    return ::m3g::m3g_cast<::m3g::Image2D>(roots.front().get());
}

midp::ReferenceCountedPointer<::m3g::Texture2D> ResourceManager::LoadM3GTexture2D(const CString& name)
{
    const qf::m3g::Object3DVector roots = LoadM3GFile(Path::Join("/textures/", name));
    if (roots.empty())
        return nullptr;
    ::m3g::Image2D* image = ::m3g::m3g_cast<::m3g::Image2D>(roots.front().get());
    // The scene graph asks for an image when one is handed over: a root of
    // another class gives a texture made without one.
    return image ? new (std::nothrow) ::m3g::Texture2D(image) : new (std::nothrow) ::m3g::Texture2D();
}

midp::ReferenceCountedPointer<::m3g::Node> ResourceManager::LoadM3GNode(const CString& name)
{
    const qf::m3g::Object3DVector roots = LoadM3GFile(name);
    if (roots.empty())
        return nullptr;
    ApplyUserIDs(roots.front().get());
    return ::m3g::m3g_cast<::m3g::Node>(roots.front().get());
}

bool ResourceManager::InterposeCameraAlignedGroup(::m3g::Object3D* object)
{
    ::m3g::Node* node = ::m3g::m3g_cast<::m3g::Node>(object);
    if (!node || node->GetUserID() != int(Symbol(USERID_CAMERA_ALIGNED)))
        return false;
    ::m3g::Group* parent = node->GetParent() ? node->GetParent()->AsGroup() : nullptr;
    // A tree readied twice keeps the one group it already has.
    if (!parent || ::m3g::m3g_cast<CameraAlignedGroup>(static_cast<::m3g::Object3D*>(parent)))
        return false;
    midp::ReferenceCountedPointer<CameraAlignedGroup> aligned(new (std::nothrow) CameraAlignedGroup());
    return aligned && parent->InterposeChild(aligned.get(), node);
}

namespace {

// Numbers one object from its name; whether its id was 0, so that what it
// holds is walked too.
bool NumberFromName(::m3g::Object3D* object)
{
    if (!object || object->GetUserID() != 0)
        return false;
    if (!object->GetName().empty())
        object->SetUserID(int(Symbol(object->GetName())));
    return true;
}

struct GroupWalk {
    ::m3g::Group* m_Group;
    int m_Index;
    // The child whose subtree is being walked; checked for a camera-aligned
    // group once its subtree is done.
    ::m3g::Node* m_Walking;
};

// Numbers the object and what a mesh holds; a group (or a skinned mesh's
// skeleton) is pushed for the walk to go through its children.
void Enter(::m3g::Object3D* object, std::vector<GroupWalk>& walks)
{
    if (!NumberFromName(object))
        return;
    if (::m3g::Mesh* mesh = ::m3g::m3g_cast<::m3g::Mesh>(object)) {
        for (int i = 0; i < mesh->GetSubmeshCount(); ++i) {
            ::m3g::Submesh* submesh = mesh->GetSubmesh(i);
            if (!submesh)
                continue;
            NumberFromName(submesh);
            ::m3g::AppearanceBase* base = submesh->GetAppearance();
            NumberFromName(base);
            // Blended surfaces keep their flat colour; opaque ones are lit.
            if (::m3g::Appearance* appearance = ::m3g::m3g_cast<::m3g::Appearance>(base)) {
                const ::m3g::CompositingMode* mode = appearance->GetCompositingMode();
                if (!mode || mode->GetBlending() == ::m3g::CompositingMode::REPLACE)
                    appearance->SetLightingEnabled(true);
            }
        }
        if (::m3g::SkinnedMesh* skinned = ::m3g::m3g_cast<::m3g::SkinnedMesh>(object))
            Enter(skinned->GetSkeleton(), walks);
    }
    if (::m3g::Group* group = ::m3g::m3g_cast<::m3g::Group>(object))
        walks.push_back(GroupWalk{group, 0, nullptr});
}

} // namespace

void ResourceManager::ApplyUserIDs(::m3g::Object3D* object)
{
    // An explicit stack: scene files come from outside and may nest deeper
    // than the call stack should.
    std::vector<GroupWalk> walks;
    Enter(object, walks);
    while (!walks.empty()) {
        GroupWalk& walk = walks.back();
        if (walk.m_Walking) {
            ::m3g::Node* child = walk.m_Walking;
            walk.m_Walking = nullptr;
            ++walk.m_Index;
            // The interposed group takes the child's place, so the index
            // moves on to the next child of the list as it was.
            InterposeCameraAlignedGroup(child);
            continue;
        }
        if (walk.m_Index >= walk.m_Group->GetChildCount()) {
            walks.pop_back();
            continue;
        }
        ::m3g::Node* child = walk.m_Group->GetChild(walk.m_Index);
        walk.m_Walking = child;
        if (!child) {
            ++walk.m_Index;
            walk.m_Walking = nullptr;
            continue;
        }
        Enter(child, walks);
    }
}

} // namespace qf::app
