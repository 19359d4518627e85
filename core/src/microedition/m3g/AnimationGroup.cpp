// Targets and the shared clip table of a node's animation group.
#include "microedition/m3g/AnimationGroup.h"

#include "microedition/m3g/Node.h"

#include <cassert>

namespace m3g {

AnimationGroup::Target::Target(Object3D* object, int property, KeyframeSequence* sequence, int skipCount)
    : m_Object(object),
      m_Node(dynamic_cast<Node*>(object)),
      m_Property(property),
      m_Sequence(sequence),
      m_SkipCount(skipCount)
{
}

AnimationGroup::AnimationGroup() = default;

void AnimationGroup::AddTarget(const Target& target)
{
    m_Targets.push_back(target);
    if (target.m_Object)
        target.m_Object->SetFlags(target.m_Object->GetFlags() | Object3D::FLAG_ANIMATION_TARGET);
}

void AnimationGroup::RemoveTarget(const Object3D* object)
{
    size_t i = 0;
    while (i < m_Targets.size()) {
        if (m_Targets[i].m_Object != object) {
            ++i;
            continue;
        }
        // Every earlier target whose span covered this one loses one.
        for (size_t k = 0; k < i; ++k) {
            if (m_Targets[k].m_SkipCount >= static_cast<int32_t>(i - k))
                --m_Targets[k].m_SkipCount;
        }
        m_Targets.erase(m_Targets.begin() + static_cast<ptrdiff_t>(i));
    }
}

void AnimationGroup::Reserve(int count)
{
    if (count > 0)
        m_Targets.reserve(static_cast<size_t>(count));
}

void AnimationGroup::SetAnimationMap(const std::shared_ptr<AnimationMap>& map)
{
    m_AnimationMap = map;
}

const AnimationGroup::Target& AnimationGroup::GetTarget(int index) const
{
    assert(index >= 0 && index < GetTargetCount());
    return m_Targets[static_cast<size_t>(index)];
}

void AnimationGroup::DuplicateTo(AnimationGroup& copy, Object3D::DuplicateContext& context) const
{
    copy.m_Targets = m_Targets;
    copy.m_AnimationMap = m_AnimationMap;
    // Registered only once the vector holds its final storage, since the
    // context keeps the slots' addresses.
    for (Target& target : copy.m_Targets) {
        context.AddPendingReference(&target.m_Object);
        if (target.m_Node)
            context.AddPendingReference(&target.m_Node);
    }
}

} // namespace m3g
