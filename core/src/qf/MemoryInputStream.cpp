// Reads and lends bytes in place; positions outside the bytes read nothing.
#include "qf/MemoryInputStream.h"

#include "qf/MemoryMap.h"
#include "qf/math/Saturate.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace qf {

// The members start out empty and SetBuffer then applies its rules for null and oversized input.
// The class name is spelled out because a virtual call made here could not reach an override in a
// derived class anyway.
MemoryInputStream::MemoryInputStream(const void* bytes, uint32_t size)
    : m_Buffer(nullptr), m_Size(0), m_Position(0)
{
    MemoryInputStream::SetBuffer(bytes, size);
}

MemoryInputStream::MemoryInputStream(const MemoryMap& map)
    : m_Buffer(nullptr), m_Size(0), m_Position(0)
{
    // A negative length becomes 0 here; converted directly to unsigned it would turn into a huge
    // size.
    MemoryInputStream::SetBuffer(map.GetAddress(), map.GetLength() > 0 ? uint32_t(map.GetLength()) : 0);
}

int MemoryInputStream::GetSize() const
{
    // The cast cannot overflow, because SetBuffer caps the size at INT_MAX.
    return int(m_Size);
}

int MemoryInputStream::Read(void* buffer, int count)
{
    // A position before the start or past the end (seeks there are allowed)
    // has nothing to read.
    if (count <= 0 || m_Position < 0 || uint32_t(m_Position) >= m_Size)
        return 0;
    const int available = int(m_Size - uint32_t(m_Position));
    const int copied = std::min(count, available);
    std::memcpy(buffer, m_Buffer + m_Position, size_t(copied));
    m_Position += copied;
    return copied;
}

int MemoryInputStream::GetPosition() const
{
    return m_Position;
}

void MemoryInputStream::SetPosition(int offset, SeekOffset mode)
{
    switch (mode) {
    case SeekStart:
        m_Position = offset;
        break;
    case SeekCurrent: {
        const int64_t target = int64_t(m_Position) + offset;
        // With size 10 and position 4, moving by 3 gives 7, but moving by -5 gives -1 and so lands
        // on 10, not 0.
        m_Position = (target < 0 || target > int64_t(m_Size)) ? int(m_Size) : int(target);
        break;
    }
    case SeekEnd:
        // With size 10, an offset of -12 gives -2, which is kept; Read then returns 0 there.
        m_Position = SaturateToInt32(int64_t(m_Size) + offset);
        break;
    }
}

const uint8_t* MemoryInputStream::Commit(unsigned count)
{
    // Lends all the bytes or none: at position 8 of 10, a count of 2 succeeds, while 3 returns
    // null and leaves the position alone. Comparing with the remainder avoids a sum that could
    // wrap around.
    if (m_Position < 0 || uint32_t(m_Position) > m_Size || count > m_Size - uint32_t(m_Position))
        return nullptr;
    const uint8_t* bytes = m_Buffer + m_Position;
    m_Position += int(count);
    return bytes;
}

const uint8_t* MemoryInputStream::GetBuffer() const
{
    return m_Buffer;
}

const uint8_t* MemoryInputStream::GetReadPointer() const
{
    // A position equal to the size passes, so the result may point just past the last byte and
    // must not be read there.
    if (m_Position < 0 || uint32_t(m_Position) > m_Size)
        return nullptr;
    return m_Buffer + m_Position;
}

void MemoryInputStream::SetBuffer(const void* bytes, uint32_t size)
{
    // Only the pointer is stored, so the new bytes too must outlive their use by the stream.
    m_Buffer = static_cast<const uint8_t*>(bytes);
    // Positions are signed 32-bit, so no stream views more than INT_MAX bytes.
    m_Size = m_Buffer ? std::min<uint32_t>(size, INT_MAX) : 0;
    m_Position = 0;
}

} // namespace qf
