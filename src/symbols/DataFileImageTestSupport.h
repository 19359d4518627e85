// Test support: the bytes of a small replaceable data file built with the
// database writer, carrying a chosen version pair (or leaving either field
// out) and a marker that tells which file a reader loaded.
#pragma once

#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qf::app::test {

// A database image whose root holds "stream_version" and "version" (each only
// when given) and the string "marker"; empty when the image cannot be saved.
inline std::string MakeDataFileImage(std::optional<int32_t> streamVersion, std::optional<int32_t> version,
                                     const char* marker = "")
{
    serialization::Database database;
    serialization::Object root = database.GetRoot();
    if (streamVersion)
        root.Set<int32_t>("stream_version", *streamVersion);
    if (version)
        root.Set<int32_t>("version", *version);
    root.Set("marker", marker);
    MemoryBuffer buffer;
    MemoryBufferStream stream(buffer);
    if (!database.Save(stream))
        return std::string();
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

// Bytes that never load as a database: a file cut short or overwritten.
inline std::string MakeDamagedDataFileImage()
{
    return "not a database image";
}

} // namespace qf::app::test
