// Test support for the definition tables: stored enums with a name order of
// the test's choosing, in databases built in code.
#pragma once

#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Enum.h"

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

} // namespace qf::app::test
