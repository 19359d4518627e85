// Positions outside the bytes read nothing; a write there fills the gap with
// zero bytes first.
#include "qf/MemoryBufferStream.h"

#include "qf/math/Saturate.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace qf {

// Copying the handle shares the vector and keeps it alive for as long as the stream exists.
MemoryBufferStream::MemoryBufferStream(const MemoryBuffer& buffer)
    : m_Buffer(buffer), m_Position(0), m_Closed(false)
{
}

int MemoryBufferStream::GetSize() const
{
    return int(std::min<size_t>(m_Buffer.GetSize(), INT_MAX));
}

int MemoryBufferStream::Read(void* buffer, int count)
{
    // The size is read afresh on each call because another handle may have resized the vector
    // since.
    const int64_t size = int64_t(m_Buffer.GetSize());
    if (count <= 0 || m_Position < 0 || m_Position >= size)
        return 0;
    const int copied = int(std::min<int64_t>(count, size - m_Position));
    std::memcpy(buffer, m_Buffer.GetData() + m_Position, size_t(copied));
    m_Position += copied;
    return copied;
}

int MemoryBufferStream::Write(const void* bytes, int count)
{
    // Nothing can be written before the start or beyond the largest position.
    if (count <= 0 || m_Position < 0 || int64_t(m_Position) + count > INT_MAX)
        return 0;
    // With ten bytes and position 20, writing one byte gives an end of 21; the resize then zeroes
    // bytes 10 to 20 before the copy sets the last.
    const size_t end = size_t(m_Position) + size_t(count);
    if (end > m_Buffer.GetSize()) {
        // Growing comes before the copy and the move, so when memory runs out the position is
        // unchanged.
        try {
            m_Buffer.Resize(end);
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
    // The data pointer is fetched only now because the resize may have moved the bytes.
    std::memcpy(m_Buffer.GetData() + m_Position, bytes, size_t(count));
    m_Position += count;
    return count;
}

int MemoryBufferStream::GetPosition() const
{
    return m_Position;
}

void MemoryBufferStream::SetPosition(int offset, IInputStream::SeekOffset mode)
{
    Seek(offset, int(mode));
}

// Seek compares with the input interface's constants, so both enums must number their modes alike.
void MemoryBufferStream::SetPosition(int offset, IOutputStream::SeekOffset mode)
{
    Seek(offset, int(mode));
}

void MemoryBufferStream::Seek(int offset, int mode)
{
    int64_t base = 0;
    if (mode == IInputStream::SeekCurrent)
        base = m_Position;
    else if (mode == IInputStream::SeekEnd)
        base = int64_t(m_Buffer.GetSize());
    // The sum is formed in 64 bits and then clamped to the int range: position 2 plus INT_MAX
    // gives INT_MAX instead of overflowing.
    m_Position = SaturateToInt32(base + offset);
}

void MemoryBufferStream::Flush()
{
}

// Only sets the flag that IsClosed reports; Read and Write do not consult it.
void MemoryBufferStream::Close()
{
    m_Closed = true;
}

bool MemoryBufferStream::IsClosed() const
{
    return m_Closed;
}

// A refused write shows only in its return value of 0.
bool MemoryBufferStream::HadError() const
{
    return false;
}

} // namespace qf
