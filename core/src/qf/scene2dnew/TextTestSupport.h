// Test support for text: a font with chosen metrics and advances that draws
// nothing, and glyph runs built straight from a text in it.
#pragma once

#include "qf/scene2dnew/Font.h"
#include "qf/scene2dnew/Glyph.h"

#include <map>
#include <memory>
#include <vector>

namespace qf::text_test {

class MetricFont : public Font {
public:
    void DrawChar(IGraphicsContext&, wchar_t, float, float) const override {}
    void DrawString(IGraphicsContext&, String, float, float) const override {}
    float MeasureCharAdvance(wchar_t character) const override
    {
        const auto found = m_Advances.find(character);
        return found != m_Advances.end() ? found->second : m_Advance;
    }
    float MeasureStringAdvance(String text) const override
    {
        float sum = 0.0f;
        for (wchar_t c : text)
            sum += MeasureCharAdvance(c);
        return sum;
    }
    BaseRectangle<int> MeasureCharBoundingBox(wchar_t) const override { return m_Box; }
    BaseRectangle<int> MeasureStringBoundingBox(String) const override { return m_Box; }
    float GetAscent() const override { return m_Ascent; }
    float GetDescent() const override { return m_Descent; }
    float GetLineHeight() const override { return m_LineHeight; }
    int GetBlending() const override { return m_Blending; }

    float m_Advance = 20.0f;
    // Advances of single characters that differ from m_Advance.
    std::map<wchar_t, float> m_Advances;
    BaseRectangle<int> m_Box{1, -12, 8, 16};
    float m_Ascent = 12.0f;
    float m_Descent = -4.0f;
    float m_LineHeight = 20.0f;
    int m_Blending = 71;
};

// One measured glyph per character of a text, owned by the run.
class GlyphRun {
public:
    GlyphRun(const MetricFont& font, const String& text)
    {
        for (wchar_t c : text) {
            m_Storage.push_back(std::make_unique<Glyph>(font.m_Box, font.MeasureCharAdvance(c), &font, c));
            m_Glyphs.push_back(m_Storage.back().get());
        }
    }

    const std::vector<const Glyph*>& Get() const { return m_Glyphs; }

private:
    std::vector<std::unique_ptr<Glyph>> m_Storage;
    std::vector<const Glyph*> m_Glyphs;
};

// The characters of glyphs, as a text.
inline String TextOf(const std::vector<const Glyph*>& glyphs)
{
    String text;
    for (const Glyph* glyph : glyphs)
        text.push_back(glyph->m_Character);
    return text;
}

} // namespace qf::text_test
