// The reflection boilerplate every node class shares: its type made on first
// use from its parent's, its factory, and its init and shutdown pair.
#pragma once

#include "qf/prism/PrismFields.h"
#include "qf/reflect/StaticTypeRegisterNode.h"
#include "qf/reflect/StaticTypeSlot.h"
#include "qf/reflect/TypeOf.h"
#include "qf/serialization/FieldType.h"

namespace qf::prism::shadergen::internal {

inline void AddNodeField(reflect::Type& type, const char* member, const char* name, unsigned offset)
{
    prism::internal::AddStoredField<Ref<reflect::Object>>(type, member, name, serialization::TYPE_OBJECT, offset);
}

// An input a stored node may leave out or store as no node.
inline void AddOptionalNodeField(reflect::Type& type, const char* member, const char* name, unsigned offset)
{
    reflect::FieldInfo field(member, name, serialization::FieldType(serialization::TYPE_OBJECT, 0), offset,
                             reflect::TypeOf<Ref<reflect::Object>>::GetStaticType());
    field.m_Optional = true;
    type.AddField(field);
}

inline void AddNodeListField(reflect::Type& type, const char* member, const char* name, unsigned offset)
{
    prism::internal::AddStoredField<reflect::ObjectRefVector>(type, member, name, serialization::TYPE_OBJECT, offset);
}

inline void AddStringField(reflect::Type& type, const char* member, const char* name, unsigned offset)
{
    prism::internal::AddStoredField<CString>(type, member, name, serialization::TYPE_CSTRING, offset);
}

// An embedded structure (a NodeType or a math vector).
inline void AddStructField(reflect::Type& type, const char* member, const char* name, const reflect::Type* structType,
                           unsigned offset)
{
    type.AddField(reflect::FieldInfo(member, name, structType, offset, structType));
}

} // namespace qf::prism::shadergen::internal

// Defines GetType, GetStaticType and the init/shutdown pair of `Class`, whose
// type has `Parent`'s as its base and `Constructor` as its factory (null for
// an abstract class).
#define QF_SHADERGEN_DEFINE_NODE_TYPE(Class, Parent, Constructor)                                             \
    namespace {                                                                                                \
    reflect::Type* Make##Class##Type()                                                                         \
    {                                                                                                          \
        auto* type = new reflect::Type(#Class, Parent::GetStaticType(), Constructor);                          \
        type->AddRef();                                                                                        \
        Class::RegisterFields(*type);                                                                          \
        return type;                                                                                           \
    }                                                                                                          \
    constinit reflect::internal::StaticTypeSlot s_##Class##Type(&Make##Class##Type);                           \
    const reflect::StaticTypeRegisterNode s_StaticTypeRegisterNode_##Class(&InitType_##Class,                  \
                                                                           &ShutdownType_##Class);             \
    }                                                                                                          \
    const reflect::Type* Class::GetType() const { return GetStaticType(); }                                    \
    const reflect::Type* Class::GetStaticType() { return s_##Class##Type.Get(); }                              \
    void InitType_##Class() { s_##Class##Type.Init(); }                                                        \
    void ShutdownType_##Class() { s_##Class##Type.Shutdown(); }

// The same for a concrete class with a factory named after it.
#define QF_SHADERGEN_DEFINE_CONCRETE_NODE_TYPE(Class, Parent)                                                 \
    Ref<reflect::Object> Constructor_##Class(reflect::DeserializationContext*)                                 \
    {                                                                                                          \
        return Ref<reflect::Object>(new Class());                                                              \
    }                                                                                                          \
    QF_SHADERGEN_DEFINE_NODE_TYPE(Class, Parent, &Constructor_##Class)

