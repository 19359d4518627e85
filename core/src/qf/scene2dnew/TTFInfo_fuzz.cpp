// Reads fuzzed bytes both as a whole font file and as a bare 'cmap' table, then
// looks every 16-bit code up. No entry may lie beyond U+FFFF, and a string's
// glyphs must be the characters' own.
#include "qf/MemoryInputStream.h"
#include "qf/scene2dnew/TTFInfo.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

void TTFInfoFuzzLookUp(const qf::TTFInfo& info)
{
    size_t covered = 0;
    qf::String text;
    for (wchar_t c = 0; c <= 0xFFFF; ++c) {
        if (!info.HasGlyph(c))
            continue;
        ++covered;
        if (text.size() < 64)
            text.push_back(c);
    }
    if (covered != info.GetGlyphCount() || info.HasGlyph(0x10000) || !info.HasGlyphsInString(text))
        __builtin_trap();
    std::vector<uint16_t> glyphs(1, 7);
    info.GetGlyphsInString(text, glyphs);
    if (glyphs.size() != text.size() + 1 || glyphs[0] != 7)
        __builtin_trap();
    for (size_t i = 0; i < text.size(); ++i) {
        if (glyphs[i + 1] != info.GetGlyph(text[i]))
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    qf::MemoryInputStream stream(data, uint32_t(size));
    const std::shared_ptr<qf::TTFInfo> fromFile = qf::TTFInfo::CreateFromStream(stream);
    if (fromFile)
        TTFInfoFuzzLookUp(*fromFile);
    const qf::TTFInfo fromTable(data, size);
    TTFInfoFuzzLookUp(fromTable);
    return 0;
}
