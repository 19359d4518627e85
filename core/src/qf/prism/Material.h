// A render framework material: a shader, the render states it is drawn with,
// and the uniform data block that holds the values of the shader's uniforms
// in the layout the shader gives. Appearances bind their textures to it.
#pragma once

#include "qf/RefCounted.h"
#include "qf/String.h"
#include "qf/prism/Asset.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>

namespace qf {
namespace prism {

class Shader;
struct UniformDeclaration;

// How a material is drawn. The defaults draw an opaque, back-face culled,
// depth-tested surface that writes colour and depth.
struct RenderStates {
    RenderStates();

    int32_t m_CullMode;          // CullMode: Back
    int32_t m_WindingMode;       // WindingMode: CW
    int32_t m_WriteMask;         // bits: red, green, blue, alpha, depth
    int32_t m_StencilReadMask;   // every bit
    int32_t m_StencilWriteMask;  // every bit
    int32_t m_StencilReference;
    int32_t m_DestinationBlend;       // BlendMode: Zero
    int32_t m_DestinationAlphaBlend;  // BlendMode: Zero
    int32_t m_SourceBlend;            // BlendMode: One
    int32_t m_SourceAlphaBlend;       // BlendMode: One
    bool m_DepthTest;
    float m_AlphaReference;
    int32_t m_DepthBias;
    uint32_t m_Flags;
};

class Material : public IAsset {
public:
    // The shader's uniform `index`, or -1 when it has none of that name.
    using UniformHandle = std::pair<Material*, int>;

    // No shader and no data block: the material the factory makes.
    Material();
    // A material of `shader` (counted) with a zeroed data block of the
    // shader's size (none when the shader has no uniforms).
    explicit Material(Shader* shader);
    // Releases the texture references held by the sampler uniforms.
    ~Material() override;

    const reflect::Type* GetType() const override;
    static const reflect::Type* GetStaticType();

    Shader* GetShader() const { return m_Shader.get(); }
    const uint8_t* GetData() const { return m_Data.get(); }

    // This material and the position of the uniform of that name in the
    // shader's sorted list (-1 when the shader has none or there is none).
    UniformHandle GetUniform(const char* name) const;
    UniformHandle GetUniform(const CString& name) const { return GetUniform(name.c_str()); }

    // Stores a counted texture reference into the slot of sampler uniform
    // `index` (the new value counted, the old one released). False when the
    // index names no sampler uniform.
    bool SetTexture(int index, RefCounted* texture);
    // The texture reference in the slot of uniform `index`, or null.
    RefCounted* GetTexture(int index) const;

    // Whether a declaration's slot holds a counted texture reference.
    static bool IsSampler(const UniformDeclaration& declaration);
    // Releases the texture references held in `data` by the sampler
    // uniforms among the first `count` declarations of `shader`, clearing
    // their slots. `size` bounds what is read.
    static void ReleaseSamplers(const Shader& shader, int count, uint8_t* data, int32_t size);

    int32_t m_Layer = 0;
    RenderStates m_RenderStates;

private:
    // The slot of sampler uniform `index`; null when it names none.
    uint8_t* SamplerSlot(int index) const;

    Ref<Shader> m_Shader;
    std::unique_ptr<uint8_t[]> m_Data;
};

// The materials lightmapped surfaces are drawn with, and the named ones;
// nothing fills them yet. Empty at start, released at exit.
struct LightmapMaterials {
    static Ref<Material> s_Material;
    static Ref<Material> s_ScaledMaterial;
    static Ref<Material> s_DebugMaterial_DiffuseOnly;
    static Ref<Material> s_DebugMaterial_LightMapOnly;
    static Ref<Material> s_MaterialOverlay;
    static Ref<Material> s_MaterialOverlayNoLightmap;
    static Ref<Material> s_MaterialNoLightmap;
    static Ref<Material> s_ScaledMaterialOverlay;
    static std::unordered_map<uint32_t, Ref<Material>> s_Named;
};

Ref<reflect::Object> Constructor_Material(reflect::DeserializationContext* context);
void InitType_Material();
void ShutdownType_Material();

} // namespace prism
} // namespace qf
