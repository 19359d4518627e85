// Fields found once per struct, read in place.
#include "qf/serialization/FieldPlaces.h"

#include "qf/serialization/Array.h"
#include "qf/serialization/DataAccess.h"
#include "qf/serialization/Database.h"

namespace qf::serialization {

FieldPlaces::FieldPlaces(std::initializer_list<const char*> names) : m_Names(names), m_Places(names.size()) {}

void FieldPlaces::Resolve(Database& database, int structIndex)
{
    m_Database = &database;
    m_ImageSerial = database.GetImageSerial();
    m_StructIndex = structIndex;
    const binary::StructDefinition* definition = database.GetStructDefinition(structIndex);
    for (size_t i = 0; i < m_Names.size(); ++i) {
        Place& place = m_Places[i];
        place.m_Found = false;
        // The first field of the name's first string, as a read by name finds.
        const int name = database.GetCDataIfExists(m_Names[i]);
        for (uint32_t f = 0; definition && name >= 0 && f < definition->m_FieldCount; ++f) {
            const binary::FieldDefinition* field = database.GetFieldDefinition(int(definition->m_FirstField + f));
            if (field && field->m_Name == name) {
                place.m_Definition = *field;
                place.m_Size = database.GetFieldSize(FieldType(PrimitiveType(field->m_Type), field->m_Parameter));
                place.m_Found = true;
                break;
            }
        }
    }
}

const uint8_t* FieldPlaces::GetTypedData(const Object& object, int field, FieldType& type)
{
    type = FieldType();
    Database* const from = object.GetDatabase();
    if (field < 0 || size_t(field) >= m_Names.size() || !from)
        return nullptr;
    Database& database = *from;
    // What IsValid asks, and the entry read below, in one look-up.
    const binary::ObjectHeaderDefinition* header = database.GetAliveObjectHeader(object.GetObjectIndex());
    if (!header)
        return nullptr;
    const int structIndex = object.GetStructIndex();
    if (structIndex == -1) {
        // An ad-hoc object: the name is looked up each time, as a name
        // missing now may be interned by the next write.
        return object.GetDataByNameIndex(database.GetCDataIfExists(m_Names[size_t(field)]), type);
    }
    if (m_Database != &database || m_StructIndex != structIndex || m_ImageSerial != database.GetImageSerial()) {
        // A struct that does not lay out is checked afresh: a later
        // declaration may complete it. One that does stays laid out, so the
        // struct the places were found in needs no check.
        if (!database.IsValidFieldType(FieldType(TYPE_STRUCT, structIndex)))
            return nullptr;
        Resolve(database, structIndex);
    }
    const Place& place = m_Places[size_t(field)];
    const int position = object.GetDataOffset();
    if (!place.m_Found || position < 0)
        return nullptr;
    const uint32_t headerSize = Database::GetObjectHeaderSize(header->GetKind());
    if (headerSize == 0)
        return nullptr;
    const uint8_t* value = database.GetObjectData(
        uint64_t(header->GetOffset()) + headerSize + uint32_t(position) + place.m_Definition.m_Offset, place.m_Size);
    if (value)
        type = FieldType(PrimitiveType(place.m_Definition.m_Type), place.m_Definition.m_Parameter);
    return value;
}

const uint8_t* FieldPlaces::GetTypedDataOf(Database& database, int objectIndex, int field, FieldType& type)
{
    type = FieldType();
    if (field < 0 || size_t(field) >= m_Names.size())
        return nullptr;
    // The struct the places were found in lays out (it was checked before
    // they were found) and keeps its layout while the image stays: an
    // object of it is read where its handle would read it.
    const binary::ObjectHeaderDefinition* header = database.GetAliveObjectHeader(objectIndex);
    if (header && header->GetKind() == binary::OBJECT_STRUCTURED && m_Database == &database && m_StructIndex >= 0 &&
        m_ImageSerial == database.GetImageSerial()) {
        const uint32_t headerSize = binary::kStructuredObjectHeaderSize;
        const uint8_t* start = database.GetObjectData(header->GetOffset(), headerSize);
        if (start && int(internal::LoadValue<uint16_t>(start)) == m_StructIndex) {
            const Place& place = m_Places[size_t(field)];
            if (!place.m_Found)
                return nullptr;
            const uint8_t* value = database.GetObjectData(
                uint64_t(header->GetOffset()) + headerSize + place.m_Definition.m_Offset, place.m_Size);
            if (value)
                type = FieldType(PrimitiveType(place.m_Definition.m_Type), place.m_Definition.m_Parameter);
            return value;
        }
    }
    return GetTypedData(database.GetObject(objectIndex), field, type);
}

Object FieldPlaces::GetObject(const Object& object, int field)
{
    return Get<Object>(object, field, Object());
}

Array FieldPlaces::GetArray(const Object& object, int field)
{
    return Get<Array>(object, field, Array());
}

bool FieldPlaces::ReadSymbol(const Object& object, int field, Symbol* out)
{
    FieldType type;
    const uint8_t* stored = GetTypedData(object, field, type);
    return stored && SymbolOfStored(*object.GetDatabase(), stored, type, out);
}

bool FieldPlaces::ReadSymbolOf(Database& database, int objectIndex, int field, Symbol* out)
{
    FieldType type;
    const uint8_t* stored = GetTypedDataOf(database, objectIndex, field, type);
    return stored && SymbolOfStored(database, stored, type, out);
}

int FieldPlaces::NameIndex(Database& database, int field)
{
    // Strings keep their indexes while the image stays; a name absent now
    // may be interned later, so only a found index is kept.
    if (m_NameDatabase != &database || m_NameImageSerial != database.GetImageSerial()) {
        m_NameDatabase = &database;
        m_NameImageSerial = database.GetImageSerial();
        m_NameIndexes.assign(m_Names.size(), -1);
    }
    int& index = m_NameIndexes[size_t(field)];
    if (index < 0)
        index = database.GetCDataIfExists(m_Names[size_t(field)]);
    return index;
}

uint8_t* FieldPlaces::GetDataForValueWrite(Object& object, int field, FieldType valueType, FieldType& type,
                                           bool& byName)
{
    type = FieldType();
    byName = false;
    Database* const from = object.GetDatabase();
    if (!from || !object.IsValid()) {
        byName = true;
        return nullptr;
    }
    Database& database = *from;
    const int objectIndex = object.GetObjectIndex();
    if (object.GetStructIndex() != -1) {
        // A struct's field keeps its declared type: the storage a read finds
        // is the storage the write by name fills.
        uint8_t* storage = const_cast<uint8_t*>(GetTypedData(object, field, type));
        if (!storage) {
            byName = true;
            return nullptr;
        }
        database.CountObjectWrite(objectIndex);
        return storage;
    }
    const int name = NameIndex(database, field);
    FieldType existingType;
    uint8_t* existing =
        name >= 0 ? const_cast<uint8_t*>(object.GetDataByNameIndex(name, existingType)) : nullptr;
    if (!existing) {
        // A new entry of the value's own type, under the name interned now
        // when the database did not hold it.
        const int interned = name >= 0 ? name : database.GetCData(m_Names[size_t(field)]);
        if (interned < 0)
            return nullptr;
        m_NameIndexes[size_t(field)] = interned;
        type = valueType;
        return database.AddUnstructuredObjectField(objectIndex, database.GetObjectHeader(objectIndex), interned,
                                                   valueType);
    }
    // An entry keeps its type for a value of that type or, number for
    // number, of another; the rest is the write by name's to choose.
    if (!(existingType == valueType || (existingType.IsNumeric() && valueType.IsNumeric()))) {
        byName = true;
        return nullptr;
    }
    database.CountObjectWrite(objectIndex);
    type = existingType;
    return existing;
}

bool FieldPlaces::SymbolOfStored(const Database& from, const uint8_t* stored, FieldType type, Symbol* out)
{
    // Only a string reads as a symbol.
    if (!type.IsString())
        return false;
    const Database* database = &from;
    // A string's text never changes while the database holds its image, so
    // its symbol is found once per image (the empty text's, which is the empty
    // symbol, every time).
    if (m_SymbolDatabase != database || m_SymbolImageSerial != database->GetImageSerial()) {
        m_SymbolDatabase = database;
        m_SymbolImageSerial = database->GetImageSerial();
        m_Symbols.clear();
    }
    const uint16_t index = internal::LoadValue<uint16_t>(stored);
    if (index < m_Symbols.size() && m_Symbols[index] != Symbol()) {
        *out = m_Symbols[index];
        return true;
    }
    const char* text = database->GetCData(int(index));
    if (!text)
        return false;
    const Symbol symbol(text);
    if (index >= m_Symbols.size())
        m_Symbols.resize(size_t(index) + 1);
    m_Symbols[index] = symbol;
    *out = symbol;
    return true;
}

} // namespace qf::serialization
