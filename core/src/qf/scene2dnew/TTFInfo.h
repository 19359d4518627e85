// The character map of a TrueType or OpenType font file: which characters the
// file has glyphs for and their glyph indices, read once from the font's
// 'cmap' table (segment-mapping subtables only) and shared by its fonts.
#pragma once

#include "qf/String.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace qf {

class DataInputStreamSwapEndian;
class IInputStream;

class TTFInfo {
public:
    // Reads a whole font file from the stream's current position; empty when
    // the file holds no segment-mapping subtable that could be read.
    static std::shared_ptr<TTFInfo> CreateFromStream(IInputStream& stream);

    // Builds the map from the bytes of a 'cmap' table alone; the bytes are
    // read here and not kept. The map may come out empty.
    TTFInfo(const void* bytes, size_t length);

    TTFInfo(const TTFInfo&) = delete;
    TTFInfo& operator=(const TTFInfo&) = delete;

    bool HasGlyph(wchar_t character) const;
    // The stored glyph index; 0 (the missing glyph) for an uncovered character.
    uint16_t GetGlyph(wchar_t character) const;
    // True when every character has an entry (so for the empty string).
    bool HasGlyphsInString(const String& text) const;
    // Appends one index per character without clearing the vector.
    void GetGlyphsInString(const String& text, std::vector<uint16_t>& glyphs) const;

    // How many characters the file covers.
    size_t GetGlyphCount() const { return m_Map.size(); }

private:
    TTFInfo() = default;

    // The reading steps, private so that a built map never changes. Each adds
    // to the map and reports whether a segment-mapping subtable was read.
    bool ReadHeader(IInputStream& stream);
    bool ReadCMapTable(DataInputStreamSwapEndian& stream);
    // `ended` turns true when the data ran out, which ends the 'cmap' table.
    bool ReadEncodingRecord(DataInputStreamSwapEndian& stream, bool& ended);

    std::unordered_map<wchar_t, uint16_t> m_Map;
};

} // namespace qf
