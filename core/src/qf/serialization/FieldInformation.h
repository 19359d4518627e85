// Where a field of an object in the older chunked format lies and what it
// holds: its offset in the object's bytes, its kind and its value type.
#pragma once

#include <cstdint>

namespace qf::serialization_old {

// Field kinds.
enum : uint32_t {
    FIELD_KIND_VALUE = 1,
    FIELD_KIND_ARRAY = 3,
    FIELD_KIND_OBJECT_ARRAY = 4,
    // An array whose element size is the value-type number itself.
    FIELD_KIND_SIZED_ARRAY = 102,
};

// The value types the getters read as single values.
enum : uint32_t {
    VALUE_TYPE_UINT16 = 4,
    VALUE_TYPE_INT32 = 5,
    VALUE_TYPE_UINT32 = 6,
    VALUE_TYPE_BOOLEAN = 9,
    VALUE_TYPE_FLOAT = 11,
    VALUE_TYPE_STRING = 14,
};

struct FieldInformation {
    uint32_t m_Offset = 0;
    uint32_t m_FieldKind = 0;
    uint32_t m_ValueType = 0;
};

// Bytes one element of an array of this value type takes (0 for value types
// without storage and for unknown ones).
uint32_t GetValueTypeElementSize(uint32_t valueType);

} // namespace qf::serialization_old
