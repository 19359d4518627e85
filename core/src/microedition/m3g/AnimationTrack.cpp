// Sampling, references and duplication of animation tracks.
#include "microedition/m3g/AnimationTrack.h"

#include "microedition/m3g/Object3DFinder.h"

#include <new>

namespace m3g {

// Until both a sequence and a controller are set, GetSampleValue returns the empty array. Property
// 0 lies outside the AnimationProperty numbers, which start at 256.
AnimationTrack::AnimationTrack() : m_Property(0)
{
}

AnimationTrack::~AnimationTrack() = default;

Object3D* AnimationTrack::NewInstance() const
{
    // Gives null instead of throwing when memory runs out.
    return new (std::nothrow) AnimationTrack();
}

int AnimationTrack::GetM3GUniqueClassID() const
{
    return 2;
}

int AnimationTrack::GetM3GCastID() const
{
    return s_M3GCastID;
}

int AnimationTrack::GetM3GCastMask() const
{
    return s_M3GCastMask;
}

void AnimationTrack::SetKeyframeSequence(KeyframeSequence* sequence)
{
    m_Sequence = sequence;
    m_SampleValues = midp::array<float>(sequence ? sequence->GetComponentCount() : 0);
}

void AnimationTrack::SetController(AnimationController* controller)
{
    m_Controller = controller;
}

const midp::array<float>& AnimationTrack::GetSampleValue(int worldTime) const
{
    if (!m_Controller || !m_Sequence)
        return m_Empty;
    // The sequence may have been resized since it was assigned.
    if (m_SampleValues.Length() != m_Sequence->GetComponentCount())
        m_SampleValues = midp::array<float>(m_Sequence->GetComponentCount());
    // Overwrites the whole array, so the scaling below starts from fresh values and weights do not
    // pile up from call to call. A sampled 5 at weight 0.5 becomes 2.5.
    m_Sequence->Sample(m_Controller->GetPosition(worldTime), 0, m_SampleValues);
    const float weight = m_Controller->m_Weight;
    for (int i = 0; i < m_SampleValues.Length(); ++i)
        m_SampleValues[i] *= weight;
    return m_SampleValues;
}

void AnimationTrack::FindReferences(Object3DFinder& finder) const
{
    Object3D::FindReferences(finder);
    finder.Search(m_Sequence);
    finder.Search(m_Controller);
}

int AnimationTrack::GetReferences(midp::array<Object3D*>& references) const
{
    // The base class fills the front of the array; this track's entries follow.
    int count = Object3D::GetReferences(references);
    Object3D* const own[] = {m_Sequence, m_Controller};
    for (Object3D* object : own) {
        if (!object)
            continue;
        // Entries without room are still counted, so a call with an empty array tells the size
        // needed.
        if (count < references.Length())
            references[count] = object;
        ++count;
    }
    return count;
}

void AnimationTrack::DuplicateTo(Object3D* copy, DuplicateContext& context)
{
    Object3D::DuplicateTo(copy, context);
    // `copy` must be an AnimationTrack. The sequence and controller are shared with it, not
    // duplicated.
    AnimationTrack* target = static_cast<AnimationTrack*>(copy);
    target->m_Property = m_Property;
    target->SetController(m_Controller);
    // The copy samples into an array of its own.
    target->SetKeyframeSequence(m_Sequence);
}

} // namespace m3g
