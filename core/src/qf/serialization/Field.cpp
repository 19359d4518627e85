// A field handle finds its definition afresh on every call, so that it stays
// meaningful while the tables and the object data move.
#include "qf/serialization/Field.h"

#include "qf/serialization/Database.h"

namespace qf::serialization {

Field::Field(Database* database)
    : m_Database(database), m_StructIndex(-1), m_FieldIndex(-1), m_ObjectHeader(nullptr)
{
}

Field::Field(Database* database, int structIndex, int fieldIndex)
    : m_Database(database), m_StructIndex(structIndex), m_FieldIndex(fieldIndex), m_ObjectHeader(nullptr)
{
}

Field::Field(Database* database, binary::ObjectHeaderDefinition* objectHeader, int index)
    : m_Database(database), m_StructIndex(-1), m_FieldIndex(index), m_ObjectHeader(objectHeader)
{
}

bool Field::IsValid() const
{
    // This tells only how the handle was made. With an object header any index passes, even one
    // that has no entry; whether a definition exists is found out by Lookup.
    return m_ObjectHeader ? true : m_FieldIndex != -1;
}

bool Field::Lookup(binary::FieldDefinition& definition) const
{
    if (!m_Database || m_FieldIndex < 0)
        return false;
    // An ad-hoc object has no struct to consult, so the index is resolved in the object itself,
    // and the call fills in the definition.
    if (m_ObjectHeader)
        return m_Database->GetUnstructuredObjectFieldByIndex(m_ObjectHeader, m_FieldIndex, &definition) != nullptr;
    const binary::StructDefinition* owner = m_Database->GetStructDefinition(m_StructIndex);
    // The fields of a struct are a run in a shared table. Without the upper bound an index past
    // the run would reach a record outside it. With a first field of 10 and a count of 3, index 2
    // reads record 12 and index 3 is refused.
    if (!owner || m_FieldIndex >= owner->m_FieldCount)
        return false;
    const binary::FieldDefinition* field = m_Database->GetFieldDefinition(owner->m_FirstField + m_FieldIndex);
    if (!field)
        return false;
    // The caller gets a copy, so it holds no pointer into a table that may move.
    definition = *field;
    return true;
}

binary::FieldDefinition Field::GetFieldDefinition() const
{
    binary::FieldDefinition definition{};
    // Lookup hands the definition's address to the database for ad-hoc objects, so it is cleared
    // again on failure to keep the result all zero whatever was written there.
    if (!Lookup(definition))
        definition = binary::FieldDefinition{};
    return definition;
}

FieldType Field::GetType() const
{
    binary::FieldDefinition definition{};
    if (!Lookup(definition))
        return FieldType();
    return FieldType(PrimitiveType(definition.m_Type), definition.m_Parameter);
}

const char* Field::GetName() const
{
    binary::FieldDefinition definition{};
    if (!Lookup(definition))
        return nullptr;
    // A successful Lookup implies a database, so the pointer needs no test of its own here.
    return m_Database->GetCData(definition.m_Name);
}

} // namespace qf::serialization
