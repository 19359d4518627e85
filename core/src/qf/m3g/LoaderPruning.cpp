// The animation targets and tracks a loaded file may not keep: targets of
// objects the animated node does not hold, and tracks whose sequences are
// narrower than what their object reads per sample.
#include "qf/m3g/Loader.h"

#include "microedition/m3g/AnimationGroup.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Node.h"
#include "microedition/array.h"
#include "qf/m3g/AnimationTargetCheck.h"
#include "qf/m3g/LoaderLog.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

namespace qf {
namespace m3g {

namespace {

using ::m3g::Object3D;

// The steps the checks of one file may take in all, up parent links and
// through references: a file built to make every check walk the whole scene
// loses the targets left unchecked instead of holding the loader for minutes.
constexpr int64_t kMaxParentSteps = int64_t{1} << 22;
constexpr int64_t kMaxReferenceSteps = int64_t{1} << 22;

// Finds what an animated node holds, within one budget per file.
struct ReachabilityWalk {
    int64_t m_ParentSteps = kMaxParentSteps;
    int64_t m_ReferenceSteps = kMaxReferenceSteps;
    std::unordered_set<const Object3D*> m_Held;
    vnstl::vector<const Object3D*> m_Pending;
    midp::array<Object3D*> m_References;

    // Whether `target` is `owner` or a node below it by parent links: each
    // parent holds its children (and a skinned mesh its skeleton).
    bool BelowByParents(const Object3D* target, const ::m3g::Node* owner)
    {
        for (const ::m3g::Node* node = ::m3g::m3g_cast<::m3g::Node>(target); node && m_ParentSteps > 0;
             node = node->GetParent(), --m_ParentSteps) {
            if (node == owner)
                return true;
        }
        return false;
    }

    // Fills m_Held with everything `owner` holds, directly or through what
    // it holds, as far as the budget reaches.
    void CollectHeld(const Object3D* owner)
    {
        m_Held.clear();
        m_Pending.assign(1, owner);
        m_Held.insert(owner);
        while (!m_Pending.empty() && m_ReferenceSteps > 0) {
            const Object3D* object = m_Pending.back();
            m_Pending.pop_back();
            midp::array<Object3D*> none;
            const int count = object->GetReferences(none);
            --m_ReferenceSteps;
            if (count <= 0)
                continue;
            if (m_References.Length() < count)
                m_References = midp::array<Object3D*>(count);
            object->GetReferences(m_References);
            m_ReferenceSteps -= count;
            for (int i = 0; i < count; ++i) {
                const Object3D* next = m_References[i];
                if (next && m_Held.insert(next).second)
                    m_Pending.push_back(next);
            }
        }
    }
};

} // namespace

void Loader::DropTracksTheObjectCannotFeed(Object3D& object)
{
    // Checked once the whole record is read: a submesh's morph target count
    // follows its tracks.
    if (object.GetAnimationTrackCount() == 0)
        return;
    Object3D::AnimationTrackVector* tracks = object.CreateAnimationTracks();
    if (!tracks)
        return;
    auto cannotFeed = [&object](const midp::ReferenceCountedPointer<::m3g::AnimationTrack>& track) {
        if (!track || SequenceFeedsProperty(object, track->GetTargetProperty(), track->GetKeyframeSequence()))
            return false;
        LogLoaderWarning("dropped an animation track: property %d reads %d values, its sequence holds %d",
                         track->GetTargetProperty(),
                         object.GetAnimationPropertyComponentCount(track->GetTargetProperty()),
                         track->GetKeyframeSequence()->GetComponentCount());
        return true;
    };
    tracks->erase(std::remove_if(tracks->begin(), tracks->end(), cannotFeed), tracks->end());
}

void Loader::DropUnreachableAnimationTargets()
{
    // Targets hold no count on their objects: one that the owning node does
    // not hold, directly or through what it holds, could be freed under it.
    ReachabilityWalk walk;
    int outside = 0;
    int unchecked = 0;
    for (const FileObject& entry : m_Objects) {
        ::m3g::Node* node = ::m3g::m3g_cast<::m3g::Node>(entry.m_Object.get());
        ::m3g::AnimationGroup* group = node ? node->GetAnimationGroup() : nullptr;
        if (!group || group->GetTargetCount() == 0)
            continue;
        bool walked = false;
        for (int k = 0; k < group->GetTargetCount();) {
            const Object3D* target = group->GetTarget(k).m_Object;
            bool held = !target || walk.BelowByParents(target, node);
            if (!held) {
                // Objects that are not nodes below it by parent links (parts
                // of meshes, appearances, textures, bones held elsewhere) are
                // looked for among everything the node holds.
                if (!walked)
                    walk.CollectHeld(node);
                walked = true;
                held = walk.m_Held.count(target) != 0;
            }
            if (held) {
                ++k;
                continue;
            }
            ++(walk.m_ParentSteps > 0 && walk.m_ReferenceSteps > 0 ? outside : unchecked);
            group->RemoveTarget(target);
        }
    }
    if (outside > 0)
        LogLoaderWarning("dropped the animation targets of objects outside their animated nodes: %d", outside);
    if (unchecked > 0)
        LogLoaderWarning("dropped the animation targets of objects it had no work left to check: %d", unchecked);
}

} // namespace m3g
} // namespace qf
