// Walks the entries of an ad-hoc object in its bytes, checking each entry
// against the object's used size, so that neither loading nor access ever
// follows an entry out of the object.
#pragma once

#include "qf/serialization/Binary.h"
#include "qf/serialization/DataAccess.h"
#include "qf/serialization/Database.h"

#include <cstdint>

namespace qf::serialization::internal {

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
    bool Next(UnstructuredEntry& entry)
    {
        if (m_Damaged || m_Position >= m_Used)
            return false;
        if (!Decode(NextEntryOffset(m_Base, m_Position), entry))
            return Damaged();
        m_Position = entry.m_ValueOffset + entry.m_ValueSize;
        return true;
    }
    // The entry that starts `start` bytes into the object, checked as Next
    // checks it; false when no entry could start there or it does not fit.
    // Only a start that a walk once reached is an entry's: the bytes of a
    // value may look like one.
    bool At(uint32_t start, UnstructuredEntry& entry) const
    {
        return !m_Damaged && start >= binary::kUnstructuredObjectHeaderSize &&
               NextEntryOffset(m_Base, start) == start && Decode(start, entry);
    }
    bool IsDamaged() const { return m_Damaged; }

    // Where the entry after the last one would start (an even data offset).
    static uint32_t NextEntryOffset(uint32_t base, uint32_t end)
    {
        return uint32_t(AlignUp(uint64_t(base) + end, 2) - base);
    }

private:
    bool Decode(uint32_t start, UnstructuredEntry& entry) const
    {
        if (uint64_t(start) + sizeof(binary::FieldDefinition) > m_Used)
            return false;
        entry.m_Definition = LoadValue<binary::FieldDefinition>(m_Object + start);
        uint32_t size, align;
        if (!m_Database.GetFieldLayout(FieldType(PrimitiveType(entry.m_Definition.m_Type), entry.m_Definition.m_Parameter),
                                       size, align))
            return false;
        const uint64_t value = AlignUp(uint64_t(m_Base) + start + sizeof(binary::FieldDefinition), align) - m_Base;
        if (entry.m_Definition.m_Offset != value || value + size > m_Used)
            return false;
        entry.m_EntryOffset = start;
        entry.m_ValueOffset = uint32_t(value);
        entry.m_ValueSize = size;
        return true;
    }
    bool Damaged()
    {
        m_Damaged = true;
        return false;
    }

    const Database& m_Database;
    const uint8_t* m_Object;
    uint32_t m_Base;
    uint32_t m_Used;
    uint32_t m_Position;
    bool m_Damaged;
};

} // namespace qf::serialization::internal
