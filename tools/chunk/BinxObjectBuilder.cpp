// Object bytes laid out as the reader finds them: little-endian values at
// field offsets, arrays after the fixed part.
#include "BinxObjectBuilder.h"

#include <cstring>

namespace zchunk {

namespace {

// Keeps one object in a single byte vector: the fixed part, zeroed at the start, then array
// elements in the order they are set. The typed setters go through SetValue, which checks the
// field before this function writes low byte first, so 0x0102 becomes 02 01. This function checks
// no bounds itself; its callers must.
void Store(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value, uint32_t size)
{
    for (uint32_t i = 0; i < size; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

// For kind 102 the value type is itself the size in bytes. Otherwise it is a code, and codes 7, 8
// and those above 17 give 0.
uint32_t ElementSize(const BinxField& field)
{
    if (field.m_Kind == 102)
        return field.m_ValueType;
    if (field.m_Kind == 4)
        return 4;
    switch (field.m_ValueType) {
    case 1:
    case 2:
        return 1;
    case 3:
    case 4:
    case 13:
        return 2;
    case 7:
    case 8:
        return 0;
    case 12:
        return 8;
    default:
        return field.m_ValueType <= 17 ? 4 : 0;
    }
}

} // namespace

// Only a reference to the type is kept, so the type must outlive the builder.
BinxObjectBuilder::BinxObjectBuilder(const BinxType& type) : m_Type(type), m_Bytes(type.m_FixedSize, 0)
{
}

bool BinxObjectBuilder::SetValue(const std::string& name, uint32_t valueType, uint32_t value, uint32_t size)
{
    const BinxField* field = m_Type.FindField(name);
    // The offset is tested before it is subtracted, so the subtraction cannot wrap.
    if (!field || field->m_Kind != 1 || field->m_ValueType != valueType || field->m_Offset > m_Bytes.size() ||
        size > m_Bytes.size() - field->m_Offset)
        return false;
    Store(m_Bytes, field->m_Offset, value, size);
    return true;
}

bool BinxObjectBuilder::SetInt(const std::string& name, int32_t value)
{
    return SetValue(name, 5, uint32_t(value), 4);
}

bool BinxObjectBuilder::SetUnsignedInt(const std::string& name, uint32_t value)
{
    return SetValue(name, 6, value, 4);
}

bool BinxObjectBuilder::SetUnsignedShort(const std::string& name, uint16_t value)
{
    return SetValue(name, 4, value, 2);
}

bool BinxObjectBuilder::SetBoolean(const std::string& name, bool value)
{
    return SetValue(name, 9, value ? 1 : 0, 1);
}

bool BinxObjectBuilder::SetFloat(const std::string& name, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return SetValue(name, 11, bits, 4);
}

bool BinxObjectBuilder::SetString(const std::string& name, uint32_t index)
{
    return SetValue(name, 14, index, 4);
}

bool BinxObjectBuilder::SetArray(const std::string& name, const void* elements, uint32_t count)
{
    const BinxField* field = m_Type.FindField(name);
    if (!field || field->m_Kind == 1 || field->m_Offset > m_Bytes.size() || 8 > m_Bytes.size() - field->m_Offset)
        return false;
    const uint64_t size = uint64_t(count) * ElementSize(*field);
    if (m_Bytes.size() + size > UINT32_MAX)
        return false;
    // Counted from the end of the fixed part and taken before the insert. After a first array of
    // three 4-byte elements at 0, the next starts at 12. Elements are copied as they are, so they
    // must already be little-endian.
    const uint32_t offset = uint32_t(m_Bytes.size() - m_Type.m_FixedSize);
    const uint8_t* bytes = static_cast<const uint8_t*>(elements);
    m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
    Store(m_Bytes, field->m_Offset, offset, 4);
    Store(m_Bytes, field->m_Offset + 4, count, 4);
    return true;
}

} // namespace zchunk
