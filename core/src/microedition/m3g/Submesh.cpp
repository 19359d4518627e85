// Submeshes: levels of detail, morph weight animation, references and
// duplication.
#include "microedition/m3g/Submesh.h"

#include "microedition/m3g/AnimationProperty.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Object3DFinder.h"

#include <algorithm>
#include <climits>
#include <new>

namespace m3g {

Submesh::Submesh() : m_Parent(nullptr), m_MorphTargetCount(0), m_Visible(true), m_AnimatedMorphWeightCount(0)
{
}

// Runs the default constructor first, so everything but the two pointers starts from its defaults.
// Either argument may be null. The appearance is stored directly, without the binding edit that
// SetAppearance notes.
Submesh::Submesh(IndexBuffer* indexBuffer, AppearanceBase* appearance) : Submesh()
{
    m_IndexBuffer = indexBuffer;
    m_Appearance = appearance;
}

Submesh::~Submesh() = default;

Object3D* Submesh::NewInstance() const
{
    // A failed allocation gives null instead of throwing, so the result has to be checked.
    return new (std::nothrow) Submesh();
}

int Submesh::GetM3GUniqueClassID() const
{
    return 100;
}

int Submesh::GetM3GCastID() const
{
    return s_M3GCastID;
}

int Submesh::GetM3GCastMask() const
{
    return s_M3GCastMask;
}

IndexBuffer* Submesh::GetIndexBuffer(int level) const
{
    const int used = SelectLOD(level);
    // Level k lives in entry k - 1. With two level buffers a request for level 7 is cut to 2 and
    // reads entry 1. An entry that was never set gives null; there is no fallback to a finer
    // buffer.
    return used == 0 ? m_IndexBuffer.get() : m_LODs[static_cast<size_t>(used - 1)].get();
}

void Submesh::SetLODCount(int count)
{
    // A negative count acts as zero. Shrinking releases the buffers that are cut off, while the
    // remaining entries keep theirs.
    m_LODs.resize(static_cast<size_t>(std::max(0, count)));
}

void Submesh::SetLOD(int entry, IndexBuffer* indexBuffer)
{
    if (entry >= 0 && entry < GetLODCount())
        m_LODs[static_cast<size_t>(entry)] = indexBuffer;
}

int Submesh::SelectLOD(int level) const
{
    if (level <= 0 || m_LODs.empty())
        return 0;
    return std::min(level, GetLODCount());
}

void Submesh::SetMorphTargetCount(int count)
{
    const size_t size = static_cast<size_t>(std::max(0, count));
    // Clearing first matters: resize alone would keep the old targets in the leading slots.
    m_MorphTargets.clear();
    m_MorphTargets.resize(size);
    m_MorphWeights.assign(size, 0.0f);
    m_AccumulatedMorphWeights.assign(size, 0.0f);
    // The targets and both weight arrays have this same size, so an index checked against the
    // count is valid in all three.
    m_MorphTargetCount = static_cast<int32_t>(size);
    // A count left over from before could exceed the new size, and the next commit would then copy
    // past the end of the weights.
    m_AnimatedMorphWeightCount = 0;
}

void Submesh::SetMorphTarget(int index, VertexBuffer* target)
{
    if (index >= 0 && index < m_MorphTargetCount)
        m_MorphTargets[static_cast<size_t>(index)] = target;
}

VertexBuffer* Submesh::GetMorphTarget(int index) const
{
    if (index < 0 || index >= m_MorphTargetCount)
        return nullptr;
    return m_MorphTargets[static_cast<size_t>(index)];
}

void Submesh::UpdateAnimationProperty(int property, const float* values, int count)
{
    Object3D::UpdateAnimationProperty(property, values, count);
    if (!values || count < 1)
        return;
    if (property == MORPH_WEIGHTS) {
        // Targets past the sample's components keep their weights.
        const int n = std::min(count, m_MorphTargetCount);
        // Samples are added, not assigned, so several tracks on one submesh blend into a sum. The
        // sum reaches the drawn weights only in PostAnimate.
        for (int i = 0; i < n; ++i)
            m_AccumulatedMorphWeights[static_cast<size_t>(i)] += values[i];
        // The widest sample wins: one with 3 components followed by one with 1 still commits 3
        // weights.
        m_AnimatedMorphWeightCount = std::max(m_AnimatedMorphWeightCount, n);
    } else if (property == VISIBILITY) {
        // Visibility is overwritten rather than summed, so with several tracks the last sample
        // applied decides.
        m_Visible = values[0] > 0.5f;
    }
}

int Submesh::GetAnimationPropertyComponentCount(int property) const
{
    if (property == MORPH_WEIGHTS)
        return m_MorphTargetCount;
    if (property == VISIBILITY)
        return 1;
    return Object3D::GetAnimationPropertyComponentCount(property);
}

void Submesh::PostAnimate(int time)
{
    Object3D::PostAnimate(time);
    // With no new samples the sums are all zero, and copying them would erase the weights already
    // committed.
    if (m_AnimatedMorphWeightCount == 0)
        return;
    std::copy_n(m_AccumulatedMorphWeights.begin(), m_AnimatedMorphWeightCount, m_MorphWeights.begin());
    // The next round of samples has to start from zero, or the weights would grow with each
    // animation step.
    std::fill(m_AccumulatedMorphWeights.begin(), m_AccumulatedMorphWeights.end(), 0.0f);
    m_AnimatedMorphWeightCount = 0;
}

int Submesh::AnimateReferences(int time) const
{
    if (!IsAnimationEnabled())
        return 0;
    // INT_MAX is the neutral start for a minimum, and it is returned unchanged when there are
    // neither tracks nor an appearance.
    int smallest = INT_MAX;
    for (int i = GetAnimationTrackCount() - 1; i >= 0; --i) {
        if (Object3D* track = GetAnimationTrack(i))
            smallest = std::min(smallest, track->Animate(time));
    }
    if (m_Appearance)
        smallest = std::min(smallest, m_Appearance->Animate(time));
    return smallest;
}

void Submesh::FindReferences(Object3DFinder& finder) const
{
    Object3D::FindReferences(finder);
    // The order of these searches decides which object is found when several share a user ID:
    // index buffer, then appearance, then morph targets.
    finder.Search(m_IndexBuffer);
    finder.Search(m_Appearance);
    for (const midp::ReferenceCountedPointer<VertexBuffer>& target : m_MorphTargets)
        finder.Search(target);
}

int Submesh::GetReferences(midp::array<Object3D*>& references) const
{
    int count = Object3D::GetReferences(references);
    // Counting goes on past the end of the array, so a call with an empty one returns the length
    // needed and a short one receives the first entries.
    auto add = [&references, &count](Object3D* object) {
        if (count < references.Length())
            references[count] = object;
        ++count;
    };
    if (m_IndexBuffer)
        add(m_IndexBuffer);
    if (m_Appearance)
        add(m_Appearance);
    // Unlike the two pointers above, empty morph slots are counted and listed as null.
    for (const midp::ReferenceCountedPointer<VertexBuffer>& target : m_MorphTargets)
        add(target);
    return count;
}

void Submesh::DuplicateTo(Object3D* copy, DuplicateContext& context)
{
    Object3D::DuplicateTo(copy, context);
    // The cast relies on `copy` being a Submesh, which is what NewInstance makes.
    Submesh* target = static_cast<Submesh*>(copy);
    // Appearances shared in the source stay shared in the copy.
    target->m_Appearance = m_Appearance ? static_cast<AppearanceBase*>(m_Appearance->Duplicate(&context)) : nullptr;
    target->m_IndexBuffer = m_IndexBuffer;
    target->m_LODs = m_LODs;
    target->m_MorphTargets = m_MorphTargets;
    target->m_MorphWeights = m_MorphWeights;
    target->m_AccumulatedMorphWeights = m_AccumulatedMorphWeights;
    target->m_MorphTargetCount = m_MorphTargetCount;
    target->m_AnimatedMorphWeightCount = m_AnimatedMorphWeightCount;
    // The parent mesh is not copied: a duplicate belongs to no mesh until one claims it through
    // SetParentMesh.
    target->m_Visible = m_Visible;
}

} // namespace m3g
