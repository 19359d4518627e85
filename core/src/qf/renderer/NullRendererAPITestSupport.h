// Test support: a renderer API that accepts every call and does nothing, so
// that a test's own API overrides only the calls it records.
#pragma once

#include "qf/renderer/RendererAPI.h"

namespace m3g::test {

// Gives the overridden RendererAPI calls empty bodies: they make no GL call and store nothing, so
// a subclass sees just the calls it overrides itself. An instance handed to
// OpenGLESRenderer::SetAPI takes the place of the API that the renderer created. Begin, which the
// renderer calls from Bind, is not overridden here and runs whatever RendererAPI provides for it,
// while End, called from Release, does nothing.
class NullRendererAPI : public RendererAPI {
public:
    // The renderer defaults to null, so a test can build the API on its own; the pointer goes
    // straight to the base class and no body here uses it.
    explicit NullRendererAPI(OpenGLESRenderer* renderer = nullptr) : RendererAPI(renderer) {}

    void End() override {}
    void ClearCache() override {}
    void SetProjection(const Matrix4&) override {}
    void SetCameraTransforms(const Matrix4&, const Matrix4&) override {}
    void SetModelView(const Matrix4&) override {}
    void SetTextureTransform(int, const Matrix4&) override {}
    void SetTextureScaleBias(int, float, float, float) override {}
    void SetPositionArray(int, uint32_t, int, const void*) override {}
    void SetNormalArray(uint32_t, int, const void*) override {}
    void DisableNormalArray() override {}
    void SetTangentArray(uint32_t, int, const void*) override {}
    void DisableTangentArray() override {}
    void SetBinormalArray(uint32_t, int, const void*) override {}
    void DisableBinormalArray() override {}
    void SetColorArray(int, uint32_t, int, const void*) override {}
    void DisableColorArray() override {}
    void SetTexCoordArray(int, int, uint32_t, int, const void*) override {}
    void DisableTexCoordArray(int) override {}
    void SetTextureUnit(int, Texture2D*) override {}
    void SetTextureUnitBlendMode(int, uint32_t) override {}
    void SetLODBias(float, bool) override {}
    void DisableTextureUnit(int) override {}
    void SetAlphaThreshold(float) override {}
    void DisableAlphaThreshold() override {}
    void SetColor(float, float, float, float) override {}
    void SetHighlight(float, float, float, float) override {}
    void SetFog(Fog*) override {}
    void BindProgram(Appearance*, Renderer*) override {}
    void UnbindProgram(Appearance*) override {}
    void ValidateShader(const qf::Ref<qf::gles::CustomShader>&) override {}
    void ValidateAppearance(Appearance*) override {}
};

} // namespace m3g::test
