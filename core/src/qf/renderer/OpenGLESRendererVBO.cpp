// The GL renderer's draw of a merged batch: the batch's vertices are in
// world space with colours and texture coordinates baked in, so it is drawn
// under the view matrix alone, white, with unit 0's texture and no scale or
// bias, from client memory in one call.
#include "qf/renderer/OpenGLESRenderer.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "platform/opengles/GLES.h"
#include "qf/renderer/RendererAPI.h"
#include "qf/renderer/TextureFormats.h"

#include <algorithm>

namespace m3g {

void OpenGLESRenderer::RenderVBO(qf::m3g::VBO& vbo, const MergeIndexList& indices, AppearanceBase* appearanceBase)
{
    Appearance* appearance = m3g_cast<Appearance>(appearanceBase);
    // Nothing is drawn outside a frame that can be drawn into; a batch is
    // only ever built for a textured appearance.
    if (!m_FrameDrawable || m_API == nullptr || appearance == nullptr || indices.empty() || vbo.m_Vertices.empty())
        return;
    Texture2D* texture = appearance->GetTexture(0);
    if (texture == nullptr)
        return;
    const Image2D* image = texture->GetImage();
    SetMipMapColourActive(m_DrawMipMapColours && image != nullptr && image->GetNumMipMapLevels() > 1);

    m_API->SetModelView(GetModelViewMatrix());
    ActivateAppearance(appearance);
    m_LastAppearance = appearance;

    BindTexture(texture, 0);
    m_API->SetTextureUnit(0, texture);
    const bool highlight = appearance->IsHighlightEnabled();
    m_API->SetTextureUnitBlendMode(0, highlight ? RendererAPI::kHighlightMode
                                                : GetTextureUnitBlendMode(texture->GetBlending()));
    m_UnitTextures[0] = texture;
    m_UnitAppearances[0] = appearance;

    m_API->SetTextureScaleBias(0, 1.0f, 0.0f, 0.0f);
    m_API->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    m_API->DisableNormalArray();
    m_API->DisableTangentArray();
    m_API->DisableBinormalArray();
    vbo.m_Dirty = false;
    const int units = std::min(m_TextureUnitCount, RendererAPI::kMaxTextureUnits);
    for (int unit = 1; unit < units; ++unit)
        m_API->DisableTexCoordArray(unit);

    qf::gles::BindBuffer(GL_ARRAY_BUFFER, 0);
    qf::gles::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    const qf::m3g::VBO::Vertex& first = vbo.m_Vertices.front();
    constexpr int kStride = static_cast<int>(sizeof(qf::m3g::VBO::Vertex));
    m_API->SetTexCoordArray(0, 2, GL_FLOAT, kStride, &first.u);
    m_API->SetColorArray(4, GL_UNSIGNED_BYTE, kStride, &first.r);
    m_API->SetPositionArray(3, GL_FLOAT, kStride, &first.x);

    for (int unit = 1; unit < units; ++unit)
        m_API->DisableTextureUnit(unit);
    m_TextureUnitEnabled[0] = true;
    m_TexCoordArrayEnabled[0] = true;
    for (int unit = 1; unit < RendererAPI::kMaxTextureUnits; ++unit) {
        m_TextureUnitEnabled[unit] = false;
        m_TexCoordArrayEnabled[unit] = false;
    }

    m_API->BindProgram(appearance, this);
    qf::gles::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, indices.data());
    m_API->UnbindProgram(appearance);
}

} // namespace m3g
