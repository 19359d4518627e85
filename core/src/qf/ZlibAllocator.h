// zlib's memory hooks, so that the gzip streams' compression state comes from
// the engine's allocator, tagged "zlib".
#pragma once

namespace qf::ZlibAllocator {

// zlib's alloc_func and free_func (zlib.h stays out of this header).
void* Allocate(void* opaque, unsigned items, unsigned size);
void Free(void* opaque, void* block);

} // namespace qf::ZlibAllocator
