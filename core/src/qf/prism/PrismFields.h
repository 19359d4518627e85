// Shared by the framework's reflected classes: a member's offset measured on
// a probe object, and field registration by kind.
#pragma once

#include "qf/reflect/Enum.h"
#include "qf/reflect/FieldInfo.h"
#include "qf/reflect/Type.h"
#include "qf/reflect/TypeOf.h"
#include "qf/serialization/FieldType.h"

namespace qf::prism::internal {

template <class T, class M>
unsigned OffsetOf(const T& probe, M T::*member)
{
    return unsigned(reinterpret_cast<const char*>(&(probe.*member)) - reinterpret_cast<const char*>(&probe));
}

template <class V>
void AddStoredField(reflect::Type& type, const char* member, const char* name, serialization::PrimitiveType stored,
                    unsigned offset)
{
    type.AddField(reflect::FieldInfo(member, name, serialization::FieldType(stored, 0), offset,
                                     reflect::TypeOf<V>::GetStaticType()));
}

inline void AddEnumField(reflect::Type& type, const char* member, const char* name, const reflect::Enum* enumeration,
                         unsigned offset)
{
    type.AddField(reflect::FieldInfo(member, name, enumeration, offset, reflect::TypeOf<int>::GetStaticType()));
}

} // namespace qf::prism::internal
