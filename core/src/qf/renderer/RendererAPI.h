// The narrow interface through which the scene renderer drives the GPU for
// each draw: transforms, vertex arrays, texture units and their blend modes,
// colours, alpha test, fog and lighting switches, then BindProgram just
// before the draw call. One implementation per OpenGL ES version.
#pragma once

#include "qf/RefCounted.h"
#include "vectormath/Vectormath.h"

#include <cstdint>
#include <memory>

namespace qf::gles {
class CustomShader;
}

namespace m3g {

class Appearance;
class Fog;
class OpenGLESRenderer;
class Renderer;
class Texture2D;

// The context offers "GL_APPLE_texture_max_level"; the renderer sets it when
// it binds its context. Without it the programmable pipeline biases texture
// lookups in its shaders.
extern bool g_SupportsTextureMaxLevel;

class RendererAPI {
public:
    using Matrix4 = Vectormath::Aos::Matrix4;

    // The engine's texture-environment mode that tints unit 0 for a
    // highlighted appearance.
    static constexpr uint32_t kHighlightMode = 0xFEEFEE;
    // The most texture units any implementation drives.
    static constexpr int kMaxTextureUnits = 3;

    // The implementation for the GL version recorded by qf::gles::Init: the
    // fixed-function one for version 1, else the programmable one.
    static std::unique_ptr<RendererAPI> Create(OpenGLESRenderer* renderer);

    virtual ~RendererAPI();
    RendererAPI(const RendererAPI&) = delete;
    RendererAPI& operator=(const RendererAPI&) = delete;

    // Once per frame before any other call. The first reads how many texture
    // units the context offers (at most three are used).
    virtual void Begin();
    virtual void End() = 0;
    virtual void ClearCache() = 0;

    virtual void SetProjection(const Matrix4& projection) = 0;
    virtual void SetCameraTransforms(const Matrix4& cameraToWorld, const Matrix4& worldToCamera) = 0;
    virtual void SetModelView(const Matrix4& modelView) = 0;
    virtual void SetTextureTransform(int unit, const Matrix4& transform) = 0;
    virtual void SetTextureScaleBias(int unit, float scale, float biasS, float biasT) = 0;

    virtual void SetPositionArray(int components, uint32_t type, int stride, const void* pointer) = 0;
    virtual void SetPositionScaleBias(float scaleX, float scaleY, float scaleZ, float bias);
    virtual void SetBonePalette(const Matrix4* palette, int count);
    virtual void SetSkinIndexArray(int components, uint32_t type, int stride, const void* pointer);
    virtual void SetSkinWeightArray(int components, uint32_t type, int stride, const void* pointer);
    virtual void DisableSkinning();
    // Normals, tangents and binormals always have three components.
    virtual void SetNormalArray(uint32_t type, int stride, const void* pointer) = 0;
    virtual void DisableNormalArray() = 0;
    virtual void SetTangentArray(uint32_t type, int stride, const void* pointer) = 0;
    virtual void DisableTangentArray() = 0;
    virtual void SetBinormalArray(uint32_t type, int stride, const void* pointer) = 0;
    virtual void DisableBinormalArray() = 0;
    virtual void SetColorArray(int components, uint32_t type, int stride, const void* pointer) = 0;
    virtual void DisableColorArray() = 0;
    virtual void SetTexCoordArray(int unit, int components, uint32_t type, int stride, const void* pointer) = 0;
    virtual void DisableTexCoordArray(int unit) = 0;

    virtual void SetTextureUnit(int unit, Texture2D* texture) = 0;
    // `mode` is a GL texture-environment mode or kHighlightMode.
    virtual void SetTextureUnitBlendMode(int unit, uint32_t mode) = 0;
    virtual void SetLODBias(float bias, bool flag) = 0;
    virtual void DisableTextureUnit(int unit) = 0;
    virtual void SetAlphaThreshold(float threshold) = 0;
    virtual void DisableAlphaThreshold() = 0;
    virtual void SetColor(float red, float green, float blue, float alpha) = 0;
    // The highlight colour; alpha is how much of it blends in.
    virtual void SetHighlight(float red, float green, float blue, float alpha) = 0;
    virtual void SetLightingEnabled(bool enabled);
    virtual void SetWaterLightingEnabled(bool enabled);
    // Pool water's slow colour ripple; the fixed-function API has none.
    virtual void SetPoolWaterEnabled(bool enabled);
    virtual void SetFXMask(int type);
    // Not owned; may be null.
    virtual void SetFog(Fog* fog) = 0;

    virtual void BindProgram(Appearance* appearance, Renderer* renderer) = 0;
    virtual void UnbindProgram(Appearance* appearance) = 0;
    virtual void ValidateShader(const qf::Ref<qf::gles::CustomShader>& shader) = 0;
    virtual void ValidateAppearance(Appearance* appearance) = 0;

    OpenGLESRenderer* GetRenderer() const { return m_Renderer; }
    // 0 until the first Begin.
    int GetTextureUnitCount() const { return m_TextureUnitCount; }

protected:
    explicit RendererAPI(OpenGLESRenderer* renderer) : m_Renderer(renderer) {}

    // The matrix as GL takes it: sixteen floats, column by column.
    static void GetColumns(const Matrix4& matrix, float columns[16]);

private:
    OpenGLESRenderer* m_Renderer;
    int m_TextureUnitCount = 0;
};

} // namespace m3g
