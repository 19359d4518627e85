// Types and the struct layouts built from their fields.
#include "qf/reflect/Type.h"

#include "qf/reflect/Enum.h"
#include "qf/reflect/FieldKind.h"
#include "qf/reflect/StaticTypeRegisterNode.h"
#include "qf/reflect/StaticTypeSlot.h"

namespace qf::reflect {

using serialization::FieldType;
using serialization::StructLayout;

namespace {

// Describes a native class by its base, constructor and fields, and turns the fields into a struct
// layout. CreateStructLayout starts with an empty layout; AppendWithBases climbs to the root and
// calls AppendStructLayout on the way back, so base fields go in first. Type is itself reflected,
// with a static type held in a slot.
Type* MakeTypeType()
{
    Type* type = new Type("Type", Object::GetStaticType(), &Constructor_Type);
    type->AddRef();
    return type;
}

constinit internal::StaticTypeSlot s_TypeType(&MakeTypeType);
const StaticTypeRegisterNode s_TypeNode(&InitType_Type, &ShutdownType_Type);

void AppendWithBases(const Type* type, StructLayout& layout)
{
    if (const Type* base = type->GetBase())
        AppendWithBases(base, layout);
    type->AppendStructLayout(layout);
}

} // namespace

Type::Type()
    : m_Base(nullptr), m_Abstract(false), m_PlainCopy(false), m_Size(0), m_Deserializer(nullptr),
      m_Duplicator(nullptr), m_Constructor(nullptr)
{
}

// m_SerializationName is copied from m_Name, so m_Name has to be declared before it in the class.
Type::Type(const char* name, const Type* base, Constructor constructor)
    : m_Name(name ? name : ""), m_SerializationName(m_Name), m_Base(base), m_Abstract(false), m_PlainCopy(false),
      m_Size(0), m_Deserializer(nullptr), m_Duplicator(nullptr), m_Constructor(constructor)
{
}

const Type* Type::GetType() const
{
    return GetStaticType();
}

const Type* Type::GetStaticType()
{
    return s_TypeType.Get();
}

Ref<Object> Type::Create(DeserializationContext* context) const
{
    // The abstract flag wins over a constructor that is set, so callers must be ready for null.
    if (m_Abstract || !m_Constructor)
        return nullptr;
    return m_Constructor(context);
}

void Type::AppendStructLayout(StructLayout& layout) const
{
    for (const FieldInfo& field : m_Fields) {
        // A class holding just a reference list and a narrow string therefore adds nothing to the
        // layout.
        if (internal::GetFieldKind(field) != internal::FieldKind::Plain)
            continue;
        const char* name = field.m_SerializationName.c_str();
        if (field.m_Enum) {
            // Taken before AddEnumLayout below, so it is the index the new entry gets: with one
            // enum already added by a base, this gives 1.
            const int enumIndex = int(layout.GetEnumLayouts().size());
            layout.AddFieldInfoInternal(name, field.m_Offset, FieldType(serialization::TYPE_ENUM, 0), enumIndex);
            layout.AddEnumLayout(field.m_Enum->GetLayout());
        } else if (field.m_StructType) {
            // The structure's own layout, made now: its type may be registered
            // after this one, or never.
            layout.AddInlineStructInternal(name, field.m_Offset, field.m_StructType->CreateStructLayout());
        } else {
            layout.AddFieldInfoInternal(name, field.m_Offset, field.m_StoredType);
        }
    }
}

StructLayout Type::CreateStructLayout() const
{
    // Built anew on each call, so fields added later do not reach a layout already returned.
    StructLayout layout;
    AppendWithBases(this, layout);
    return layout;
}

Ref<Object> Constructor_Type(DeserializationContext*)
{
    return Ref<Object>(new Type());
}

void InitType_Type()
{
    s_TypeType.Init();
}

void ShutdownType_Type()
{
    s_TypeType.Shutdown();
}

} // namespace qf::reflect
