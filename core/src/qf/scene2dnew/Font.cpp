// Identities of fonts, their layout glyphs and the guard that keeps fallback
// chains finite.
#include "qf/scene2dnew/Font.h"

#include "qf/scene2dnew/Glyph.h"

#include <algorithm>
#include <vector>

namespace qf {

int IFont::CreateID()
{
    static int s_LastID = 0;
    return ++s_LastID;
}

Font::Font() : m_ID(CreateID())
{
}

Font::~Font() = default;

std::shared_ptr<Glyph> Font::GetGlyph(wchar_t) const
{
    return {};
}

const Glyph* Font::GetGlyphForLayout(wchar_t character) const
{
    std::unique_ptr<Glyph>& slot = m_LayoutGlyphs[character];
    if (!slot) {
        // Through the font's own measuring, so an uncovered character gets
        // its fallback's metrics (or zeros without one).
        const BaseRectangle<int> box = MeasureCharBoundingBox(character);
        slot = std::make_unique<Glyph>(box, MeasureCharAdvance(character), this, character);
    }
    return slot.get();
}

void Font::GetGlyphsForLayout(String text, std::vector<const Glyph*>& glyphs) const
{
    glyphs.reserve(glyphs.size() + text.size());
    for (wchar_t character : text)
        glyphs.push_back(GetGlyphForLayout(character));
}

int Font::ToInt(double value)
{
    constexpr double kLimit = 1e9;
    if (!(value == value))
        return 0;
    return int(std::clamp(value, -kLimit, kLimit));
}

bool Font::SetFallback(std::shared_ptr<IFont> fallback)
{
    // A chain that comes back (to this font, or round any loop) would
    // recurse without end on a string none of its fonts covers.
    std::vector<const IFont*> seen{static_cast<const IFont*>(this)};
    for (std::shared_ptr<IFont> next = fallback; next; next = next->GetFallback()) {
        for (const IFont* font : seen)
            if (font == next.get())
                return false;
        seen.push_back(next.get());
    }
    m_Fallback = std::move(fallback);
    return true;
}

} // namespace qf
