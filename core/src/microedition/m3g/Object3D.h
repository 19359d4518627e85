// The abstract base of every scene object: user ID, name, user data, the
// animation enable flag, animation tracks and hooks, find, reference listing,
// duplication through a context, and fast type tests by cast ID and mask.
#pragma once

#include "microedition/Object.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/array.h"
#include "qf/MemoryBuffer.h"
#include "qf/String.h"
#include "qf/vnstl.h"

#include <cstdint>

namespace m3g {

class AnimationTrack;
class Object3DFinder;

class Object3D : public midp::Object {
public:
    // Flag bits.
    enum : uint32_t {
        FLAG_ANIMATION_ENABLED = 1u << 0,
        // Set when the object becomes a target of a node's animation clips.
        FLAG_ANIMATION_TARGET = 1u << 1,
    };

    // The state of one duplication: which source objects have been copied,
    // and the reference slots of copies that may still name source objects.
    class DuplicateContext {
    public:
        DuplicateContext() = default;
        DuplicateContext(const DuplicateContext&) = delete;
        DuplicateContext& operator=(const DuplicateContext&) = delete;

        // The copy of `source` made in this context, or null.
        Object3D* FindCopy(const Object3D* source) const;
        void AddCopy(const Object3D* source, Object3D* copy);

        // Registers a reference slot inside a copy that names a source
        // object: when that object is duplicated in this context, the slot is
        // pointed at its copy (at once when the copy already exists).
        template <class T>
        void AddPendingReference(T** slot)
        {
            PendingReference pending{slot, &RepairSlot<T>};
            if (*slot) {
                if (Object3D* copy = FindCopy(*slot)) {
                    pending.m_Repair(slot, *slot, copy);
                    return;
                }
            }
            AddPending(pending);
        }

        // Points every pending slot that names `source` at `copy`.
        void RepairPendingReferences(const Object3D* source, Object3D* copy);

    private:
        struct PendingReference {
            void* m_Slot;
            void (*m_Repair)(void* slot, const Object3D* source, Object3D* copy);
        };

        template <class T>
        static void RepairSlot(void* slot, const Object3D* source, Object3D* copy)
        {
            T** typed = static_cast<T**>(slot);
            if (*typed && static_cast<const Object3D*>(*typed) == source)
                *typed = static_cast<T*>(copy);
        }

        void AddPending(const PendingReference& pending);

        vnstl::vector<PendingReference> m_PendingReferences;
        vnstl::hash_map<const Object3D*, Object3D*> m_Copies;
    };

    using AnimationTrackVector = vnstl::vector<midp::ReferenceCountedPointer<AnimationTrack>>;

    // The fast cast of this class (see m3g_cast).
    static constexpr int s_M3GCastID = 0x0;
    static constexpr int s_M3GCastMask = 0x0;

    Object3D();
    ~Object3D() override;

    // A new default-constructed object of the same class (count 0), or null
    // when memory is exhausted.
    virtual Object3D* NewInstance() const = 0;
    // Accumulates one animated value of `count` sample components; the sums
    // take effect in PostAnimate. Nothing past `count` is read: components
    // the property has beyond it are not applied, and a property whose
    // components only make sense together (a quaternion) is not applied at
    // all from a shorter sample.
    virtual void UpdateAnimationProperty(int property, const float* values, int count);
    virtual void PostAnimate(int time);
    // How many sample components this object reads for an animation
    // property: 0 for a property it does not animate; for morph weights the
    // number of morph targets. A sample with fewer components leaves the
    // missing ones out (see UpdateAnimationProperty).
    virtual int GetAnimationPropertyComponentCount(int property) const;
    // Copies this object's state into `copy`, a new instance of the same class.
    virtual void DuplicateTo(Object3D* copy, DuplicateContext& context);
    virtual void FindReferences(Object3DFinder& finder) const;
    // Animates what this object holds; the smallest time returned by them.
    virtual int AnimateReferences(int time) const;
    // The number of directly referenced objects; when `references` is not
    // empty they are also written to it from index 0.
    virtual int GetReferences(midp::array<Object3D*>& references) const;
    // The object type of the scene file format.
    virtual int GetM3GUniqueClassID() const = 0;
    virtual int GetM3GCastID() const;
    virtual int GetM3GCastMask() const;

    // Does nothing and returns 0 while animation is switched off (flag bit 0);
    // otherwise feeds the weighted samples of the tracks (last to first) to
    // UpdateAnimationProperty, commits them and animates the references.
    int Animate(int time);

    // Appends a track (counted; null is stored too).
    void AddAnimationTrack(AnimationTrack* track);
    // Replaces the track at an existing index (asserted in debug builds;
    // other indices change nothing).
    void SetAnimationTrack(int index, AnimationTrack* track);
    // The track vector, created empty when absent; null when memory is exhausted.
    AnimationTrackVector* CreateAnimationTracks();
    int GetAnimationTrackCount() const;
    // `index` must be below the track count (asserted in debug builds).
    AnimationTrack* GetAnimationTrack(int index) const;

    // This object when it matches, else the first match among its references.
    Object3D* Find(int32_t userID);
    Object3D* Find(const qf::CString& name);

    // A deep copy, shared where the context already holds a copy of this
    // object; returned with count 0. Null when memory is exhausted.
    Object3D* Duplicate(DuplicateContext* context = nullptr);

    int32_t GetUserID() const { return m_UserID; }
    void SetUserID(int32_t userID) { m_UserID = userID; }
    const qf::CString& GetName() const { return m_Name; }
    void SetName(const qf::CString& name) { m_Name = name; }
    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    bool IsAnimationEnabled() const { return (m_Flags & FLAG_ANIMATION_ENABLED) != 0; }

    // Stores a block under `key` (sharing its bytes) unless the key holds one
    // already: the first block stays.
    void SetUserData(int key, const qf::MemoryBuffer& block);
    // The block under `key` (sharing its bytes), or a new empty block.
    qf::MemoryBuffer GetUserData(int key) const;
    bool HasUserData() const { return m_UserData != nullptr; }

protected:
    Object3D(const Object3D&) = delete;
    Object3D& operator=(const Object3D&) = delete;

private:
    using UserDataMap = vnstl::hash_map<int, qf::MemoryBuffer>;

    AnimationTrackVector* m_AnimationTracks;
    int32_t m_UserID;
    uint32_t m_Flags;
    qf::CString m_Name;
    UserDataMap* m_UserData;
};

// `object` as a T when its cast ID, masked with T's cast mask, is T's cast ID
// (T or one of its subclasses); else null. No run-time type information.
template <class T>
T* m3g_cast(Object3D* object)
{
    if (object && (object->GetM3GCastID() & T::s_M3GCastMask) == T::s_M3GCastID)
        return static_cast<T*>(object);
    return nullptr;
}

template <class T>
const T* m3g_cast(const Object3D* object)
{
    if (object && (object->GetM3GCastID() & T::s_M3GCastMask) == T::s_M3GCastID)
        return static_cast<const T*>(object);
    return nullptr;
}

} // namespace m3g
