#include "savegame/SaveFieldPlace.h"

namespace qf::app {

uint8_t* SaveFieldPlace::Find(const serialization::Object& object, serialization::FieldType& type)
{
    type = serialization::FieldType();
    const serialization::Database* database = object.GetDatabase();
    if (!object.IsValid() || !database)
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
    }
    if (m_NameIndex < 0)
        return nullptr;
    // The handle's database is not const; the write that follows counts
    // itself as a write of the object.
    return const_cast<uint8_t*>(object.GetDataByNameIndex(m_NameIndex, type, &m_EntryHint));
}

} // namespace qf::app
