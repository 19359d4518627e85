// Platform fonts measured and drawn with their face directly, and the
// factories that choose them by name.
#include "qf/scene2dnew/FontUIFont.h"

#include "platform/linux/freetype/BitmapContext.h"
#include "platform/linux/freetype/FreeTypeFace.h"
#include "qf/IGraphicsContext.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/PlatformFontTable.h"

#include <vector>

namespace qf {

namespace {

constexpr const char* kDefaultFontName = "Helvetica";

// Point size over units per em: design units to points.
float UIFontUnitScale(const FreeTypeFace& face, float size)
{
    // Advances and line metrics from the face are in design units, so each is multiplied by this:
    // size 20 over 1000 units per em gives 0.02.
    return size / float(face.GetUnitsPerEm());
}

// The width of the string drawn: the sum of its glyphs' advances.
float UIFontStringWidth(const FreeTypeFace* face, float size, const String& text)
{
    if (!face)
        return 0.0f;
    // Whole units are summed and scaled once at the end, so rounding does not build up from glyph
    // to glyph: 600 + 500 units at 0.02 give 22 points.
    long long units = 0;
    for (wchar_t character : text)
        units += face->GetAdvance(face->GetGlyphIndex(character));
    return float(double(units) * double(UIFontUnitScale(*face, size)));
}

} // namespace

FontUIFont::FontUIFont(const CString& name, float size, std::shared_ptr<FreeTypeFace> face)
    : m_Name(name), m_Size(size), m_Face(std::move(face))
{
    SetFontName(name);
}

void FontUIFont::DrawChar(IGraphicsContext& context, wchar_t character, float x, float y) const
{
    DrawString(context, String(1, character), x, y);
}

void FontUIFont::DrawString(IGraphicsContext& context, String text, float x, float y) const
{
    BitmapContext* bitmap = context.GetGraphicsContextHandle();
    if (!m_Face || !bitmap || text.empty())
        return;
    std::vector<uint16_t> glyphs;
    glyphs.reserve(text.size());
    for (wchar_t character : text)
        glyphs.push_back(m_Face->GetGlyphIndex(character));
    // The kerning multiplier is not passed on: it changes what MeasureStringAdvance returns, not
    // where glyphs are drawn.
    m_Face->DrawGlyphs(*bitmap, glyphs.data(), glyphs.size(), m_Size, x, y);
}

float FontUIFont::MeasureCharAdvance(wchar_t character) const
{
    return MeasureStringAdvance(String(1, character));
}

float FontUIFont::MeasureStringAdvance(String text) const
{
    // The multiplier scales the whole advance, not just the gaps between characters: 22 points at
    // 2.0 become 44.
    return UIFontStringWidth(m_Face.get(), m_Size, text) * m_KerningMultiplier;
}

BaseRectangle<int> FontUIFont::MeasureCharBoundingBox(wchar_t character) const
{
    return MeasureStringBoundingBox(String(1, character));
}

BaseRectangle<int> FontUIFont::MeasureStringBoundingBox(String text) const
{
    if (!m_Face)
        return {};
    // The string's size: its advances by the line height.
    const float width = UIFontStringWidth(m_Face.get(), m_Size, text);
    // Two points are spare on the left and two on the right, and y runs down from the baseline. A
    // string 22 wide with ascent 16 and line height 22 gives {-2, -16, 26, 22}.
    return {-2, ToInt(-GetAscent()), ToInt(double(width) + 4.0), ToInt(GetLineHeight())};
}

float FontUIFont::GetAscent() const
{
    return m_Face ? float(m_Face->GetAscent()) * UIFontUnitScale(*m_Face, m_Size) : 0.0f;
}

float FontUIFont::GetDescent() const
{
    return m_Face ? float(m_Face->GetDescent()) * UIFontUnitScale(*m_Face, m_Size) : 0.0f;
}

float FontUIFont::GetLineHeight() const
{
    if (!m_Face)
        return 0.0f;
    // Descent is negative below the baseline, so subtracting it adds to the height: 800 - (-200) +
    // 100 = 1100 units.
    const int units = m_Face->GetAscent() - m_Face->GetDescent() + m_Face->GetLineGap();
    return float(units) * UIFontUnitScale(*m_Face, m_Size);
}

std::shared_ptr<IFont> IFont::CreateDefaultFont(float size)
{
    // Stays null without a VFS or when no face opens; the font is made all the same, so callers
    // get one that measures 0, not a null pointer.
    std::shared_ptr<FreeTypeFace> face;
    if (VFS* vfs = VFS::GetVFS())
        face = PlatformFontTable::GetPublished().OpenFace(*vfs, kDefaultFontName);
    return std::make_shared<FontUIFont>(kDefaultFontName, size, std::move(face));
}

std::shared_ptr<IFont> IFont::CreatePlatformFont(const String& name, float size)
{
    const CString narrow = StringToCString(name);
    VFS* vfs = VFS::GetVFS();
    if (!vfs)
        return CreateDefaultFont(size);
    std::shared_ptr<FreeTypeFace> face = PlatformFontTable::GetPublished().OpenFace(*vfs, narrow);
    // The font returned here carries the default name, so GetName does not give back the name
    // asked for.
    if (!face)
        return CreateDefaultFont(size);
    return std::make_shared<FontUIFont>(narrow, size, std::move(face));
}

} // namespace qf
