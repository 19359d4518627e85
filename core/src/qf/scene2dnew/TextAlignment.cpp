/*
 * Computes the pen x and the first baseline y by switching on the two stored alignments. The two x
 * overloads work separately, while the shorter y overloads end in the one that takes a content
 * scale. Y grows downwards and descent is added as a signed value, negative below the baseline.
 * Vertically centred text snaps to the content scale's pixel grid, whereas centred x rounds to
 * whole units.
 */
#include "qf/scene2dnew/TextAlignment.h"

#include "qf/Platform.h"
#include "qf/scene2dnew/IFont.h"

#include <cmath>
#include <cstdint>

namespace qf {

namespace {

float TextAlignmentContentScale()
{
    if (!Platform::IsInitialized())
        return 1.0f;
    const Platform* platform = Platform::GetPlatform();
    const int32_t scale = platform != nullptr ? platform->GetDefaultContentScale() : 1;
    return static_cast<float>(scale > 0 ? scale : 1);
}

float TextAlignmentSnap(float value, float scale)
{
    // The negated test also sends NaN to 1, so the division below never sees a zero scale.
    if (!(scale > 0.0f))
        scale = 1.0f;
    // At scale 2 the step is half a unit: 24.3 becomes 48.6, rounds to 49 and gives 24.5.
    return std::roundf(value * scale) / scale;
}

} // namespace

float TextAlignment::GetX(float lineWidth, const BaseRectangle<int>& box) const
{
    switch (m_Horizontal) {
    case LEFT:
        return static_cast<float>(box.x);
    case HCENTER:
        // Summed wide: a box at the edge of the int range must not overflow.
        return std::roundf(static_cast<float>(int64_t(box.x) + box.width / 2) - lineWidth * 0.5f);
    case RIGHT:
        return static_cast<float>(int64_t(box.x) + box.width) - lineWidth;
    }
    return 0.0f;
}

float TextAlignment::GetX(float lineWidth, float x) const
{
    // Drops the fraction toward zero, so -3.7 becomes -3, not -4.
    const float whole = std::truncf(x);
    switch (m_Horizontal) {
    case LEFT:
        return whole;
    case HCENTER:
        return std::roundf(whole - lineWidth * 0.5f);
    case RIGHT:
        return whole - lineWidth;
    }
    return 0.0f;
}

float TextAlignment::GetY(const IFont& font, int lineCount, const BaseRectangle<float>& box) const
{
    return GetY(font, lineCount, box, TextAlignmentContentScale());
}

float TextAlignment::GetY(const IFont& font, float y) const
{
    // With zero height, the box's top, middle and bottom all lie at y.
    return GetY(font, 1, BaseRectangle<float>{0.0f, y, 0.0f, 0.0f});
}

float TextAlignment::GetY(const IFont& font, int lineCount, const BaseRectangle<float>& box,
                          float contentScale) const
{
    const float lineHeight = font.GetLineHeight();
    const float linesAbove = static_cast<float>(lineCount - 1) * lineHeight;
    switch (m_Vertical) {
    case TOP:
        return box.y + font.GetAscent();
    case BASELINE:
        return box.y + box.height - linesAbove;
    case BOTTOM:
        return box.y + box.height + font.GetDescent() - linesAbove;
    case VCENTER:
        // A single line ignores line height and descent: its baseline sits a third of the ascent
        // below the middle.
        if (lineCount == 1)
            return TextAlignmentSnap(box.y + box.height * 0.5f + font.GetAscent() * 0.33333334f, contentScale);
        // Goes up half the block to its top, then down to the first baseline. Two lines of 20 with
        // descent -4 in a 40 high box at 0 give 20 - 20 + 20 - 4 = 16.
        return TextAlignmentSnap(box.y + box.height * 0.5f - static_cast<float>(lineCount) * lineHeight * 0.5f +
                                     lineHeight + font.GetDescent(),
                                 contentScale);
    }
    return 0.0f;
}

} // namespace qf
