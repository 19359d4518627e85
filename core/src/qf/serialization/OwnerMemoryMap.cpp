// The block is freed with the map.
#include "qf/serialization/OwnerMemoryMap.h"

#include "qf/Memory.h"

#include <cstring>

namespace qf {

// Ties a heap block's lifetime to the map that views it, so the bytes stay readable until the map
// is destroyed.
OwnerMemoryMap::OwnerMemoryMap()
    : m_Block(nullptr)
{
}

// A null block forces the length to 0, so the base never describes bytes that do not exist.
OwnerMemoryMap::OwnerMemoryMap(uint8_t* block, int32_t length)
    : MemoryMap(block, block ? length : 0), m_Block(block)
{
}

OwnerMemoryMap::~OwnerMemoryMap()
{
    Dealloc(m_Block);
}

OwnerMemoryMap* OwnerMemoryMap::Copy(const uint8_t* bytes, int32_t length)
{
    if (length <= 0)
        return new OwnerMemoryMap();
    uint8_t* block = static_cast<uint8_t*>(Alloc(size_t(length), "OwnerMemoryMap", "serialization", __FILE__, __LINE__));
    if (!block)
        return nullptr;
    std::memcpy(block, bytes, size_t(length));
    return new OwnerMemoryMap(block, length);
}

bool OwnerMemoryMap::IsMapped() const
{
    return false;
}

} // namespace qf
