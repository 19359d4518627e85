// The sprite renderer's string drawing: glyphs from the atlas, laid out and
// aligned, coloured from an optional format buffer, one quad per glyph.
#include "qf/scene2dnew/GlyphFormatBuffer.h"
#include "qf/scene2dnew/IFont.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/TextAlignment.h"
#include "qf/scene2dnew/TextLayout.h"

#include <cmath>
#include <limits>

namespace qf {

namespace {

// Truncation toward zero, held inside int: rectangles come from layouts,
// and a damaged one must not overflow the conversion.
int SpriteStringToInt(float value)
{
    if (!(value > -2147483520.0f))
        return value < 0.0f ? std::numeric_limits<int>::min() : 0;
    if (!(value < 2147483520.0f))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

} // namespace

struct SpriteGraphics::GlyphRenderer {
    SpriteGraphics& m_Graphics;
    float m_PenX;
    float m_PenY;
    Color m_DefaultColor;
    const GlyphFormatBuffer* m_Formats;
    int* m_GlyphIndex;

    void operator()(const Glyph& glyph)
    {
        // A glyph kept for layout only (a space, a box no page holds) has
        // nothing to draw: it moves the pen and takes its format's place.
        if (!glyph.m_Texture) {
            if (m_Formats != nullptr && !m_Formats->IsEmpty())
                ++*m_GlyphIndex;
            m_PenX += glyph.m_Advance;
            return;
        }
        Attribute& top = m_Graphics.m_Attributes.back();
        top.m_Texture = glyph.m_Texture;
        top.m_SecondaryTexture = nullptr;
        m_Graphics.m_AppearanceDirty = true;
        if (m_Formats != nullptr && !m_Formats->IsEmpty()) {
            const int index = (*m_GlyphIndex)++;
            // A buffer of another text may hold fewer formats than there are
            // glyphs: those past its end take the default colour.
            const bool inside = index >= 0 && static_cast<size_t>(index) < m_Formats->GetFormatCount();
            const GlyphFormatBuffer::GlyphFormat* format = inside ? &m_Formats->GetGlyphFormat(index) : nullptr;
            const bool colored = format != nullptr && (format->m_Flags & GlyphFormatBuffer::FlagColor) != 0;
            m_Graphics.m_Colors.back() = colored ? format->m_Color : m_DefaultColor;
        }
        const float x0 = m_PenX + static_cast<float>(glyph.m_Bounds.x);
        const float y0 = m_PenY + static_cast<float>(glyph.m_Bounds.y);
        float quad[8];
        RectQuad(x0, y0, x0 + static_cast<float>(glyph.m_Bounds.width), y0 + static_cast<float>(glyph.m_Bounds.height),
                 quad);
        float texcoords[8];
        RectQuad(glyph.m_ULeft, glyph.m_VTop, glyph.m_URight, glyph.m_VBottom, texcoords);
        m_Graphics.FillQuad(quad, texcoords);
        m_PenX += glyph.m_Advance;
    }
};

struct SpriteGraphics::LineRendererF {
    SpriteGraphics& m_Graphics;
    const BaseRectangle<float>& m_Rect;
    float m_Y;
    const TextAlignment& m_Alignment;
    Color m_DefaultColor;
    const GlyphFormatBuffer* m_Formats;
    int* m_GlyphIndex;
    int m_LineSpacing;

    void operator()(const TextLayout::Line& line, const IFont& font)
    {
        const BaseRectangle<int> box{SpriteStringToInt(m_Rect.x), SpriteStringToInt(m_Rect.y),
                                     SpriteStringToInt(m_Rect.width), SpriteStringToInt(m_Rect.height)};
        const int lineStart = *m_GlyphIndex;
        GlyphRenderer glyphs{m_Graphics, m_Alignment.GetX(line.m_Width, box), m_Y, m_DefaultColor, m_Formats,
                             m_GlyphIndex};
        for (const Glyph* glyph : line.m_Glyphs)
            glyphs(*glyph);
        // The format buffer counts characters, so the dropped space or line
        // feed at the break keeps the next line on its own characters.
        *m_GlyphIndex = lineStart + line.m_CharacterCount;
        m_Y += font.GetLineHeight() + static_cast<float>(m_LineSpacing);
    }
};

const std::vector<const Glyph*>& SpriteGraphics::GetGlyphs(const String& text, const IFont& font)
{
    m_GlyphList.clear();
    m_GlyphList.reserve(text.size());
    m_GlyphBuffer.GetGlyphs(font, text, m_GlyphList);
    return m_GlyphList;
}

const std::vector<const Glyph*>& SpriteGraphics::GetGlyphs(const String& text)
{
    const std::shared_ptr<IFont>& font = GetFont();
    if (!font) {
        m_GlyphList.clear();
        return m_GlyphList;
    }
    return GetGlyphs(text, *font);
}

bool SpriteGraphics::StringIsVisible(const IFont& font) const
{
    return !(GetColor().m_A == 0 && BlendingSkipsInvisible(font.GetBlending()));
}

void SpriteGraphics::DrawString(const String& text, float x, float y, const TextAlignment& alignment,
                                GlyphFormatBuffer* formats, int /*unused*/)
{
    // Held for the call: the appearance pushed below copies it anyway, but
    // the caller's font must outlive the glyphs it owns.
    const std::shared_ptr<IFont> font = GetFont();
    if (!font || !StringIsVisible(*font))
        return;
    const std::vector<const Glyph*>& glyphs = GetGlyphs(text, *font);
    const float width = TextLayout::GetGlyphsWidth(glyphs);
    const float penX = alignment.GetX(width, x);
    const float penY = alignment.GetY(*font, y);
    PushAppearance();
    SetBlending(font->GetBlending());
    int glyphIndex = 0;
    GlyphRenderer renderer{*this, penX, penY, GetColor(), formats, &glyphIndex};
    for (const Glyph* glyph : glyphs)
        renderer(*glyph);
    PopAppearance();
}

void SpriteGraphics::DrawString(const CString& text, float x, float y, const TextAlignment& alignment,
                                GlyphFormatBuffer* formats, int unused)
{
    DrawString(StringFromCString(text), x, y, alignment, formats, unused);
}

void SpriteGraphics::DrawString(const String& text, const BaseRectangle<float>& rect, const TextAlignment& alignment,
                                GlyphFormatBuffer* formats, int lineSpacing)
{
    const std::shared_ptr<IFont> font = GetFont();
    if (!font || !StringIsVisible(*font))
        return;
    const TextLayout layout(GetGlyphs(text, *font), std::trunc(rect.width));
    const float y = alignment.GetY(*font, static_cast<int>(layout.GetLines().size()), rect);
    PushAppearance();
    SetBlending(font->GetBlending());
    int glyphIndex = 0;
    LineRendererF lines{*this, rect, y, alignment, GetColor(), formats, &glyphIndex, lineSpacing};
    for (const TextLayout::Line& line : layout.GetLines())
        lines(line, *font);
    PopAppearance();
}

} // namespace qf
