// The offscreen picture of the portraits.
#include "world/model/RenderToImage.h"

#include "microedition/m3g/Background.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "platform/opengles/GLES.h"
#include "qf/System.h"
#include "qf/renderer/IFrameBuffer.h"
#include "qf/renderer/RenderBufferGLES.h"
#include "qf/renderer/RenderTextureGLES.h"
#include "qf/renderer/Renderer.h"

#include <algorithm>

namespace qf::app {

namespace {
// Opaque cyan, which no portrait scene draws: a picture that shows it was
// not covered there.
constexpr uint32_t kRenderToImageClearColour = 0xFF00FFFFu;
constexpr int32_t kRenderToImageDepthBits = 16;
} // namespace

// Negative sizes become 0, and the texture takes the next powers of two: 100 x 60 gives 128 x 64.
// The texture sizes are computed from m_Width and m_Height, so those two must stay declared ahead
// of them in the class.
RenderToImage::RenderToImage(int32_t width, int32_t height, bool depth, ::m3g::Renderer* renderer, bool readBack)
    : m_Width(std::max(width, 0)),
      m_Height(std::max(height, 0)),
      m_TextureWidth(int32_t(NextPowerOfTwo(uint32_t(m_Width)))),
      m_TextureHeight(int32_t(NextPowerOfTwo(uint32_t(m_Height)))),
      m_Background(new ::m3g::Background()),
      m_Renderer(renderer),
      m_ReadBack(readBack)
{
    m_Background->SetColorClearEnable(true);
    m_Background->SetColor(int(kRenderToImageClearColour));
    midp::ReferenceCountedPointer<::m3g::Image2D> image(new ::m3g::Image2D());
    image->InternalSetFormat(::m3g::Image2D::RGBA, m_TextureWidth, m_TextureHeight);
    m_Texture = new ::m3g::Texture2D(image.get());
    m_Texture->SetFiltering(::m3g::Texture2D::FILTER_BASE_LEVEL, ::m3g::Texture2D::FILTER_LINEAR);
    // Four bytes a pixel for the requested size, not the texture's: 100 x 60 takes 24000 bytes.
    // Without read-back the vector stays empty, which EndRender and CreateImage test for.
    if (readBack)
        m_Pixels.assign(size_t(m_Width) * size_t(m_Height) * 4u, 0);
    if (!m_Renderer)
        return;
    m_Renderer->ValidateTexture(m_Texture, false);
    m_FrameBuffer = m_Renderer->CreateFrameBuffer();
    if (!m_FrameBuffer)
        return;
    m_FrameBuffer->SetColorBuffer(std::make_shared<qf::m3g::RenderTextureGLES>(m_Texture, 0, 0));
    if (depth) {
        // Sized like the texture rather than the requested picture, so that the colour and depth
        // attachments have equal dimensions.
        m_DepthBuffer = m_Renderer->CreateDepthRenderBuffer(m_TextureWidth, m_TextureHeight,
                                                            kRenderToImageDepthBits, 1);
        m_FrameBuffer->SetDepthBuffer(m_DepthBuffer);
    }
}

RenderToImage::~RenderToImage() = default;

bool RenderToImage::BeginRender()
{
    // Reset first, so that a begin that fails after an earlier good one leaves EndRender nothing
    // to read.
    m_Drawable = false;
    if (!m_Renderer || !m_FrameBuffer)
        return false;
    // Remembered before Bind replaces it. If the frame buffer then proves invalid it is already
    // bound, so EndRender is still needed after that false return.
    m_PreviousFrameBuffer = m_Renderer->GetFrameBuffer();
    m_Renderer->Bind(m_FrameBuffer);
    m_Drawable = m_FrameBuffer->IsValid();
    if (!m_Drawable)
        return false;
    m_Renderer->Clear(m_Background.get());
    m_Renderer->SetViewport(0, 0, m_Width, m_Height);
    return true;
}

void RenderToImage::EndRender()
{
    if (!m_Renderer)
        return;
    // Must come before Release, since ReadPixels takes its pixels from the frame buffer that is
    // bound at the time.
    if (m_ReadBack && m_Drawable && !m_Pixels.empty()) {
        qf::gles::PixelStorei(GL_PACK_ALIGNMENT, 1);
        qf::gles::ReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, m_Pixels.data());
    }
    m_Renderer->Release();
    if (m_PreviousFrameBuffer)
        m_Renderer->Bind(m_PreviousFrameBuffer);
    // Dropped so that this object does not keep the former frame buffer alive between pictures.
    m_PreviousFrameBuffer.reset();
}

midp::ReferenceCountedPointer<::m3g::Image2D> RenderToImage::CreateImage() const
{
    if (m_Pixels.empty())
        return new ::m3g::Image2D(kImageFormat, 0, 0);
    // The image reads the bytes in place and never writes them.
    signed char* levels[1] = {reinterpret_cast<signed char*>(const_cast<uint8_t*>(m_Pixels.data()))};
    return new ::m3g::Image2D(kImageFormat, m_Width, m_Height, levels);
}

} // namespace qf::app
