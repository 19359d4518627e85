// An offscreen picture: the renderer draws into a texture-backed frame buffer
// of the next power-of-two size, and the requested corner is read back into
// bytes that an image can stand on. People's portraits are taken this way.
#pragma once

#include "microedition/ReferenceCountedPointer.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace m3g {
class Background;
class Image2D;
class Renderer;
class Texture2D;
} // namespace m3g

namespace qf::m3g {
class IFrameBuffer;
class IRenderBuffer;
} // namespace qf::m3g

namespace qf::app {

class RenderToImage {
public:
    // The format of the read-back image: RGBA holding only its base level.
    static constexpr int kImageFormat = 32868;

    // A frame of `width` x `height` inside a texture of the next powers of
    // two, with a 16-bit depth buffer when `depth`, its pixels read back at
    // the end when `readBack`.
    RenderToImage(int32_t width, int32_t height, bool depth, ::m3g::Renderer* renderer, bool readBack);
    ~RenderToImage();
    RenderToImage(const RenderToImage&) = delete;
    RenderToImage& operator=(const RenderToImage&) = delete;

    // Draws into the picture from now on, cleared to the background; false
    // when GL cannot draw into the frame buffer (nothing is read back then).
    bool BeginRender();
    // Reads the picture back (with read-back) and gives the renderer its
    // former frame buffer again.
    void EndRender();
    // A new image over the read-back bytes, which this object keeps: the
    // image must not outlive it. Rows run from the bottom, as GL keeps them.
    midp::ReferenceCountedPointer<::m3g::Image2D> CreateImage() const;

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetTextureWidth() const { return m_TextureWidth; }
    int32_t GetTextureHeight() const { return m_TextureHeight; }
    const std::vector<uint8_t>& GetPixels() const { return m_Pixels; }
    ::m3g::Texture2D* GetTexture() const { return m_Texture.get(); }

private:
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_TextureWidth;
    int32_t m_TextureHeight;
    midp::ReferenceCountedPointer<::m3g::Background> m_Background;
    boost::intrusive_ptr<::m3g::Texture2D> m_Texture;
    std::shared_ptr<qf::m3g::IFrameBuffer> m_FrameBuffer;
    std::shared_ptr<qf::m3g::IFrameBuffer> m_PreviousFrameBuffer;
    std::shared_ptr<qf::m3g::IRenderBuffer> m_DepthBuffer;
    boost::intrusive_ptr<::m3g::Renderer> m_Renderer;
    std::vector<uint8_t> m_Pixels;
    bool m_ReadBack;
    bool m_Drawable = false;
};

} // namespace qf::app
