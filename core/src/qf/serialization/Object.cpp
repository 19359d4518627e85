// Object handles: fields by name, through the struct definition for
// structured objects and inline structs, through the entries for ad-hoc ones.
#include "qf/serialization/Object.h"

#include "qf/serialization/Array.h"
#include "qf/serialization/BulkItem.h"
#include "qf/serialization/DataAccess.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Field.h"
#include "qf/serialization/PathWalk.h"
#include "qf/serialization/Struct.h"

namespace qf::serialization {

// Resolves a field name to storage inside an object and picks the type a write is stored under.
// Reads turn the name into a string index without interning it, then search either the struct's
// fields at m_Position or the ad-hoc entries; m_StructIndex, -1 when there is no struct, makes
// that choice throughout. Writes from Set come in through GetDataForValueWrite, which chooses the
// type and falls back to GetDataForWrite when an entry must be retyped. The handle caches no
// pointers, so each call looks up the object's header afresh.
Object::Object()
    : m_StructIndex(-1), m_Position(0)
{
}

Object::Object(Database& database, int objectIndex, int structIndex, int position)
    : ObjectBase(&database, objectIndex), m_StructIndex(structIndex), m_Position(position)
{
}

// Compares what the handles name, not the field values: two objects with equal contents differ,
// and so do an object and a struct inline in it. Two empty handles are equal.
bool Object::operator==(const Object& other) const
{
    return m_Database == other.m_Database && m_ObjectIndex == other.m_ObjectIndex &&
           m_StructIndex == other.m_StructIndex && m_Position == other.m_Position;
}

int Object::GetType() const
{
    // The struct index decides before the header is looked at, so a handle to a struct inline in
    // an ad-hoc object or an array reports structured, not the kind of the object around it.
    if (m_StructIndex != -1)
        return binary::OBJECT_STRUCTURED;
    const binary::ObjectHeaderDefinition* header = m_Database ? m_Database->GetObjectHeader(m_ObjectIndex) : nullptr;
    return header ? int(header->GetKind()) : -1;
}

Struct Object::GetStruct() const
{
    if (m_StructIndex == -1)
        return Struct();
    return Struct(m_Database, m_StructIndex);
}

FieldType Object::GetFieldType(const char* name) const
{
    FieldType type;
    GetTypedData(name, type);
    return type;
}

const uint8_t* Object::GetTypedData(const char* name, FieldType& type) const
{
    type = FieldType();
    if (!IsValid())
        return nullptr;
    // The index is negative when the name is not in the database's strings; GetDataByNameIndex
    // turns that into null and leaves the type as TYPE_NONE.
    return GetDataByNameIndex(m_Database->GetCDataIfExists(name), type);
}

const uint8_t* Object::GetDataByNameIndex(int nameIndex, FieldType& type, uint32_t* entryHint) const
{
    type = FieldType();
    // The live object's entry in one look-up: the check and the field's
    // search both want it.
    const binary::ObjectHeaderDefinition* header =
        m_Database && nameIndex >= 0 ? m_Database->GetAliveObjectHeader(m_ObjectIndex) : nullptr;
    if (!header)
        return nullptr;
    // The look-ups fill this in for a field they find, so it is turned into a type only when a
    // value came back. The entry hint goes to the ad-hoc search alone; a struct field does not use
    // it.
    binary::FieldDefinition definition{};
    const uint8_t* value =
        m_StructIndex != -1
            ? m_Database->GetStructuredObjectField(header, m_StructIndex, m_Position, nameIndex, &definition)
            : m_Database->GetUnstructuredObjectField(m_ObjectIndex, header, nameIndex, &definition, entryHint);
    if (value)
        type = FieldType(PrimitiveType(definition.m_Type), definition.m_Parameter);
    return value;
}

bool Object::HasField(const char* name) const
{
    if (!IsValid())
        return false;
    // A struct's declaration answers without touching the object's data, while an ad-hoc object
    // has to be searched for the entry.
    if (m_StructIndex != -1)
        return GetStruct().HasField(name);
    return GetFieldType(name).m_Type != TYPE_NONE;
}

int Object::GetFieldCount() const
{
    if (!IsValid())
        return 0;
    if (m_StructIndex != -1)
        return GetStruct().GetFieldCount();
    return m_Database->GetUnstructuredObjectFieldCount(m_Database->GetObjectHeader(m_ObjectIndex));
}

Field Object::GetField(int index) const
{
    // Covers invalid handles too: their field count is 0, so every index is refused before the
    // database is used.
    if (index < 0 || index >= GetFieldCount())
        return Field(m_Database);
    if (m_StructIndex != -1)
        return Field(m_Database, m_StructIndex, index);
    return Field(m_Database, m_Database->GetObjectHeader(m_ObjectIndex), index);
}

const uint8_t* Object::GetData(const char* name) const
{
    if (!IsValid())
        return nullptr;
    FieldType type;
    return GetDataByNameIndex(m_Database->GetCDataIfExists(name), type);
}

uint8_t* Object::GetDataForWrite(const char* name, FieldType type)
{
    if (!IsValid() || !name)
        return nullptr;
    // Interns the name, since a new ad-hoc entry needs a string index to refer to. Unset and the
    // reads use GetCDataIfExists instead and add no string.
    const int nameIndex = m_Database->GetCData(name);
    if (nameIndex < 0)
        return nullptr;
    m_Database->CountObjectWrite(m_ObjectIndex);
    binary::ObjectHeaderDefinition* header = m_Database->GetObjectHeader(m_ObjectIndex);
    binary::FieldDefinition definition{};
    if (m_StructIndex != -1) {
        // A struct never gains or retypes fields through an object, and a
        // value of another type would not fit the field's storage.
        uint8_t* value = m_Database->GetStructuredObjectField(header, m_StructIndex, m_Position, nameIndex, &definition);
        if (!value || FieldType(PrimitiveType(definition.m_Type), definition.m_Parameter) != type)
            return nullptr;
        return value;
    }
    if (uint8_t* existing = m_Database->GetUnstructuredObjectField(header, nameIndex, &definition)) {
        // The parameter counts only for types that give it a meaning. For the others a differing
        // parameter does not force the entry to be replaced.
        if (definition.m_Type == type.m_Type &&
            (!FieldType::HasTypedParameter(type.m_Type) || definition.m_Parameter == type.m_Parameter))
            return existing;
        // The old entry goes before the new one is added, so the object does not end up with two
        // entries of one name. Its old value is lost, and the caller must write the storage
        // returned.
        m_Database->RemoveUnstructuredObjectField(m_ObjectIndex, header, nameIndex);
    }
    return m_Database->AddUnstructuredObjectField(m_ObjectIndex, header, nameIndex, type);
}

bool Object::Unset(const char* name)
{
    if (!IsValid() || m_StructIndex != -1)
        return false;
    const int nameIndex = m_Database->GetCDataIfExists(name);
    if (nameIndex < 0)
        return false;
    return m_Database->RemoveUnstructuredObjectField(m_ObjectIndex, m_Database->GetObjectHeader(m_ObjectIndex), nameIndex);
}

Object Object::FindObject(const char* path) const
{
    return internal::FindObjectPath(this, nullptr, path);
}

BulkItem Object::GetBulkItem(const char* name) const
{
    if (GetFieldType(name).m_Type != TYPE_BULK)
        return BulkItem();
    const uint8_t* value = GetData(name);
    if (!value)
        return BulkItem();
    return internal::TypeConversion::GetBulkItem(m_Database, internal::LoadValue<int32_t>(value));
}

Array Object::GetOrCreateArray(const char* name, FieldType element, int size)
{
    // An array already there is returned as it is, without comparing its element type or size with
    // the arguments. A field that reads as an empty handle counts as absent.
    Array existing;
    if (Read(name, &existing) && existing.GetObjectIndex() != -1)
        return existing;
    if (!IsValid())
        return Array();
    Array created = m_Database->CreateArray(element, size);
    if (created.GetObjectIndex() == -1)
        return created;
    // An ad-hoc object stores the array as an object reference, while a struct field keeps its
    // declared type. When the struct has no such field the type is TYPE_NONE and the new array is
    // returned without being stored.
    const FieldType type = m_StructIndex == -1 ? FieldType(TYPE_OBJECT, 0) : GetFieldType(name);
    if (type.m_Type != TYPE_NONE)
        Set(name, created, type);
    return created;
}

uint8_t* Object::GetDataForValueWrite(const char* name, FieldType valueType, int handleStruct, FieldType& type)
{
    type = FieldType();
    if (!IsValid() || !name)
        return nullptr;
    const int nameIndex = m_Database->GetCDataIfExists(name);
    binary::FieldDefinition definition{};
    uint8_t* existing = nullptr;
    if (nameIndex >= 0) {
        binary::ObjectHeaderDefinition* header = m_Database->GetObjectHeader(m_ObjectIndex);
        existing = m_StructIndex != -1
                       ? m_Database->GetStructuredObjectField(header, m_StructIndex, m_Position, nameIndex, &definition)
                       : m_Database->GetUnstructuredObjectField(header, nameIndex, &definition);
    }
    const FieldType existingType =
        existing ? FieldType(PrimitiveType(definition.m_Type), definition.m_Parameter) : FieldType();
    // Chosen from the type found, before any storage is made. Writing a text over an ad-hoc number
    // gives the text's type, which differs from existingType and so leads to GetDataForWrite,
    // where the entry is replaced.
    type = ChooseFieldTypeForWrite(existingType, valueType, handleStruct);
    // A field found that keeps its type is the storage GetDataForWrite would
    // give, and so is a new entry of an ad-hoc object, which the walk above
    // has already found absent (objects made afresh and filled, as a save of
    // the action queue does, would otherwise walk their entries twice for
    // each new one); anything else (a retyped entry, an absent struct field)
    // takes its path.
    if (!existing && m_StructIndex == -1) {
        // Reuses the index from the first look-up and interns only a name the database did not
        // have.
        const int interned = nameIndex >= 0 ? nameIndex : m_Database->GetCData(name);
        if (interned < 0)
            return nullptr;
        return m_Database->AddUnstructuredObjectField(m_ObjectIndex, m_Database->GetObjectHeader(m_ObjectIndex),
                                                      interned, type);
    }
    if (!existing || existingType != type)
        return GetDataForWrite(name, type);
    m_Database->CountObjectWrite(m_ObjectIndex);
    return existing;
}

// Keeps the stored type where the value can convert to it: an integer 3 written over an ad-hoc
// float entry stays a float. For a struct the answer is the declared type whatever the value is,
// and TYPE_NONE for an absent field, which then yields no storage.
FieldType Object::ChooseFieldTypeForWrite(FieldType existing, FieldType valueType, int handleStruct) const
{
    if (m_StructIndex != -1)
        return existing;
    if (existing.m_Type == TYPE_NONE || existing == valueType)
        return existing.m_Type == TYPE_NONE ? valueType : existing;
    if (existing.IsNumeric() && valueType.IsNumeric())
        return existing;
    // Keeps an inline struct inline when the handle written reads through the same struct: an
    // entry of struct 5 takes a handle of struct 5 without being retyped. The test for -2 leaves
    // out values that are not object handles.
    if (handleStruct != -2 && existing.m_Type == TYPE_STRUCT && existing.m_Parameter == handleStruct)
        return existing;
    return valueType;
}

} // namespace qf::serialization
