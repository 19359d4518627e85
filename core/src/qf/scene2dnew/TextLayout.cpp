#include "qf/scene2dnew/TextLayout.h"

#include "qf/scene2dnew/Glyph.h"
#include "qf/scene2dnew/IFont.h"

#include <cstddef>

namespace qf {

namespace {

constexpr wchar_t kTextLayoutLineFeed = 0x000A;
constexpr wchar_t kTextLayoutSpace = 0x0020;
constexpr wchar_t kTextLayoutSoftHyphen = 0x00AD;

// Where one line of a scan ends and the next begins; `m_BreakAt` is the
// position a line count compares with the end of the text.
struct TextLayoutBreak {
    size_t m_End = 0;
    size_t m_Next = 0;
    size_t m_BreakAt = 0;
};

// One line's scan from `start`. A space or soft hyphen
// at the line's first position is no break opportunity, and a break at a
// space is preferred to one at a soft hyphen wherever each lies.
TextLayoutBreak TextLayoutScanLine(const std::vector<const Glyph*>& glyphs, size_t start, float maxWidth)
{
    const size_t count = glyphs.size();
    float sum = 0.0f;
    size_t lastSpace = start;
    size_t lastHyphen = start;
    size_t k = start;
    for (; k < count; ++k) {
        const wchar_t c = glyphs[k]->m_Character;
        if (c == kTextLayoutLineFeed)
            return {k, k + 1, k};
        sum += glyphs[k]->m_Advance;
        if (c == kTextLayoutSoftHyphen)
            lastHyphen = k;
        else if (c == kTextLayoutSpace)
            lastSpace = k;
        if (sum > maxWidth)
            break;
    }
    const bool overflow = sum > maxWidth;
    if (lastSpace != start && overflow)
        return {lastSpace, lastSpace + 1, lastSpace};
    if (lastHyphen != start && overflow)
        return {lastHyphen + 1, lastHyphen + 1, lastHyphen + 1};
    if (k == start)
        return {start + 1, start + 1, start + 1};
    return {k, k, k};
}

} // namespace

void TextLayout::Layout(const std::vector<const Glyph*>& glyphs, float maxWidth)
{
    m_Lines.clear();
    size_t start = 0;
    while (start < glyphs.size()) {
        const TextLayoutBreak found = TextLayoutScanLine(glyphs, start, maxWidth);
        Line& line = m_Lines.emplace_back();
        line.m_Glyphs.reserve(found.m_End - start);
        for (size_t k = start; k < found.m_End; ++k) {
            if (glyphs[k]->m_Character == kTextLayoutSoftHyphen)
                continue;
            line.m_Glyphs.push_back(glyphs[k]);
            line.m_Width += glyphs[k]->m_Advance;
        }
        // The hyphen the line breaks at shows at its end.
        if (found.m_End > start && glyphs[found.m_End - 1]->m_Character == kTextLayoutSoftHyphen) {
            line.m_Glyphs.push_back(glyphs[found.m_End - 1]);
            line.m_Width += glyphs[found.m_End - 1]->m_Advance;
        }
        line.m_CharacterCount = static_cast<int>(line.m_Glyphs.size() + (found.m_Next - found.m_End));
        start = found.m_Next;
    }
}

float TextLayout::GetGlyphsWidth(const std::vector<const Glyph*>& glyphs)
{
    float width = 0.0f;
    for (const Glyph* glyph : glyphs)
        width += glyph->m_Advance;
    return width;
}

unsigned int TextLayout::GetGlyphsLineCount(const std::vector<const Glyph*>& glyphs, float maxWidth)
{
    if (glyphs.empty())
        return 0;
    unsigned int lines = 0;
    size_t start = 0;
    for (;;) {
        const TextLayoutBreak found = TextLayoutScanLine(glyphs, start, maxWidth);
        ++lines;
        if (found.m_BreakAt >= glyphs.size())
            return lines;
        start = found.m_Next;
    }
}

float TextLayout::GetGlyphsHeight(const std::vector<const Glyph*>& glyphs, float maxWidth, int lineSpacing)
{
    if (glyphs.empty())
        return 0.0f;
    const IFont* font = glyphs.front()->m_Font;
    const float lineHeight = font != nullptr ? font->GetLineHeight() : 0.0f;
    return static_cast<float>(GetGlyphsLineCount(glyphs, maxWidth)) * (lineHeight + static_cast<float>(lineSpacing));
}

} // namespace qf
