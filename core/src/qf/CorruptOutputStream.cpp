// Complements a temporary copy, so the caller's bytes stay as they were.
#include "qf/CorruptOutputStream.h"

#include "qf/Memory.h"

#include <cstdint>

namespace qf {

// Sends an inverted copy of each write to the owned target and forwards the other operations.
// Without a target the stream reports itself closed and in error, writes return 0 and the position
// is -1.
CorruptOutputStream::CorruptOutputStream(std::unique_ptr<IOutputStream> target) : m_Target(std::move(target))
{
}

int CorruptOutputStream::Write(const void* bytes, int count)
{
    if (!m_Target || !bytes || count <= 0)
        return 0;
    // The input is const and belongs to the caller, so inversion needs its own memory, released
    // once the target's Write returns.
    uint8_t* copy = static_cast<uint8_t*>(Alloc(size_t(count), "CorruptOutputStream", nullptr, __FILE__, __LINE__));
    if (!copy)
        return 0;
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    for (int i = 0; i < count; ++i)
        copy[i] = uint8_t(~source[i]);
    const int written = m_Target->Write(copy, count);
    Dealloc(copy);
    // May be less than count if the target took fewer bytes; inverting changes no lengths, so the
    // number fits the caller's bytes too.
    return written;
}

void CorruptOutputStream::Flush()
{
    if (m_Target)
        m_Target->Flush();
}

void CorruptOutputStream::Close()
{
    if (m_Target)
        m_Target->Close();
}

bool CorruptOutputStream::IsClosed() const
{
    return !m_Target || m_Target->IsClosed();
}

int CorruptOutputStream::GetPosition() const
{
    return m_Target ? m_Target->GetPosition() : -1;
}

void CorruptOutputStream::SetPosition(int offset, SeekOffset mode)
{
    if (m_Target)
        m_Target->SetPosition(offset, mode);
}

bool CorruptOutputStream::HadError() const
{
    return !m_Target || m_Target->HadError();
}

} // namespace qf
