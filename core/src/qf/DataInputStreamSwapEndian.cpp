// Values arrive in one read each and have their bytes reversed.
#include "qf/DataInputStreamSwapEndian.h"

#include "qf/DataInputStream.h"

#include <bit>

namespace qf {

// Reads big-endian values from a referenced source through the helpers of the little-endian
// reader, asking them to reverse the bytes. Raw reads, seeks and the other forwarded calls pass
// through unswapped and share the source's position with the typed reads. Reversal yields the
// right value only on a little-endian host, hence this check.
static_assert(std::endian::native == std::endian::little, "the host order is little-endian");

DataInputStreamSwapEndian::DataInputStreamSwapEndian(IInputStream& source)
    : m_Source(source)
{
}

int DataInputStreamSwapEndian::GetSize() const { return m_Source.GetSize(); }
// Raw bytes keep their stored order; only the typed overloads swap.
int DataInputStreamSwapEndian::Read(void* buffer, int count) { return m_Source.Read(buffer, count); }
ByteVector DataInputStreamSwapEndian::Read() { return m_Source.Read(); }
void DataInputStreamSwapEndian::Read(ByteVector& bytes) { m_Source.Read(bytes); }
int DataInputStreamSwapEndian::GetPosition() const { return m_Source.GetPosition(); }
void DataInputStreamSwapEndian::SetPosition(int offset, SeekOffset mode) { m_Source.SetPosition(offset, mode); }
CString DataInputStreamSwapEndian::GetMD5() { return m_Source.GetMD5(); }

template <class T>
bool DataInputStreamSwapEndian::ReadValue(T& value)
{
    // Stored bytes 01 02 become 02 01 in memory, which the host reads as 0x0102. A single-byte
    // value is unaffected by the reversal.
    return internal::ReadStreamValue(m_Source, &value, int(sizeof(T)), true);
}

bool DataInputStreamSwapEndian::Read(int8_t& value) { return ReadValue(value); }
bool DataInputStreamSwapEndian::Read(uint8_t& value) { return ReadValue(value); }
bool DataInputStreamSwapEndian::Read(int16_t& value) { return ReadValue(value); }
bool DataInputStreamSwapEndian::Read(uint16_t& value) { return ReadValue(value); }
bool DataInputStreamSwapEndian::Read(int32_t& value) { return ReadValue(value); }
bool DataInputStreamSwapEndian::Read(uint32_t& value) { return ReadValue(value); }
bool DataInputStreamSwapEndian::Read(int64_t& value) { return ReadValue(value); }
bool DataInputStreamSwapEndian::Read(uint64_t& value) { return ReadValue(value); }
bool DataInputStreamSwapEndian::Read(float& value) { return ReadValue(value); }
bool DataInputStreamSwapEndian::Read(double& value) { return ReadValue(value); }

// Only the 16-bit count is reversed: 00 03 announces three bytes, and the text that follows is
// taken in stored order, since UTF-8 has no byte order.
bool DataInputStreamSwapEndian::Read(String& text)
{
    return internal::ReadStreamText(m_Source, text, true);
}

} // namespace qf
