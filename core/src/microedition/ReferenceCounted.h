// The counted root of the scene graph's runtime: an atomic count kept in the
// object itself, with the two hook functions that let boost::intrusive_ptr
// and midp::ReferenceCountedPointer hold any counted object.
#pragma once

#include <atomic>
#include <cstdint>

namespace midp {

class ReferenceCounted {
public:
    ReferenceCounted() : m_RefCount(0) {}
    // A copy is a new object: it starts uncounted, whatever the source's count.
    ReferenceCounted(const ReferenceCounted&) : m_RefCount(0) {}
    ReferenceCounted& operator=(const ReferenceCounted&) { return *this; }
    // Marks the object dead (count -1), which a debugger shows at once.
    virtual ~ReferenceCounted() { m_RefCount.store(-1, std::memory_order_relaxed); }

    // Subtracts one; true when the count reached 0. Never destroys the object.
    virtual bool _decRef() const;
    virtual void _incRef() const;

    int32_t GetReferenceCount() const { return m_RefCount.load(std::memory_order_seq_cst); }

private:
    mutable std::atomic<int32_t> m_RefCount;
};

// Both ignore null; the release destroys the object when its count returns to 0.
void intrusive_ptr_add_ref(const ReferenceCounted* object);
void intrusive_ptr_release(const ReferenceCounted* object);

} // namespace midp
