// The three ways a member is described: by stored type, as an embedded
// structure, or as an enumeration.
#include "qf/reflect/FieldInfo.h"

namespace qf::reflect {

using serialization::FieldType;

// Fills a member description through one main constructor, which turns null names into empty
// strings and clears both m_Enum and m_StructType. The other two delegate to it with a fixed
// stored type and then set their own pointer, so at most one of the two is non-null after
// construction.
FieldInfo::FieldInfo(const char* memberName, const char* serializationName, FieldType storedType, unsigned offset,
                     const Type* valueType)
    : m_MemberName(memberName ? memberName : ""), m_ValueType(valueType), m_Offset(offset),
      m_SerializationName(serializationName ? serializationName : ""), m_StoredType(storedType), m_Enum(nullptr),
      m_StructType(nullptr)
{
}

FieldInfo::FieldInfo(const char* memberName, const char* serializationName, const Type* structType, unsigned offset,
                     const Type* valueType)
    : FieldInfo(memberName, serializationName, FieldType(serialization::TYPE_STRUCT, 0), offset, valueType)
{
    // A delegating constructor may not initialise members itself, so the pointer is assigned here.
    m_StructType = structType;
}

FieldInfo::FieldInfo(const char* memberName, const char* serializationName, const Enum* enumeration, unsigned offset,
                     const Type* valueType)
    : FieldInfo(memberName, serializationName, FieldType(serialization::TYPE_ENUM, 0), offset, valueType)
{
    m_Enum = enumeration;
}

} // namespace qf::reflect
