/*
 * Builds a glyph either with a page texture, turning its texel rectangle into texture coordinates,
 * or for measuring only, with those coordinates left at zero.
 */
#include "qf/scene2dnew/Glyph.h"

#include "microedition/m3g/Image2D.h"

namespace qf {

Glyph::Glyph(const midp::ReferenceCountedPointer<::m3g::Texture2D>& texture, const BaseRectangle<int>& texelRect,
             const BaseRectangle<int>& bounds, float advance, const IFont* font, wchar_t character)
    : m_Font(font), m_Texture(texture), m_Bounds(bounds), m_Advance(advance), m_Character(character)
{
    const ::m3g::Image2D* image = texture ? texture->GetImage() : nullptr;
    // An image without pixels has no texture space to point into.
    if (image == nullptr || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return;
    const float width = static_cast<float>(image->GetWidth());
    const float height = static_cast<float>(image->GetHeight());
    // Texel rows count down while v runs up, so the height is subtracted: {64, 32, 16, 8} on a 256
    // by 256 image gives u 0.25 to 0.3125 and v 0.875 to 0.84375.
    m_ULeft = static_cast<float>(texelRect.x) / width;
    m_VTop = 1.0f - static_cast<float>(texelRect.y) / height;
    m_URight = m_ULeft + static_cast<float>(texelRect.width) / width;
    m_VBottom = m_VTop - static_cast<float>(texelRect.height) / height;
}

Glyph::Glyph(const BaseRectangle<int>& bounds, float advance, const IFont* font, wchar_t character)
    : m_Font(font), m_Bounds(bounds), m_Advance(advance), m_Character(character)
{
}

} // namespace qf
