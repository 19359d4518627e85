// The renderer API of OpenGL ES 2.0: it emulates the fixed-function pipeline.
// Setters only record values and fold the features in use into a state key;
// BindProgram makes the key's generated program current and uploads the
// recorded values as uniforms and attribute pointers.
#pragma once

#include "qf/renderer/FixedFunctionShaderSupport.h"
#include "qf/renderer/RendererAPI.h"

#include <cstdint>

namespace m3g {

// Used as Begin, then setters and BindProgram for each draw, then End. State lasts from draw to
// draw, so a feature stays on until its disabling call or the next Begin. Calls that reach GL need
// the context current on the calling thread. Vertex data, the bone palette and the fog are held by
// plain pointer, so the caller keeps them alive while they are in use.
class ShaderRendererAPI : public RendererAPI {
public:
    explicit ShaderRendererAPI(OpenGLESRenderer* renderer);
    ~ShaderRendererAPI() override;

    void Begin() override;
    void End() override;
    void ClearCache() override;

    void SetProjection(const Matrix4& projection) override;
    void SetCameraTransforms(const Matrix4& cameraToWorld, const Matrix4& worldToCamera) override;
    void SetModelView(const Matrix4& modelView) override;
    // Replaces the unit's scale and bias until SetTextureScaleBias or DisableTexCoordArray is
    // called for it.
    void SetTextureTransform(int unit, const Matrix4& transform) override;
    void SetTextureScaleBias(int unit, float scale, float biasS, float biasT) override;

    void SetPositionArray(int components, uint32_t type, int stride, const void* pointer) override;
    void SetPositionScaleBias(float scaleX, float scaleY, float scaleZ, float bias) override;
    void SetBonePalette(const Matrix4* palette, int count) override;
    void SetSkinIndexArray(int components, uint32_t type, int stride, const void* pointer) override;
    void SetSkinWeightArray(int components, uint32_t type, int stride, const void* pointer) override;
    void DisableSkinning() override;
    void SetNormalArray(uint32_t type, int stride, const void* pointer) override;
    void DisableNormalArray() override;
    void SetTangentArray(uint32_t type, int stride, const void* pointer) override;
    void DisableTangentArray() override;
    void SetBinormalArray(uint32_t type, int stride, const void* pointer) override;
    void DisableBinormalArray() override;
    void SetColorArray(int components, uint32_t type, int stride, const void* pointer) override;
    void DisableColorArray() override;
    void SetTexCoordArray(int unit, int components, uint32_t type, int stride, const void* pointer) override;
    void DisableTexCoordArray(int unit) override;

    void SetTextureUnit(int unit, Texture2D* texture) override;
    void SetTextureUnitBlendMode(int unit, uint32_t mode) override;
    // The flag is ignored here.
    void SetLODBias(float bias, bool flag) override;
    void DisableTextureUnit(int unit) override;
    void SetAlphaThreshold(float threshold) override;
    void DisableAlphaThreshold() override;
    void SetColor(float red, float green, float blue, float alpha) override;
    void SetHighlight(float red, float green, float blue, float alpha) override;
    void SetLightingEnabled(bool enabled) override;
    void SetWaterLightingEnabled(bool enabled) override;
    void SetPoolWaterEnabled(bool enabled) override;
    void SetFXMask(int type) override;
    void SetFog(Fog* fog) override;

    // Neither argument is read; everything comes from the recorded state.
    void BindProgram(Appearance* appearance, Renderer* renderer) override;
    void UnbindProgram(Appearance* appearance) override;
    void ValidateShader(const qf::Ref<qf::gles::CustomShader>& shader) override;
    void ValidateAppearance(Appearance* appearance) override;

    // The clock the water programs ripple by, in milliseconds; the wall
    // clock unless another is set (null restores it), so a frame can be
    // drawn at a chosen moment.
    using WaterClock = int64_t (*)();
    // Static, so it applies to all renderers at once. The function is called from inside
    // BindProgram, on the thread that draws.
    static void SetWaterClock(WaterClock clock);

    // The key as the setters have left it so far, which may be ahead of the program last bound.
    uint32_t GetStateKey() const { return m_StateKey; }
    int GetFXMaskType() const { return m_FXMaskType; }
    FixedFunctionShaderSupport& GetShaderSupport() { return m_ShaderSupport; }

    // The vertex arrays, in the order of ShaderBinding::Attribute.
    struct VertexArray {
        // BindProgram passes this, the type, the stride and the pointer on to GL as they are, with
        // no check.
        int m_Components = 0;
        uint32_t m_Type = 0;
        int m_Stride = 0;
        const void* m_Pointer = nullptr;
        // Cleared by End or a disabling call without wiping the other fields, so those mean
        // something only while this is true.
        bool m_Set = false;
    };
    // The index isn't checked; it must be from 0 to kAttributeCount-1.
    const VertexArray& GetVertexArray(int attribute) const { return m_VertexArrays[attribute]; }

private:
    void SetArray(int attribute, int components, uint32_t type, int stride, const void* pointer);
    void SetKeyBits(uint32_t bits, bool set);
    // whenUnset sends the array even if its m_Set is false.
    void UploadAttribute(const ShaderBinding& binding, int attribute, bool whenUnset);
    void UploadFog(const ShaderBinding& binding);
    static void UploadMatrix(int location, const Matrix4& matrix);

    // Finds the binding for a state key and makes its program current. It is told in Begin and
    // ClearCache that what it remembers of GL may be out of date.
    FixedFunctionShaderSupport m_ShaderSupport;
    VertexArray m_VertexArrays[ShaderBinding::kAttributeCount];
    // Set by each matrix setter and by ClearCache, and cleared once BindProgram has uploaded the
    // product.
    bool m_MatricesDirty = false;
    Matrix4 m_Projection = Matrix4::identity();
    Matrix4 m_CameraToWorld = Matrix4::identity();
    Matrix4 m_WorldToCamera = Matrix4::identity();
    Matrix4 m_ModelView = Matrix4::identity();
    // Projection times model-view, worked out in BindProgram; it lags behind the two while
    // m_MatricesDirty is set.
    Matrix4 m_WorldViewProjection = Matrix4::identity();
    const Matrix4* m_BonePalette = nullptr;
    int m_BoneCount = 0;
    Matrix4 m_TextureMatrices[kMaxTextureUnits] = {Matrix4::identity(), Matrix4::identity(), Matrix4::identity()};
    // Scale, then the offsets for s and t. The defaults leave coordinates unchanged.
    float m_TextureScaleBias[kMaxTextureUnits][3] = {{1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    float m_PositionScaleBias[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    // Selects the generated program. It holds which features are on, while their values stay in
    // the members around it and go up as uniforms.
    uint32_t m_StateKey = 0;
    // Generic arrays 0 to this count minus one may be enabled in GL. BindProgram and End rely on
    // it to know which to switch off.
    int m_EnabledAttributeCount = 0;
    float m_AlphaThreshold = 0.0f;
    float m_LODBias = 0.0f;
    float m_LODBiasOffset = 0.0f;
    // Read only in SetFog, so a fog already in the key stays until that is called again.
    bool m_FogDisabled = false;
    float m_Colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_Highlight[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_SpecularDir[3] = {0.69f, 2.79f, 5.0f};
    float m_SpecularBias = 0.44f;
    float m_SpecularPower1 = 12.59f;
    float m_SpecularPower2 = 1.34f;
    float m_Ambient = 0.9f;
    int m_FXMaskType = 0;
    // Not owned. It is read again at each BindProgram and dropped in End.
    Fog* m_Fog = nullptr;
};

} // namespace m3g
