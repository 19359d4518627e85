// A picture held in part of a texture page: its logical size, the part of it
// that was kept when its empty borders were trimmed, the texture coordinates
// of the texels that hold that part, and the page's blank image.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Texture2D.h"
#include "qf/BaseRectangle.h"

#include <memory>

namespace qf {

class TextureImage {
public:
    // `sourceWidth` and `sourceHeight` are the picture's size in pixels before
    // trimming; `sourceRect` is the part that was kept, in the picture's
    // pixels; `destRect` is where that part lies on the page, in the page's
    // pixels measured from its top. Sizes divide by `contentScale`; a scale
    // below 1 counts as 1 (0 would divide by zero, a negative one would turn
    // the picture over).
    TextureImage(const midp::ReferenceCountedPointer<::m3g::Texture2D>& texture, int sourceWidth, int sourceHeight,
                 const BaseRectangle<int>& sourceRect, const BaseRectangle<int>& destRect, bool premultiplied,
                 int contentScale);

    ::m3g::Texture2D* GetTexture() const { return m_Texture.get(); }
    const midp::ReferenceCountedPointer<::m3g::Texture2D>& GetTexturePointer() const { return m_Texture; }

    // The image named "__blank" on the same page, or empty: untextured fills
    // borrow it so that they join the batch of the images around them.
    const std::shared_ptr<TextureImage>& GetBlankImage() const { return m_BlankImage; }
    void SetBlankImage(std::shared_ptr<TextureImage> blank) { m_BlankImage = std::move(blank); }

    // Texture coordinates of the kept part; v runs upward, so the top edge
    // has the larger v. All 0 for a texture without an image of some size.
    float GetTextureLeft() const { return m_TextureLeft; }
    float GetTextureTop() const { return m_TextureTop; }
    float GetTextureRight() const { return m_TextureRight; }
    float GetTextureBottom() const { return m_TextureBottom; }

    // The logical size in points (whole points).
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    // The kept part inside the logical frame, in points.
    const BaseRectangle<float>& GetTrimmedRect() const { return m_TrimmedRect; }
    int GetContentScale() const { return m_ContentScale; }
    bool IsPremultiplied() const { return m_Premultiplied; }

    // The destination rectangle in page pixels, computed back from the
    // texture coordinates; all 0 for a texture without an image.
    BaseRectangle<int> GetDestRect() const;

private:
    midp::ReferenceCountedPointer<::m3g::Texture2D> m_Texture;
    std::shared_ptr<TextureImage> m_BlankImage;
    float m_TextureLeft = 0.0f;
    float m_TextureTop = 0.0f;
    float m_TextureRight = 0.0f;
    float m_TextureBottom = 0.0f;
    int m_Width;
    int m_Height;
    BaseRectangle<float> m_TrimmedRect;
    int m_ContentScale;
    bool m_Premultiplied;
};

} // namespace qf
