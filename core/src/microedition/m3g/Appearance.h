// How a submesh is drawn: up to three textures, fog, a tint colour with an
// alpha gain, a highlight, an animated texture coordinate offset and angle,
// lighting switches and the render framework's shader material hooks.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/AppearanceBase.h"
#include "microedition/m3g/BindingEdits.h"
#include "qf/RefCounted.h"

#include <cstdint>
#include <utility>

namespace qf::prism {
class Material;
}

namespace m3g {

class Fog;
class Material;
class Texture2D;

class Appearance : public AppearanceBase {
public:
    static constexpr int s_M3GCastID = 0x23;
    static constexpr int s_M3GCastMask = 0x3F;

    // The engine's animatable properties of an appearance, beside the
    // standard alpha (256) and colour (258).
    enum : int {
        TEXCOORD_OFFSET = 277,
        TEXCOORD_ANGLE = 278,
    };

    static constexpr int s_TextureUnitCount = 3;

    // A texture unit's binding in the shader material: the material and the
    // uniform index (-1 when unbound).
    using TextureUniform = std::pair<qf::prism::Material*, int>;

    Appearance();
    ~Appearance() override;

    Object3D* NewInstance() const override;
    // Alpha gain (256), colour (258), texture coordinate offset (277) and
    // angle (278) take the sample at once; other properties are ignored.
    void UpdateAnimationProperty(int property, const float* values, int count) override;
    // Alpha gain 1, colour 4, texture coordinate offset 2, angle 1.
    int GetAnimationPropertyComponentCount(int property) const override;
    void DuplicateTo(Object3D* copy, DuplicateContext& context) override;
    // After the tracks: the further reference, material, fog, textures 0 to 2.
    void FindReferences(Object3DFinder& finder) const override;
    // The base's references, then the further reference, material, fog and
    // textures 0 to 2, each only when present.
    int GetReferences(midp::array<Object3D*>& references) const override;
    int GetM3GUniqueClassID() const override;
    int GetM3GCastID() const override;
    int GetM3GCastMask() const override;

    // Unit 0, 1 or 2 (others are asserted in debug builds and ignored).
    // Rebinds the textures to the shader material when there is one.
    void SetTexture(int unit, Texture2D* texture);
    Texture2D* GetTexture(int unit) const;

    void SetFog(Fog* fog);
    Fog* GetFog() const { return m_Fog; }
    void SetMaterial(Material* material);
    Material* GetMaterial() const { return m_Material; }

    // The texture coordinate set that a unit (0 to 3) reads; a unit of 4 or
    // more reads 0 and is not written.
    void SetTexCoordIndex(int unit, int set);
    int GetTexCoordIndex(int unit) const;

    void SetColor(float r, float g, float b, float a);
    // 0xAARRGGBB.
    void SetColor(unsigned int argb);
    // Writes r, g, b, a.
    void GetColor(float* rgba) const;
    float GetAlphaGain() const { return m_AlphaGain; }

    // 0xAARRGGBB; switches the highlight on.
    void EnableHighlight(unsigned int argb);
    void DisableHighlight();
    // Writes r, g, b, a.
    void GetHighlight(float* rgba) const;
    bool IsHighlightEnabled() const { return m_HighlightEnabled; }

    void SetUVOffsets(float u, float v);
    void GetUVOffsets(float& u, float& v) const;
    void SetUVAngle(float angle) { m_UVAngle = angle; }
    float GetUVAngle() const { return m_UVAngle; }

    // The renderer passes (bias - 2) as the texture level-of-detail bias.
    void SetLODBias(float bias) { m_LODBias = bias; }
    float GetLODBias() const { return m_LODBias; }
    void SetLightingEnabled(bool enabled) { m_LightingEnabled = enabled; }
    bool IsLightingEnabled() const { return m_LightingEnabled; }
    void SetWaterLightingEnabled(bool enabled) { m_WaterLightingEnabled = enabled; }
    bool IsWaterLightingEnabled() const { return m_WaterLightingEnabled; }
    // Pool water: the renderer's water program ripples the vertex colours
    // slowly over time.
    void SetPoolWaterEnabled(bool enabled) { m_PoolWaterEnabled = enabled; }
    bool IsPoolWaterEnabled() const { return m_PoolWaterEnabled; }
    // A locked appearance keeps its tint and highlight when the game tints.
    void SetTintLocked(bool locked) { m_TintLocked = locked; }
    bool IsTintLocked() const { return m_TintLocked; }
    // Set on appearances of files loaded while the object cache asked for
    // exclusion: highlight and tint leave them alone. A change is counted as
    // a compositing edit.
    void SetExcluded(bool excluded)
    {
        if (excluded == m_Excluded)
            return;
        m_Excluded = excluded;
        NoteCompositingEdit();
    }
    bool IsExcluded() const { return m_Excluded; }
    // How an effect texture is laid on the body (the appearance
    // description's mapping: 0 mirrored, 1 left, 2 right); kept for the game.
    void SetTexCoordMapping(int mapping) { m_TexCoordMapping = mapping; }
    int GetTexCoordMapping() const { return m_TexCoordMapping; }
    void SetEffectsMask(int mask) { m_EffectsMask = mask; }
    int GetEffectsMask() const { return m_EffectsMask; }

    // The render framework's shader material (counted); null in this system.
    void SetShaderMaterial(qf::prism::Material* material);
    qf::prism::Material* GetShaderMaterial() const;
    // The binding of texture unit 0 to 2.
    TextureUniform GetTextureUniform(int unit) const;
    // Binds each texture unit to the shader material's "g_Tex0".."g_Tex2"
    // uniform and stores the texture's render framework data there; nothing
    // without a shader material.
    void UpdateTextures() const;

private:
    // Kept but neither listed nor copied; nothing in this system sets it.
    midp::ReferenceCountedPointer<Object3D> m_Reference0;
    // Listed, searched and shared; nothing in this system sets it.
    midp::ReferenceCountedPointer<Object3D> m_Reference1;
    midp::ReferenceCountedPointer<Texture2D> m_Textures[s_TextureUnitCount];
    midp::ReferenceCountedPointer<Material> m_Material;
    // Engine objects shared on duplication; nothing in this system sets them.
    qf::Ref<qf::RefCounted> m_EngineReferences[2];
    midp::ReferenceCountedPointer<Fog> m_Fog;
    float m_LODBias;
    float m_UVOffset[2];
    float m_UVAngle;
    float m_Color[4];
    float m_AlphaGain;
    float m_Highlight[4];
    bool m_HighlightEnabled;
    bool m_LightingEnabled;
    bool m_WaterLightingEnabled;
    bool m_TintLocked;
    bool m_PoolWaterEnabled = false;
    bool m_Excluded = false;
    // Byte i: the texture coordinate set of unit i.
    uint32_t m_TexCoordIndices;
    int32_t m_TexCoordMapping = 0;
    int32_t m_EffectsMask;
    // Render framework hooks; the second is the shader material.
    qf::Ref<qf::RefCounted> m_PrismHook;
    qf::Ref<qf::prism::Material> m_ShaderMaterial;
    // Unit i uses entry i + 1; the first entry is not used.
    mutable TextureUniform m_TextureUniforms[4];
};

} // namespace m3g
