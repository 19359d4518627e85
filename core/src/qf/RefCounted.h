// Intrusive reference counting with atomic counts, and weak references that
// read null once their target is gone.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace qf {

class WeakRefBase;

class RefCounted {
public:
    RefCounted() : m_RefCount(0), m_WeakRefs(nullptr) {}
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;
    // Resets every weak reference to this object.
    virtual ~RefCounted();

    void AddRef() const { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    // Destroys the object through its virtual destructor when the count reaches 0.
    void Release() const
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
            delete this;
    }
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_seq_cst); }

private:
    friend class WeakRefBase;
    mutable std::atomic<int32_t> m_RefCount;
    WeakRefBase* m_WeakRefs;
};

// A counted pointer to T, which provides AddRef() and Release().
template <class T>
class Ref {
public:
    Ref() : m_Pointer(nullptr) {}
    Ref(std::nullptr_t) : m_Pointer(nullptr) {}
    Ref(T* pointer) : m_Pointer(pointer) { Acquire(m_Pointer); }
    Ref(const Ref& other) : m_Pointer(other.m_Pointer) { Acquire(m_Pointer); }
    template <class U>
    Ref(const Ref<U>& other) : m_Pointer(other.get()) { Acquire(m_Pointer); }
    Ref(Ref&& other) noexcept : m_Pointer(other.m_Pointer) { other.m_Pointer = nullptr; }
    ~Ref() { Drop(m_Pointer); }

    // Counts the new target before releasing the old one, so that
    // self-assignment and targets kept alive only by the old one are safe.
    Ref& operator=(T* pointer)
    {
        Acquire(pointer);
        T* old = m_Pointer;
        m_Pointer = pointer;
        Drop(old);
        return *this;
    }
    Ref& operator=(const Ref& other) { return *this = other.m_Pointer; }
    Ref& operator=(Ref&& other) noexcept
    {
        if (this != &other) {
            T* old = m_Pointer;
            m_Pointer = other.m_Pointer;
            other.m_Pointer = nullptr;
            Drop(old);
        }
        return *this;
    }

    T* get() const { return m_Pointer; }
    T* operator->() const { return m_Pointer; }
    T& operator*() const { return *m_Pointer; }
    explicit operator bool() const { return m_Pointer != nullptr; }
    void reset() { *this = nullptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.m_Pointer == b.m_Pointer; }
    friend bool operator==(const Ref& a, const T* b) { return a.m_Pointer == b; }

private:
    static void Acquire(T* pointer)
    {
        if (pointer)
            pointer->AddRef();
    }
    static void Drop(T* pointer)
    {
        if (pointer)
            pointer->Release();
    }

    T* m_Pointer;
};

// An entry of a RefCounted object's weak-reference list. The list has no
// lock: linking, unlinking and destroying the target must not overlap.
class WeakRefBase {
public:
    WeakRefBase() : m_Next(nullptr), m_Slot(nullptr) {}
    WeakRefBase(const WeakRefBase&) = delete;
    WeakRefBase& operator=(const WeakRefBase&) = delete;
    virtual ~WeakRefBase() { WeakRefBase::Unlink(); }

    // Removes this reference from its target's list and clears its links.
    virtual void Unlink();

    bool IsLinked() const { return m_Slot != nullptr; }

protected:
    // Puts this reference at the head of `target`'s list (after unlinking it).
    void Link(const RefCounted* target);

private:
    WeakRefBase* m_Next;
    WeakRefBase** m_Slot; // the target's list head or the previous reference's m_Next
};

// A weak reference to a T derived from RefCounted.
template <class T>
class WeakRef : public WeakRefBase {
public:
    WeakRef() : m_Target(nullptr) {}
    explicit WeakRef(T* target) : m_Target(nullptr) { Reset(target); }
    WeakRef(const WeakRef& other) : WeakRefBase(), m_Target(nullptr) { Reset(other.m_Target); }
    WeakRef& operator=(const WeakRef& other)
    {
        if (this != &other)
            Reset(other.m_Target);
        return *this;
    }
    ~WeakRef() override { Unlink(); }

    void Reset(T* target)
    {
        Unlink();
        if (target) {
            m_Target = target;
            Link(target);
        }
    }

    void Unlink() override
    {
        m_Target = nullptr;
        WeakRefBase::Unlink();
    }

    T* Get() const { return m_Target; }

private:
    T* m_Target;
};

} // namespace qf
