// Scene-object identity, user data, animation tracks, find, the animate step
// and duplication through a context.
#include "microedition/m3g/Object3D.h"

#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Object3DFinder.h"

#include <cassert>
#include <cmath>
#include <new>

namespace m3g {

// Gives scene objects their shared behaviour: searching, animating and copying each handle the
// object itself first and then pass on to what it refers to. A search carries a finder through the
// references until the first hit. An animate step feeds track samples to the object, commits them
// and then moves on to the references. Duplication registers each new copy in a context before
// filling it, so that shared or circular references resolve to one copy. Track and user data
// containers are created on first use and may be null.
void Object3DFinder::Search(Object3D* object)
{
    if (m_Result || !object)
        return;
    m_Result = m_UserID == -1 ? object->Find(m_Name) : object->Find(m_UserID);
}

Object3D* Object3D::DuplicateContext::FindCopy(const Object3D* source) const
{
    auto found = m_Copies.find(source);
    return found == m_Copies.end() ? nullptr : found->second;
}

void Object3D::DuplicateContext::AddCopy(const Object3D* source, Object3D* copy)
{
    m_Copies[source] = copy;
}

void Object3D::DuplicateContext::AddPending(const PendingReference& pending)
{
    m_PendingReferences.push_back(pending);
}

void Object3D::DuplicateContext::RepairPendingReferences(const Object3D* source, Object3D* copy)
{
    // Each entry is called for every finished copy and stays in the list, so a repair function can
    // run more than once for the same slot.
    for (const PendingReference& pending : m_PendingReferences)
        pending.m_Repair(pending.m_Slot, source, copy);
}

Object3D::Object3D()
    : m_AnimationTracks(nullptr), m_UserID(0), m_Flags(FLAG_ANIMATION_ENABLED), m_UserData(nullptr)
{
}

Object3D::~Object3D()
{
    delete m_UserData;
    delete m_AnimationTracks;
}

void Object3D::AddAnimationTrack(AnimationTrack* track)
{
    // When the vector cannot be allocated, the track is dropped without a report.
    if (AnimationTrackVector* tracks = CreateAnimationTracks())
        tracks->emplace_back(track);
}

void Object3D::SetAnimationTrack(int index, AnimationTrack* track)
{
    assert(index >= 0 && index < GetAnimationTrackCount());
    // Repeats the assert's test so that builds without asserts ignore a bad index.
    if (index < 0 || index >= GetAnimationTrackCount())
        return;
    (*m_AnimationTracks)[static_cast<size_t>(index)] = track;
}

Object3D::AnimationTrackVector* Object3D::CreateAnimationTracks()
{
    if (!m_AnimationTracks)
        m_AnimationTracks = new (std::nothrow) AnimationTrackVector();
    return m_AnimationTracks;
}

int Object3D::GetAnimationTrackCount() const
{
    return m_AnimationTracks ? static_cast<int>(m_AnimationTracks->size()) : 0;
}

AnimationTrack* Object3D::GetAnimationTrack(int index) const
{
    // The caller must pass an index below the track count; an object without tracks has no valid
    // index.
    assert(index >= 0 && index < GetAnimationTrackCount());
    return (*m_AnimationTracks)[static_cast<size_t>(index)];
}

void Object3D::UpdateAnimationProperty(int, const float*, int)
{
}

void Object3D::PostAnimate(int)
{
}

int Object3D::GetAnimationPropertyComponentCount(int) const
{
    return 0;
}

void Object3D::DuplicateTo(Object3D* copy, DuplicateContext&)
{
    copy->m_UserID = m_UserID;
    copy->m_Name = m_Name;
    copy->m_Flags = m_Flags;
    if (m_AnimationTracks) {
        // The copy refers to the same track objects.
        delete copy->m_AnimationTracks;
        copy->m_AnimationTracks = new (std::nothrow) AnimationTrackVector(*m_AnimationTracks);
    }
    if (m_UserData) {
        // A new map whose blocks share their bytes with this object's.
        delete copy->m_UserData;
        copy->m_UserData = new UserDataMap(*m_UserData);
    }
}

void Object3D::FindReferences(Object3DFinder& finder) const
{
    if (!m_AnimationTracks)
        return;
    // Runs from the last track to the first, so of two matching tracks the one added later is
    // found.
    for (auto it = m_AnimationTracks->rbegin(); it != m_AnimationTracks->rend() && !finder.IsFound(); ++it)
        finder.Search(*it);
}

int Object3D::AnimateReferences(int time) const
{
    return time;
}

int Object3D::GetReferences(midp::array<Object3D*>& references) const
{
    const int count = GetAnimationTrackCount();
    for (int i = 0; i < count && i < references.Length(); ++i)
        references[i] = (*m_AnimationTracks)[static_cast<size_t>(i)];
    // Returns the full count even if the array is shorter: with three tracks and room for two, two
    // are written and 3 is returned.
    return count;
}

int Object3D::GetM3GCastID() const
{
    return s_M3GCastID;
}

int Object3D::GetM3GCastMask() const
{
    return s_M3GCastMask;
}

int Object3D::Animate(int time)
{
    // A disabled object skips its commit and its references too, so nothing below it is animated
    // through this call.
    if (!IsAnimationEnabled())
        return 0;
    if (m_AnimationTracks) {
        // A weight whose magnitude is below 2^-63 counts as zero.
        constexpr float kZeroWeight = 1.0f / 9223372036854775808.0f;
        for (auto it = m_AnimationTracks->rbegin(); it != m_AnimationTracks->rend(); ++it) {
            const AnimationTrack* track = *it;
            const AnimationController* controller = track ? track->GetController() : nullptr;
            if (!controller || std::fabs(controller->m_Weight) < kZeroWeight)
                continue;
            const midp::array<float>& sample = track->GetSampleValue(time);
            // An empty sample arrives as a null pointer with length 0, so overrides must check the
            // count before reading.
            UpdateAnimationProperty(track->GetTargetProperty(), sample.IsEmpty() ? nullptr : sample.Data(),
                                    sample.Length());
        }
    }
    // Runs after the last track, so overrides that sum samples can commit the total once, and
    // before the references are animated.
    PostAnimate(time);
    return AnimateReferences(time);
}

Object3D* Object3D::Find(int32_t userID)
{
    // -1 marks a search by name inside a finder, so it is never searched for.
    if (userID == -1)
        return nullptr;
    if (m_UserID == userID)
        return this;
    Object3DFinder finder(userID);
    FindReferences(finder);
    return finder.m_Result;
}

Object3D* Object3D::Find(const qf::CString& name)
{
    if (m_Name == name)
        return this;
    Object3DFinder finder(name);
    FindReferences(finder);
    return finder.m_Result;
}

Object3D* Object3D::Duplicate(DuplicateContext* context)
{
    if (context) {
        // An object reached twice within one context yields the same copy, which keeps sharing
        // intact.
        if (Object3D* copy = context->FindCopy(this))
            return copy;
    }
    Object3D* copy = NewInstance();
    if (!copy)
        return nullptr;
    DuplicateContext local;
    DuplicateContext& used = context ? *context : local;
    // Must come before DuplicateTo: a reference leading back to this object then finds the copy
    // instead of duplicating it again without end.
    used.AddCopy(this, copy);
    DuplicateTo(copy, used);
    // Comes after DuplicateTo, so repairs see a filled copy and include references recorded while
    // it was being filled.
    used.RepairPendingReferences(this, copy);
    return copy;
}

void Object3D::SetUserData(int key, const qf::MemoryBuffer& block)
{
    if (!m_UserData)
        m_UserData = new UserDataMap();
    m_UserData->emplace(key, block);
}

qf::MemoryBuffer Object3D::GetUserData(int key) const
{
    if (m_UserData) {
        auto found = m_UserData->find(key);
        if (found != m_UserData->end())
            return found->second;
    }
    // A missing map and a missing key look the same to the caller: both give a default-constructed
    // buffer.
    return qf::MemoryBuffer();
}

} // namespace m3g
