// Reads a fixed set of named fields from many objects, as a loop over a
// save's records does: each name's field is found once per struct and then
// read in place, where a read by name hashes the text and searches the
// struct at every access. Reads give what Object's reads by name give.
#pragma once

#include "qf/Symbol.h"
#include "qf/serialization/Binary.h"
#include "qf/serialization/FieldType.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/TypeConversion.h"
#include "qf/vnstl.h"

#include <cstdint>
#include <initializer_list>

namespace qf::serialization {

class Array;
class Database;

class FieldPlaces {
public:
    // The texts must outlive the object (string literals).
    FieldPlaces(std::initializer_list<const char*> names);

    // What object.GetTypedData(name of `field`) gives: the value's storage
    // and type, or null and {TYPE_NONE, 0}.
    const uint8_t* GetTypedData(const Object& object, int field, FieldType& type);

    // What GetTypedData gives for database.GetObject(objectIndex), for a
    // walk over object references: a live object of the struct last read
    // is read without making its handle.
    const uint8_t* GetTypedDataOf(Database& database, int objectIndex, int field, FieldType& type);
    template <class T>
    bool ReadOf(Database& database, int objectIndex, int field, T* out)
    {
        FieldType type;
        const uint8_t* stored = GetTypedDataOf(database, objectIndex, field, type);
        if (!stored || type.m_Type == TYPE_NONE)
            return false;
        return internal::TypeConversion::Read(&database, objectIndex, 0, stored, type, out);
    }

    // What object.Read and object.Get give for the name of `field`.
    template <class T>
    bool Read(const Object& object, int field, T* out)
    {
        FieldType type;
        const uint8_t* stored = GetTypedData(object, field, type);
        if (!stored || type.m_Type == TYPE_NONE)
            return false;
        return internal::TypeConversion::Read(object.GetDatabase(), object.GetObjectIndex(), object.GetDataOffset(),
                                              stored, type, out);
    }
    template <class T>
    T Get(const Object& object, int field, const T& fallback)
    {
        T value = fallback;
        Read(object, field, &value);
        return value;
    }
    Object GetObject(const Object& object, int field);
    Array GetArray(const Object& object, int field);
    // What Read gives for a symbol, with the symbol of each stored string
    // interned once while the places serve one database: a save's records
    // name the same few symbols over and over, and interning hashes the
    // text under the symbol table's lock.
    bool ReadSymbol(const Object& object, int field, Symbol* out);
    // What ReadSymbol gives for database.GetObject(objectIndex), read as
    // GetTypedDataOf reads.
    bool ReadSymbolOf(Database& database, int objectIndex, int field, Symbol* out);

    // What object.Set(name of `field`, value) does, to the same bytes: a
    // struct's field written where the places found it, an ad-hoc entry
    // found by the name's index kept while the database holds its image (or
    // added under it); an entry to retype goes the way of the write by name.
    // False for a field outside the list, as for a write Set refuses.
    template <class T>
    bool Set(Object& object, int field, const T& value)
    {
        if (field < 0 || size_t(field) >= m_Names.size())
            return false;
        FieldType type;
        bool byName = false;
        uint8_t* storage = GetDataForValueWrite(object, field, FieldType::FromCType<T>(), type, byName);
        if (byName)
            return object.Set(m_Names[size_t(field)], value);
        return storage && internal::TypeConversion::Write(object.GetDatabase(), storage, type, value);
    }
    bool Set(Object& object, int field, const char* value) { return Set<const char*>(object, field, value); }

private:
    struct Place {
        binary::FieldDefinition m_Definition;
        uint32_t m_Size;
        bool m_Found;
    };

    // Finds every name's field in `structIndex` of `database`: once for a
    // run of objects of one struct, again when a struct of another layout
    // comes (a struct never gains or retypes fields once laid out) or the
    // database takes another image (whose struct of that index may be laid
    // out otherwise), so places may be kept as long as their owner lives.
    void Resolve(Database& database, int structIndex);
    // The symbol of a stored string value of `database`, through the cache.
    bool SymbolOfStored(const Database& database, const uint8_t* stored, FieldType type, Symbol* out);
    // The storage Set writes a value of `valueType` into, with the type it
    // stores, the write counted as the write by name counts it; `byName`
    // when only the write by name does what it does (an invalid handle, a
    // field absent from a struct, an ad-hoc entry to retype).
    uint8_t* GetDataForValueWrite(Object& object, int field, FieldType valueType, FieldType& type, bool& byName);
    // The index of the string of `field`'s name in `database`, kept while
    // it holds its image; -1 while absent.
    int NameIndex(Database& database, int field);

    vnstl::vector<const char*> m_Names;
    vnstl::vector<Place> m_Places;
    Database* m_Database = nullptr;
    uint64_t m_ImageSerial = 0;
    int m_StructIndex = -1;
    // By string index of m_SymbolDatabase's image: its symbol, empty until
    // met.
    vnstl::vector<Symbol> m_Symbols;
    const Database* m_SymbolDatabase = nullptr;
    uint64_t m_SymbolImageSerial = 0;
    // By field: its name's string index in m_NameDatabase's image, -1 until
    // found.
    vnstl::vector<int> m_NameIndexes;
    const Database* m_NameDatabase = nullptr;
    uint64_t m_NameImageSerial = 0;
};

} // namespace qf::serialization
