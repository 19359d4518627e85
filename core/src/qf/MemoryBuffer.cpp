// The shared vector lives as long as any handle to it.
#include "qf/MemoryBuffer.h"

namespace qf {

MemoryBuffer::MemoryBuffer()
    : m_Bytes(std::make_shared<ByteVector>())
{
}

MemoryBuffer::MemoryBuffer(const void* bytes, size_t size)
    : m_Bytes(std::make_shared<ByteVector>())
{
    Append(bytes, size);
}

void MemoryBuffer::Resize(size_t size)
{
    m_Bytes->resize(size);
}

void MemoryBuffer::Append(const void* bytes, size_t size)
{
    if (size == 0)
        return;
    const uint8_t* first = static_cast<const uint8_t*>(bytes);
    m_Bytes->insert(m_Bytes->end(), first, first + size);
}

void MemoryBuffer::Clear()
{
    m_Bytes->clear();
}

} // namespace qf
