// Reflected enumerations and their static type.
#include "qf/reflect/Enum.h"

#include "qf/reflect/StaticTypeRegisterNode.h"
#include "qf/reflect/StaticTypeSlot.h"
#include "qf/reflect/Type.h"

namespace qf::reflect {

namespace {

// Pairs an enumeration's name with its value layout and gives the class a static type, which the
// slot makes on the first Get or through InitType_Enum and drops in ShutdownType_Enum.
Type* MakeEnumType()
{
    Type* type = new Type("Enum", Object::GetStaticType(), &Constructor_Enum);
    // This reference belongs to the slot, whose Shutdown releases it.
    type->AddRef();
    return type;
}

constinit internal::StaticTypeSlot s_EnumType(&MakeEnumType);
const StaticTypeRegisterNode s_EnumNode(&InitType_Enum, &ShutdownType_Enum);

} // namespace

// A null name becomes an empty one.
Enum::Enum(const char* name) : m_Name(name ? name : "")
{
}

const Type* Enum::GetType() const
{
    return GetStaticType();
}

const Type* Enum::GetStaticType()
{
    return s_EnumType.Get();
}

void Enum::AddValue(const char* name, int value)
{
    m_Layout.Add(name, value);
}

const char* Enum::GetValueAsString(int value) const
{
    return m_Layout.GetValueAsString(value);
}

Ref<Object> Constructor_Enum(DeserializationContext*)
{
    return Ref<Object>(new Enum());
}

void InitType_Enum()
{
    s_EnumType.Init();
}

void ShutdownType_Enum()
{
    s_EnumType.Shutdown();
}

} // namespace qf::reflect
