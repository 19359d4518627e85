// Walks the entries of an ad-hoc object in its bytes, checking each entry
// against the object's used size, so that neither loading nor access ever
// follows an entry out of the object.
#pragma once

#include "qf/serialization/Binary.h"

#include <cstdint>

namespace qf::serialization {

class Database;

namespace internal {

struct UnstructuredEntry {
    binary::FieldDefinition m_Definition;
    // Offsets from the object's first byte.
    uint32_t m_EntryOffset;
    uint32_t m_ValueOffset;
    uint32_t m_ValueSize;

    bool IsLive() const { return m_Definition.m_Name != binary::FieldDefinition::kRemovedName; }
};

class EntryIterator {
public:
    // The object's bytes start at `object`, at offset `base` of the object
    // data, and its entries end at `used` bytes from its first byte.
    EntryIterator(const Database& database, const uint8_t* object, uint32_t base, uint32_t used);

    // The next entry; false at the end or at an entry that does not fit or
    // does not follow the layout (then IsDamaged()).
    bool Next(UnstructuredEntry& entry);
    bool IsDamaged() const { return m_Damaged; }

    // Where the entry after the last one would start (an even data offset).
    static uint32_t NextEntryOffset(uint32_t base, uint32_t end);

private:
    const Database& m_Database;
    const uint8_t* m_Object;
    uint32_t m_Base;
    uint32_t m_Used;
    uint32_t m_Position;
    bool m_Damaged;
};

} // namespace internal
} // namespace qf::serialization
