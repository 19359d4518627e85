// What every font shares: its identity, its name, its kerning multiplier, its
// fallback and the glyphs text layout measures with.
#pragma once

#include "qf/scene2dnew/IFont.h"

#include <unordered_map>

namespace qf {

class Font : public virtual IFont {
public:
    int GetID() const override { return m_ID; }
    const CString& GetFontName() const override { return m_FontName; }
    std::shared_ptr<Glyph> GetGlyph(wchar_t character) const override;
    const Glyph* GetGlyphForLayout(wchar_t character) const override;
    void GetGlyphsForLayout(String text, std::vector<const Glyph*>& glyphs) const override;
    void SetKerningMultiplier(float multiplier) override { m_KerningMultiplier = multiplier; }
    // Glyph pages of four channels, drawn with premultiplied alpha.
    int GetTextureFormat() const override { return 3; }
    int GetBlending() const override { return 71; }
    // Refuses a fallback whose own chain of fallbacks reaches this font:
    // every font passes whole uncovered strings on, so such a chain would go
    // round for ever.
    bool SetFallback(std::shared_ptr<IFont> fallback) override;
    std::shared_ptr<IFont> GetFallback() const override { return m_Fallback; }
    void SetFontName(const CString& name) { m_FontName = name; }
    float GetKerningMultiplier() const { return m_KerningMultiplier; }

protected:
    Font();
    ~Font() override;

    // Truncated toward zero, held within +-1e9 (NaN gives 0): sizes come
    // from layout files, and a damaged one must not overflow a conversion.
    static int ToInt(double value);

    float m_KerningMultiplier = 1.0f;
    // Layout glyphs by character: kept until the font goes, so the pointers
    // handed out stay valid as long as the font does.
    mutable std::unordered_map<wchar_t, std::unique_ptr<Glyph>> m_LayoutGlyphs;
    int m_ID;
    CString m_FontName;
    std::shared_ptr<IFont> m_Fallback;
};

} // namespace qf
