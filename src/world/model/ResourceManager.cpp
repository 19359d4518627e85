// User ids from node names.
#include "world/model/ResourceManager.h"

#include "game/CameraAlignedGroup.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Group.h"
#include "symbols/ZebSymbol.h"

#include <new>
#include <vector>

namespace qf::app {

bool ResourceManager::InterposeCameraAlignedGroup(m3g::Object3D* object)
{
    m3g::Node* node = m3g::m3g_cast<m3g::Node>(object);
    if (!node || node->GetUserID() != int(Symbol(USERID_CAMERA_ALIGNED)))
        return false;
    m3g::Group* parent = node->GetParent() ? node->GetParent()->AsGroup() : nullptr;
    // A tree readied twice keeps the one group it already has.
    if (!parent || m3g::m3g_cast<CameraAlignedGroup>(static_cast<m3g::Object3D*>(parent)))
        return false;
    midp::ReferenceCountedPointer<CameraAlignedGroup> aligned(new (std::nothrow) CameraAlignedGroup());
    return aligned && parent->InterposeChild(aligned.get(), node);
}

int ResourceManager::ApplyUserIDs(::m3g::Object3D* root)
{
    int applied = 0;
    // A loop over an explicit stack: scene files come from outside and may
    // nest deeper than the call stack should.
    std::vector<m3g::Object3D*> pending;
    if (root)
        pending.push_back(root);
    while (!pending.empty()) {
        m3g::Object3D* object = pending.back();
        pending.pop_back();
        const CString& name = object->GetName();
        if (!name.empty()) {
            const int value = Symbol(name);
            if (value > 0 && value < Symbol::kFirstIdentityValue) {
                object->SetUserID(value);
                ++applied;
            }
        }
        if (const m3g::Group* group = m3g::m3g_cast<m3g::Group>(object)) {
            for (int i = group->GetChildCount() - 1; i >= 0; --i) {
                if (m3g::Node* child = group->GetChild(i))
                    pending.push_back(child);
            }
        }
        if (object != root)
            InterposeCameraAlignedGroup(object);
    }
    return applied;
}

} // namespace qf::app
