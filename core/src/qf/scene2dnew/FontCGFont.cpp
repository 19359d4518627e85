// File fonts: strings the character map covers are measured from the face's
// design metrics and drawn with it; any other string goes whole to the
// fallback. Also the factories that make file fonts and the path cache.
#include "qf/scene2dnew/FontCGFont.h"

#include "platform/linux/freetype/BitmapContext.h"
#include "platform/linux/freetype/FreeTypeFace.h"
#include "qf/IGraphicsContext.h"
#include "qf/IInputStream.h"
#include "qf/Platform.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/TTFInfo.h"

#include <cmath>
#include <algorithm>
#include <map>

namespace qf {

namespace {

// Gives the device pixels per point. It is never below 1, since MeasureStringAdvance divides by
// it: 1 stands in while the platform is not initialized or when it reports zero or less.
int32_t CGFontContentScale()
{
    const int32_t scale = Platform::IsInitialized() ? Platform::GetPlatform()->GetDefaultContentScale() : 1;
    return scale > 0 ? scale : 1;
}

} // namespace

// The face must not be null, because the initializers already ask it for its units per em. They
// read m_Face, not the parameter, which has been moved from by then; this relies on m_Face being
// declared before m_Scale.
FontCGFont::FontCGFont(std::shared_ptr<FreeTypeFace> face, std::shared_ptr<TTFInfo> map, float size)
    : m_Face(std::move(face)), m_CharacterMap(std::move(map)), m_PointSize(size),
      m_Scale(size / float(m_Face->GetUnitsPerEm()))
{
    // A null map is allowed and is replaced by one built from the face's own "cmap" table, so the
    // methods below can use m_CharacterMap without a check.
    if (!m_CharacterMap) {
        const std::vector<uint8_t> table = m_Face->CopyTable("cmap");
        m_CharacterMap = std::make_shared<TTFInfo>(table.data(), table.size());
    }
    SetFontName(m_Face->GetFullName());
}

std::shared_ptr<FontCGFont> FontCGFont::Load(IInputStream& stream, float size)
{
    std::shared_ptr<TTFInfo> map = TTFInfo::CreateFromStream(stream);
    // Reading the character map has moved the stream, and the face has to read the same file from
    // its first byte.
    stream.SetPosition(0, IInputStream::SeekStart);
    std::shared_ptr<FreeTypeFace> face = FreeTypeFace::Open(stream);
    if (!face)
        return nullptr;
    return std::make_shared<FontCGFont>(std::move(face), std::move(map), size);
}

// Reads no file. The new font starts with its own ID, no fallback, a kerning multiplier of 1 and
// no layout glyphs, whatever was set on the other one.
std::shared_ptr<FontCGFont> FontCGFont::Load(const FontCGFont* other, float size)
{
    if (!other)
        return nullptr;
    return std::make_shared<FontCGFont>(other->m_Face, other->m_CharacterMap, size);
}

int FontCGFont::Ceil(double points)
{
    // Rounds toward positive infinity, so 13.2 gives 14 but -3.5 gives -3; ToInt then keeps huge
    // values and NaN from overflowing the int.
    return ToInt(std::ceil(points));
}

// Scales design units by point size over units per em: at 12 points and 1000 units per em, 250
// units give 12 * 250 / 1000 = 3 points.
double FontCGFont::ToPoints(double designUnits) const
{
    // Multiplied before dividing, so that round sizes of round units give
    // whole points exactly (0.02 is not exact in binary, and the ceiling
    // would turn 13.999... into 14 but 14.000...1 into 15).
    return double(m_PointSize) * designUnits / double(m_Face->GetUnitsPerEm());
}

bool FontCGFont::Covers(const String& text) const
{
    return m_CharacterMap->HasGlyphsInString(text);
}

void FontCGFont::DrawChar(IGraphicsContext& context, wchar_t character, float x, float y) const
{
    DrawString(context, String(1, character), x, y);
}

void FontCGFont::DrawString(IGraphicsContext& context, String text, float x, float y) const
{
    if (!Covers(text)) {
        if (m_Fallback)
            m_Fallback->DrawString(context, text, x, y);
        return;
    }
    BitmapContext* bitmap = context.GetGraphicsContextHandle();
    // A context without a bitmap handle, or an empty text, draws nothing.
    if (!bitmap || text.empty())
        return;
    m_GlyphScratch.clear();
    m_CharacterMap->GetGlyphsInString(text, m_GlyphScratch);
    // The face's own advances: the kerning multiplier is for layout only.
    m_Face->DrawGlyphs(*bitmap, m_GlyphScratch.data(), m_GlyphScratch.size(), m_PointSize, x, y);
}

float FontCGFont::MeasureCharAdvance(wchar_t character) const
{
    // Rounded for this character alone, so advances of single characters need not add up to that
    // of their string: at scale 1, two characters of 6.3 points give 7 + 7 = 14, but 12.6 rounds
    // to 13 together.
    return MeasureStringAdvance(String(1, character));
}

float FontCGFont::MeasureStringAdvance(String text) const
{
    // The fallback's result is returned as it is, without this font's kerning multiplier.
    if (!Covers(text))
        return m_Fallback ? m_Fallback->MeasureStringAdvance(text) : 0.0f;
    if (text.empty())
        return 0.0f;
    m_GlyphScratch.clear();
    m_CharacterMap->GetGlyphsInString(text, m_GlyphScratch);
    // Summed in whole design units, so that rounding happens once for the string and not per
    // glyph.
    long long sum = 0;
    for (uint16_t glyph : m_GlyphScratch)
        sum += m_Face->GetAdvance(glyph);
    // Raised to whole device pixels, then cut to whole points.
    const int32_t contentScale = CGFontContentScale();
    // With 13.2 points at scale 2, 26.4 pixels rise to 27, which is 13.5 points and is cut to 13.
    // At scale 1 the same text gives 14. The multiplier comes after the cut, so the result can
    // still be fractional.
    const double pixels = std::ceil(ToPoints(double(sum) * double(contentScale)));
    return float(ToInt(pixels / double(contentScale))) * m_KerningMultiplier;
}

BaseRectangle<int> FontCGFont::MeasureCharBoundingBox(wchar_t character) const
{
    if (!m_CharacterMap->HasGlyph(character))
        return m_Fallback ? m_Fallback->MeasureCharBoundingBox(character) : BaseRectangle<int>{};
    const BaseRectangle<float> box = m_Face->GetBox(m_CharacterMap->GetGlyph(character));
    // The face's box is y-up, with y at its bottom edge. ToInt holds each value within 1e9, so y +
    // height still fits an int. At 10 points and 1000 units per em, a box at (50, -200) of 500 by
    // 900 gives x = 1 - 2 = -1, y = -7 - 2 = -9, width 5 + 4 = 9 and height 9 + 4 = 13.
    const int x = ToInt(box.x);
    const int y = ToInt(box.y);
    const int width = ToInt(box.width);
    const int height = ToInt(box.height);
    // Flipped to y-down and padded by 2 points on every side.
    return {Ceil(ToPoints(x)) - 2, Ceil(ToPoints(-(y + height))) - 2, Ceil(ToPoints(width)) + 4,
            Ceil(ToPoints(height)) + 4};
}

BaseRectangle<int> FontCGFont::MeasureStringBoundingBox(String text) const
{
    if (!Covers(text))
        return m_Fallback ? m_Fallback->MeasureStringBoundingBox(text) : BaseRectangle<int>{};
    m_GlyphScratch.clear();
    m_CharacterMap->GetGlyphsInString(text, m_GlyphScratch);
    // Both start at the baseline, so the box always reaches it, even when every glyph lies wholly
    // above or below.
    int top = 0;
    int bottom = 0;
    for (uint16_t glyph : m_GlyphScratch) {
        const BaseRectangle<float> box = m_Face->GetBox(glyph);
        const int y = ToInt(box.y);
        const int height = ToInt(box.height);
        top = std::min(top, Ceil(ToPoints(-(y + height))));
        bottom = std::max(bottom, Ceil(ToPoints(-y)));
    }
    // Must come after the loop: this call clears and refills m_GlyphScratch, which the loop walks.
    // The width follows the advance, not the glyph boxes, and only the sides get the 2 points of
    // padding.
    const float advance = MeasureStringAdvance(text);
    return {-2, top, ToInt(advance) + 4, bottom - top};
}

float FontCGFont::GetAscent() const
{
    return float(Ceil(ToPoints(m_Face->GetAscent())));
}

float FontCGFont::GetDescent() const
{
    return float(Ceil(ToPoints(m_Face->GetDescent())));
}

float FontCGFont::GetLineHeight() const
{
    // Each part is rounded by itself, so the result agrees with GetAscent and GetDescent. Ascent
    // 9.5, descent -2.5 and gap 0.3 give 10 + 2 + 1 = 13, not the ceiling of 12.3 taken as a whole
    // by design units.
    return float(Ceil(ToPoints(m_Face->GetAscent())) - Ceil(ToPoints(m_Face->GetDescent())) +
                 Ceil(ToPoints(m_Face->GetLineGap())));
}

std::shared_ptr<IFont> IFont::CreateFontFromStream(IInputStream& stream, float size)
{
    return FontCGFont::Load(stream, size);
}

std::shared_ptr<IFont> IFont::CreateFontFromPath(const CString& path, float size)
{
    // Every font loaded from a path stays until the process ends; further
    // sizes share its face and character map.
    static std::map<CString, std::shared_ptr<IFont>> s_PathCache;
    // The key is the path without the size. A hit still makes a new font, even for a size loaded
    // before, so a fallback or multiplier set on one does not reach the others.
    auto cached = s_PathCache.find(path);
    if (cached != s_PathCache.end())
        if (const auto* font = dynamic_cast<const FontCGFont*>(cached->second.get()))
            return FontCGFont::Load(font, size);
    VFS* vfs = VFS::GetVFS();
    if (!vfs)
        return nullptr;
    std::unique_ptr<IInputStream> stream = vfs->OpenInputStream(path);
    if (!stream)
        return nullptr;
    std::shared_ptr<IFont> font = CreateFontFromStream(*stream, size);
    // Only successes are kept, so a path that failed is opened again on the next call.
    if (font)
        s_PathCache[path] = font;
    return font;
}

} // namespace qf
