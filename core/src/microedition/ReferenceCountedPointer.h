// An owning pointer to a counted scene-graph object: it takes a count when it
// stores a target and gives it back when it lets go.
#pragma once

#include "microedition/ReferenceCounted.h"

#include <cstddef>

namespace midp {

template <class T>
class ReferenceCountedPointer {
public:
    ReferenceCountedPointer() : m_Pointer(nullptr) {}
    ReferenceCountedPointer(std::nullptr_t) : m_Pointer(nullptr) {}
    ReferenceCountedPointer(T* pointer) : m_Pointer(pointer) { intrusive_ptr_add_ref(m_Pointer); }
    ReferenceCountedPointer(const ReferenceCountedPointer& other) : m_Pointer(other.m_Pointer)
    {
        intrusive_ptr_add_ref(m_Pointer);
    }
    template <class U>
    ReferenceCountedPointer(const ReferenceCountedPointer<U>& other) : m_Pointer(other.get())
    {
        intrusive_ptr_add_ref(m_Pointer);
    }
    ReferenceCountedPointer(ReferenceCountedPointer&& other) noexcept : m_Pointer(other.m_Pointer)
    {
        other.m_Pointer = nullptr;
    }
    ~ReferenceCountedPointer() { intrusive_ptr_release(m_Pointer); }

    // The new target is counted before the old one is released, so storing
    // the current target (or one that only the old target keeps alive) is safe.
    ReferenceCountedPointer& operator=(T* pointer)
    {
        intrusive_ptr_add_ref(pointer);
        T* old = m_Pointer;
        m_Pointer = pointer;
        intrusive_ptr_release(old);
        return *this;
    }
    ReferenceCountedPointer& operator=(const ReferenceCountedPointer& other) { return *this = other.m_Pointer; }
    ReferenceCountedPointer& operator=(ReferenceCountedPointer&& other) noexcept
    {
        if (this != &other) {
            T* old = m_Pointer;
            m_Pointer = other.m_Pointer;
            other.m_Pointer = nullptr;
            intrusive_ptr_release(old);
        }
        return *this;
    }

    T* get() const { return m_Pointer; }
    T* operator->() const { return m_Pointer; }
    T& operator*() const { return *m_Pointer; }
    operator T*() const { return m_Pointer; }
    void reset() { *this = nullptr; }

private:
    T* m_Pointer;
};

} // namespace midp
