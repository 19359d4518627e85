// Opens a fuzzed font file as a file font, then measures a fixed string (also
// as layout glyphs) and draws it into small colour and alpha contexts.
//
// Input: the whole font file.
#include "qf/MemoryInputStream.h"
#include "qf/scene2dnew/FontCGFont.h"
#include "qf/scene2dnew/FontTestSupport.h"
#include "qf/scene2dnew/Glyph.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    qf::MemoryInputStream stream(data, uint32_t(size));
    const std::shared_ptr<qf::IFont> font = qf::IFont::CreateFontFromStream(stream, 18.0f);
    if (!font)
        return 0;
    const qf::String text = L"AB T\u00e9x";
    float sink = font->MeasureStringAdvance(text) + font->GetAscent() + font->GetDescent() + font->GetLineHeight();
    const qf::BaseRectangle<int> box = font->MeasureStringBoundingBox(text);
    sink += float(box.x + box.y + box.width + box.height);
    for (wchar_t character : text) {
        const qf::BaseRectangle<int> charBox = font->MeasureCharBoundingBox(character);
        sink += float(charBox.width) + font->MeasureCharAdvance(character);
    }
    std::vector<const qf::Glyph*> glyphs;
    font->GetGlyphsForLayout(text, glyphs);
    for (const qf::Glyph* glyph : glyphs)
        sink += glyph->m_Advance + float(glyph->m_Bounds.height);
    qf::FontTestContext colour(48, 32, 4, 1.0f);
    font->DrawString(colour, text, 2.0f, 24.0f);
    qf::FontTestContext alpha(24, 24, 1, 2.0f);
    font->DrawChar(alpha, L'A', -3.0f, 10.0f);
    return sink == 12345.0f ? 1 : 0;
}
