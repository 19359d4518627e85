// Values leave in one write each, in the host's little-endian order.
#include "qf/DataOutputStream.h"

#include <bit>
#include <cstring>

namespace qf {

// Raw writes, seeks and state queries pass straight to the target, and each typed number goes
// through WriteValue, which copies its memory image. Nothing is buffered here, so position, closed
// state and errors are the target's own. The bytes are never swapped, so the stored order is the
// host's, which is why this assertion must hold.
static_assert(std::endian::native == std::endian::little, "stored values are little-endian");

DataOutputStream::DataOutputStream(IOutputStream& target)
    : m_Target(target)
{
}

int DataOutputStream::Write(const void* bytes, int count) { return m_Target.Write(bytes, count); }
void DataOutputStream::Flush() { m_Target.Flush(); }
void DataOutputStream::Close() { m_Target.Close(); }
bool DataOutputStream::IsClosed() const { return m_Target.IsClosed(); }
int DataOutputStream::GetPosition() const { return m_Target.GetPosition(); }
void DataOutputStream::SetPosition(int offset, SeekOffset mode) { m_Target.SetPosition(offset, mode); }
bool DataOutputStream::HadError() const { return m_Target.HadError(); }

template <class T>
bool DataOutputStream::WriteValue(T value)
{
    uint8_t bytes[sizeof(T)];
    // The 32-bit value 1 leaves as 01 00 00 00. A short write gives false, but the bytes that did
    // go out are not taken back.
    std::memcpy(bytes, &value, sizeof(T));
    return m_Target.Write(bytes, int(sizeof(T))) == int(sizeof(T));
}

bool DataOutputStream::Write(int8_t value) { return WriteValue(value); }
bool DataOutputStream::Write(uint8_t value) { return WriteValue(value); }
bool DataOutputStream::Write(int16_t value) { return WriteValue(value); }
bool DataOutputStream::Write(uint16_t value) { return WriteValue(value); }
bool DataOutputStream::Write(int32_t value) { return WriteValue(value); }
bool DataOutputStream::Write(uint32_t value) { return WriteValue(value); }
bool DataOutputStream::Write(int64_t value) { return WriteValue(value); }
bool DataOutputStream::Write(uint64_t value) { return WriteValue(value); }
bool DataOutputStream::Write(float value) { return WriteValue(value); }
bool DataOutputStream::Write(double value) { return WriteValue(value); }

bool DataOutputStream::Write(const String& text)
{
    const CString bytes = StringToCString(text);
    // Tested before anything is written, because a count of 65,536 would wrap to 0 in the 16-bit
    // prefix.
    if (bytes.size() > 0xFFFF)
        return false;
    // The cast fixes the prefix at two bytes; a bare size() would pick a wider WriteValue. "hé" is
    // stored as 03 00 68 C3 A9.
    if (!WriteValue(uint16_t(bytes.size())))
        return false;
    return m_Target.Write(bytes.data(), int(bytes.size())) == int(bytes.size());
}

} // namespace qf
