// How objects written with an older layout of a type differ from the type's
// own description: their fixed size and, by field name, moved, retyped or
// absent fields.
#pragma once

#include "qf/String.h"
#include "qf/serialization/FieldInformation.h"

#include <cstdint>
#include <map>

namespace qf::serialization_old {

struct FieldRelocation {
    // Bits of the flags.
    enum : uint8_t { FLAG_ABSENT = 1, FLAG_OFFSET = 2, FLAG_KIND = 4 };

    FieldInformation m_Field;
    uint8_t m_Flags = 0;

    bool IsAbsent() const { return (m_Flags & FLAG_ABSENT) != 0; }
};

class StructRelocation {
public:
    // The type number this relocation adjusts.
    uint32_t m_Type = 0;
    uint32_t m_FixedSize = 0;
    std::map<String, FieldRelocation> m_Fields;
};

} // namespace qf::serialization_old
