// Strips inline colour tags ("[color=RRGGBB]" ... "[/color]") from a text and
// records, for every character that remains, the formatting in force there;
// the string drawing colours each glyph from it by counting characters.
#pragma once

#include "qf/String.h"
#include "qf/math/Color.h"

#include <cstddef>
#include <vector>

namespace qf {

class GlyphFormatBuffer {
public:
    enum GlyphFormatFlags : unsigned int { FlagNone = 0, FlagColor = 1 };

    struct GlyphFormat {
        GlyphFormatFlags m_Flags = FlagNone;
        Color m_Color = Color(255, 255, 255, 255);
    };

    // The text without its tags; afterwards there is one format per
    // character of it. A tag that does not read as one stays in the text.
    String ParseString(const String& text);
    // Valid below GetFormatCount.
    const GlyphFormat& GetGlyphFormat(size_t index) const { return m_Formats[index]; }
    size_t GetFormatCount() const { return m_Formats.size(); }
    bool IsEmpty() const { return m_Formats.empty(); }

    // Reads one tag at `text` (a NUL-terminated run) and applies it to the
    // open formats; false, consuming nothing, when it is no tag.
    bool ParseMarkup(const wchar_t* text, int& consumed);
    // Reads the tag name at `name` and its value up to the closing bracket,
    // whose index from `name` goes to `closeIndex`.
    static bool GetTagAndValue(const wchar_t* name, GlyphFormatFlags& flags, String& value, int& closeIndex);

private:
    GlyphFormat CurrentFormat() const;

    std::vector<GlyphFormat> m_Formats;
    // Open formats, in the order their tags were opened.
    std::vector<GlyphFormat> m_Active;
};

} // namespace qf
