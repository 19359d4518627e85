// The depth-first node walk of the scene visitors.
#include "qf/m3gext/M3GVisitor.h"

#include "microedition/m3g/Group.h"
#include "microedition/m3g/SkinnedMesh.h"

namespace qf::m3gext {

bool M3GVisitor::Apply(M3GVisitor& visitor, ::m3g::Node& root, bool includeSkeletons)
{
    if (visitor.Visit(root))
        return true;
    // A world passes this cast as well, being a group, so the same loop walks the root of a scene.
    if (::m3g::Group* group = ::m3g::m3g_cast<::m3g::Group>(&root)) {
        // The count is read once, so a visitor must not remove children of this group during the
        // walk.
        const int count = group->GetChildCount();
        for (int i = 0; i < count; ++i) {
            if (Apply(visitor, *group->GetChild(i), includeSkeletons))
                return true;
        }
    }
    if (includeSkeletons) {
        if (::m3g::SkinnedMesh* skinned = ::m3g::m3g_cast<::m3g::SkinnedMesh>(&root)) {
            // A skinned mesh without a skeleton falls through to false.
            if (::m3g::Group* skeleton = skinned->GetSkeleton())
                return Apply(visitor, *skeleton, includeSkeletons);
        }
    }
    return false;
}

} // namespace qf::m3gext
