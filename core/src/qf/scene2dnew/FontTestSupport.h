// Test support for fonts: font files read whole, and a graphics context over
// pixels of its own.
#pragma once

#include "platform/linux/freetype/BitmapContext.h"
#include "qf/IGraphicsContext.h"
#include "qf/MemoryInputStream.h"
#include "qf/scene2dnew/IFont.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qf {

// The bytes of a file; empty when it cannot be read.
inline std::vector<uint8_t> ReadFontTestFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The font file at `path` at `size` points; null when it holds no font.
inline std::shared_ptr<IFont> LoadFontTestFile(const std::string& path, float size)
{
    const std::vector<uint8_t> bytes = ReadFontTestFile(path);
    MemoryInputStream stream(bytes.data(), uint32_t(bytes.size()));
    return IFont::CreateFontFromStream(stream, size);
}

// A graphics context over pixels of its own (rows bottom first), drawing
// white; RGBA unless told otherwise.
class FontTestContext : public IGraphicsContext {
public:
    FontTestContext(int width, int height, int bytesPerPixel = 4, float scale = 1.0f)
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
    // The bitmap points into the pixels.
    FontTestContext(const FontTestContext&) = delete;
    FontTestContext& operator=(const FontTestContext&) = delete;
    BitmapContext* GetGraphicsContextHandle() override { return &m_Bitmap; }
    int32_t GetContentScale() const override { return 1; }
    void Reset() override {}
    void Clear() override { m_Bitmap.ClearAll(); }
    void Bind() override {}
    void Unbind() override {}
    void InvalidateRegion(const BaseRectangle<int32_t>&) override {}

    // Alpha of the pixel in column x, row y counted from the top (RGBA).
    uint8_t AlphaAt(int x, int y) const
    {
        return m_Pixels[size_t(m_Bitmap.m_Height - 1 - y) * size_t(m_Bitmap.m_BytesPerRow) + size_t(x) * 4 + 3];
    }
    bool IsBlank() const
    {
        for (uint8_t byte : m_Pixels)
            if (byte != 0)
                return false;
        return true;
    }

    std::vector<uint8_t> m_Pixels;
    BitmapContext m_Bitmap;
};

} // namespace qf
