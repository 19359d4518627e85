// A font face opened with FreeType: design metrics, raw tables, unscaled
// glyph advances and boxes, and anti-aliased glyph drawing into a bitmap
// context. The library and every face are used under one lock, because the
// run loop and the host's text field both draw with them.
#pragma once

#include "qf/BaseRectangle.h"
#include "qf/String.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qf {

class IInputStream;
struct BitmapContext;
struct FreeTypeFaceData;

class FreeTypeFace {
public:
    // Fonts larger than this are refused rather than read into memory.
    static constexpr int kMaxFontBytes = 32 * 1024 * 1024;

    // Reads the stream from its current position to its end. Null when the
    // data is not a font FreeType can open.
    static std::shared_ptr<FreeTypeFace> Open(IInputStream& stream);
    static std::shared_ptr<FreeTypeFace> OpenBytes(std::vector<uint8_t> bytes);
    ~FreeTypeFace();

    int GetUnitsPerEm() const;
    // Design units; the descent is negative below the baseline.
    int GetAscent() const;
    int GetDescent() const;
    int GetLineGap() const;
    CString GetFullName() const;
    // The raw bytes of the table with that four-letter tag; empty without one.
    std::vector<uint8_t> CopyTable(const char tag[4]) const;
    // The face's own glyph of a character (0 when it has none).
    uint16_t GetGlyphIndex(wchar_t character) const;
    // Unscaled advance in design units.
    int GetAdvance(uint16_t glyph) const;
    // Unscaled box in design units, y up from the baseline; zeros for an
    // empty glyph.
    BaseRectangle<float> GetBox(uint16_t glyph) const;
    // Renders the glyphs at `pointSize` times the context's scale, the first
    // pen position at (x, y) in points, each pen moved by the glyph's own
    // unhinted advance; coverage is laid over the pixels as white times
    // coverage (premultiplied).
    void DrawGlyphs(BitmapContext& context, const uint16_t* glyphs, size_t count, float pointSize, float x,
                    float y) const;

private:
    explicit FreeTypeFace(std::unique_ptr<FreeTypeFaceData> data);

    std::unique_ptr<FreeTypeFaceData> m_Data;
};

} // namespace qf
