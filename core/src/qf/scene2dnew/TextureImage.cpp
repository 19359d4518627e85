// Logical size and texture coordinates of a picture in a texture.
#include "qf/scene2dnew/TextureImage.h"

#include <algorithm>

namespace qf {

TextureImage::TextureImage(const midp::ReferenceCountedPointer<::m3g::Texture2D>& texture, int width, int height,
                           const BaseRectangle<int>& rect, const BaseRectangle<int>& textureRect, bool flag,
                           int scale)
    : m_Texture(texture), m_Flag(flag), m_Scale(std::max(scale, 1))
{
    // A scale of 0 would divide by zero; a negative one would turn sizes over.
    m_Width = width / m_Scale;
    m_Height = height / m_Scale;
    m_Rect = {rect.x / m_Scale, rect.y / m_Scale, rect.width / m_Scale, rect.height / m_Scale};

    // Without an image of some size there is nothing to address: the
    // coordinates stay 0 rather than becoming infinities.
    const ::m3g::Image2D* image = texture ? texture->GetImage() : nullptr;
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return;
    const float imageWidth = static_cast<float>(image->GetWidth());
    const float imageHeight = static_cast<float>(image->GetHeight());
    m_TextureLeft = static_cast<float>(textureRect.x) / imageWidth;
    m_TextureRight = m_TextureLeft + static_cast<float>(textureRect.width) / imageWidth;
    m_TextureTop = 1.0f - static_cast<float>(textureRect.y) / imageHeight;
    m_TextureBottom = m_TextureTop - static_cast<float>(textureRect.height) / imageHeight;
}

} // namespace qf
