// The animation targets and tracks a loaded file may not keep: targets of
// objects the animated node does not hold, and tracks whose sequences are
// narrower than what their object reads per sample.
#include "qf/m3g/Loader.h"

#include "microedition/m3g/AnimationGroup.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Node.h"
#include "qf/m3g/AnimationTargetCheck.h"
#include "qf/m3g/LoaderLog.h"

#include <algorithm>
#include <unordered_set>

namespace qf {
namespace m3g {

namespace {

using ::m3g::Object3D;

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
                         AnimationPropertyComponentCount(object, track->GetTargetProperty()),
                         track->GetKeyframeSequence()->GetComponentCount());
        return true;
    };
    tracks->erase(std::remove_if(tracks->begin(), tracks->end(), cannotFeed), tracks->end());
}

void Loader::DropUnreachableAnimationTargets()
{
    // Targets hold no count on their objects: one that the owning node does
    // not hold, directly or through what it holds, could be freed under it.
    std::unordered_set<const Object3D*> reachable;
    vnstl::vector<const Object3D*> pending;
    midp::array<Object3D*> references;
    for (const FileObject& entry : m_Objects) {
        ::m3g::Node* node = ::m3g::m3g_cast<::m3g::Node>(entry.m_Object.get());
        ::m3g::AnimationGroup* group = node ? node->GetAnimationGroup() : nullptr;
        if (!group || group->GetTargetCount() == 0)
            continue;
        reachable.clear();
        pending.assign(1, node);
        reachable.insert(node);
        while (!pending.empty()) {
            const Object3D* object = pending.back();
            pending.pop_back();
            midp::array<Object3D*> none;
            const int count = object->GetReferences(none);
            if (count <= 0)
                continue;
            if (references.Length() < count)
                references = midp::array<Object3D*>(count);
            object->GetReferences(references);
            for (int i = 0; i < count; ++i) {
                const Object3D* next = references[i];
                if (next && reachable.insert(next).second)
                    pending.push_back(next);
            }
        }
        for (int k = 0; k < group->GetTargetCount();) {
            const Object3D* target = group->GetTarget(k).m_Object;
            if (target && !reachable.count(target)) {
                LogLoaderWarning("dropped the animation targets of an object outside the animated node");
                group->RemoveTarget(target);
            } else
                ++k;
        }
    }
}

} // namespace m3g
} // namespace qf
