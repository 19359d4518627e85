// A texture as a frame buffer's attachment.
#include "qf/renderer/RenderTextureGLES.h"

#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Image2DPlatformData.h"
#include "microedition/m3g/Texture2D.h"
#include "platform/opengles/GLES.h"

namespace qf::m3g {

// The size is read once, here, so the getters keep these numbers even if the texture is given
// another image later, while Attach looks the image up anew.
RenderTextureGLES::RenderTextureGLES(const boost::intrusive_ptr<::m3g::Texture2D>& texture, int32_t viewportWidth,
                                     int32_t viewportHeight)
    : m_Texture(texture)
{
    if (m_Texture && m_Texture->GetImage() != nullptr) {
        m_Width = m_Texture->GetImage()->GetWidth();
        m_Height = m_Texture->GetImage()->GetHeight();
    }
    // One zero side drops both: 64 by 0 on a 32 by 32 texture gives a viewport of 32 by 32.
    const bool given = viewportWidth != 0 && viewportHeight != 0;
    m_ViewportWidth = given ? viewportWidth : m_Width;
    m_ViewportHeight = given ? viewportHeight : m_Height;
}

RenderTextureGLES::~RenderTextureGLES() = default;

void RenderTextureGLES::Attach(uint32_t attachment)
{
    ::m3g::Image2D* image = m_Texture ? m_Texture->GetImage() : nullptr;
    const ::m3g::Image2DPlatformData* data = image != nullptr ? image->FindPlatformData() : nullptr;
    // This changes the frame buffer bound at the time of the call, so the caller must bind its own
    // first.
    qf::gles::FramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D,
                                   data != nullptr ? data->m_TextureName : 0, 0);
}

} // namespace qf::m3g
