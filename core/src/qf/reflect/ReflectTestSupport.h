// Small reflected classes and helpers shared by the reflection tests: types
// are made and registered per test and unregistered when the test ends.
#pragma once

#include "qf/math/AABB.h"
#include "qf/reflect/Enum.h"
#include "qf/reflect/DeserializationContext.h"
#include "qf/reflect/Object.h"
#include "qf/reflect/Type.h"
#include "qf/reflect/TypeOf.h"
#include "qf/reflect/TypeRegistry.h"
#include "qf/serialization/BulkItem.h"
#include "vectormath/Vectormath.h"

#include <vector>

namespace qf::reflect::test {

// The offset of a member from the start of its object (the address that the
// reflection fills), measured on a probe object.
template <class T, class M>
unsigned OffsetOf(M T::*member)
{
    T probe;
    return unsigned(reinterpret_cast<const char*>(&(probe.*member)) - reinterpret_cast<const char*>(&probe));
}

template <class T>
Ref<Object> Construct(DeserializationContext*)
{
    return Ref<Object>(new T());
}

// The number of test objects alive, to see that failed graphs are released.
inline int& LiveTestObjects()
{
    static int s_Count = 0;
    return s_Count;
}

// Every reflected test class reports the type its test made for it.
template <class Self>
class TestObject : public Object {
public:
    TestObject() { ++LiveTestObjects(); }
    ~TestObject() override { --LiveTestObjects(); }

    static inline const Type* s_Type = nullptr;
    const Type* GetType() const override { return s_Type; }
};

class Plain : public TestObject<Plain> {
public:
    int m_Count = -1;
    float m_Scale = -1.0f;
    bool m_On = false;
    int m_Mode = -1;
    CString m_Name = "unset";
    String m_Label = L"unset";
    Vectormath::Aos::Vector3 m_Raw;
    math::AABB m_Bounds;
    Vectormath::Aos::Quat m_Turn;
    Vectormath::Aos::Matrix4 m_Frame;
    serialization::BulkItem m_Blob;
};

class Link : public TestObject<Link> {
public:
    int m_Value = 0;
    Ref<Object> m_Next;
    int m_Notified = 0;
    void* m_UserData = nullptr;

    void OnDeserialized(const DeserializationContext& context, const serialization::Object&) override
    {
        ++m_Notified;
        m_UserData = context.GetUserData();
    }
};

// Its own type, with Link's as base.
class Derived : public Link {
public:
    static inline const Type* s_DerivedType = nullptr;
    const Type* GetType() const override { return s_DerivedType; }
    int m_Extra = 0;
};

class Group : public TestObject<Group> {
public:
    ObjectRefVector m_Items;
    CString m_Tag;
};

// A native structure embedded in a reflected object, holding a reference.
struct Slot {
    int m_Weight = -1;
    Ref<Object> m_Target;
    CString m_Label = "unset";
};

class Holder : public TestObject<Holder> {
public:
    int m_Id = 0;
    Slot m_Slot;
};

// Owns the types a test makes; registered ones are unregistered at the end.
class TypeScope {
public:
    TypeScope() = default;
    TypeScope(const TypeScope&) = delete;
    TypeScope& operator=(const TypeScope&) = delete;
    ~TypeScope()
    {
        for (const Ref<Type>& type : m_Registered)
            TypeRegistry::GetInstance().UnregisterType(type.get());
    }

    Type* Make(const char* name, const Type* base, Type::Constructor constructor)
    {
        m_Owned.emplace_back(new Type(name, base, constructor));
        return m_Owned.back().get();
    }
    // After the fields are added: registering builds the layout.
    Type* Register(Type* type)
    {
        m_Registered.emplace_back(type);
        TypeRegistry::GetInstance().RegisterType(type);
        return type;
    }

private:
    std::vector<Ref<Type>> m_Owned;
    std::vector<Ref<Type>> m_Registered;
};

// The enumeration of Plain::m_Mode: numbered unlike any stored order.
inline const Enum* GetModeEnum()
{
    static const Ref<Enum> s_Mode = [] {
        Ref<Enum> mode(new Enum("Mode"));
        mode->AddValue("High", 0);
        mode->AddValue("Low", 1);
        mode->AddValue("Mid", 2);
        return mode;
    }();
    return s_Mode.get();
}

// Makes and registers Plain, Link, Derived, Group and Holder (Slot is only
// embedded, so it stays unregistered), read from these stored fields:
//   Plain    count scale on mode name label raw(12 bytes) bounds turn frame blob
//   Link     value next              Derived  Link's, then extra
//   Group    items tag               Holder   id slot{weight target label}
inline void MakeTestTypes(TypeScope& scope)
{
    using serialization::FieldType;
    using namespace serialization;
    using namespace Vectormath::Aos;

    Type* plain = scope.Make("Plain", Object::GetStaticType(), &Construct<Plain>);
    plain->AddField(FieldInfo("m_Count", "count", FieldType(TYPE_INT32, 0), OffsetOf(&Plain::m_Count),
                              TypeOf<int>::GetStaticType()));
    plain->AddField(FieldInfo("m_Scale", "scale", FieldType(TYPE_FLOAT, 0), OffsetOf(&Plain::m_Scale),
                              TypeOf<float>::GetStaticType()));
    plain->AddField(FieldInfo("m_On", "on", FieldType(TYPE_BOOL, 0), OffsetOf(&Plain::m_On),
                              TypeOf<bool>::GetStaticType()));
    plain->AddField(FieldInfo("m_Mode", "mode", GetModeEnum(), OffsetOf(&Plain::m_Mode), TypeOf<int>::GetStaticType()));
    plain->AddField(FieldInfo("m_Name", "name", FieldType(TYPE_CSTRING, 0), OffsetOf(&Plain::m_Name),
                              TypeOf<CString>::GetStaticType()));
    plain->AddField(FieldInfo("m_Label", "label", FieldType(TYPE_STRING, 0), OffsetOf(&Plain::m_Label),
                              TypeOf<String>::GetStaticType()));
    plain->AddField(FieldInfo("m_Raw", "raw", FieldType(TYPE_BYTES, 12), OffsetOf(&Plain::m_Raw),
                              TypeOf<Vector3>::GetStaticType()));
    plain->AddField(FieldInfo("m_Bounds", "bounds", TypeOf<math::AABB>::GetStaticType(), OffsetOf(&Plain::m_Bounds),
                              TypeOf<math::AABB>::GetStaticType()));
    plain->AddField(FieldInfo("m_Turn", "turn", TypeOf<Quat>::GetStaticType(), OffsetOf(&Plain::m_Turn),
                              TypeOf<Quat>::GetStaticType()));
    plain->AddField(FieldInfo("m_Frame", "frame", TypeOf<Matrix4>::GetStaticType(), OffsetOf(&Plain::m_Frame),
                              TypeOf<Matrix4>::GetStaticType()));
    plain->AddField(FieldInfo("m_Blob", "blob", FieldType(TYPE_BULK, 0), OffsetOf(&Plain::m_Blob),
                              TypeOf<BulkItem>::GetStaticType()));
    Plain::s_Type = scope.Register(plain);

    Type* link = scope.Make("Link", Object::GetStaticType(), &Construct<Link>);
    link->AddField(FieldInfo("m_Value", "value", FieldType(TYPE_INT32, 0), OffsetOf(&Link::m_Value),
                             TypeOf<int>::GetStaticType()));
    link->AddField(FieldInfo("m_Next", "next", FieldType(TYPE_OBJECT, 0), OffsetOf(&Link::m_Next),
                             TypeOf<Ref<Object>>::GetStaticType()));
    Link::s_Type = scope.Register(link);

    Type* derived = scope.Make("Derived", link, &Construct<Derived>);
    derived->AddField(FieldInfo("m_Extra", "extra", FieldType(TYPE_INT32, 0), OffsetOf(&Derived::m_Extra),
                                TypeOf<int>::GetStaticType()));
    Derived::s_DerivedType = scope.Register(derived);

    Type* group = scope.Make("Group", Object::GetStaticType(), &Construct<Group>);
    group->AddField(FieldInfo("m_Items", "items", FieldType(TYPE_OBJECT, 0), OffsetOf(&Group::m_Items),
                              TypeOf<ObjectRefVector>::GetStaticType()));
    group->AddField(FieldInfo("m_Tag", "tag", FieldType(TYPE_CSTRING, 0), OffsetOf(&Group::m_Tag),
                              TypeOf<CString>::GetStaticType()));
    Group::s_Type = scope.Register(group);

    Type* slot = scope.Make("Slot", nullptr, nullptr);
    slot->AddField(FieldInfo("m_Weight", "weight", FieldType(TYPE_INT32, 0), OffsetOf(&Slot::m_Weight),
                             TypeOf<int>::GetStaticType()));
    slot->AddField(FieldInfo("m_Target", "target", FieldType(TYPE_OBJECT, 0), OffsetOf(&Slot::m_Target),
                             TypeOf<Ref<Object>>::GetStaticType()));
    slot->AddField(FieldInfo("m_Label", "label", FieldType(TYPE_CSTRING, 0), OffsetOf(&Slot::m_Label),
                             TypeOf<CString>::GetStaticType()));

    Type* holder = scope.Make("Holder", Object::GetStaticType(), &Construct<Holder>);
    holder->AddField(FieldInfo("m_Id", "id", FieldType(TYPE_INT32, 0), OffsetOf(&Holder::m_Id),
                               TypeOf<int>::GetStaticType()));
    holder->AddField(FieldInfo("m_Slot", "slot", slot, OffsetOf(&Holder::m_Slot), nullptr));
    Holder::s_Type = scope.Register(holder);
}

} // namespace qf::reflect::test
