// Placed instances and their reflected type.
#include "qf/prism/Instance.h"

#include "qf/prism/Geometry.h"
#include "qf/prism/MaterialInstance.h"
#include "qf/prism/PrismFields.h"
#include "qf/reflect/StaticTypeRegisterNode.h"
#include "qf/reflect/StaticTypeSlot.h"

namespace qf::prism {

namespace {

// Describes a placed instance to reflection and gives typed access to the objects it refers to.
// The builder lists the stored fields by their offset in a probe object, and the slot and register
// node below tie it to the init and shutdown functions. Primitive and material instance are stored
// as plain object references, so their class is checked when a getter is called and not when they
// are read.
reflect::Type* MakeInstanceType()
{
    using namespace serialization;
    auto* type = new reflect::Type("Instance", IAsset::GetStaticType(), &Constructor_Instance);
    type->AddRef();
    const Instance probe;
    const reflect::Type* matrix = reflect::TypeOf<Vectormath::Aos::Matrix4>::GetStaticType();
    type->AddField(
        reflect::FieldInfo("m_Transform", "transform", matrix, internal::OffsetOf(probe, &Instance::m_Transform), matrix));
    internal::AddStoredField<Ref<reflect::Object>>(*type, "m_Primitive", "primitive", TYPE_OBJECT,
                                                   internal::OffsetOf(probe, &Instance::m_Primitive));
    internal::AddStoredField<Ref<reflect::Object>>(*type, "m_MaterialInstance", "material_instance", TYPE_OBJECT,
                                                   internal::OffsetOf(probe, &Instance::m_MaterialInstance));
    internal::AddStoredField<CString>(*type, "m_Name", "name", TYPE_CSTRING, internal::OffsetOf(probe, &Instance::m_Name));
    internal::AddStoredField<CString>(*type, "m_GeometryName", "geometry_name", TYPE_CSTRING,
                                      internal::OffsetOf(probe, &Instance::m_GeometryName));
    return type;
}

constinit reflect::internal::StaticTypeSlot s_InstanceType(&MakeInstanceType);
const reflect::StaticTypeRegisterNode s_StaticTypeRegisterNode_Instance(&InitType_Instance, &ShutdownType_Instance);

} // namespace

// Identity leaves the primitive where the model has it until a transform is set.
Instance::Instance() : m_Transform(Vectormath::Aos::Matrix4::identity()) {}

Instance::~Instance() = default;

const reflect::Type* Instance::GetType() const
{
    return GetStaticType();
}

const reflect::Type* Instance::GetStaticType()
{
    return s_InstanceType.Get();
}

Primitive* Instance::GetPrimitive() const
{
    // Null means either that nothing is referenced or that the object is of another class. The
    // pointer is not counted for the caller: it stays valid while something, such as m_Primitive,
    // holds the object.
    return dynamic_cast<Primitive*>(m_Primitive.get());
}

MaterialInstance* Instance::GetMaterialInstance() const
{
    return dynamic_cast<MaterialInstance*>(m_MaterialInstance.get());
}

Ref<reflect::Object> Constructor_Instance(reflect::DeserializationContext*)
{
    return Ref<reflect::Object>(new Instance());
}

void InitType_Instance()
{
    s_InstanceType.Init();
}

void ShutdownType_Instance()
{
    s_InstanceType.Shutdown();
}

} // namespace qf::prism
