// One member of a reflected native class: where it lies, what native type it
// has, and the stored field (name and stored type) it is read from.
#pragma once

#include "qf/String.h"
#include "qf/serialization/FieldType.h"

namespace qf::reflect {

class Enum;
class Type;

struct FieldInfo {
    // A member stored as `storedType`.
    FieldInfo(const char* memberName, const char* serializationName, serialization::FieldType storedType,
              unsigned offset, const Type* valueType);
    // An embedded native structure described by `structType`, stored as an
    // inline struct.
    FieldInfo(const char* memberName, const char* serializationName, const Type* structType, unsigned offset,
              const Type* valueType);
    // A native int holding a value of `enumeration`, stored as an enum.
    FieldInfo(const char* memberName, const char* serializationName, const Enum* enumeration, unsigned offset,
              const Type* valueType);

    CString m_MemberName;
    // The type of the member's native type (TypeOf<...>), or null for a type
    // that needs no special handling.
    const Type* m_ValueType;
    // Byte offset of the member from the start of the object.
    unsigned m_Offset;
    CString m_SerializationName;
    serialization::FieldType m_StoredType;
    const Enum* m_Enum;
    const Type* m_StructType;
    // A reference the stored object may leave out or store as no object (an
    // optional input); the member is then null. A reference to a dead object
    // still fails the object.
    bool m_Optional = false;
};

} // namespace qf::reflect
