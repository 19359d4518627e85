// The owned copy is viewed through the memory stream base.
#include "qf/ArrayInputStream.h"

namespace qf {

ArrayInputStream::ArrayInputStream(const ByteVector& bytes)
    : MemoryInputStream(nullptr, 0), m_Bytes(bytes)
{
    MemoryInputStream::SetBuffer(m_Bytes.data(), uint32_t(m_Bytes.size()));
}

ArrayInputStream::ArrayInputStream(ByteVector&& bytes)
    : MemoryInputStream(nullptr, 0), m_Bytes(std::move(bytes))
{
    MemoryInputStream::SetBuffer(m_Bytes.data(), uint32_t(m_Bytes.size()));
}

} // namespace qf
