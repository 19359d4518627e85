// FNV-1: multiply, then fold the byte into the low bits.
#include "qf/serialization/Checksum.h"

namespace qf::serialization::binary {

void Checksum::Add(const void* bytes, ptrdiff_t count)
{
    if (count <= 0)
        return;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    const uint8_t* end = p + count;
    uint32_t value = m_Value;
    while (p != end)
        value = (value * kPrime) ^ *p++;
    m_Value = value;
}

uint32_t Checksum::Of(const void* bytes, ptrdiff_t count)
{
    Checksum checksum;
    checksum.Add(bytes, count);
    return checksum.Get();
}

} // namespace qf::serialization::binary
