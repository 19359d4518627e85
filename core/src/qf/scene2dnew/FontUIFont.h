// A platform font chosen by name through the platform-font table: it covers
// every character itself, measuring and drawing with its face directly (its
// fallback is stored and returned, never asked).
#pragma once

#include "qf/scene2dnew/Font.h"

namespace qf {

class FreeTypeFace;

class FontUIFont : public Font {
public:
    // `face` may be null: such a font measures 0 and draws nothing.
    FontUIFont(const CString& name, float size, std::shared_ptr<FreeTypeFace> face);

    void DrawChar(IGraphicsContext& context, wchar_t character, float x, float y) const override;
    void DrawString(IGraphicsContext& context, String text, float x, float y) const override;
    float MeasureCharAdvance(wchar_t character) const override;
    float MeasureStringAdvance(String text) const override;
    BaseRectangle<int> MeasureCharBoundingBox(wchar_t character) const override;
    BaseRectangle<int> MeasureStringBoundingBox(String text) const override;
    float GetAscent() const override;
    float GetDescent() const override;
    float GetLineHeight() const override;

    // The name it was asked for (the native text field asks for it again).
    const CString& GetName() const { return m_Name; }
    float GetSize() const { return m_Size; }
    const std::shared_ptr<FreeTypeFace>& GetFace() const { return m_Face; }

private:
    CString m_Name;
    float m_Size;
    std::shared_ptr<FreeTypeFace> m_Face;
};

} // namespace qf
