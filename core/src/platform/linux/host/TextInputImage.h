// Paints a text field's look into a small picture: the box, the text (dots
// for hidden input) or the prompt when there is none, the composition in
// progress underlined after it, and the caret while the field has the focus.
// The text is drawn by the platform font's own FreeType glyph code.
#pragma once

#include "platform/linux/host/TextInput.h"

#include <cstdint>
#include <vector>

namespace qf {

struct TextInputPicture {
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    // RGBA with premultiplied alpha, the bottom row first (as GL counts them).
    std::vector<uint8_t> m_Pixels;

    // The pixel at (x, y) counted from the top, as 0xRRGGBBAA.
    uint32_t GetPixel(int32_t x, int32_t y) const;
};

class TextInputImage {
public:
    // Larger fields are not drawn.
    static constexpr int32_t kMaxSide = 2048;
    // The text's distance from the box's left and right edges, in points.
    static constexpr float kPadding = 4.0f;
    static constexpr float kCaretWidth = 2.0f;

    // The committed text as the field shows it: dots for hidden input.
    static String ShownText(const TextInput::Look& look);
    // The look at `scale` pixels a point; false (and an empty picture) for a
    // field without area or larger than kMaxSide pixels.
    static bool Paint(const TextInput::Look& look, int32_t scale, TextInputPicture& picture);
};

} // namespace qf
