// Large requests bypass the buffer; relative moves inside the buffered bytes
// cost no source seek.
#include "qf/BufferedInputStream.h"

#include "qf/math/Saturate.h"

#include <algorithm>
#include <cstring>

namespace qf {

// Reads run through a buffer while the source stands at the end of the bytes it last filled, so
// the caller's position is worked out from the source's rather than stored. Read refills once
// m_ReadIndex reaches m_FillCount; SetPosition and Commit discard the buffer when they move the
// source. Moving the source from elsewhere while bytes are buffered would break that arithmetic. A
// negative buffer size counts as zero, which sends each read straight to the source.
BufferedInputStream::BufferedInputStream(std::unique_ptr<IInputStream> source, int bufferSize)
    : m_Source(std::move(source)),
      m_Buffer(size_t(std::max(bufferSize, 0)), 0),
      m_ReadIndex(0),
      m_FillCount(0),
      m_BufferPosition(m_Source ? m_Source->GetPosition() : -1)
{
}

int BufferedInputStream::GetSize() const
{
    return m_Source ? m_Source->GetSize() : -1;
}

int BufferedInputStream::Read(void* buffer, int count)
{
    if (!m_Source || count <= 0)
        return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    const int bufferSize = int(m_Buffer.size());
    int delivered = 0;
    while (delivered < count) {
        if (m_ReadIndex >= m_FillCount) {
            const int wanted = count - delivered;
            // Taken with a used-up buffer, so byte order holds. A zero-sized buffer always ends up
            // here, never at the refill.
            if (wanted >= bufferSize) {
                const int received = m_Source->Read(out + delivered, wanted);
                if (received <= 0)
                    break;
                delivered += received;
                DropBuffer();
                continue;
            }
            m_BufferPosition = m_Source->GetPosition();
            const int received = m_Source->Read(m_Buffer.data(), bufferSize);
            m_ReadIndex = 0;
            // A negative result becomes zero, which ends the loop and still reports the bytes
            // already delivered.
            m_FillCount = std::clamp(received, 0, bufferSize);
            if (m_FillCount == 0)
                break;
        }
        const int served = std::min(count - delivered, m_FillCount - m_ReadIndex);
        std::memcpy(out + delivered, m_Buffer.data() + m_ReadIndex, size_t(served));
        m_ReadIndex += served;
        delivered += served;
    }
    return delivered;
}

int BufferedInputStream::GetPosition() const
{
    if (!m_Source)
        return -1;
    const int sourcePosition = m_Source->GetPosition();
    if (sourcePosition < 0)
        return -1;
    // With the source at 28 after a fill of 8 and 3 bytes served, this gives 28 - 8 + 3 = 23.
    return sourcePosition - m_FillCount + m_ReadIndex;
}

void BufferedInputStream::SetPosition(int offset, SeekOffset mode)
{
    if (!m_Source)
        return;
    if (mode == SeekCurrent) {
        const int64_t index = int64_t(m_ReadIndex) + offset;
        // An index equal to m_FillCount is accepted: the next read simply refills.
        if (index >= 0 && index <= m_FillCount) {
            m_ReadIndex = int(index);
            return;
        }
        if (m_BufferPosition >= 0) {
            const int64_t target = int64_t(m_BufferPosition) + index;
            m_Source->SetPosition(SaturateToInt32(target), SeekStart);
        } else {
            // A source that cannot tell its position is moved relative to where
            // it stands: at the end of the buffered bytes.
            const int64_t step = index - m_FillCount;
            m_Source->SetPosition(SaturateToInt32(step), SeekCurrent);
        }
    } else {
        m_Source->SetPosition(offset, mode);
    }
    DropBuffer();
}

const uint8_t* BufferedInputStream::Commit(unsigned count)
{
    if (!m_Source)
        return nullptr;
    const int position = GetPosition();
    if (position < 0)
        return nullptr;
    // The source has read ahead, so it first returns to the caller's position; otherwise the lent
    // bytes would start too late.
    m_Source->SetPosition(position, SeekStart);
    m_ReadIndex = 0;
    m_FillCount = 0;
    const uint8_t* bytes = m_Source->Commit(count);
    m_BufferPosition = m_Source->GetPosition();
    return bytes;
}

// Call this after the source has moved, because it records the new position.
void BufferedInputStream::DropBuffer()
{
    m_ReadIndex = 0;
    m_FillCount = 0;
    m_BufferPosition = m_Source->GetPosition();
}

} // namespace qf
