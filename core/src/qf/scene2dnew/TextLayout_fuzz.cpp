// Parses fuzzed UTF-8 text for colour markup, then breaks the remaining text
// into lines at a fuzzed width. Every character must end up in a line, in a
// dropped break or as a hidden soft hyphen, and the measures must agree.
#include "qf/String.h"
#include "qf/scene2dnew/GlyphFormatBuffer.h"
#include "qf/scene2dnew/TextLayout.h"
#include "qf/scene2dnew/TextTestSupport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

constexpr wchar_t kTextLayoutFuzzSoftHyphen = 0x00AD;

void TextLayoutFuzzCheck(const qf::String& text, float maxWidth)
{
    qf::text_test::MetricFont font;
    // Advances vary with the character, some of them wider than the width.
    for (wchar_t c : text)
        font.m_Advances[c] = static_cast<float>(static_cast<uint32_t>(c) % 37u);
    const qf::text_test::GlyphRun run(font, text);
    const qf::TextLayout layout(run.Get(), maxWidth);

    size_t counted = 0;
    size_t shownHyphens = 0;
    for (const qf::TextLayout::Line& line : layout.GetLines()) {
        if (line.m_CharacterCount < static_cast<int>(line.m_Glyphs.size()))
            __builtin_trap();
        counted += static_cast<size_t>(line.m_CharacterCount);
        float width = 0.0f;
        for (const qf::Glyph* glyph : line.m_Glyphs) {
            width += glyph->m_Advance;
            if (glyph->m_Character == kTextLayoutFuzzSoftHyphen)
                ++shownHyphens;
        }
        if (width != line.m_Width)
            __builtin_trap();
    }
    size_t hyphens = 0;
    for (wchar_t c : text)
        hyphens += c == kTextLayoutFuzzSoftHyphen ? 1 : 0;
    if (counted + (hyphens - shownHyphens) != text.size())
        __builtin_trap();
    const unsigned int lines = qf::TextLayout::GetGlyphsLineCount(run.Get(), maxWidth);
    if (lines != layout.GetLines().size() && lines != layout.GetLines().size() + 1)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the width, 0 to 255 points in halves.
    const float maxWidth = static_cast<float>(data[0]) * 0.5f;
    const qf::String input = qf::StringFromCString(qf::CString(reinterpret_cast<const char*>(data + 1), size - 1));
    qf::GlyphFormatBuffer formats;
    const qf::String text = formats.ParseString(input);
    if (formats.GetFormatCount() != text.size() || text.size() > input.size())
        __builtin_trap();
    TextLayoutFuzzCheck(text, maxWidth);
    return 0;
}
