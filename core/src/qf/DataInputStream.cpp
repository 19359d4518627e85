// Values arrive in one read each; the host order is little-endian.
#include "qf/DataInputStream.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qf {

// Reads typed values and counted text from a referenced source, holding no bytes back, so raw and
// typed reads can be mixed freely and share one position. The overloads funnel into two helpers
// that the byte-swapping reader uses as well. Values are copied as stored, which is right only on
// a little-endian host, hence this check.
static_assert(std::endian::native == std::endian::little, "stored values are little-endian");

DataInputStream::DataInputStream(IInputStream& source)
    : m_Source(source)
{
}

int DataInputStream::GetSize() const { return m_Source.GetSize(); }
int DataInputStream::Read(void* buffer, int count) { return m_Source.Read(buffer, count); }
ByteVector DataInputStream::Read() { return m_Source.Read(); }
void DataInputStream::Read(ByteVector& bytes) { m_Source.Read(bytes); }
int DataInputStream::GetPosition() const { return m_Source.GetPosition(); }
void DataInputStream::SetPosition(int offset, SeekOffset mode) { m_Source.SetPosition(offset, mode); }
const uint8_t* DataInputStream::Commit(unsigned count) { return m_Source.Commit(count); }
CString DataInputStream::GetMD5() { return m_Source.GetMD5(); }

namespace internal {

// The bytes land in a local array first, so a short read leaves the value untouched, though the
// source has still advanced past what it delivered. Reversal happens before the copy, so a float
// or double never holds a half-converted pattern.
bool ReadStreamValue(IInputStream& source, void* value, int size, bool swap)
{
    uint8_t bytes[8];
    if (size < 0 || size > int(sizeof(bytes)) || source.Read(bytes, size) != size)
        return false;
    if (swap)
        std::reverse(bytes, bytes + size);
    std::memcpy(value, bytes, size_t(size));
    return true;
}

bool ReadStreamText(IInputStream& source, String& text, bool swap)
{
    uint16_t count = 0;
    if (!ReadStreamValue(source, &count, int(sizeof(count)), swap))
        return false;
    // The extra zero byte terminates the text, even for a count of 0.
    vnstl::vector<char> bytes(size_t(count) + 1, '\0');
    if (source.Read(bytes.data(), count) != count)
        return false;
    // Reached only when the full count arrived, so a failed read keeps the old string.
    text = StringFromCString(bytes.data());
    return true;
}

} // namespace internal

// Can stay in this source file because the overloads below are what instantiate it.
template <class T>
bool DataInputStream::ReadValue(T& value)
{
    return internal::ReadStreamValue(m_Source, &value, int(sizeof(T)), false);
}

bool DataInputStream::Read(int8_t& value) { return ReadValue(value); }
bool DataInputStream::Read(uint8_t& value) { return ReadValue(value); }
bool DataInputStream::Read(int16_t& value) { return ReadValue(value); }
bool DataInputStream::Read(uint16_t& value) { return ReadValue(value); }
bool DataInputStream::Read(int32_t& value) { return ReadValue(value); }
bool DataInputStream::Read(uint32_t& value) { return ReadValue(value); }
bool DataInputStream::Read(int64_t& value) { return ReadValue(value); }
bool DataInputStream::Read(uint64_t& value) { return ReadValue(value); }
bool DataInputStream::Read(float& value) { return ReadValue(value); }
bool DataInputStream::Read(double& value) { return ReadValue(value); }

bool DataInputStream::Read(String& text)
{
    return internal::ReadStreamText(m_Source, text, false);
}

} // namespace qf
