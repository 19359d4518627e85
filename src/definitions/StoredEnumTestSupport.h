// Test support: stored enums declared in code in a name order of the test's
// choosing, flag sets written as the stored bits of names, and entries
// appended to the object arrays of a definitions database built in code.
#pragma once

#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Enum.h"
#include "qf/serialization/Object.h"

#include <cstdint>
#include <initializer_list>

namespace qf::app::test {

// Declares the enum `name` listing `names` in the given order.
inline serialization::Enum AddStoredEnum(serialization::Database& database, const char* name,
                                         std::initializer_list<const char*> names)
{
    serialization::Array array =
        database.CreateArray(serialization::FieldType(serialization::TYPE_STRING, 0), int(names.size()));
    int index = 0;
    for (const char* text : names)
        array.Set(index++, text);
    return database.CreateEnumWithArray(name, array.GetObjectIndex());
}

// The stored flag set of `names` in the stored enum.
inline int32_t StoredBits(const serialization::Enum& stored, std::initializer_list<const char*> names)
{
    int32_t bits = 0;
    for (const char* name : names)
        bits |= stored.GetBitValue(name);
    return bits;
}

// The object array under `key`, created empty when absent.
inline serialization::Array ObjectArray(serialization::Object parent, const char* key)
{
    return parent.GetOrCreateArray(key, serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
}

// A new object appended to an object array.
inline serialization::Object AppendObject(serialization::Array array)
{
    const int index = array.Size();
    array.Resize(index + 1);
    return array.GetOrCreateObject(index);
}

} // namespace qf::app::test
