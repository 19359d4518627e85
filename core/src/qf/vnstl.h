// The engine's container family: the standard containers over the engine's
// stateless allocators. Any two instances of one allocator are interchangeable,
// so containers pay no space for them.
#pragma once

#include "qf/Memory.h"

#include <cstddef>
#include <functional>
#include <limits>
#include <list>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace vnstl {

// Adapts an engine allocator (allocate(size) / deallocate(block, size)) to the
// standard allocator requirements. Standard containers cannot represent a
// failed allocation, so exhaustion surfaces as std::bad_alloc here.
template <class T, class EngineAllocator>
class allocator {
public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using propagate_on_container_move_assignment = std::true_type;
    using is_always_equal = std::true_type;

    template <class U>
    struct rebind {
        using other = allocator<U, EngineAllocator>;
    };

    allocator() noexcept = default;
    template <class U>
    allocator(const allocator<U, EngineAllocator>&) noexcept {}

    T* allocate(std::size_t count)
    {
        static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned type in an engine container");
        if (count > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_alloc();
        void* block = EngineAllocator().allocate(count * sizeof(T));
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }

    void deallocate(T* block, std::size_t count) noexcept
    {
        EngineAllocator().deallocate(block, count * sizeof(T));
    }

    template <class U>
    bool operator==(const allocator<U, EngineAllocator>&) const noexcept { return true; }
    template <class U>
    bool operator!=(const allocator<U, EngineAllocator>&) const noexcept { return false; }
};

template <class Char, class EngineAllocator = qf::VNSTLAllocator>
using basic_string = std::basic_string<Char, std::char_traits<Char>, allocator<Char, EngineAllocator>>;

template <class T, class EngineAllocator = qf::VNSTLAllocator>
using vector = std::vector<T, allocator<T, EngineAllocator>>;

template <class T, class EngineAllocator = qf::VNSTLAllocator>
using list = std::list<T, allocator<T, EngineAllocator>>;

template <class T>
using hash = std::hash<T>;

template <class T>
using less = std::less<T>;

template <class Key, class Value, class Hash = hash<Key>, class Equal = std::equal_to<Key>,
          class EngineAllocator = qf::VNSTLAllocator>
using hash_map = std::unordered_map<Key, Value, Hash, Equal, allocator<std::pair<const Key, Value>, EngineAllocator>>;

} // namespace vnstl
