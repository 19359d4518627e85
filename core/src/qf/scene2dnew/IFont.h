// The 2D scene's handle on a font that text is measured and drawn with; the
// kinds of font derive from it.
#pragma once

#include "qf/BaseRectangle.h"

namespace qf {

class IGraphicsContext;

class IFont {
public:
    virtual ~IFont() = default;

    // What the glyph atlas asks of a font. A font that does not draw glyphs
    // measures nothing and shares the identity 0.
    virtual int GetID() const { return 0; }
    virtual void DrawChar(IGraphicsContext& /*context*/, wchar_t /*character*/, float /*x*/, float /*y*/) const {}
    virtual float MeasureCharAdvance(wchar_t /*character*/) const { return 0.0f; }
    virtual BaseRectangle<int> MeasureCharBoundingBox(wchar_t /*character*/) const { return {}; }
    virtual int GetTextureFormat() const { return 3; }

protected:
    IFont() = default;
    IFont(const IFont&) = default;
    IFont& operator=(const IFont&) = default;
};

} // namespace qf
