// The engine's allocation entry points and the stateless allocators that its
// containers take. Every block goes straight to the C heap; the labels exist
// so that allocation metrics can hang off the same signatures.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qf {

void* Alloc(size_t size, const char* name, const char* group, const char* file, int line);
void* Realloc(void* block, size_t size);
void Dealloc(void* block);

// General engine containers.
class VNSTLAllocator {
public:
    explicit VNSTLAllocator(const char* name = nullptr) { (void)name; }
    void* allocate(size_t size, int flags = 0);
    void* allocate(size_t size, size_t alignment, size_t offset, int flags = 0);
    void deallocate(void* block, size_t size);
};

// Wide (interface) strings.
class StringVNSTLAllocator {
public:
    explicit StringVNSTLAllocator(const char* name = nullptr) { (void)name; }
    void* allocate(size_t size, int flags = 0);
    void deallocate(void* block, size_t size);
};

// Narrow strings.
class CStringVNSTLAllocator {
public:
    explicit CStringVNSTLAllocator(const char* name = nullptr) { (void)name; }
    void* allocate(size_t size, int flags = 0);
    void deallocate(void* block, size_t size);
};

// Containers of the allocation metrics themselves: plain malloc, so that
// recording an allocation never allocates through the hooks being recorded.
class MallocVNSTLAllocator {
public:
    explicit MallocVNSTLAllocator(const char* name = nullptr) { (void)name; }
    void* allocate(size_t size, int flags = 0);
    void deallocate(void* block, size_t size);
};

VNSTLAllocator& GetDefaultVNSTLAllocator();

namespace debug {

void ValidateHeap();

// One named group of the allocation metrics.
struct AllocationGroup {
    explicit AllocationGroup(const char* name);
    ~AllocationGroup();
    AllocationGroup(const AllocationGroup&) = delete;
    AllocationGroup& operator=(const AllocationGroup&) = delete;

    AllocationGroup* m_Next = nullptr;
    AllocationGroup* m_Prev = nullptr;
    char* m_Name = nullptr;
    // "count", "bytes", "maxCount", "maxBytes" and three more.
    int32_t m_Counters[7] = {};
};

} // namespace debug
} // namespace qf
