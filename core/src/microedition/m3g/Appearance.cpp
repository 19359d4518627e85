// Appearance state, its animated properties, sharing on duplication and the
// binding of its textures to a render framework material.
#include "microedition/m3g/Appearance.h"

#include "microedition/m3g/AnimationProperty.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Material.h"
#include "microedition/m3g/Object3DFinder.h"
#include "microedition/m3g/Texture2D.h"
#include "qf/prism/Material.h"
#include "qf/prism/Shader.h"

#include <cassert>
#include <new>

namespace m3g {

namespace {

// One colour byte as a fraction of 255.
constexpr float kByteToUnit = 0.003921569f;

// Takes the bytes in the order alpha, red, green, blue and writes red, green, blue, alpha.
// 0x80FF0000 becomes 1, 0, 0 and about 0.502.
void UnpackColor(unsigned int argb, float* rgba)
{
    rgba[0] = static_cast<float>((argb >> 16) & 0xFF) * kByteToUnit;
    rgba[1] = static_cast<float>((argb >> 8) & 0xFF) * kByteToUnit;
    rgba[2] = static_cast<float>(argb & 0xFF) * kByteToUnit;
    rgba[3] = static_cast<float>((argb >> 24) & 0xFF) * kByteToUnit;
}

bool IsTextureUnit(int unit)
{
    return unit >= 0 && unit < Appearance::s_TextureUnitCount;
}

} // namespace

// Starts as opaque white at full alpha gain, with no highlight, no lighting and no texture offset
// or rotation.
Appearance::Appearance()
    : m_LODBias(0.0f),
      m_UVOffset{0.0f, 0.0f},
      m_UVAngle(0.0f),
      m_Color{1.0f, 1.0f, 1.0f, 1.0f},
      m_AlphaGain(1.0f),
      m_Highlight{0.0f, 0.0f, 0.0f, 0.0f},
      m_HighlightEnabled(false),
      m_LightingEnabled(false),
      m_WaterLightingEnabled(false),
      m_TintLocked(false),
      // Unit i reads coordinate set i.
      m_TexCoordIndices(0x03020100u),
      m_EffectsMask(0)
{
    // An index of -1 marks a slot that is bound to no uniform.
    for (TextureUniform& uniform : m_TextureUniforms)
        uniform = TextureUniform(nullptr, -1);
}

Appearance::~Appearance() = default;

Object3D* Appearance::NewInstance() const
{
    return new (std::nothrow) Appearance();
}

int Appearance::GetM3GUniqueClassID() const
{
    return 3;
}

int Appearance::GetM3GCastID() const
{
    return s_M3GCastID;
}

int Appearance::GetM3GCastMask() const
{
    return s_M3GCastMask;
}

void Appearance::UpdateAnimationProperty(int property, const float* values, int count)
{
    AppearanceBase::UpdateAnimationProperty(property, values, count);
    if (!values || count < 1)
        return;
    // Samples replace the values at once; appearances have no commit step.
    // Components the sample lacks keep their values.
    switch (property) {
    // Alpha animation drives the separate gain and leaves the fourth component of the colour
    // alone.
    case ALPHA:
        m_AlphaGain = values[0];
        break;
    case COLOR:
        // A two-component sample changes red and green and leaves blue and alpha; components past
        // the fourth are ignored.
        for (int i = 0; i < count && i < 4; ++i)
            m_Color[i] = values[i];
        break;
    case TEXCOORD_OFFSET:
        for (int i = 0; i < count && i < 2; ++i)
            m_UVOffset[i] = values[i];
        break;
    case TEXCOORD_ANGLE:
        m_UVAngle = values[0];
        break;
    default:
        break;
    }
}

// Must agree with what UpdateAnimationProperty reads: a property added there needs its count here
// as well.
int Appearance::GetAnimationPropertyComponentCount(int property) const
{
    switch (property) {
    case ALPHA:
    case TEXCOORD_ANGLE:
        return 1;
    case TEXCOORD_OFFSET:
        return 2;
    case COLOR:
        return 4;
    default:
        return AppearanceBase::GetAnimationPropertyComponentCount(property);
    }
}

void Appearance::DuplicateTo(Object3D* copy, DuplicateContext& context)
{
    AppearanceBase::DuplicateTo(copy, context);
    // `copy` must be an Appearance, as NewInstance makes it.
    Appearance* target = static_cast<Appearance*>(copy);
    // Components are shared, never duplicated.
    target->m_Reference1 = m_Reference1;
    // The shader material and its uniform bindings are not carried over here. SetTexture therefore
    // only stores the texture, unless the copy already has a shader material of its own.
    for (int unit = 0; unit < s_TextureUnitCount; ++unit)
        target->SetTexture(unit, m_Textures[unit]);
    target->m_Material = m_Material;
    target->m_EngineReferences[0] = m_EngineReferences[0];
    target->m_EngineReferences[1] = m_EngineReferences[1];
    target->m_Fog = m_Fog;
    target->m_LODBias = m_LODBias;
    target->m_UVOffset[0] = m_UVOffset[0];
    target->m_UVOffset[1] = m_UVOffset[1];
    target->m_UVAngle = m_UVAngle;
    for (int i = 0; i < 4; ++i) {
        target->m_Color[i] = m_Color[i];
        target->m_Highlight[i] = m_Highlight[i];
    }
    target->m_AlphaGain = m_AlphaGain;
    target->m_HighlightEnabled = m_HighlightEnabled;
    target->m_LightingEnabled = m_LightingEnabled;
    target->m_WaterLightingEnabled = m_WaterLightingEnabled;
    target->m_PoolWaterEnabled = m_PoolWaterEnabled;
    target->m_TintLocked = m_TintLocked;
    target->m_Excluded = m_Excluded;
    target->m_TexCoordIndices = m_TexCoordIndices;
    target->m_TexCoordMapping = m_TexCoordMapping;
    target->m_EffectsMask = m_EffectsMask;
}

void Appearance::FindReferences(Object3DFinder& finder) const
{
    AppearanceBase::FindReferences(finder);
    finder.Search(m_Reference1);
    finder.Search(m_Material);
    finder.Search(m_Fog);
    for (const auto& texture : m_Textures)
        finder.Search(texture);
}

int Appearance::GetReferences(midp::array<Object3D*>& references) const
{
    int count = AppearanceBase::GetReferences(references);
    // The three textures are listed by hand, so a change of s_TextureUnitCount needs a change here
    // too.
    Object3D* const candidates[] = {m_Reference1.get(), m_Material.get(), m_Fog.get(),
                                    m_Textures[0].get(), m_Textures[1].get(), m_Textures[2].get()};
    for (Object3D* candidate : candidates) {
        if (!candidate)
            continue;
        // Counts on when the array is full, so that a first call with an empty array gives the
        // size to allocate.
        if (count < references.Length())
            references[count] = candidate;
        ++count;
    }
    return count;
}

void Appearance::SetTexture(int unit, Texture2D* texture)
{
    // Stops debug builds on a bad unit; with asserts compiled out, the check below ignores the
    // call. Setting the texture already in place does nothing, which saves a rebind.
    assert(IsTextureUnit(unit));
    if (!IsTextureUnit(unit) || m_Textures[unit].get() == texture)
        return;
    m_Textures[unit] = texture;
    // Without a shader material there is nothing to bind to; the texture is then bound by a later
    // UpdateTextures call.
    if (m_ShaderMaterial)
        UpdateTextures();
}

Texture2D* Appearance::GetTexture(int unit) const
{
    assert(IsTextureUnit(unit));
    return IsTextureUnit(unit) ? m_Textures[unit].get() : nullptr;
}

void Appearance::SetFog(Fog* fog)
{
    m_Fog = fog;
}

void Appearance::SetMaterial(Material* material)
{
    m_Material = material;
}

void Appearance::SetTexCoordIndex(int unit, int set)
{
    // The limit is 3 because the indices are packed as four bytes in one 32-bit word, one byte per
    // unit.
    if (unit < 0 || unit > 3)
        return;
    const unsigned shift = 8u * static_cast<unsigned>(unit);
    // Clears the unit's byte, then puts the low 8 bits of `set` in its place. Unit 1 with set 5
    // turns 0x03020100 into 0x03020500.
    m_TexCoordIndices = (m_TexCoordIndices & ~(0xFFu << shift)) | ((static_cast<uint32_t>(set) & 0xFFu) << shift);
}

int Appearance::GetTexCoordIndex(int unit) const
{
    // A bad unit gives 0, which is also a valid set, so callers cannot tell the two apart.
    if (unit < 0 || unit > 3)
        return 0;
    return static_cast<int>((m_TexCoordIndices >> (8u * static_cast<unsigned>(unit))) & 0xFFu);
}

void Appearance::SetColor(float r, float g, float b, float a)
{
    m_Color[0] = r;
    m_Color[1] = g;
    m_Color[2] = b;
    m_Color[3] = a;
}

void Appearance::SetColor(unsigned int argb)
{
    UnpackColor(argb, m_Color);
}

void Appearance::GetColor(float* rgba) const
{
    for (int i = 0; i < 4; ++i)
        rgba[i] = m_Color[i];
}

void Appearance::EnableHighlight(unsigned int argb)
{
    // The highlight has its own colour and leaves m_Color as it is.
    UnpackColor(argb, m_Highlight);
    m_HighlightEnabled = true;
}

void Appearance::DisableHighlight()
{
    // Clears the colour along with the flag, so GetHighlight returns zeros while the highlight is
    // off.
    for (float& channel : m_Highlight)
        channel = 0.0f;
    m_HighlightEnabled = false;
}

void Appearance::GetHighlight(float* rgba) const
{
    for (int i = 0; i < 4; ++i)
        rgba[i] = m_Highlight[i];
}

void Appearance::SetUVOffsets(float u, float v)
{
    m_UVOffset[0] = u;
    m_UVOffset[1] = v;
}

void Appearance::GetUVOffsets(float& u, float& v) const
{
    u = m_UVOffset[0];
    v = m_UVOffset[1];
}

void Appearance::SetShaderMaterial(qf::prism::Material* material)
{
    // Only stores the material. The texture bindings stay as they were until UpdateTextures runs.
    m_ShaderMaterial = material;
}

qf::prism::Material* Appearance::GetShaderMaterial() const
{
    return m_ShaderMaterial.get();
}

Appearance::TextureUniform Appearance::GetTextureUniform(int unit) const
{
    assert(IsTextureUnit(unit));
    // Unit i uses slot i + 1, so slot 0 belongs to no texture unit. A bad unit gives the unbound
    // pair.
    return IsTextureUnit(unit) ? m_TextureUniforms[unit + 1] : TextureUniform(nullptr, -1);
}

// Looks up the sampler uniform of each unit in the shader material, remembers it for
// GetTextureUniform and sets the unit's texture on it. Without a shader material the old bindings
// are kept.
void Appearance::UpdateTextures() const
{
    qf::prism::Material* material = m_ShaderMaterial.get();
    if (!material)
        return;
    for (int unit = 0; unit < s_TextureUnitCount; ++unit) {
        TextureUniform& binding = m_TextureUniforms[unit + 1];
        const Texture2D* texture = m_Textures[unit];
        if (!texture) {
            // Only the index is reset and the pointer keeps its old value, so readers must check
            // `second` before they use `first`.
            binding.second = -1;
            continue;
        }
        binding = material->GetUniform(qf::CString(qf::prism::Shader::s_Textures[unit]));
        // The lookup gives -1 when the material has no uniform of that name; the unit then stays
        // unbound, and `first` must not be used.
        if (binding.second != -1)
            binding.first->SetTexture(binding.second, texture->GetPrismData().get());
    }
}

} // namespace m3g
