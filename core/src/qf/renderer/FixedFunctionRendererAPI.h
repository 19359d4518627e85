// The renderer API of OpenGL ES 1.1: each operation maps onto fixed-function
// GL state through the state cache. The per-draw colour rides on the lighting
// unit when it is opaque and on a spare texture unit (a constant-colour
// combiner over a 1 x 1 white texture) when it is translucent.
#pragma once

#include "platform/opengles/GLTypes.h"
#include "qf/renderer/RendererAPI.h"

#include <cstdint>

namespace m3g {

class FixedFunctionRendererAPI : public RendererAPI {
public:
    explicit FixedFunctionRendererAPI(OpenGLESRenderer* renderer);
    ~FixedFunctionRendererAPI() override;

    void Begin() override;
    void End() override;
    void ClearCache() override;

    void SetProjection(const Matrix4& projection) override;
    void SetCameraTransforms(const Matrix4& cameraToWorld, const Matrix4& worldToCamera) override;
    void SetModelView(const Matrix4& modelView) override;
    void SetTextureTransform(int unit, const Matrix4& transform) override;
    void SetTextureScaleBias(int unit, float scale, float biasS, float biasT) override;

    void SetPositionArray(int components, uint32_t type, int stride, const void* pointer) override;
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
    // The highlight mode has no fixed-function equivalent and OpenGL ES 1.1
    // refuses its value: the unit modulates instead.
    void SetTextureUnitBlendMode(int unit, uint32_t mode) override;
    void SetLODBias(float bias, bool flag) override;
    void DisableTextureUnit(int unit) override;
    void SetAlphaThreshold(float threshold) override;
    void DisableAlphaThreshold() override;
    void SetColor(float red, float green, float blue, float alpha) override;
    void SetHighlight(float red, float green, float blue, float alpha) override;
    void SetFog(Fog* fog) override;

    void BindProgram(Appearance* appearance, Renderer* renderer) override;
    void UnbindProgram(Appearance* appearance) override;
    void ValidateShader(const qf::Ref<qf::gles::CustomShader>& shader) override;
    void ValidateAppearance(Appearance* appearance) override;

    // Switches the per-draw colour off: frees the colour blend unit and
    // turns lighting off.
    void DisableColouring();
    // Multiplies the previous stage by `rgba` on `unit`.
    void EnableColourBlendUnit(int unit, const float* rgba);

    // -1 while no unit carries the colour blend unit.
    int GetColourBlendUnit() const { return m_ColourBlendUnit; }
    bool IsColourBlendUnitOn() const { return m_ColourBlendUnitOn; }
    bool IsUnitInUse(int unit) const { return IsUnit(unit) && m_UnitInUse[unit]; }
    // 0 until the first Begin made it.
    GLuint GetWhiteTexture() const { return m_WhiteTexture; }

private:
    static bool IsUnit(int unit) { return unit >= 0 && unit < kMaxTextureUnits; }
    void MakeWhiteTexture();
    // Selects `unit` and makes it GL's active unit now, for the calls that
    // reach GL at once (the texture matrix).
    static void SelectUnitNow(int unit);
    static void LoadTextureMatrix(int unit, const Matrix4& matrix);

    bool m_ColorArrayOn = false;
    bool m_UnitInUse[kMaxTextureUnits] = {false, false, false};
    int m_ColourBlendUnit = -1;
    bool m_ColourBlendUnitOn = false;
    // The texture the colour blend unit's unit held before the white one
    // took its place; given back when the unit is freed, so that the
    // renderer's record of the unit's texture stays true.
    GLuint m_DisplacedTexture = 0;
    GLuint m_WhiteTexture = 0;
    float m_LODBiasOffset = 0.0f;
};

} // namespace m3g
