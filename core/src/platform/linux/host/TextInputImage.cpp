// The text field's picture: filled boxes, and text drawn as coverage by the
// font's face, then laid over the box in the text's colour.
#include "platform/linux/host/TextInputImage.h"

#include "platform/linux/freetype/BitmapContext.h"
#include "platform/linux/freetype/FreeTypeFace.h"
#include "qf/IGraphicsContext.h"
#include "qf/ITextInputView.h"
#include "qf/scene2dnew/FontUIFont.h"

#include <algorithm>
#include <cmath>

namespace qf {

namespace {

// Premultiplied, opaque unless said otherwise.
struct TextInputPaint {
    // Compose and TextInputFill multiply r, g and b by a themselves, so red at half alpha is given
    // as 1, 0, 0, 0.5 and stored as 128, 0, 0, 128.
    float r;
    float g;
    float b;
    float a;
};

constexpr TextInputPaint kTextInputBackground{1.0f, 1.0f, 1.0f, 1.0f};
constexpr TextInputPaint kTextInputBorder{0.69f, 0.69f, 0.69f, 1.0f};
constexpr TextInputPaint kTextInputPromptColor{0.7f, 0.7f, 0.7f, 1.0f};
constexpr TextInputPaint kTextInputCaretColor{0.0f, 0.48f, 1.0f, 1.0f};
constexpr wchar_t kTextInputBullet = 0x2022;
constexpr wchar_t kTextInputBulletStandIn = L'*';

// Clamps before converting, so a sum slightly above 1 cannot wrap to a dark byte, and rounds
// rather than truncates: 0.69 gives 175.95 and is stored as 176.
uint8_t TextInputByte(float value)
{
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// A graphics context over the coverage buffer the glyphs are drawn into.
class TextInputCoverage : public IGraphicsContext {
public:
    TextInputCoverage(int32_t width, int32_t height, int32_t scale)
        : m_Pixels(size_t(width) * size_t(height), 0)
    {
        // The context keeps a raw pointer into m_Pixels, so the vector must not be resized while
        // the context is in use.
        m_Context.m_Pixels = m_Pixels.data();
        m_Context.m_Width = width;
        m_Context.m_Height = height;
        m_Context.m_BytesPerPixel = 1;
        m_Context.m_BytesPerRow = width;
        // With this transform glyphs are placed in points and land on pixels, so Paint passes the
        // same coordinates at every scale.
        m_Context.ScaleTransform(float(scale), float(scale));
    }

    BitmapContext* GetGraphicsContextHandle() override { return &m_Context; }
    int32_t GetContentScale() const override { return int32_t(m_Context.m_ScaleX); }
    void Reset() override {}
    void Clear() override { m_Context.ClearAll(); }
    void Bind() override {}
    void Unbind() override {}
    void InvalidateRegion(const BaseRectangle<int32_t>&) override {}

    // Lays the coverage inside the border `inset` pixels wide over
    // `picture` in `paint`, then clears it.
    void Compose(TextInputPicture& picture, const TextInputPaint& paint, int32_t inset)
    {
        // One index serves both buffers, so the coverage must have the picture's width and height
        // and the same row order, bottom row first.
        for (size_t i = 0; i < m_Pixels.size(); ++i) {
            const int32_t x = int32_t(i % size_t(m_Context.m_Width));
            const int32_t y = int32_t(i / size_t(m_Context.m_Width));
            // Overlong text starts left of the box, and without this test its glyphs would paint
            // over the border. The inset is the scale because the border is one point wide.
            if (m_Pixels[i] == 0 || x < inset || y < inset || x >= m_Context.m_Width - inset ||
                y >= m_Context.m_Height - inset)
                continue;
            // Source-over blending with premultiplied values: opaque black at coverage byte 128
            // over white leaves 127 in each colour channel and 255 in alpha.
            const float coverage = float(m_Pixels[i]) / 255.0f * paint.a;
            uint8_t* pixel = &picture.m_Pixels[4 * i];
            const float source[4] = {paint.r * coverage, paint.g * coverage, paint.b * coverage, coverage};
            for (int channel = 0; channel < 4; ++channel)
                pixel[channel] = TextInputByte(source[channel] + float(pixel[channel]) / 255.0f * (1.0f - coverage));
        }
        Clear();
    }

private:
    std::vector<uint8_t> m_Pixels;
    BitmapContext m_Context;
};

// Fills whole pixels of the rectangle given in points from the top-left.
void TextInputFill(TextInputPicture& picture, int32_t scale, float x, float y, float width, float height,
                   const TextInputPaint& paint)
{
    // Each edge is rounded by itself and cut to the picture, so a rectangle outside it or of
    // negative size fills nothing. A caret at 23.2, two points wide, covers columns 23 and 24 at
    // scale 1.
    const int32_t left = std::max(0, int32_t(std::lround(x * float(scale))));
    const int32_t top = std::max(0, int32_t(std::lround(y * float(scale))));
    const int32_t right = std::min(picture.m_Width, int32_t(std::lround((x + width) * float(scale))));
    const int32_t bottom = std::min(picture.m_Height, int32_t(std::lround((y + height) * float(scale))));
    // These bytes replace the pixel without blending, which for an opaque paint equals laying it
    // over.
    const uint8_t bytes[4] = {TextInputByte(paint.r * paint.a), TextInputByte(paint.g * paint.a),
                              TextInputByte(paint.b * paint.a), TextInputByte(paint.a)};
    for (int32_t row = top; row < bottom; ++row) {
        // Rows count from the top but are stored bottom first: row 0 of a picture 24 high is
        // stored row 23.
        uint8_t* line = &picture.m_Pixels[size_t(picture.m_Height - 1 - row) * size_t(picture.m_Width) * 4];
        for (int32_t column = left; column < right; ++column)
            std::copy(bytes, bytes + 4, line + size_t(column) * 4);
    }
}

} // namespace

// There is no range check: x and y must lie inside the picture.
uint32_t TextInputPicture::GetPixel(int32_t x, int32_t y) const
{
    const uint8_t* pixel = &m_Pixels[(size_t(m_Height - 1 - y) * size_t(m_Width) + size_t(x)) * 4];
    return uint32_t(pixel[0]) << 24 | uint32_t(pixel[1]) << 16 | uint32_t(pixel[2]) << 8 | pixel[3];
}

String TextInputImage::ShownText(const TextInput::Look& look)
{
    if (look.m_Style != TEXT_INPUT_STYLE_PASSWORD)
        return look.m_Text;
    wchar_t dot = kTextInputBullet;
    const auto* font = dynamic_cast<const FontUIFont*>(look.m_Font.get());
    // Glyph index 0 is FreeType's missing glyph. Without a platform font or a face there is
    // nothing to ask, and the bullet stays.
    if (font && font->GetFace() && font->GetFace()->GetGlyphIndex(kTextInputBullet) == 0)
        dot = kTextInputBulletStandIn;
    return String(look.m_Text.size(), dot);
}

bool TextInputImage::Paint(const TextInput::Look& look, int32_t scale, TextInputPicture& picture)
{
    // Emptied first, so that a caller reusing a picture finds no old pixels after a refusal.
    picture = TextInputPicture();
    scale = std::max(scale, 1);
    const float pixelWidth = std::round(look.m_Width * float(scale));
    const float pixelHeight = std::round(look.m_Height * float(scale));
    // The condition is negated because comparisons with NaN are false, which makes NaN fail here
    // too. Testing the floats before the casts keeps infinity out of the integer conversion. At
    // scale 2 a width of 1025 gives 2050 pixels and is refused.
    if (!(pixelWidth >= 1.0f && pixelHeight >= 1.0f && pixelWidth <= float(kMaxSide) &&
          pixelHeight <= float(kMaxSide)))
        return false;
    picture.m_Width = int32_t(pixelWidth);
    picture.m_Height = int32_t(pixelHeight);
    picture.m_Pixels.assign(size_t(picture.m_Width) * size_t(picture.m_Height) * 4, 0);

    // A bordered box, one point wide.
    TextInputFill(picture, scale, 0.0f, 0.0f, look.m_Width, look.m_Height, kTextInputBorder);
    // Must follow the border's fill: it covers all but a one-point rim of it.
    TextInputFill(picture, scale, 1.0f, 1.0f, look.m_Width - 2.0f, look.m_Height - 2.0f, kTextInputBackground);

    const auto* font = dynamic_cast<const FontUIFont*>(look.m_Font.get());
    // Descent is negative below the baseline. With height 24, ascent 12.8 and descent -3.2 the
    // baseline is 16.8, rounded to 17 in points, not pixels, so it does not shift with the scale.
    // Without a platform font the fractions of the height still place the caret.
    const float ascent = font ? font->GetAscent() : look.m_Height * 0.4f;
    const float descent = font ? font->GetDescent() : -look.m_Height * 0.2f;
    // The line sits in the middle of the box.
    const float baseline = std::round((look.m_Height + ascent + descent) * 0.5f);

    const String text = ShownText(look);
    const bool prompting = text.empty() && look.m_Marked.empty();
    // Measures the shown text, so hidden input is as wide as its dots and the caret follows them.
    const float textWidth = font ? font->MeasureStringAdvance(text) : 0.0f;
    const float markedWidth = font ? font->MeasureStringAdvance(look.m_Marked) : 0.0f;
    // Text wider than the box keeps its end in view, where the caret is.
    const float room = look.m_Width - 2.0f * kPadding - kCaretWidth;
    // In a box 80 wide the room is 70. Content 100 wide moves the pen to 4 - 30 = -26, so the
    // caret stands at 74 and ends at 76, the padding's edge.
    const float pen = kPadding - std::max(0.0f, textWidth + markedWidth - room);

    const TextInputPaint color{look.m_Color.m_Red, look.m_Color.m_Green, look.m_Color.m_Blue, look.m_Color.m_Alpha};
    if (font) {
        TextInputCoverage coverage(picture.m_Width, picture.m_Height, scale);
        if (prompting) {
            font->DrawString(coverage, look.m_Prompt, kPadding, baseline);
            coverage.Compose(picture, kTextInputPromptColor, scale);
        } else {
            font->DrawString(coverage, text, pen, baseline);
            // Text and composition share one coverage buffer and are composed once, in the same
            // colour.
            font->DrawString(coverage, look.m_Marked, pen + textWidth, baseline);
            coverage.Compose(picture, color, scale);
        }
    }
    if (!look.m_Marked.empty())
        TextInputFill(picture, scale, pen + textWidth, baseline + 1.0f, markedWidth, 1.0f, color);
    if (look.m_Focused) {
        const float caret = prompting ? kPadding : pen + textWidth + markedWidth;
        // Drawn last, over the glyphs, from ascent to descent: 4.2 to 20.2 for the baseline 17
        // above.
        TextInputFill(picture, scale, caret, baseline - ascent, kCaretWidth, ascent - descent, kTextInputCaretColor);
    }
    return true;
}

} // namespace qf
