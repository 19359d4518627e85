// The GL renderer's draws and appearance state: compositing mode, polygon
// mode, fog and the draw's constant colour, applied only when they change.
#include "qf/renderer/OpenGLESRenderer.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/MeshExtensions.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexBuffer.h"
#include "platform/opengles/GLES.h"
#include "qf/renderer/DrawColour.h"
#include "qf/renderer/RendererAPI.h"

#include <cstring>

namespace m3g {

namespace {

// "Not negligible": at least 2^-63 in size, read from the two top exponent
// bits, as the compositing mode's thresholds and offsets are tested.
bool AppearanceValueIsSet(float value)
{
    uint32_t bits = 0;
    // Copies the bits instead of casting the pointer, which would break the aliasing rules.
    std::memcpy(&bits, &value, sizeof(bits));
    // The sign bit is outside the mask, so negative values count like positive ones and both zeros
    // give false. For example 0.5 is 0x3F000000, which leaves 0x20000000 and gives true;
    // infinities and NaNs also give true.
    return (bits & 0x60000000u) != 0;
}

// The blend factors of a blending value; false for blending off.
bool AppearanceBlendFactors(int blending, GLenum& source, GLenum& destination)
{
    struct Row {
        int blending;
        GLenum source, destination;
    };
    // The keys have gaps: 68, for example, has no row and so means no blending. With 64 and a
    // source alpha of 0.25 the result is a quarter of the source plus three quarters of the
    // destination.
    static constexpr Row kAppearanceBlendTable[] = {
        {64, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {65, GL_SRC_ALPHA, GL_ONE},
        {66, GL_DST_COLOR, GL_ZERO},
        {67, GL_DST_COLOR, GL_SRC_COLOR},
        {69, GL_ONE, GL_ONE},
        {70, GL_ZERO, GL_SRC_ALPHA},
        {71, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
        {80, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA},
        {81, GL_DST_COLOR, GL_ONE},
        {82, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR},
        {83, GL_SRC_COLOR, GL_ONE},
        {84, GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR},
        {85, GL_ONE, GL_ONE_MINUS_SRC_COLOR},
        {86, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA},
        {87, GL_ONE_MINUS_SRC_ALPHA, GL_ONE},
    };
    for (const Row& row : kAppearanceBlendTable) {
        if (row.blending == blending) {
            source = row.source;
            destination = row.destination;
            return true;
        }
    }
    // Both outputs keep the caller's values here, so a caller must look at the result before using
    // them.
    return false;
}

} // namespace

void OpenGLESRenderer::Render(VertexBuffer* vertexBuffer, IndexBuffer* indexBuffer, AppearanceBase* appearance,
                              float alpha, const MeshExtensions* extensions, Submesh* submesh)
{
    // Skinning inputs stay set in the renderer between draws, so a plain draw has to drop those of
    // an earlier skinned one before any vertex work starts.
    ClearSoftwareSkinning();
    SetMorphSubmesh(submesh);
    PerformRender(vertexBuffer, indexBuffer, appearance, alpha, extensions);
}

void OpenGLESRenderer::Render(VertexBuffer* vertexBuffer, VertexArray* /*boneIndices*/,
                              VertexArray* /*boneWeights*/, const MatrixVector& boneMatrices,
                              IndexBuffer* indexBuffer, AppearanceBase* appearance, float alpha,
                              const MeshExtensions* extensions, Submesh* submesh)
{
    // The skinner reads the vertex buffer's own bone arrays; the appearance
    // state is the same as for a plain draw.
    if (vertexBuffer != nullptr)
        SetSoftwareSkinning(vertexBuffer, indexBuffer, &boneMatrices);
    // With a null vertex buffer the skinning inputs were left alone, which does no harm because
    // PerformRender then returns before it uses them. The bone matrices are passed by address and
    // must stay alive for the whole draw.
    SetMorphSubmesh(submesh);
    PerformRender(vertexBuffer, indexBuffer, appearance, alpha, extensions);
}

void OpenGLESRenderer::PerformRender(VertexBuffer* vertexBuffer, IndexBuffer* indexBuffer,
                                     AppearanceBase* appearanceBase, float alpha, const MeshExtensions* extensions)
{
    // Nothing is drawn outside a frame that can be drawn into.
    if (!m_FrameDrawable || !m_API || vertexBuffer == nullptr || indexBuffer == nullptr)
        return;
    // An index buffer that holds indices but no primitives ends here. One with an empty index list
    // goes on whatever its primitive count.
    if (!indexBuffer->GetIndices().IsEmpty() && indexBuffer->GetPrimitiveCount() == 0)
        return;

    // A null result is kept until the default appearance replaces it further down, so the debug
    // choices in between treat such a draw as having no image.
    Appearance* appearance = m3g_cast<Appearance>(appearanceBase);
    Texture2D* texture = appearance != nullptr ? appearance->GetTexture(0) : nullptr;
    Image2D* image = texture != nullptr ? texture->GetImage() : nullptr;
    // The mip-level colours show only on images that have levels.
    SetMipMapColourActive(m_DrawMipMapColours && image != nullptr && image->GetNumMipMapLevels() > 1);
    m_DimColours = false;
    // With a highlight mode on, each draw starts dimmed and is lifted back to full brightness when
    // its first texture has the property looked for. With both modes on, either property is
    // enough; a draw without an image stays dimmed.
    if (m_HighlightUncompressed || m_HighlightUnMipMapped) {
        m_DimColours = true;
        if (image != nullptr && m_HighlightUncompressed && !image->IsCompressed())
            m_DimColours = false;
        if (image != nullptr && m_HighlightUnMipMapped && image->GetNumMipMapLevels() == 1)
            m_DimColours = false;
    }

    UploadTransformMatrix(vertexBuffer);
    // The drawn ranges bound the morphing and skinning; a buffer without
    // them is processed whole.
    const IndexRanges* ranges = indexBuffer->GetIndexRanges().empty() ? nullptr : &indexBuffer->GetIndexRanges();
    if (!ActivateVertexBuffer(vertexBuffer, ranges)) {
        // Data that cannot be read safely is not drawn.
        EndSkinnedDraw();
        // No appearance state has been sent yet, so leaving here keeps the appearance caches in
        // step with GL.
        return;
    }
    if (appearance == nullptr)
        appearance = m_DefaultAppearance.get();
    // The comparison is by address, so a value edited inside the same appearance is not noticed
    // here. If there is no default appearance either, the pointer stays null and
    // ActivateAppearance sends nothing.
    if (appearance != m_LastAppearance) {
        ActivateAppearance(appearance);
        m_LastAppearance = appearance;
    }
    // Runs for every draw, even with an unchanged appearance, because the texture coordinates
    // belong to the vertex buffer.
    ActivateTextures(*m_API, m_TextureUnitCount, appearance, vertexBuffer);
    ModulateColours(vertexBuffer, appearance, extensions, alpha);
    // The program is bound after matrices, arrays, textures and colour have been handed to the
    // API, and stays bound until the index buffer is drawn.
    m_API->BindProgram(appearance, this);
    RenderIndexBuffer(indexBuffer);
    m_API->UnbindProgram(appearance);
    EndSkinnedDraw();
}

void OpenGLESRenderer::ActivateAppearance(Appearance* appearance)
{
    if (appearance == nullptr)
        return;
    CompositingMode* compositing = appearance->GetCompositingMode();
    // Two appearances that share a compositing mode send it once. Null is compared like any other
    // mode, since it stands for a full set of default states.
    if (compositing != m_LastCompositingMode) {
        ActivateCompositingMode(compositing);
        m_LastCompositingMode = compositing;
    }
    PolygonMode* polygon = appearance->GetPolygonMode();
    if (polygon != m_LastPolygonMode) {
        ActivatePolygonMode(polygon);
        m_LastPolygonMode = polygon;
    }
    // An appearance's own fog wins; the renderer's fog only fills in when it has none.
    Fog* fog = appearance->GetFog() != nullptr ? appearance->GetFog() : m_Fog.get();
    if (fog != m_LastFog) {
        m_API->SetFog(fog);
        m_LastFog = fog;
    }
    // Without the max-level extension, images the engine does not store
    // itself get their level-of-detail bias in the shader.
    Texture2D* texture = appearance->GetTexture(0);
    Image2D* image = texture != nullptr ? texture->GetImage() : nullptr;
    const bool biasInShader = !g_SupportsTextureMaxLevel && image != nullptr && (image->GetFormat() & 0x8000) == 0;
    // The bias is shifted by two: an appearance value of 2 is handed over as 0, and 0 as -2.
    m_API->SetLODBias(appearance->GetLODBias() - 2.0f, biasInShader);
    if (appearance->IsHighlightEnabled()) {
        float highlight[4];
        appearance->GetHighlight(highlight);
        m_API->SetHighlight(highlight[0], highlight[1], highlight[2], highlight[3]);
        m_API->SetTextureUnitBlendMode(0, RendererAPI::kHighlightMode);
    }
    m_API->SetLightingEnabled(appearance->IsLightingEnabled());
    m_API->SetWaterLightingEnabled(appearance->IsWaterLightingEnabled());
    m_API->SetPoolWaterEnabled(appearance->IsPoolWaterEnabled());
    m_API->SetFXMask(appearance->GetEffectsMask());
}

void OpenGLESRenderer::ActivateCompositingMode(CompositingMode* mode)
{
    // Resets each switch and mask that the rest of the method can change. The last offset values
    // and blend factors may remain, since they have no effect while their switches are off.
    if (mode == nullptr) {
        m_API->DisableAlphaThreshold();
        qf::gles::Disable(GL_POLYGON_OFFSET_FILL);
        qf::gles::Enable(GL_DEPTH_TEST);
        qf::gles::DepthMask(GL_TRUE);
        qf::gles::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        qf::gles::Disable(GL_BLEND);
        return;
    }
    const float threshold = mode->GetAlphaThreshold();
    if (AppearanceValueIsSet(threshold))
        m_API->SetAlphaThreshold(threshold);
    else
        m_API->DisableAlphaThreshold();
    const GLboolean colour = mode->IsColorWriteEnabled() ? GL_TRUE : GL_FALSE;
    qf::gles::ColorMask(colour, colour, colour, mode->IsAlphaWriteEnabled() ? GL_TRUE : GL_FALSE);
    const float factor = mode->GetDepthOffsetFactor();
    const float units = mode->GetDepthOffsetUnits();
    // One value is enough to turn the offset on: factor 0 with units -1 enables it, and both
    // values are sent.
    if (AppearanceValueIsSet(factor) || AppearanceValueIsSet(units)) {
        qf::gles::PolygonOffset(factor, units);
        qf::gles::Enable(GL_POLYGON_OFFSET_FILL);
    } else {
        qf::gles::Disable(GL_POLYGON_OFFSET_FILL);
    }
    if (mode->IsDepthTestEnabled())
        qf::gles::Enable(GL_DEPTH_TEST);
    else
        qf::gles::Disable(GL_DEPTH_TEST);
    // GL writes no depth while the depth test is off, so this mask matters only together with the
    // test.
    qf::gles::DepthMask(mode->IsDepthWriteEnabled() ? GL_TRUE : GL_FALSE);
    // These starting values are never sent: the factors reach GL only after the lookup has
    // overwritten them.
    GLenum source = GL_ONE;
    GLenum destination = GL_ZERO;
    if (AppearanceBlendFactors(mode->GetBlending(), source, destination)) {
        qf::gles::BlendFunc(source, destination);
        qf::gles::Enable(GL_BLEND);
    } else {
        qf::gles::Disable(GL_BLEND);
    }
}

void OpenGLESRenderer::ActivatePolygonMode(PolygonMode* mode)
{
    // Inversion swaps the meaning of both windings and leaves the culled side alone: a clockwise
    // mode then sends GL_CCW. The pointer caches do not see a flip of the flag, so the flip itself
    // must invalidate them or set the front face.
    const GLenum counterClockwise = m_WindingInvert ? GL_CW : GL_CCW;
    const GLenum clockwise = m_WindingInvert ? GL_CCW : GL_CW;
    if (mode == nullptr) {
        qf::gles::Enable(GL_CULL_FACE);
        qf::gles::CullFace(GL_BACK);
        qf::gles::FrontFace(counterClockwise);
        m_Wireframe = false;
        return;
    }
    switch (mode->GetCulling()) {
    case PolygonMode::CULL_BACK:
        qf::gles::Enable(GL_CULL_FACE);
        qf::gles::CullFace(GL_BACK);
        break;
    case PolygonMode::CULL_FRONT:
        qf::gles::Enable(GL_CULL_FACE);
        qf::gles::CullFace(GL_FRONT);
        break;
    default:
        qf::gles::Disable(GL_CULL_FACE);
        break;
    }
    qf::gles::FrontFace(mode->GetWinding() == PolygonMode::WINDING_CW ? clockwise : counterClockwise);
    // The scene graph's polygon mode has no wireframe flag.
    m_Wireframe = false;
}

void OpenGLESRenderer::ModulateColours(VertexBuffer* vertexBuffer, Appearance* appearance,
                                       const MeshExtensions* extensions, float alpha)
{
    float rgba[4];
    ComputeDrawColour(appearance, extensions, vertexBuffer != nullptr ? vertexBuffer->GetDefaultColor() : 0xFFFFFFFFu,
                      alpha, rgba);
    // The debug steps run in a fixed order. White replaces the colour but keeps alpha, dimming
    // then halves it, so both together give 0.5 per channel.
    if (m_DrawMipMapColours)
        rgba[0] = rgba[1] = rgba[2] = 1.0f;
    if (m_DimColours) {
        for (int i = 0; i < 3; ++i)
            rgba[i] *= 0.5f;
    }
    if (m_HighlightErrors && appearance != nullptr) {
        const CompositingMode* mode = appearance->GetCompositingMode();
        // Marks draws that write depth while not using REPLACE. It comes last so that the red is
        // neither dimmed nor whitened, and it forces alpha to 1.
        if (mode != nullptr && mode->IsDepthWriteEnabled() && mode->GetBlending() != CompositingMode::REPLACE) {
            rgba[0] = 1.0f;
            rgba[1] = rgba[2] = 0.0f;
            rgba[3] = 1.0f;
        }
    }
    if (m_API)
        m_API->SetColor(rgba[0], rgba[1], rgba[2], rgba[3]);
}

void OpenGLESRenderer::ValidateAppearance(Appearance* appearance)
{
    if (m_API)
        m_API->ValidateAppearance(appearance);
}

} // namespace m3g
