// A member is told apart by its native value type first: a reference or a
// string member must never receive the raw value the bound layout writes.
#include "qf/reflect/FieldKind.h"

#include "qf/reflect/FieldInfo.h"
#include "qf/reflect/TypeOf.h"

namespace qf::reflect::internal {

FieldKind GetFieldKind(const FieldInfo& field)
{
    if (field.m_ValueType && field.m_ValueType == TypeOf<Ref<Object>>::GetStaticType())
        return FieldKind::Reference;
    if (field.m_ValueType && field.m_ValueType == TypeOf<ObjectRefVector>::GetStaticType())
        return FieldKind::ReferenceList;
    if (field.m_ValueType && field.m_ValueType == TypeOf<CString>::GetStaticType())
        return FieldKind::NarrowString;
    const serialization::PrimitiveType stored = field.m_StoredType.m_Type;
    if (stored == serialization::TYPE_OBJECT || stored == serialization::TYPE_ARRAY)
        return FieldKind::Unfilled;
    return FieldKind::Plain;
}

} // namespace qf::reflect::internal
