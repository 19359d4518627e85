// Typed field reads of one object. Values are little-endian in the file;
// every read is checked to lie inside the object's bytes, and string and
// object numbers inside the file's tables, before it is used.
#include "qf/serialization/Deserializer.h"

#include "qf/serialization/DeserializationEngine.h"
#include "qf/serialization/DeserializerState.h"
#include "qf/serialization/SerializationTypeInformation.h"

#include <cstring>

namespace qf::serialization_old {

namespace {

// The casts come before the shifts because a byte of 0x80 or more, promoted to int, would overflow
// when shifted by 24.
uint32_t LoadU32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// The array's offset and count, stored at the field's place.
bool ReadArrayHeader(DeserializerState& state, const FieldInformation& field, uint32_t& offset, uint32_t& count)
{
    // The eight bytes are read in one go, so a header half outside the object fails as a whole and
    // leaves offset and count untouched.
    uint8_t header[8];
    if (!state.ReadAt(field.m_Offset, header, sizeof(header)))
        return false;
    offset = LoadU32(header);
    count = LoadU32(header + 4);
    return true;
}

} // namespace

// Dropping the state when there is no engine means a set m_State implies a set m_Engine, which
// GetString and GetStructArray rely on. m_Engine has to stay declared before m_State in the class,
// since the test reads the member after it took over the pointer.
Deserializer::Deserializer(std::shared_ptr<DeserializationEngine> engine, DeserializerState* state)
    : m_Engine(std::move(engine)), m_State(m_Engine ? state : nullptr)
{
}

String Deserializer::GetTypeName() const
{
    if (!m_State || !m_State->GetType())
        return String();
    return m_State->GetType()->m_Name;
}

// The size must be 1, 2 or 4, within the local buffer, and match the type behind value. On false,
// value is left as it was.
bool Deserializer::ReadValue(const String& name, uint32_t valueType, void* value, uint32_t size) const
{
    FieldInformation field;
    if (!m_State || !m_State->GetRecord(name, FIELD_KIND_VALUE, valueType, field))
        return false;
    uint8_t bytes[4];
    if (!m_State->ReadAt(field.m_Offset, bytes, size))
        return false;
    // Bytes EF BE become 0xBEEF on any host. The four-byte case is copied as raw bits, so one path
    // serves int32_t, uint32_t and float.
    uint32_t word = 0;
    for (uint32_t i = 0; i < size; ++i)
        word |= uint32_t(bytes[i]) << (8 * i);
    if (size == 4)
        std::memcpy(value, &word, 4);
    else if (size == 2)
        *static_cast<uint16_t*>(value) = uint16_t(word);
    else
        *static_cast<uint8_t*>(value) = uint8_t(word);
    return true;
}

int32_t Deserializer::GetInt(const String& name, int32_t defaultValue) const
{
    int32_t value = 0;
    return ReadValue(name, VALUE_TYPE_INT32, &value, 4) ? value : defaultValue;
}

uint32_t Deserializer::GetUnsignedInt(const String& name) const
{
    uint32_t value = 0;
    return ReadValue(name, VALUE_TYPE_UINT32, &value, 4) ? value : 0;
}

uint16_t Deserializer::GetUnsignedShort(const String& name) const
{
    uint16_t value = 0;
    return ReadValue(name, VALUE_TYPE_UINT16, &value, 2) ? value : 0;
}

bool Deserializer::GetBoolean(const String& name, bool defaultValue) const
{
    uint8_t value = 0;
    return ReadValue(name, VALUE_TYPE_BOOLEAN, &value, 1) ? value != 0 : defaultValue;
}

float Deserializer::GetFloat(const String& name, float defaultValue) const
{
    float value = 0;
    return ReadValue(name, VALUE_TYPE_FLOAT, &value, 4) ? value : defaultValue;
}

String Deserializer::GetString(const String& name) const
{
    uint32_t index = 0;
    if (!ReadValue(name, VALUE_TYPE_STRING, &index, 4))
        return String();
    const String* text = m_Engine->GetString(index);
    return text ? *text : String();
}

DeserializedArrayData Deserializer::GetArrayData(bool readNow, const String& name, uint32_t fieldKind,
                                                 uint32_t valueType) const
{
    DeserializedArrayData array;
    FieldInformation field;
    if (!m_State || !m_State->GetRecord(name, fieldKind, valueType, field))
        return array;
    uint32_t offset = 0;
    uint32_t count = 0;
    if (!ReadArrayHeader(*m_State, field, offset, count))
        return array;
    // For a sized array the value-type slot itself holds the element size in bytes, so a non-zero
    // valueType argument has to equal that size to match.
    const uint32_t elementSize =
        field.m_FieldKind == FIELD_KIND_SIZED_ARRAY ? field.m_ValueType : GetValueTypeElementSize(field.m_ValueType);
    // Elements outside the object's bytes make the array count as missing.
    const uint64_t start = uint64_t(m_State->GetFixedSize()) + offset;
    // Widened to 64 bits before multiplying: 0x40000000 elements of 4 bytes would wrap to 0 in 32
    // bits and pass the check. The start is tested first so that the subtraction cannot go below
    // zero.
    const uint64_t bytes = uint64_t(count) * elementSize;
    if (start > m_State->GetLength() || bytes > m_State->GetLength() - start)
        return array;
    array.m_Field = field;
    array.m_Count = count;
    array.m_ElementSize = elementSize;
    array.m_Offset = offset;
    if (readNow && bytes > 0) {
        // The check above bounds this allocation by the object's own length, whatever count the
        // file states.
        array.m_Elements.resize(size_t(bytes));
        m_State->ReadAt(start, array.m_Elements.data(), bytes);
    }
    return array;
}

// The array must come from this same object, as its offset is applied to this object's fixed size.
// ReadAt checks the range again, and an empty array answers true without writing.
bool Deserializer::ReadArrayData(const DeserializedArrayData& array, void* destination, uint32_t capacity) const
{
    if (!m_State || array.m_Count > capacity)
        return false;
    const uint64_t start = uint64_t(m_State->GetFixedSize()) + array.m_Offset;
    return m_State->ReadAt(start, destination, uint64_t(array.m_Count) * array.m_ElementSize);
}

vnstl::vector<Deserializer> Deserializer::GetStructArray(const String& name) const
{
    vnstl::vector<Deserializer> objects;
    FieldInformation field;
    if (!m_State || !m_State->GetRecord(name, FIELD_KIND_OBJECT_ARRAY, 0, field))
        return objects;
    uint32_t offset = 0;
    uint32_t count = 0;
    if (!ReadArrayHeader(*m_State, field, offset, count))
        return objects;
    const uint64_t start = uint64_t(m_State->GetFixedSize()) + offset;
    if (start > m_State->GetLength() || uint64_t(count) * 4 > m_State->GetLength() - start)
        return objects;
    // Each object number takes four bytes, so after the check the count cannot exceed a quarter of
    // the object's length.
    objects.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t number[4];
        m_State->ReadAt(start + 4 * uint64_t(i), number, 4);
        objects.push_back(m_Engine->GetDeserializerWithID(LoadU32(number)));
    }
    return objects;
}

vnstl::vector<Deserializer> Deserializer::GetStructArrayWithType(const String& name, const String& typeName) const
{
    vnstl::vector<Deserializer> objects = GetStructArray(name);
    vnstl::vector<Deserializer> matching;
    // Invalid entries are skipped before m_State is dereferenced. Entries are moved out of the
    // local list, and positions in the result no longer match those of the stored array.
    for (Deserializer& object : objects)
        if (object.IsValid() && object.m_State->GetType() && object.m_State->GetType()->m_Name == typeName)
            matching.push_back(std::move(object));
    return matching;
}

} // namespace qf::serialization_old
