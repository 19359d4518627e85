// The run-time description of a reflected native class: its names, base,
// how objects of it are made, its members, and the struct layout through
// which stored objects are copied into it.
#pragma once

#include "qf/RefCounted.h"
#include "qf/String.h"
#include "qf/reflect/FieldInfo.h"
#include "qf/reflect/Object.h"
#include "qf/serialization/StructLayout.h"
#include "qf/vnstl.h"

namespace qf::reflect {

class DuplicateContext;

class Type : public Object {
public:
    // Builds the native object of a stored one itself.
    using Deserializer = Ref<Object> (*)(DeserializationContext& context, const serialization::Object& stored);
    // Copies a native object itself.
    using Duplicator = Ref<Object> (*)(DuplicateContext& context, const Object* source);
    // Makes an empty object of the type; the context is null when duplicating.
    using Constructor = Ref<Object> (*)(DeserializationContext* context);

    // An empty type: no name, no base, no constructor.
    Type();
    // The serialization name is the name; flags false; no deserializer or duplicator.
    Type(const char* name, const Type* base, Constructor constructor);

    const Type* GetType() const override;
    // "Type": base "Object", constructor Constructor_Type.
    static const Type* GetStaticType();

    // The constructor's result; null for an abstract type or one without constructor.
    Ref<Object> Create(DeserializationContext* context) const;

    // Appends this type's own fields (not its base's): reference fields are
    // left out, enums and embedded structures are added with their layouts.
    void AppendStructLayout(serialization::StructLayout& layout) const;
    // The fields of every base type, root first, then this type's own.
    serialization::StructLayout CreateStructLayout() const;

    void AddField(const FieldInfo& field) { m_Fields.push_back(field); }
    const vnstl::vector<FieldInfo>& GetFields() const { return m_Fields; }
    // The layout built when the type was registered.
    const serialization::StructLayout& GetStructLayout() const { return m_Layout; }
    void SetStructLayout(const serialization::StructLayout& layout) { m_Layout = layout; }

    const CString& GetName() const { return m_Name; }
    const CString& GetSerializationName() const { return m_SerializationName; }
    void SetSerializationName(const char* name) { m_SerializationName = name ? name : ""; }
    const Type* GetBase() const { return m_Base; }
    bool IsAbstract() const { return m_Abstract; }
    void SetAbstract(bool abstract) { m_Abstract = abstract; }
    // A value of a plain-copy type is duplicated as its size in raw bytes.
    bool IsPlainCopy() const { return m_PlainCopy; }
    int GetSize() const { return m_Size; }
    void SetPlainCopy(bool plainCopy, int size)
    {
        m_PlainCopy = plainCopy;
        m_Size = size;
    }
    Deserializer GetDeserializer() const { return m_Deserializer; }
    void SetDeserializer(Deserializer deserializer) { m_Deserializer = deserializer; }
    Duplicator GetDuplicator() const { return m_Duplicator; }
    void SetDuplicator(Duplicator duplicator) { m_Duplicator = duplicator; }
    Constructor GetConstructor() const { return m_Constructor; }

private:
    CString m_Name;
    CString m_SerializationName;
    const Type* m_Base;
    bool m_Abstract;
    bool m_PlainCopy;
    int m_Size;
    Deserializer m_Deserializer;
    Duplicator m_Duplicator;
    Constructor m_Constructor;
    vnstl::vector<FieldInfo> m_Fields;
    serialization::StructLayout m_Layout;
};

// An empty type.
Ref<Object> Constructor_Type(DeserializationContext* context);

void InitType_Type();
void ShutdownType_Type();

} // namespace qf::reflect
