// Every entry starts at an even data offset after the previous value, and its
// value lies at the next offset that suits the value's alignment.
#include "qf/serialization/EntryIterator.h"

#include "qf/serialization/DataAccess.h"
#include "qf/serialization/Database.h"

namespace qf::serialization::internal {

EntryIterator::EntryIterator(const Database& database, const uint8_t* object, uint32_t base, uint32_t used)
    : m_Database(database), m_Object(object), m_Base(base), m_Used(used),
      m_Position(binary::kUnstructuredObjectHeaderSize), m_Damaged(used < binary::kUnstructuredObjectHeaderSize)
{
}

uint32_t EntryIterator::NextEntryOffset(uint32_t base, uint32_t end)
{
    return uint32_t(AlignUp(uint64_t(base) + end, 2) - base);
}

bool EntryIterator::Next(UnstructuredEntry& entry)
{
    if (m_Damaged || m_Position >= m_Used)
        return false;
    const uint32_t start = NextEntryOffset(m_Base, m_Position);
    if (uint64_t(start) + sizeof(binary::FieldDefinition) > m_Used) {
        m_Damaged = true;
        return false;
    }
    entry.m_Definition = LoadValue<binary::FieldDefinition>(m_Object + start);
    const FieldType type(PrimitiveType(entry.m_Definition.m_Type), entry.m_Definition.m_Parameter);
    if (!m_Database.IsValidFieldType(type)) {
        m_Damaged = true;
        return false;
    }
    const uint64_t value =
        AlignUp(uint64_t(m_Base) + start + sizeof(binary::FieldDefinition), m_Database.GetFieldAlign(type)) - m_Base;
    const uint32_t size = m_Database.GetFieldSize(type);
    if (entry.m_Definition.m_Offset != value || value + size > m_Used) {
        m_Damaged = true;
        return false;
    }
    entry.m_EntryOffset = start;
    entry.m_ValueOffset = uint32_t(value);
    entry.m_ValueSize = size;
    m_Position = uint32_t(value + size);
    return true;
}

} // namespace qf::serialization::internal
