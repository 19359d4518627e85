// The registry's maps, the engine's own static types and their init and
// shutdown list, the built-in value types, and the struct layouts that types
// build from their fields.
#include "qf/reflect/TypeRegistry.h"

#include "ReflectTestSupport.h"
#include "qf/reflect/Enum.h"
#include "qf/reflect/StaticTypeRegisterNode.h"
#include "qf/reflect/Value.h"

#include <gtest/gtest.h>

#include <set>

namespace qf::reflect::test {
namespace {

using serialization::FieldType;
using serialization::StructLayout;

TEST(TypeRegistry, TypesAreFoundByNameAndSerializationNameUntilUnregistered)
{
    TypeRegistry& registry = TypeRegistry::GetInstance();
    TypeScope scope;
    Type* renamed = scope.Make("Renamed", nullptr, nullptr);
    renamed->SetSerializationName("StoredName");
    // The native offset 8 given here is what the built layout must carry further down.
    renamed->AddField(FieldInfo("m_A", "a", FieldType(serialization::TYPE_INT32, 0), 8, TypeOf<int>::GetStaticType()));
    // AddField only appends to the field list; the layout stays empty until something sets it.
    EXPECT_TRUE(renamed->GetStructLayout().GetFields().empty());
    registry.RegisterType(renamed);
    EXPECT_EQ(registry.GetTypeByName("Renamed"), renamed);
    EXPECT_EQ(registry.GetTypeBySerializationName("StoredName"), renamed);
    // The two names live in separate maps. The serialization name was changed before registering,
    // so "Renamed" was never entered as a stored name.
    EXPECT_EQ(registry.GetTypeBySerializationName("Renamed"), nullptr);
    // A null name is answered with null before any key is built from it.
    EXPECT_EQ(registry.GetTypeBySerializationName(nullptr), nullptr);
    // Registering builds the layout.
    ASSERT_EQ(renamed->GetStructLayout().GetFields().size(), 1u);
    EXPECT_EQ(renamed->GetStructLayout().GetFields()[0].m_NativeOffset, 8u);

    // A newer type under the same names replaces it; unregistering the older
    // one then leaves the newer one in place.
    Type* newer = scope.Make("Renamed", nullptr, nullptr);
    newer->SetSerializationName("StoredName");
    registry.RegisterType(newer);
    // Both entries already point at the newer type, so the pointer comparison in EraseIfSame finds
    // a mismatch and removes nothing.
    registry.UnregisterType(renamed);
    EXPECT_EQ(registry.GetTypeByName("Renamed"), newer);
    EXPECT_EQ(registry.GetTypeBySerializationName("StoredName"), newer);
    registry.UnregisterType(newer);
    EXPECT_EQ(registry.GetTypeByName("Renamed"), nullptr);
    EXPECT_EQ(registry.GetTypeBySerializationName("StoredName"), nullptr);

    // Enumerations have a map of their own, keyed by name only. A number without an entry, such as
    // 5 here, has no string and gives null.
    Ref<Enum> mode(new Enum("RegistryMode"));
    mode->AddValue("On", 4);
    EXPECT_STREQ(mode->GetValueAsString(4), "On");
    EXPECT_EQ(mode->GetValueAsString(5), nullptr);
    registry.RegisterEnum(mode.get());
    EXPECT_EQ(registry.GetEnumByName("RegistryMode"), mode.get());
    registry.UnregisterEnum(mode.get());
    EXPECT_EQ(registry.GetEnumByName("RegistryMode"), nullptr);
}

// Runs the static types through a full cycle: made on first use, shut down, then made again.
// InitAll has to follow ShutdownAll, both for the checks after it and so that later tests in the
// process find the engine types registered.
TEST(TypeRegistry, EngineTypesAreMadeOnFirstUseAndReleasedByTheirShutdownFunctions)
{
    TypeRegistry& registry = TypeRegistry::GetInstance();
    const Type* object = Object::GetStaticType();
    const Type* type = Type::GetStaticType();
    const Type* enumeration = Enum::GetStaticType();
    const Type* value = Value::GetStaticType();
    EXPECT_EQ(object->GetName(), "Object");
    EXPECT_EQ(object->GetBase(), nullptr);
    EXPECT_EQ(value->GetName(), "Value");
    EXPECT_EQ(value->GetBase(), nullptr);
    EXPECT_EQ(type->GetBase(), object);
    EXPECT_EQ(enumeration->GetBase(), object);
    EXPECT_EQ(registry.GetTypeBySerializationName("Type"), type);
    // Neither type can be instantiated, so Create returns a null reference instead of an object.
    // Value has no constructor at all.
    EXPECT_FALSE(object->Create(nullptr));
    EXPECT_FALSE(value->Create(nullptr));

    // The constructor of "Type" makes an empty type, hence the empty name below; it is not a copy
    // of the type it was created from.
    Ref<Object> madeType = type->Create(nullptr);
    ASSERT_TRUE(madeType);
    EXPECT_EQ(madeType->GetType(), type);
    EXPECT_TRUE(static_cast<Type*>(madeType.get())->GetName().empty());
    Ref<Object> madeEnum = enumeration->Create(nullptr);
    ASSERT_TRUE(madeEnum);
    EXPECT_EQ(madeEnum->GetType(), enumeration);

    // The four engine types are on the list of init and shutdown functions.
    std::set<StaticTypeRegisterNode::Function> inits;
    // The list is walked by hand and its functions are collected in a set, so the check depends
    // neither on the order of the nodes nor on other types that are on the list too.
    for (const StaticTypeRegisterNode* node = StaticTypeRegisterNode::GetHead(); node; node = node->GetNext())
        inits.insert(node->GetInitFunction());
    for (StaticTypeRegisterNode::Function init : {&InitType_Object, &InitType_Value, &InitType_Type, &InitType_Enum})
        EXPECT_EQ(inits.count(init), 1u);

    // The type pointers fetched at the top are not used from here on, as shutting down releases
    // the types behind them. The checks below ask GetStaticType again.
    StaticTypeRegisterNode::ShutdownAll();
    EXPECT_EQ(registry.GetTypeByName("Object"), nullptr);
    EXPECT_EQ(registry.GetTypeByName("Enum"), nullptr);
    StaticTypeRegisterNode::InitAll();
    ASSERT_NE(registry.GetTypeByName("Enum"), nullptr);
    EXPECT_EQ(registry.GetTypeByName("Enum"), Enum::GetStaticType());
    EXPECT_EQ(Enum::GetStaticType()->GetBase(), Object::GetStaticType());
    // The object was made before the shutdown, yet it must report the type that is current now, so
    // an object's type cannot be a pointer remembered from its creation.
    EXPECT_EQ(madeEnum->GetType(), Enum::GetStaticType());
}

TEST(TypeRegistry, BuiltInTypesAreDistinctAndKnowHowTheirValuesAreCopied)
{
    struct Case {
        const Type* type;
        bool plainCopy;
    };
    using namespace Vectormath::Aos;
    // One entry for each built-in type. The plain-copy ones hold only numbers or flags; strings,
    // bulk items and references manage something beyond their own bytes, so copying them raw would
    // be wrong.
    const Case cases[] = {
        {TypeOf<int>::GetStaticType(), true},
        {TypeOf<float>::GetStaticType(), true},
        {TypeOf<bool>::GetStaticType(), true},
        {TypeOf<Vector2>::GetStaticType(), true},
        {TypeOf<Vector3>::GetStaticType(), true},
        {TypeOf<Vector4>::GetStaticType(), true},
        {TypeOf<Point3>::GetStaticType(), true},
        {TypeOf<Quat>::GetStaticType(), true},
        {TypeOf<Matrix4>::GetStaticType(), true},
        {TypeOf<math::AABB>::GetStaticType(), true},
        {TypeOf<CString>::GetStaticType(), false},
        {TypeOf<String>::GetStaticType(), false},
        {TypeOf<serialization::BulkItem>::GetStaticType(), false},
        {TypeOf<Ref<Object>>::GetStaticType(), false},
        {TypeOf<ObjectRefVector>::GetStaticType(), false},
    };
    std::set<const Type*> seen;
    for (const Case& c : cases) {
        ASSERT_NE(c.type, nullptr);
        SCOPED_TRACE(c.type->GetName());
        // The insertion fails if an earlier case had the same pointer, which is how two value
        // types sharing one Type would show up.
        EXPECT_TRUE(seen.insert(c.type).second);
        EXPECT_EQ(c.type->IsPlainCopy(), c.plainCopy);
        // Their names are stored nowhere.
        EXPECT_EQ(TypeRegistry::GetInstance().GetTypeBySerializationName(c.type->GetName().c_str()), nullptr);
    }
    // A second call must return the same pointer, because types are compared by identity.
    EXPECT_EQ(TypeOf<int>::GetStaticType(), cases[0].type);
    EXPECT_EQ(TypeOf<Matrix4>::GetStaticType()->GetSize(), int(sizeof(Matrix4)));
}

// Builds a layout from a three-level chain, Base, Middle and Leaf, and compares it entry by entry.
// The types are not registered; CreateStructLayout needs only the fields and base pointers.
TEST(Type, LayoutHasBaseFieldsFirstLeavesReferencesOutAndNumbersEnumLayouts)
{
    TypeScope scope;
    Ref<Enum> first(new Enum("First"));
    first->AddValue("A", 0);
    Ref<Enum> second(new Enum("Second"));
    second->AddValue("B", 7);
    const FieldType int32(serialization::TYPE_INT32, 0);

    // An embedded structure with an enum of its own, inside a derived type
    // with another enum after it.
    Type* inner = scope.Make("Inner", nullptr, nullptr);
    // Offset 4 is relative to Inner. Embedded at 32 in Leaf, the field must come out at 32 + 4 =
    // 36.
    inner->AddField(FieldInfo("m_Kind", "kind", first.get(), 4, TypeOf<int>::GetStaticType()));
    // This reference and the list in Leaf have to vanish from the layout without disturbing the
    // entries around them.
    inner->AddField(FieldInfo("m_Ref", "ref", FieldType(serialization::TYPE_OBJECT, 0), 8,
                              TypeOf<Ref<Object>>::GetStaticType()));
    Type* base = scope.Make("Base", nullptr, nullptr);
    base->AddField(FieldInfo("m_Id", "id", int32, 16, TypeOf<int>::GetStaticType()));
    Type* middle = scope.Make("Middle", base, nullptr);
    middle->AddField(FieldInfo("m_Name", "name", FieldType(serialization::TYPE_CSTRING, 0), 24,
                               TypeOf<CString>::GetStaticType()));
    Type* derived = scope.Make("Leaf", middle, nullptr);
    derived->AddField(FieldInfo("m_Inner", "inner", inner, 32, nullptr));
    derived->AddField(FieldInfo("m_Other", "other", second.get(), 64, TypeOf<int>::GetStaticType()));
    derived->AddField(FieldInfo("m_List", "list", FieldType(serialization::TYPE_OBJECT, 0), 72,
                                TypeOf<ObjectRefVector>::GetStaticType()));

    const StructLayout layout = derived->CreateStructLayout();
    struct Expected {
        const char* name;
        FieldType type;
        unsigned offset;
        int enumIndex;
    };
    // Six fields are declared along the chain, counting the embedded structure as one, plus those
    // inside it, but only four entries remain. Middle's string field is left out just like the
    // object references. The parameter 1 of "inner" agrees with the single field of Inner that is
    // left, "kind", which follows it directly.
    const Expected expected[] = {
        {"id", int32, 16, -1},
        {"inner", FieldType(serialization::TYPE_STRUCT, 1), 32, -1},
        {"kind", FieldType(serialization::TYPE_ENUM, 0), 36, 0},
        {"other", FieldType(serialization::TYPE_ENUM, 0), 64, 1},
    };
    // Must stop the test on a mismatch, since the loop indexes the layout by the expected count.
    ASSERT_EQ(layout.GetFields().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        const StructLayout::Field& field = layout.GetFields()[i];
        EXPECT_EQ(field.m_Name, expected[i].name);
        EXPECT_EQ(field.m_Type.m_Type, expected[i].type.m_Type);
        EXPECT_EQ(field.m_Type.m_Parameter, expected[i].type.m_Parameter);
        EXPECT_EQ(field.m_NativeOffset, expected[i].offset);
        EXPECT_EQ(field.m_EnumLayoutIndex, expected[i].enumIndex);
    }
    // Inner's enum is met first and takes index 0, so the one declared in Leaf moves to 1. Finding
    // "B" as 7 there shows that the index and the stored layout agree.
    ASSERT_EQ(layout.GetEnumLayouts().size(), 2u);
    EXPECT_EQ(layout.GetEnumLayouts()[1].GetValue("B"), 7);
}

} // namespace
} // namespace qf::reflect::test
