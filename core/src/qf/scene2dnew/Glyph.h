// One character of one font as the sprite renderer draws it: where its image
// sits relative to the pen, the page texture and texture rectangle holding the
// image (none for glyphs that are only measured), and the pen advance.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Texture2D.h"
#include "qf/BaseRectangle.h"

namespace qf {

class IFont;

class Glyph {
public:
    // A glyph drawn from `texelRect` (texels, rows counted from the top) of
    // `texture`; v runs upward, so texel row 0 is at v = 1.
    Glyph(const midp::ReferenceCountedPointer<::m3g::Texture2D>& texture, const BaseRectangle<int>& texelRect,
          const BaseRectangle<int>& bounds, float advance, const IFont* font, wchar_t character);
    // A glyph that is only measured: no texture and a zero texture rectangle.
    Glyph(const BaseRectangle<int>& bounds, float advance, const IFont* font, wchar_t character);

    const IFont* m_Font;
    midp::ReferenceCountedPointer<::m3g::Texture2D> m_Texture;
    BaseRectangle<int> m_Bounds;
    float m_ULeft = 0.0f;
    float m_VTop = 0.0f;
    float m_URight = 0.0f;
    float m_VBottom = 0.0f;
    float m_Advance;
    wchar_t m_Character;
};

} // namespace qf
