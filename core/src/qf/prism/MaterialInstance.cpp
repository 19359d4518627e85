// Material instances: their copy of the material's mutable uniforms, the
// named deserializers, and the reflected type.
#include "qf/prism/MaterialInstance.h"

#include "qf/prism/Material.h"
#include "qf/prism/Shader.h"
#include "qf/reflect/StaticTypeSlot.h"
#include "qf/reflect/Type.h"
#include "qf/serialization/Object.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace qf::prism {

namespace {

// 32-bit FNV-1 over the bytes as signed characters.
struct MaterialNameHash {
    // Sign extension makes bytes from 0x80 up change the high bits too: 0xE9 is mixed in as
    // 0xFFFFFFE9. Plain ASCII names hash as in ordinary FNV-1.
    size_t operator()(const std::string& name) const
    {
        uint32_t hash = 2166136261u;
        for (char c : name)
            hash = (hash * 16777619u) ^ uint32_t(int32_t(static_cast<signed char>(c)));
        return hash;
    }
};

using DeserializerMap = std::unordered_map<std::string, MaterialInstanceDeserializerFunction, MaterialNameHash>;

// Built on the first call, so registering from another file's static initialiser works whatever
// the initialisation order.
DeserializerMap& Deserializers()
{
    static DeserializerMap s_Map = [] {
        DeserializerMap map;
        map.max_load_factor(1.0f);
        return map;
    }();
    return s_Map;
}

reflect::Type* MakeMaterialInstanceType()
{
    auto* type = new reflect::Type("MaterialInstance", reflect::Object::GetStaticType(), &Constructor_MaterialInstance);
    type->AddRef();
    // No fields are described here: what a stored instance contains is left to the function
    // registered for its material.
    type->SetDeserializer(&MaterialInstanceDeserializer);
    return type;
}

constinit reflect::internal::StaticTypeSlot s_MaterialInstanceType(&MakeMaterialInstanceType);

} // namespace

MaterialInstance::MaterialInstance() = default;

MaterialInstance::MaterialInstance(Material* material) : m_Material(material)
{
    const Shader* shader = material ? material->GetShader() : nullptr;
    // The material stays referenced even when there is nothing to copy; the data pointer is then
    // null and OwnsData is false.
    if (!shader || !material->GetData() || shader->GetMutableDataSize() <= 0)
        return;
    const size_t size = size_t(shader->GetMutableDataSize());
    m_Data = new uint8_t[size];
    // The mutable uniforms lie at the front of the material's block, so one copy from its start
    // takes them all and keeps their offsets valid.
    std::memcpy(m_Data, material->GetData(), size);
    m_OwnsData = true;
    // The copy holds the textures as the material does: each is counted once more.
    const auto& declarations = shader->GetUniformDeclarations();
    for (int i = 0; i < shader->GetMutableCount() && size_t(i) < declarations.size(); ++i) {
        if (!Material::IsSampler(declarations[size_t(i)]))
            continue;
        // memcpy duplicated the pointer without counting it. Without this AddRef the material and
        // the copy would both release the same single reference.
        if (RefCounted* texture = material->GetTexture(i))
            texture->AddRef();
    }
}

MaterialInstance::~MaterialInstance()
{
    const Shader* shader = m_Material ? m_Material->GetShader() : nullptr;
    // Mirrors the loop in the constructor, with the same declarations and the same mutable count.
    // It has to come before the delete, as the slots are read from the data, and it needs the
    // shader, which m_Material keeps alive until this body ends.
    if (m_Data && !m_BorrowsData && shader)
        Material::ReleaseSamplers(*shader, shader->GetMutableCount(), m_Data, shader->GetMutableDataSize());
    if (m_OwnsData)
        delete[] m_Data;
    m_Data = nullptr;
}

const reflect::Type* MaterialInstance::GetType() const
{
    return GetStaticType();
}

const reflect::Type* MaterialInstance::GetStaticType()
{
    return s_MaterialInstanceType.Get();
}

void RegisterMaterialInstanceDeserializer(const char* material, MaterialInstanceDeserializerFunction function)
{
    // A null name or function is ignored silently; for a name already present the last
    // registration wins.
    if (material && function)
        Deserializers()[material] = function;
}

Ref<reflect::Object> MaterialInstanceDeserializer(reflect::DeserializationContext& context,
                                                  const serialization::Object& stored)
{
    CString name;
    stored.Read("material", &name);
    const DeserializerMap& map = Deserializers();
    const auto found = map.find(std::string(name.c_str(), name.size()));
    // An unknown material gives a null reference and not an empty instance, so callers must check
    // the result.
    return found != map.end() ? found->second(context, stored) : Ref<reflect::Object>();
}

Ref<reflect::Object> Constructor_MaterialInstance(reflect::DeserializationContext*)
{
    return Ref<reflect::Object>(new MaterialInstance());
}

void InitType_MaterialInstance()
{
    s_MaterialInstanceType.Init();
}

void ShutdownType_MaterialInstance()
{
    s_MaterialInstanceType.Shutdown();
}

} // namespace qf::prism
