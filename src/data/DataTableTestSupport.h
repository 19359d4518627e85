// Test support for the small data tables: records built in code with the
// database writer, and the shipped copy of a table written below the test
// process's "/published/data".
#pragma once

#include "symbols/DataSetFoldersTestSupport.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace qf::app::test {

// The image of `database`; empty when it cannot be saved.
inline std::string DatabaseImage(serialization::Database& database)
{
    MemoryBuffer buffer;
    MemoryBufferStream stream(buffer);
    if (!database.Save(stream))
        return std::string();
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

// Writes `database` as "/published/data/<name>.sb".
inline void WriteShippedTable(const std::string& name, serialization::Database& database)
{
    const std::string image = DatabaseImage(database);
    ASSERT_FALSE(image.empty());
    ASSERT_TRUE(DataSetFolders::Get().WriteShipped(name, image));
}

// An array of `count` new objects under `key`.
inline serialization::Array MakeRecords(serialization::Object parent, const char* key, int count)
{
    return parent.GetOrCreateArray(key, serialization::FieldType(serialization::TYPE_OBJECT, 0), count);
}

// An array of texts under `key`.
inline void SetTexts(serialization::Object parent, const char* key, std::initializer_list<const char*> texts)
{
    serialization::Array array =
        parent.GetOrCreateArray(key, serialization::FieldType(serialization::TYPE_STRING, 0), int(texts.size()));
    int index = 0;
    for (const char* text : texts)
        array.Set(index++, text);
}

} // namespace qf::app::test
