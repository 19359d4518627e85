// A TrueType or OpenType font file: its character map decides which strings
// it covers, and every string it does not cover goes whole to its fallback.
#pragma once

#include "qf/scene2dnew/Font.h"

#include <cstdint>
#include <vector>

namespace qf {

class FreeTypeFace;
class TTFInfo;

class FontCGFont : public Font {
public:
    FontCGFont(std::shared_ptr<FreeTypeFace> face, std::shared_ptr<TTFInfo> map, float size);

    // Null when the stream holds no font.
    static std::shared_ptr<FontCGFont> Load(IInputStream& stream, float size);
    // Another size of `other`, sharing its face and character map.
    static std::shared_ptr<FontCGFont> Load(const FontCGFont* other, float size);

    void DrawChar(IGraphicsContext& context, wchar_t character, float x, float y) const override;
    void DrawString(IGraphicsContext& context, String text, float x, float y) const override;
    float MeasureCharAdvance(wchar_t character) const override;
    float MeasureStringAdvance(String text) const override;
    BaseRectangle<int> MeasureCharBoundingBox(wchar_t character) const override;
    BaseRectangle<int> MeasureStringBoundingBox(String text) const override;
    float GetAscent() const override;
    float GetDescent() const override;
    float GetLineHeight() const override;

    float GetPointSize() const { return m_PointSize; }
    float GetScale() const { return m_Scale; }
    const std::shared_ptr<TTFInfo>& GetCharacterMap() const { return m_CharacterMap; }

private:
    bool Covers(const String& text) const;
    double ToPoints(double designUnits) const;
    // The ceiling as an int.
    static int Ceil(double points);

    std::shared_ptr<FreeTypeFace> m_Face;
    std::shared_ptr<TTFInfo> m_CharacterMap;
    float m_PointSize;
    float m_Scale;
    // Reused by every measuring and drawing call (so a font is not safe for
    // concurrent use).
    mutable std::vector<uint16_t> m_GlyphScratch;
};

} // namespace qf
