// A texture that a frame buffer draws into, so that a scene rendered there can
// be drawn on other meshes (portraits). It keeps its texture alive; the
// texture must have been uploaded before it is attached.
#pragma once

#include "qf/renderer/IRenderBufferGLES.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace m3g {
class Texture2D;
}

namespace qf::m3g {

class RenderTextureGLES : public IRenderBufferGLES {
public:
    // The size is the texture image's (0 by 0 without one); with both
    // viewport sides non-zero they are the viewport, otherwise it is the
    // whole texture.
    RenderTextureGLES(const boost::intrusive_ptr<::m3g::Texture2D>& texture, int32_t viewportWidth,
                      int32_t viewportHeight);
    ~RenderTextureGLES() override;
    RenderTextureGLES(const RenderTextureGLES&) = delete;
    RenderTextureGLES& operator=(const RenderTextureGLES&) = delete;

    int32_t GetWidth() const override { return m_Width; }
    int32_t GetHeight() const override { return m_Height; }
    int32_t GetViewportWidth() const override { return m_ViewportWidth; }
    int32_t GetViewportHeight() const override { return m_ViewportHeight; }
    // Level 0 of the texture's GL name (0, detaching, before its upload).
    void Attach(uint32_t attachment) override;

    const boost::intrusive_ptr<::m3g::Texture2D>& GetTexture() const { return m_Texture; }

private:
    boost::intrusive_ptr<::m3g::Texture2D> m_Texture;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_ViewportWidth = 0;
    int32_t m_ViewportHeight = 0;
};

} // namespace qf::m3g
