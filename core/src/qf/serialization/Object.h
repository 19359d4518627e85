// A handle naming an object of a database, or a struct inline in an object:
// reads and writes its fields by name. Handles own nothing; the database must
// outlive them, and their indexes survive moves of the object's bytes.
#pragma once

#include "qf/serialization/FieldType.h"
#include "qf/serialization/ObjectBase.h"

#include <cstdint>

namespace qf::serialization {

class Array;
class BulkItem;
class Database;
class Field;
class Struct;

class Object : public internal::ObjectBase<Object, const char*> {
public:
    // The empty handle.
    Object();
    Object(Database& database, int objectIndex, int structIndex, int position);

    bool operator==(const Object& other) const;
    bool operator!=(const Object& other) const { return !(*this == other); }

    // 0 when the handle reads through a struct; otherwise the object's kind
    // (1 ad-hoc, 2 array); -1 for an empty handle.
    int GetType() const;
    int GetStructIndex() const { return m_StructIndex; }
    // Invalid for an ad-hoc object.
    Struct GetStruct() const;

    // {TYPE_NONE, 0} when the object has no field of that name. Reads never
    // intern the name.
    FieldType GetFieldType(const char* name) const;
    bool HasField(const char* name) const;
    int GetFieldCount() const;
    // The i-th struct field or live ad-hoc entry; invalid outside the count.
    Field GetField(int index) const;

    // Storage of a value, null when absent. Pointers into the object data
    // stay valid only until the next operation that may move or grow it.
    const uint8_t* GetData(const char* name) const;
    // GetData and GetFieldType in one look-up: null, and `type` {TYPE_NONE,
    // 0}, when the object has no field of that name.
    const uint8_t* GetTypedData(const char* name, FieldType& type) const;
    // The same lookup by the index of the name's string in this database
    // (GetCDataIfExists), with the field's type in `type` ({TYPE_NONE, 0}
    // when absent): for a caller that reads one field every frame and so
    // finds its name once rather than hashing it on every read. In an ad-hoc
    // object `entryHint` (when given) spares the walk over the entries
    // before the field's, as Database::GetUnstructuredObjectField says: the
    // caller keeps one hint per object it reads.
    const uint8_t* GetDataByNameIndex(int nameIndex, FieldType& type, uint32_t* entryHint = nullptr) const;
    // Read by the name's string index, converting as Read does.
    template <class T>
    bool ReadByNameIndex(int nameIndex, T* out, uint32_t* entryHint = nullptr) const
    {
        FieldType type;
        const uint8_t* stored = GetDataByNameIndex(nameIndex, type, entryHint);
        return stored && internal::TypeConversion::Read(m_Database, m_ObjectIndex, m_Position, stored, type, out);
    }
    // Storage to write a value of `type` under `name`. An ad-hoc object
    // reuses an entry of that type or replaces one of another type; a
    // structured one (or an inline struct) gives its field's storage only
    // when `type` is the declared type (FieldType ==), and null when the
    // field is absent or declared otherwise: a struct never retypes a field,
    // and the storage of one type cannot take a value of another. The value
    // is not initialised.
    uint8_t* GetDataForWrite(const char* name, FieldType type);
    // Removes an ad-hoc entry; false for structured objects and absent names.
    bool Unset(const char* name);

    // Follows keys separated by "#": field names, and element indexes where a
    // key leads into an array. The last key must lead to an object.
    Object FindObject(const char* path) const;
    // The offset of an inline struct's body from the first byte after its
    // object's header; 0 otherwise.
    int GetDataOffset() const { return m_Position; }

    // The bulk item that a TYPE_BULK field holds, else an empty item.
    BulkItem GetBulkItem(const char* name) const;

    // The array under `name`, made with `size` elements of `element` and
    // stored when absent.
    Array GetOrCreateArray(const char* name, FieldType element, int size);

    // Copies the fields of `source` (of any database) into this object:
    // InternalCloneStructs, then InternalClone.
    void Clone(const Object& source);
    // Makes ready every field that InternalClone will write: an ad-hoc
    // object gains the source's fields (typed for this database, new ones
    // initialised); a structured one keeps its own fields. The declarations
    // that referenced objects need are made here too.
    void InternalCloneStructs(const Object& source);
    // Copies the values of the source's fields into the fields of the same
    // name, by this object's field types: text interned here, references
    // copied (each source object once), enums by name, bulk items copied,
    // numbers converted; a value that does not convert is left as it is.
    void InternalClone(const Object& source);

    // The storage Set writes `value` into under `name`, with the type it
    // chooses for it in `type` (the declared type of a struct field; for an
    // ad-hoc entry its current type when the value converts to it, else the
    // value's own): GetDataForWrite with that type.
    template <class T>
    uint8_t* GetDataForValueWrite(const char* name, const T& value, FieldType& type)
    {
        return GetDataForValueWrite(name, FieldType::FromCType<T>(), HandleStructIndex(value), type);
    }

private:
    template <class T>
    static int HandleStructIndex(const T&)
    {
        return -2;
    }
    static int HandleStructIndex(const Object& value) { return value.m_StructIndex; }

    // `handleStruct` is the struct of an object handle being written, -2 for
    // any other value. The name is looked up once when its field exists and
    // keeps its type, the case of every write but an entry's first.
    uint8_t* GetDataForValueWrite(const char* name, FieldType valueType, int handleStruct, FieldType& type);
    // The type a write of `valueType` stores under a field of type
    // `existing` ({TYPE_NONE, 0} when absent).
    FieldType ChooseFieldTypeForWrite(FieldType existing, FieldType valueType, int handleStruct) const;

    int m_StructIndex;
    int m_Position;
};

} // namespace qf::serialization

namespace qf::serialization::internal {
extern template class ObjectBase<Object, const char*>;
}
