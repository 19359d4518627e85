// Materials: the render-state defaults, the uniform data block laid out by
// the shader, whose sampler slots hold counted texture references, and the
// reflected type.
#include "qf/prism/Material.h"

#include "qf/prism/MaterialInstance.h"
#include "qf/prism/PrismFields.h"
#include "qf/prism/Shader.h"
#include "qf/reflect/StaticTypeRegisterNode.h"
#include "qf/reflect/StaticTypeSlot.h"

#include <cstring>

namespace qf {
namespace prism {

namespace {

// Keeps a material's uniform values in one raw byte block and manages the texture references
// stored inside it. The shader decides the block's size and where each uniform lies; GetUniform
// turns a name into an index, and SetTexture and GetTexture turn that index into a slot. Sampler
// slots hold plain pointers whose counts are kept by hand, so whoever drops or copies a block must
// release or count them. Only the layer is a stored field, so a material made by the factory has
// neither shader nor block.
reflect::Type* MakeMaterialType()
{
    auto* type = new reflect::Type("Material", IAsset::GetStaticType(), &Constructor_Material);
    type->AddRef();
    type->SetSerializationName("Material");
    const Material probe;
    internal::AddStoredField<int>(*type, "m_Layer", "layer", serialization::TYPE_INT32,
                                  internal::OffsetOf(probe, &Material::m_Layer));
    return type;
}

// constinit has the slot initialised before any dynamic initialisation runs, so it is ready when
// the register nodes are constructed.
constinit reflect::internal::StaticTypeSlot s_MaterialType(&MakeMaterialType);
// The material module links its instances' type before its own.
const reflect::StaticTypeRegisterNode s_StaticTypeRegisterNode_MaterialInstance(&InitType_MaterialInstance,
                                                                                &ShutdownType_MaterialInstance);
// Objects at namespace scope are constructed in the order they are defined in a source file, so
// this node has to stay below the one above.
const reflect::StaticTypeRegisterNode s_StaticTypeRegisterNode_Material(&InitType_Material, &ShutdownType_Material);

RefCounted* LoadReference(const uint8_t* slot)
{
    RefCounted* value = nullptr;
    // Copied bytewise because the block is a plain byte array: a slot's offset need not suit the
    // alignment of a pointer.
    std::memcpy(&value, slot, sizeof value);
    return value;
}

} // namespace

RenderStates::RenderStates()
    : m_CullMode(1),
      m_WindingMode(0),
      m_WriteMask(31),
      m_StencilReadMask(-1),
      m_StencilWriteMask(-1),
      m_StencilReference(0),
      m_DestinationBlend(0),
      m_DestinationAlphaBlend(0),
      m_SourceBlend(1),
      m_SourceAlphaBlend(1),
      m_DepthTest(true),
      m_AlphaReference(0.5f),
      m_DepthBias(0),
      m_Flags(0)
{
}

Ref<Material> LightmapMaterials::s_Material;
Ref<Material> LightmapMaterials::s_ScaledMaterial;
Ref<Material> LightmapMaterials::s_DebugMaterial_DiffuseOnly;
Ref<Material> LightmapMaterials::s_DebugMaterial_LightMapOnly;
Ref<Material> LightmapMaterials::s_MaterialOverlay;
Ref<Material> LightmapMaterials::s_MaterialOverlayNoLightmap;
Ref<Material> LightmapMaterials::s_MaterialNoLightmap;
Ref<Material> LightmapMaterials::s_ScaledMaterialOverlay;
std::unordered_map<uint32_t, Ref<Material>> LightmapMaterials::s_Named;

Material::Material() = default;

Material::Material(Shader* shader) : m_Shader(shader)
{
    // The trailing parentheses zero the block. SetTexture relies on this, since it releases
    // whatever non-null pointer it finds in a slot.
    if (shader && shader->GetUniformDataSize() > 0)
        m_Data.reset(new uint8_t[size_t(shader->GetUniformDataSize())]());
}

Material::~Material()
{
    // Freeing the byte array would not release the pointers in it. The members are still alive in
    // the destructor's body, so the shader can still tell where the slots are.
    if (m_Shader && m_Data)
        ReleaseSamplers(*m_Shader, int(m_Shader->GetUniformDeclarations().size()), m_Data.get(),
                        m_Shader->GetUniformDataSize());
}

const reflect::Type* Material::GetType() const
{
    return GetStaticType();
}

const reflect::Type* Material::GetStaticType()
{
    return s_MaterialType.Get();
}

Material::UniformHandle Material::GetUniform(const char* name) const
{
    int index = -1;
    if (m_Shader)
        m_Shader->FindUniform(name, index);
    // A handle is returned even when the look-up fails; callers tell by the index of -1.
    return {const_cast<Material*>(this), index};
}

bool Material::IsSampler(const UniformDeclaration& declaration)
{
    return declaration.m_Type == ShaderType::Sampler2D || declaration.m_Type == ShaderType::SamplerCube;
}

void Material::ReleaseSamplers(const Shader& shader, int count, uint8_t* data, int32_t size)
{
    const auto& declarations = shader.GetUniformDeclarations();
    for (int i = 0; i < count && size_t(i) < declarations.size(); ++i) {
        const UniformDeclaration& declaration = declarations[size_t(i)];
        // The whole pointer must fit: with 8-byte pointers, offset 16 is accepted in a block of 24
        // bytes and skipped in one of 20.
        if (!IsSampler(declaration) || declaration.m_DataOffset < 0 ||
            size_t(declaration.m_DataOffset) + sizeof(RefCounted*) > size_t(size))
            continue;
        uint8_t* slot = data + declaration.m_DataOffset;
        RefCounted* texture = LoadReference(slot);
        // Cleared before the release, so the slot never points to a destroyed texture and a second
        // call finds nothing to release.
        std::memset(slot, 0, sizeof texture);
        if (texture)
            texture->Release();
    }
}

uint8_t* Material::SamplerSlot(int index) const
{
    if (!m_Shader || !m_Data || index < 0 || size_t(index) >= m_Shader->GetUniformDeclarations().size())
        return nullptr;
    const UniformDeclaration& declaration = m_Shader->GetUniformDeclarations()[size_t(index)];
    if (!IsSampler(declaration) || declaration.m_DataOffset < 0 ||
        size_t(declaration.m_DataOffset) + sizeof(RefCounted*) > size_t(m_Shader->GetUniformDataSize()))
        return nullptr;
    return m_Data.get() + declaration.m_DataOffset;
}

bool Material::SetTexture(int index, RefCounted* texture)
{
    uint8_t* slot = SamplerSlot(index);
    if (!slot)
        return false;
    // Counting the new texture before releasing the old one keeps it alive when both are the same
    // object and the slot holds the last reference.
    if (texture)
        texture->AddRef();
    RefCounted* old = LoadReference(slot);
    std::memcpy(slot, &texture, sizeof texture);
    if (old)
        old->Release();
    return true;
}

RefCounted* Material::GetTexture(int index) const
{
    const uint8_t* slot = SamplerSlot(index);
    return slot ? LoadReference(slot) : nullptr;
}

Ref<reflect::Object> Constructor_Material(reflect::DeserializationContext*)
{
    return Ref<reflect::Object>(new Material());
}

void InitType_Material()
{
    s_MaterialType.Init();
}

void ShutdownType_Material()
{
    s_MaterialType.Shutdown();
}

} // namespace prism
} // namespace qf
