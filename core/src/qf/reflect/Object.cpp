// The root of the reflected classes and its static type.
#include "qf/reflect/Object.h"

#include "qf/reflect/StaticTypeRegisterNode.h"
#include "qf/reflect/StaticTypeSlot.h"
#include "qf/reflect/Type.h"

namespace qf::reflect {

namespace {

// Gives reflected classes their root: a default GetType, an empty OnDeserialized hook and the type
// "Object", which a slot makes on first use or through InitType_Object.
Type* MakeObjectType()
{
    // The null base ends the walks up a base chain, and the null constructor makes Create return
    // null.
    Type* type = new Type("Object", nullptr, nullptr);
    type->AddRef();
    return type;
}

constinit internal::StaticTypeSlot s_ObjectType(&MakeObjectType);
const StaticTypeRegisterNode s_ObjectNode(&InitType_Object, &ShutdownType_Object);

} // namespace

Object::~Object() = default;

const Type* Object::GetType() const
{
    return GetStaticType();
}

void Object::OnDeserialized(const DeserializationContext&, const serialization::Object&)
{
}

const Type* Object::GetStaticType()
{
    return s_ObjectType.Get();
}

void InitType_Object()
{
    s_ObjectType.Init();
}

void ShutdownType_Object()
{
    s_ObjectType.Shutdown();
}

} // namespace qf::reflect
