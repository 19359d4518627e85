// A font for the glyph atlas's tests: boxes of chosen sizes, a fixed advance
// and an identity of the test's choosing; drawing is left to each test, layout
// glyphs come from the shared font base.
#pragma once

#include "microedition/m3g/Image2D.h"
#include "platform/linux/freetype/FreeTypeFace.h"
#include "qf/scene2dnew/Glyph.h"
#include "qf/scene2dnew/Font.h"

#include <cmath>

#include <fstream>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

namespace qf::glyph_test {

class BoxFont : public Font {
public:
    explicit BoxFont(int id, int width = 10, int height = 20, int x = -2, int y = -5)
        : m_ChosenID(id), m_Box{x, y, width, height}
    {
    }

    int GetID() const override { return m_ChosenID; }
    const CString& GetFontName() const override { return m_Name; }
    void DrawChar(IGraphicsContext&, wchar_t, float, float) const override {}
    void DrawString(IGraphicsContext&, String, float, float) const override {}
    float MeasureCharAdvance(wchar_t) const override { return m_Advance; }
    float MeasureStringAdvance(String text) const override { return m_Advance * static_cast<float>(text.size()); }
    BaseRectangle<int> MeasureCharBoundingBox(wchar_t character) const override
    {
        auto sized = m_Sizes.find(character);
        if (sized == m_Sizes.end())
            return m_Box;
        return {m_Box.x, m_Box.y, sized->second.first, sized->second.second};
    }
    BaseRectangle<int> MeasureStringBoundingBox(String) const override { return m_Box; }
    float GetAscent() const override { return static_cast<float>(-m_Box.y); }
    float GetDescent() const override { return 0.0f; }
    float GetLineHeight() const override { return static_cast<float>(m_Box.height); }
    int GetTextureFormat() const override { return m_TextureFormat; }
    int GetBlending() const override { return 71; }
    bool SetFallback(std::shared_ptr<IFont>) override { return false; }
    std::shared_ptr<IFont> GetFallback() const override { return {}; }
    void SetKerningMultiplier(float) override {}

    int m_ChosenID;
    BaseRectangle<int> m_Box;
    float m_Advance = 7.5f;
    int m_TextureFormat = 3;
    // Boxes of other sizes (width, height) for single characters.
    std::map<wchar_t, std::pair<int, int>> m_Sizes;
    CString m_Name = "box";
};

// DejaVu Sans as Debian's fonts-dejavu-core installs it (the file the content
// step publishes); null when it is missing.
inline std::shared_ptr<FreeTypeFace> OpenInstalledDejaVuSans()
{
    std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    if (!file)
        return nullptr;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return FreeTypeFace::OpenBytes(std::move(bytes));
}

// The texels (rows from the top) a glyph's texture rectangle covers, read
// back from its texture coordinates; zeros for a glyph without texture.
inline BaseRectangle<int> TexelRect(const Glyph& glyph)
{
    const ::m3g::Image2D* image = glyph.m_Texture ? glyph.m_Texture->GetImage() : nullptr;
    if (image == nullptr)
        return {};
    const float width = static_cast<float>(image->GetWidth());
    const float height = static_cast<float>(image->GetHeight());
    return {static_cast<int>(std::lround(glyph.m_ULeft * width)),
            static_cast<int>(std::lround((1.0f - glyph.m_VTop) * height)),
            static_cast<int>(std::lround((glyph.m_URight - glyph.m_ULeft) * width)),
            static_cast<int>(std::lround((glyph.m_VTop - glyph.m_VBottom) * height))};
}

} // namespace qf::glyph_test
