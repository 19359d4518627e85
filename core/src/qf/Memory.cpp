// Allocation hooks: straight to the C heap, labels discarded.
#include "qf/Memory.h"

#include <cstdlib>
#include <cstring>

namespace qf {

// Returns null when the heap is exhausted and throws nothing, so callers have to check the result.
void* Alloc(size_t size, const char*, const char*, const char*, int)
{
    return std::malloc(size);
}

// The block may move. On failure the result is null and the old block is still allocated, so keep
// the old pointer until the result is checked.
void* Realloc(void* block, size_t size)
{
    return std::realloc(block, size);
}

// Null is accepted and does nothing, as with free.
void Dealloc(void* block)
{
    std::free(block);
}

void* VNSTLAllocator::allocate(size_t size, int)
{
    return Alloc(size, "", "", nullptr, 0);
}

void* VNSTLAllocator::allocate(size_t size, size_t, size_t, int)
{
    // The C heap's natural alignment (16 bytes here) is all the engine asks for.
    return Alloc(size, "", "", nullptr, 0);
}

void VNSTLAllocator::deallocate(void* block, size_t)
{
    Dealloc(block);
}

void* StringVNSTLAllocator::allocate(size_t size, int)
{
    return Alloc(size, "String", "String", nullptr, 0);
}

void StringVNSTLAllocator::deallocate(void* block, size_t)
{
    Dealloc(block);
}

void* CStringVNSTLAllocator::allocate(size_t size, int)
{
    return Alloc(size, "CString", "CString", nullptr, 0);
}

void CStringVNSTLAllocator::deallocate(void* block, size_t)
{
    Dealloc(block);
}

// Calls malloc directly instead of Alloc; deallocate likewise bypasses Dealloc, and the two must
// stay paired.
void* MallocVNSTLAllocator::allocate(size_t size, int)
{
    return std::malloc(size);
}

void MallocVNSTLAllocator::deallocate(void* block, size_t)
{
    std::free(block);
}

// Built on the first call, so it can be used during static initialization of other files.
VNSTLAllocator& GetDefaultVNSTLAllocator()
{
    static VNSTLAllocator s_Allocator;
    return s_Allocator;
}

namespace debug {

void ValidateHeap() {}

// Keeps its own copy of the name, so the caller's string may go away; a null name stays null.
AllocationGroup::AllocationGroup(const char* name)
    : m_Name(name ? strdup(name) : nullptr)
{
}

// The name came from strdup, so it has to be released with free, not delete.
AllocationGroup::~AllocationGroup()
{
    std::free(m_Name);
}

} // namespace debug
} // namespace qf
