// A request for `items` of `size` bytes is one block of items × size bytes.
#include "qf/ZlibAllocator.h"

#include "qf/Memory.h"

#include <zlib.h>

#include <cstddef>
#include <limits>
#include <type_traits>

namespace qf::ZlibAllocator {

static_assert(std::is_same_v<alloc_func, void* (*)(voidpf, uInt, uInt)> && std::is_same_v<uInt, unsigned>,
              "zlib's hooks have these signatures");

void* Allocate(void*, unsigned items, unsigned size)
{
    if (size != 0 && items > std::numeric_limits<size_t>::max() / size)
        return Z_NULL;
    return Alloc(size_t(items) * size, "zlib", nullptr, __FILE__, __LINE__);
}

void Free(void*, void* block)
{
    Dealloc(block);
}

} // namespace qf::ZlibAllocator
