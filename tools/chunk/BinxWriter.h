// Writes files of the older chunked object format ("BINX"): the string,
// type, object, relocation and root tables in one FORM with the master
// header and its checksums. Numbers are written as given, so that a caller
// can also make the damaged files that tests need.
#pragma once

#include "IFFWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zchunk {

struct BinxField {
    std::string m_Name;
    uint32_t m_Kind = 1;
    uint32_t m_ValueType = 0;
    uint32_t m_Offset = 0;
};

struct BinxType {
    std::string m_Name;
    uint32_t m_FixedSize = 0;
    std::vector<BinxField> m_Fields;

    // Lays the fields out one after another in the given order (single
    // values at their size, booleans one byte, arrays an 8-byte offset and
    // count) and sets the fixed size.
    static BinxType Layout(const std::string& name, std::vector<BinxField> fields);
    // Null when no field has that name.
    const BinxField* FindField(const std::string& name) const;
};

// How one field of the type differs in an older layout; m_Flags as stored
// (1 absent, 2 new offset, 4 new kind and value type).
struct BinxFieldChange {
    uint8_t m_Flags = 0;
    uint32_t m_Offset = 0;
    uint32_t m_Kind = 0;
    uint32_t m_ValueType = 0;
};

struct BinxRelocation {
    uint32_t m_Type = 0;
    uint32_t m_FixedSize = 0;
    std::vector<BinxField> m_Named;
    // One per field of the type, in the type's order.
    std::vector<BinxFieldChange> m_Changes;
};

struct BinxObject {
    uint32_t m_Type = 0;
    std::vector<uint8_t> m_Bytes;
    uint32_t m_Relocation = 0;
};

class BinxWriter {
public:
    // The string's index, adding it once; the empty string is index 0.
    uint32_t AddString(const std::string& text);
    // Each returns the number of what it added, counting from 1.
    uint32_t AddType(const BinxType& type);
    uint32_t AddObject(const BinxObject& object);
    uint32_t AddRelocation(const BinxRelocation& relocation);
    void AddRoot(const std::string& name, uint32_t object);

    const BinxType& GetType(uint32_t number) const { return m_Types[number - 1]; }
    uint32_t GetTypeCount() const { return uint32_t(m_Types.size()); }
    uint32_t GetObjectCount() const { return uint32_t(m_Objects.size()); }

    // The six data chunks with the checksums that match them; callers may
    // change the tree before writing it.
    IFFNode MakeForm() const;
    // The whole file.
    std::vector<uint8_t> Write() const;

private:
    // 0 for a text not in the table.
    uint32_t IndexOf(const std::string& text) const;

    std::vector<std::string> m_Strings;
    std::vector<BinxType> m_Types;
    std::vector<uint32_t> m_TypeNames;
    std::vector<BinxObject> m_Objects;
    std::vector<BinxRelocation> m_Relocations;
    std::vector<std::pair<uint32_t, uint32_t>> m_Roots;
};

} // namespace zchunk
