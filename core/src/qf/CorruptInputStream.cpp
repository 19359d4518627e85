// Complements what the source delivered, in the caller's buffer.
#include "qf/CorruptInputStream.h"

#include <cstdint>

namespace qf {

// Inverts each byte delivered by the owned source, in place; size, position and seeks are the
// source's own. Without a source, reads give 0, size and position give -1, and seeks do nothing.
CorruptInputStream::CorruptInputStream(std::unique_ptr<IInputStream> source) : m_Source(std::move(source))
{
}

int CorruptInputStream::Read(void* buffer, int count)
{
    if (!m_Source)
        return 0;
    const int received = m_Source->Read(buffer, count);
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    // Only received bytes are inverted; a zero or negative result skips the loop.
    for (int i = 0; i < received; ++i)
        bytes[i] = uint8_t(~bytes[i]);
    return received;
}

int CorruptInputStream::GetSize() const
{
    return m_Source ? m_Source->GetSize() : -1;
}

int CorruptInputStream::GetPosition() const
{
    return m_Source ? m_Source->GetPosition() : -1;
}

void CorruptInputStream::SetPosition(int offset, SeekOffset mode)
{
    if (m_Source)
        m_Source->SetPosition(offset, mode);
}

} // namespace qf
