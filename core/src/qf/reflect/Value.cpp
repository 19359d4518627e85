// The static type of plain native data passed by pointer.
#include "qf/reflect/Value.h"

#include "qf/reflect/StaticTypeRegisterNode.h"
#include "qf/reflect/StaticTypeSlot.h"
#include "qf/reflect/Type.h"

namespace qf::reflect {

namespace {

Type* MakeValueType()
{
    Type* type = new Type("Value", nullptr, nullptr);
    type->AddRef();
    return type;
}

constinit internal::StaticTypeSlot s_ValueType(&MakeValueType);
const StaticTypeRegisterNode s_ValueNode(&InitType_Value, &ShutdownType_Value);

} // namespace

const Type* Value::GetStaticType()
{
    return s_ValueType.Get();
}

void InitType_Value()
{
    s_ValueType.Init();
}

void ShutdownType_Value()
{
    s_ValueType.Shutdown();
}

} // namespace qf::reflect
