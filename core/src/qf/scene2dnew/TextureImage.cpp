// Logical size, trimmed rectangle and texture coordinates of a picture on a
// texture page.
#include "qf/scene2dnew/TextureImage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qf {

namespace {

// The page's size in texels, or false when the texture has no image to
// address.
bool TextureImagePageSize(const ::m3g::Texture2D* texture, int& width, int& height)
{
    const ::m3g::Image2D* image = texture ? texture->GetImage() : nullptr;
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return false;
    width = image->GetWidth();
    height = image->GetHeight();
    return true;
}

// Rounded to the nearest whole texel and held inside int's range: a damaged
// table of contents may give coordinates far off the page.
int TextureImageTexel(double value)
{
    const double rounded = std::nearbyint(value);
    if (!(rounded > static_cast<double>(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    if (!(rounded < static_cast<double>(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    return static_cast<int>(rounded);
}

} // namespace

TextureImage::TextureImage(const midp::ReferenceCountedPointer<::m3g::Texture2D>& texture, int sourceWidth,
                           int sourceHeight, const BaseRectangle<int>& sourceRect, const BaseRectangle<int>& destRect,
                           bool premultiplied, int contentScale)
    : m_Texture(texture), m_ContentScale(std::max(contentScale, 1)), m_Premultiplied(premultiplied)
{
    m_Width = sourceWidth / m_ContentScale;
    m_Height = sourceHeight / m_ContentScale;
    const float scale = static_cast<float>(m_ContentScale);
    m_TrimmedRect = {static_cast<float>(sourceRect.x) / scale, static_cast<float>(sourceRect.y) / scale,
                     static_cast<float>(sourceRect.width) / scale, static_cast<float>(sourceRect.height) / scale};

    // Without an image of some size there is nothing to address: the
    // coordinates stay 0 rather than becoming infinities.
    int pageWidth = 0;
    int pageHeight = 0;
    if (!TextureImagePageSize(texture.get(), pageWidth, pageHeight))
        return;
    const float texelWidth = 1.0f / static_cast<float>(pageWidth);
    const float texelHeight = 1.0f / static_cast<float>(pageHeight);
    m_TextureLeft = static_cast<float>(destRect.x) * texelWidth;
    m_TextureRight = m_TextureLeft + static_cast<float>(destRect.width) * texelWidth;
    m_TextureTop = 1.0f - static_cast<float>(destRect.y) * texelHeight;
    m_TextureBottom = m_TextureTop - static_cast<float>(destRect.height) * texelHeight;
}

BaseRectangle<int> TextureImage::GetDestRect() const
{
    int pageWidth = 0;
    int pageHeight = 0;
    if (!TextureImagePageSize(m_Texture.get(), pageWidth, pageHeight))
        return {};
    // Rounded to the nearest texel: the coordinates are floats, and on a page
    // whose size is not a power of two a truncated 2.9999998 would lose a
    // texel row or column of the rectangle.
    const double width = pageWidth;
    const double height = pageHeight;
    const double left = std::nearbyint(width * m_TextureLeft);
    const double top = std::nearbyint(height * (1.0 - static_cast<double>(m_TextureTop)));
    const double right = std::nearbyint(width * m_TextureRight);
    const double bottom = std::nearbyint(height * (1.0 - static_cast<double>(m_TextureBottom)));
    return {TextureImageTexel(left), TextureImageTexel(top), TextureImageTexel(right - left),
            TextureImageTexel(bottom - top)};
}

} // namespace qf
