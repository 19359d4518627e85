// Checks and loads a file of the older chunked object format ("BINX": typed
// objects, strings, layout relocations and named roots in one IFF FORM) and
// hands out Deserializers of its objects.
#pragma once

#include "qf/IInputStream.h"
#include "qf/String.h"
#include "qf/serialization/Deserializer.h"
#include "qf/vnstl.h"

#include <cstdint>
#include <map>
#include <memory>

namespace qf {
class IFFChunk;
}

namespace qf::serialization_old {

class DeserializerState;
class SerializationTypeInformation;
class StructRelocation;

class DeserializationEngine : public std::enable_shared_from_this<DeserializationEngine> {
public:
    // Use Create.
    DeserializationEngine();
    ~DeserializationEngine();
    DeserializationEngine(const DeserializationEngine&) = delete;
    DeserializationEngine& operator=(const DeserializationEngine&) = delete;

    // True when the FORM holds the six data chunks "MSTR", "HEDR", "DATA",
    // "STRT", "RLC0" and "ROOT", the master header says "BINX" 1.0, and its
    // checksums of STRT, HEDR, ROOT, RLC0 and DATA match.
    static bool IsValidSerializationData(const std::shared_ptr<IFFChunk>& form);
    // A loaded engine, or null when the data is invalid or any size, offset,
    // string index, type or relocation number in it points outside the file.
    static std::shared_ptr<DeserializationEngine> Create(const std::shared_ptr<IFFChunk>& form);

    // The root first in name order (with one root, that one); without object
    // when there is none.
    Deserializer GetRoot();
    // Object numbers count from 1; 0 and numbers past the table give a
    // deserializer without object.
    Deserializer GetDeserializerWithID(uint32_t id);

    // Null for an index outside the string table (index 0 is "").
    const String* GetString(uint32_t index) const;
    uint32_t GetStringCount() const { return uint32_t(m_Strings.size()); }
    uint32_t GetTypeCount() const { return uint32_t(m_Types.size()); }
    uint32_t GetObjectCount() const { return uint32_t(m_States.size()); }
    const std::map<String, uint32_t>& GetRoots() const { return m_Roots; }

private:
    class Reader;

    bool Load(const IFFChunk& form);
    bool ReadStrings(Reader reader);
    bool ReadTypes(Reader reader);
    bool ReadRelocations(Reader reader);
    bool ReadObjects(Reader reader);
    bool ReadRoots(Reader reader);
    // The string of a name index, or false for an index outside the table.
    bool GetName(uint32_t index, String& name) const;

    vnstl::vector<String> m_Strings;
    vnstl::vector<std::unique_ptr<SerializationTypeInformation>> m_Types;
    vnstl::vector<std::unique_ptr<DeserializerState>> m_States;
    vnstl::vector<std::unique_ptr<StructRelocation>> m_Relocations;
    ByteVector m_Payload;
    std::map<String, uint32_t> m_Roots;
};

} // namespace qf::serialization_old
