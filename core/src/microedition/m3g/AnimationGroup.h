// The animation targets of a node's subtree (object, property, keyframe
// sequence) and the table of named clips they are played by, which the
// copies of one model share.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Animation.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Object3D.h"
#include "qf/Symbol.h"
#include "qf/vnstl.h"

#include <cstdint>
#include <memory>

namespace m3g {

class Node;

class AnimationGroup {
public:
    using AnimationMap = vnstl::hash_map<qf::Symbol, Animation>;

    class Target {
    public:
        // The node field is the object when it is a node; the sequence is counted.
        Target(Object3D* object, int property, KeyframeSequence* sequence, int skipCount);

        // Not counted: the object lives in the owning node's subtree.
        Object3D* m_Object;
        Node* m_Node;
        int32_t m_Property;
        midp::ReferenceCountedPointer<KeyframeSequence> m_Sequence;
        // How many of the targets right after this one belong to its subtree.
        int32_t m_SkipCount;
    };

    AnimationGroup();
    AnimationGroup(const AnimationGroup&) = delete;
    AnimationGroup& operator=(const AnimationGroup&) = delete;

    // Appends a copy and marks the object as a target (flag bit 1).
    void AddTarget(const Target& target);
    // Removes every target of `object`, shortening the skip counts that spanned them.
    void RemoveTarget(const Object3D* object);
    void Reserve(int count);
    // Shares the table; the previous share is released.
    void SetAnimationMap(const std::shared_ptr<AnimationMap>& map);
    const std::shared_ptr<AnimationMap>& GetAnimationMap() const { return m_AnimationMap; }
    void Optimize() {}

    int GetTargetCount() const { return static_cast<int>(m_Targets.size()); }
    // `index` must be below the target count (asserted in debug builds).
    const Target& GetTarget(int index) const;

    // The copy gets these targets and shares the table; its target
    // references are registered in the context, so that objects duplicated
    // in the same context repoint them at their copies.
    void DuplicateTo(AnimationGroup& copy, Object3D::DuplicateContext& context) const;

private:
    std::shared_ptr<AnimationMap> m_AnimationMap;
    vnstl::vector<Target> m_Targets;
};

} // namespace m3g
