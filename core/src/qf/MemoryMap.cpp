// The portable half of memory maps; platforms subclass it with the mapping.
#include "qf/MemoryMap.h"

namespace qf {

MemoryMap::MemoryMap()
    : m_Address(nullptr), m_Length(0)
{
}

MemoryMap::MemoryMap(const uint8_t* address, int32_t length)
    : m_Address(address), m_Length(length)
{
}

bool MemoryMap::IsMapped() const
{
    return true;
}

void MemoryMap::Set(const uint8_t* address, int32_t length)
{
    m_Address = address;
    m_Length = length;
}

} // namespace qf
