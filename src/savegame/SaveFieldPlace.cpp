#include "savegame/SaveFieldPlace.h"

namespace qf::app {

uint8_t* SaveFieldPlace::Find(const serialization::Object& object, serialization::FieldType& type)
{
    type = serialization::FieldType();
    serialization::Database* database = object.GetDatabase();
    // What IsValid asks, and the entry the kept place is read under, in one
    // look-up.
    const serialization::binary::ObjectHeaderDefinition* header =
        database ? database->GetAliveObjectHeader(object.GetObjectIndex()) : nullptr;
    if (!header)
        return nullptr;
    const uint64_t wholeStamp = database->GetObjectWriteStamp(-1);
    if (m_Database != database || m_ImageSerial != database->GetImageSerial() || m_WholeStamp != wholeStamp ||
        m_Object != object.GetObjectIndex() || m_Position != object.GetDataOffset() ||
        (m_NameIndex < 0 && m_StringCount != database->GetCDataCount())) {
        m_Database = database;
        m_ImageSerial = database->GetImageSerial();
        m_WholeStamp = wholeStamp;
        m_Object = object.GetObjectIndex();
        m_Position = object.GetDataOffset();
        m_NameIndex = database->GetCDataIfExists(m_Name);
        m_StringCount = database->GetCDataCount();
        m_EntryHint = 0;
        m_ValueKept = false;
    }
    if (m_NameIndex < 0)
        return nullptr;
    if (m_ValueKept && database->GetObjectWriteStamp(m_Object) == m_ValueStamp) {
        if (uint8_t* value = database->GetObjectData(uint64_t(header->GetOffset()) + m_ValueOffset, m_ValueSize)) {
            type = m_ValueType;
            return value;
        }
    }
    // The handle's database is not const; the write that follows counts
    // itself as a write of the object.
    uint8_t* value = const_cast<uint8_t*>(object.GetDataByNameIndex(m_NameIndex, type, &m_EntryHint));
    m_ValueKept = false;
    const uint8_t* start = value ? database->GetObjectData(header->GetOffset(), 0) : nullptr;
    if (start && value >= start) {
        // The read wrote nothing, so the stamp now is the one it read under.
        m_ValueKept = true;
        m_ValueStamp = database->GetObjectWriteStamp(m_Object);
        m_ValueOffset = uint32_t(value - start);
        m_ValueSize = database->GetFieldSize(type);
        m_ValueType = type;
    }
    return value;
}

} // namespace qf::app
