// The 2D scene's handle on a font that text is measured and drawn with; the
// kinds of font derive from it.
#pragma once

namespace qf {

class IFont {
public:
    virtual ~IFont() = default;

protected:
    IFont() = default;
    IFont(const IFont&) = default;
    IFont& operator=(const IFont&) = default;
};

} // namespace qf
