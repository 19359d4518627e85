// Struct handles read the struct table; fields are added through the database
// so that the layout rule and the table's growth stay in one place.
#include "qf/serialization/Struct.h"

#include "qf/LogBuffer.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Field.h"
#include "qf/serialization/SerializationLog.h"

namespace qf::serialization {

// Resolves a struct handle against its database on every call. A handle therefore keeps no copy of
// the definition, and fields added through one handle are seen by the others. The readers answer
// null, zero or false when there is no database or no definition at the index. Adding a field runs
// in a fixed order: check the struct, intern the name, append the definition, then write the name
// into it. A failure at one of these steps ends the call with a logged reason.
const char* Struct::GetName() const
{
    const binary::StructDefinition* definition = m_Database ? m_Database->GetStructDefinition(m_Index) : nullptr;
    return definition ? m_Database->GetCData(definition->m_Name) : nullptr;
}

int Struct::GetFieldCount() const
{
    const binary::StructDefinition* definition = m_Database ? m_Database->GetStructDefinition(m_Index) : nullptr;
    return definition ? definition->m_FieldCount : 0;
}

bool Struct::HasField(const char* name) const
{
    const binary::StructDefinition* definition = m_Database ? m_Database->GetStructDefinition(m_Index) : nullptr;
    if (!definition)
        return false;
    // Names are compared as string table indexes, so the text is looked up once and the loop
    // compares integers.
    const int nameIndex = m_Database->GetCDataIfExists(name);
    if (nameIndex < 0)
        return false;
    for (int i = 0; i < definition->m_FieldCount; ++i) {
        // A struct's definitions lie side by side in the database's field table: with a first
        // field of 10, position 2 is entry 12.
        const binary::FieldDefinition* field = m_Database->GetFieldDefinition(definition->m_FirstField + i);
        if (field && field->m_Name == nameIndex)
            return true;
    }
    return false;
}

Field Struct::GetField(int index) const
{
    return Field(m_Database, m_Index, index);
}

Field Struct::AddField(const char* name, FieldType type)
{
    // A refused field is reported twice: by the invalid field returned and,
    // for the content author, by the reason in the log.
    auto refuse = [&](const char* why) {
        const char* structName = GetName();
        internal::ErrorLog().GetStream() << "struct \"" << (structName ? structName : "?") << "\": field \""
                                         << (name ? name : "") << "\" (type " << int(type.m_Type) << ", parameter "
                                         << type.m_Parameter << ") not added: " << why << "\n";
        // A field given a database but no struct or position is the invalid one.
        return Field(m_Database);
    };
    if (!m_Database || !m_Database->GetStructDefinition(m_Index))
        return refuse("there is no such struct");
    if (!name)
        return refuse("the field has no name");
    const int nameIndex = m_Database->GetCData(name);
    // The bound is tested before the definition is appended, so a refusal here leaves the field
    // table as it was.
    if (nameIndex < 0 || nameIndex >= Database::kMaxIndexed)
        return refuse("the string table is full");
    const int fieldIndex = m_Database->AddFieldDefinition(m_Index, type);
    if (fieldIndex < 0)
        return refuse("the type is not valid, the struct would contain itself, or the struct or the field table "
                      "is full");
    m_Database->GetFieldDefinition(fieldIndex)->m_Name = uint16_t(nameIndex);
    // `fieldIndex` counts through the whole table, while a Field takes the position inside its
    // struct. The new field is the last one there.
    return Field(m_Database, m_Index, GetFieldCount() - 1);
}

} // namespace qf::serialization
