// Where a line of text goes: the pen x at which a line of a given width
// starts, and the baseline y of the first line of a block, from a box or a
// point and the font's vertical metrics.
#pragma once

#include "qf/BaseRectangle.h"

namespace qf {

class IFont;

class TextAlignment {
public:
    enum HorizontalAlignment : int { LEFT = 0, HCENTER = 1, RIGHT = 2 };
    enum VerticalAlignment : int { TOP = 0, BASELINE = 1, VCENTER = 2, BOTTOM = 3 };

    TextAlignment(HorizontalAlignment horizontal, VerticalAlignment vertical)
        : m_Horizontal(horizontal), m_Vertical(vertical)
    {
    }

    // Values outside the tables give 0.
    float GetX(float lineWidth, const BaseRectangle<int>& box) const;
    float GetX(float lineWidth, float x) const;
    // The baseline of the first of `lineCount` lines; centred text snaps to
    // the pixels of the platform's default content scale.
    float GetY(const IFont& font, int lineCount, const BaseRectangle<float>& box) const;
    float GetY(const IFont& font, float y) const;
    // The same at a content scale of the caller's choosing.
    float GetY(const IFont& font, int lineCount, const BaseRectangle<float>& box, float contentScale) const;

    HorizontalAlignment GetHorizontal() const { return m_Horizontal; }
    VerticalAlignment GetVertical() const { return m_Vertical; }

private:
    HorizontalAlignment m_Horizontal;
    VerticalAlignment m_Vertical;
};

} // namespace qf
