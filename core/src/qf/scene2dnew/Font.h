// What every font shares: its identity, its name and its kerning multiplier.
#pragma once

#include "qf/scene2dnew/IFont.h"

namespace qf {

class Font : public virtual IFont {
public:
    int GetID() const override { return m_ID; }
    const CString& GetFontName() const override { return m_FontName; }
    void SetKerningMultiplier(float multiplier) override { m_KerningMultiplier = multiplier; }
    void SetFontName(const CString& name) { m_FontName = name; }
    float GetKerningMultiplier() const { return m_KerningMultiplier; }

protected:
    Font();

    // True when `fallback`'s chain of fallbacks reaches this font: every
    // uncovered string would go round that chain for ever.
    bool FallbackLeadsBack(const std::shared_ptr<IFont>& fallback) const;

    float m_KerningMultiplier = 1.0f;
    int m_ID;
    CString m_FontName;
};

} // namespace qf
