// Opens a fuzzed font file as a file font, then measures a fixed string and
// draws it into small colour and alpha contexts.
//
// Input: the whole font file.
#include "platform/linux/freetype/BitmapContext.h"
#include "qf/IGraphicsContext.h"
#include "qf/MemoryInputStream.h"
#include "qf/scene2dnew/FontCGFont.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// A context over pixels of its own, rows bottom first.
class FontFuzzContext : public qf::IGraphicsContext {
public:
    FontFuzzContext(int width, int height, int bytesPerPixel, float scale)
        : m_Pixels(size_t(width) * size_t(height) * size_t(bytesPerPixel))
    {
        m_Bitmap.m_Pixels = m_Pixels.data();
        m_Bitmap.m_Width = width;
        m_Bitmap.m_Height = height;
        m_Bitmap.m_BytesPerPixel = bytesPerPixel;
        m_Bitmap.m_BytesPerRow = width * bytesPerPixel;
        m_Bitmap.ScaleTransform(scale, scale);
        m_Bitmap.SetFillColor(1.0f, 1.0f, 1.0f, 1.0f);
    }
    qf::BitmapContext* GetGraphicsContextHandle() override { return &m_Bitmap; }
    int32_t GetContentScale() const override { return int32_t(m_Bitmap.m_ScaleX); }
    void Reset() override {}
    void Clear() override { m_Bitmap.ClearAll(); }
    void Bind() override {}
    void Unbind() override {}
    void InvalidateRegion(const qf::BaseRectangle<int32_t>&) override {}

private:
    std::vector<uint8_t> m_Pixels;
    qf::BitmapContext m_Bitmap;
};

} // namespace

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
    FontFuzzContext colour(48, 32, 4, 1.0f);
    font->DrawString(colour, text, 2.0f, 24.0f);
    FontFuzzContext alpha(24, 24, 1, 2.0f);
    font->DrawChar(alpha, L'A', -3.0f, 10.0f);
    return sink == 12345.0f ? 1 : 0;
}
