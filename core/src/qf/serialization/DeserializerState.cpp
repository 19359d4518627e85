// Field look-up through an object's relocation and type, and bounded reads
// of the object's bytes: offsets written in the file are never trusted to
// lie inside the object.
#include "qf/serialization/DeserializerState.h"

#include "qf/serialization/SerializationTypeInformation.h"
#include "qf/serialization/StructRelocation.h"

#include <climits>

namespace qf::serialization_old {

// Nothing is checked here: offset and length must already lie inside the payload. The stream
// covers just this object, so positions count from its first byte.
DeserializerState::DeserializerState(DeserializationEngine* engine, const uint8_t* payload, uint32_t offset,
                                     uint32_t length, uint32_t typeNumber, const SerializationTypeInformation* type,
                                     const StructRelocation* relocation)
    : m_Offset(offset),
      m_Length(length),
      m_TypeNumber(typeNumber),
      m_Engine(engine),
      m_Type(type),
      m_Relocation(relocation),
      m_Stream(payload + offset, length)
{
}

bool DeserializerState::GetRecord(const String& name, uint32_t fieldKind, uint32_t valueType,
                                  FieldInformation& field)
{
    const FieldInformation* description = nullptr;
    if (m_Relocation) {
        const auto found = m_Relocation->m_Fields.find(name);
        if (found != m_Relocation->m_Fields.end()) {
            // Falling through to the type would find a dropped field at its old place and read
            // whatever the stored layout keeps there.
            if (found->second.IsAbsent())
                return false;
            description = &found->second.m_Field;
        }
    }
    if (!description && m_Type)
        description = m_Type->FindField(name);
    if (!description)
        return false;
    if ((fieldKind != 0 && fieldKind != description->m_FieldKind) ||
        (valueType != 0 && valueType != description->m_ValueType))
        return false;
    field = *description;
    // A larger offset would turn negative as an int. The match still succeeds, since ReadAt checks
    // bounds and seeks for itself.
    if (field.m_Offset <= uint32_t(INT_MAX))
        m_Stream.SetPosition(int(field.m_Offset), MemoryInputStream::SeekStart);
    return true;
}

bool DeserializerState::ReadAt(uint64_t offset, void* destination, uint64_t count)
{
    // The offset is tested first so the subtraction cannot wrap. With 12 bytes, one byte at offset
    // 12 fails while zero bytes there succeed.
    if (offset > m_Length || count > m_Length - offset)
        return false;
    if (count == 0)
        return true;
    m_Stream.SetPosition(int(offset), MemoryInputStream::SeekStart);
    return m_Stream.Read(destination, int(count)) == int(count);
}

uint32_t DeserializerState::GetFixedSize() const
{
    // Array elements follow the fixed part as it was stored, so the relocation's size, such as 12
    // against the type's 24, wins.
    if (m_Relocation)
        return m_Relocation->m_FixedSize;
    return m_Type ? m_Type->m_FixedSize : 0;
}

} // namespace qf::serialization_old
