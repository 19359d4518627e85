// Weak-reference list handling of counted objects.
#include "qf/RefCounted.h"

namespace qf {

// Links weak references through the address of the pointer that leads to each entry, so removal
// needs neither a walk nor a special case for the list head.
RefCounted::~RefCounted()
{
    // Each Unlink() moves the head to the next entry, which ends the loop.
    while (m_WeakRefs)
        m_WeakRefs->Unlink();
}

void WeakRefBase::Unlink()
{
    if (m_Slot) {
        *m_Slot = m_Next;
        if (m_Next)
            m_Next->m_Slot = m_Slot;
    }
    m_Next = nullptr;
    m_Slot = nullptr;
}

void WeakRefBase::Link(const RefCounted* target)
{
    WeakRefBase::Unlink();
    RefCounted* object = const_cast<RefCounted*>(target);
    m_Next = object->m_WeakRefs;
    if (m_Next)
        m_Next->m_Slot = &m_Next;
    m_Slot = &object->m_WeakRefs;
    object->m_WeakRefs = this;
}

} // namespace qf
