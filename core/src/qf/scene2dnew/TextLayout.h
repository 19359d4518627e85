// Breaks a run of layout glyphs into lines no wider than a given width,
// honouring line feeds, spaces and soft hyphens; its static operations
// measure a run without building lines.
#pragma once

#include <vector>

namespace qf {

class Glyph;

class TextLayout {
public:
    struct Line {
        // The sum of the advances of the line's glyphs.
        float m_Width = 0.0f;
        // The glyphs of the line plus those its break drops (the space or
        // line feed that ends it); soft hyphens dropped inside do not count.
        int m_CharacterCount = 0;
        // Owned by their font.
        std::vector<const Glyph*> m_Glyphs;
    };

    TextLayout() = default;
    TextLayout(const std::vector<const Glyph*>& glyphs, float maxWidth) { Layout(glyphs, maxWidth); }

    void Layout(const std::vector<const Glyph*>& glyphs, float maxWidth);
    const std::vector<Line>& GetLines() const { return m_Lines; }

    static float GetGlyphsWidth(const std::vector<const Glyph*>& glyphs);
    // Counts by the break positions: a text ending in a line feed (or in the
    // space its last line breaks at) counts one line more than Layout makes.
    static unsigned int GetGlyphsLineCount(const std::vector<const Glyph*>& glyphs, float maxWidth);
    // Lines times the first glyph's font line height plus `lineSpacing`.
    static float GetGlyphsHeight(const std::vector<const Glyph*>& glyphs, float maxWidth, int lineSpacing);

private:
    std::vector<Line> m_Lines;
};

} // namespace qf
