// A memory map over a heap block that it owns: the image of a database that
// was read from a stream, decompressed, or copied out of a file mapping.
#pragma once

#include "qf/MemoryMap.h"

#include <cstdint>

namespace qf {

class OwnerMemoryMap : public MemoryMap {
public:
    // Over no bytes.
    OwnerMemoryMap();
    // Takes over `block` (from qf::Alloc or qf::Realloc) of `length` bytes.
    OwnerMemoryMap(uint8_t* block, int32_t length);
    ~OwnerMemoryMap() override;

    // A new map holding a copy of `length` bytes; null when memory is short.
    static OwnerMemoryMap* Copy(const uint8_t* bytes, int32_t length);

    bool IsMapped() const override;
    uint8_t* GetWritableAddress() const { return m_Block; }

private:
    uint8_t* m_Block;
};

} // namespace qf
