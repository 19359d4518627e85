// Pen positions of aligned lines: x from a box or a point, the first
// baseline from a box and the font's vertical metrics.
#include "qf/scene2dnew/TextAlignment.h"

#include "qf/scene2dnew/TextTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using qf::BaseRectangle;
using qf::TextAlignment;

TextAlignment Horizontal(int value)
{
    return TextAlignment(static_cast<TextAlignment::HorizontalAlignment>(value), TextAlignment::TOP);
}

TextAlignment Vertical(int value)
{
    return TextAlignment(TextAlignment::LEFT, static_cast<TextAlignment::VerticalAlignment>(value));
}

TEST(TextAlignment, GetXPlacesALineInABoxOrAtAPoint)
{
    struct Case {
        int alignment;
        float inBox;     // 31 wide in the box x 10, width 101
        float atPoint;   // 31 wide at x 10.7
        float atNegative; // 31 wide at x -3.7
    };
    const Case cases[] = {
        {TextAlignment::LEFT, 10.0f, 10.0f, -3.0f},
        // near(10 + 50 - 15.5) = 45; near(10 - 15.5) = -6 (halves away from zero).
        {TextAlignment::HCENTER, 45.0f, -6.0f, -19.0f},
        {TextAlignment::RIGHT, 80.0f, -21.0f, -34.0f},
        {7, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        const TextAlignment alignment = Horizontal(c.alignment);
        EXPECT_EQ(alignment.GetX(31.0f, BaseRectangle<int>{10, 5, 101, 20}), c.inBox);
        EXPECT_EQ(alignment.GetX(31.0f, 10.7f), c.atPoint);
        EXPECT_EQ(alignment.GetX(31.0f, -3.7f), c.atNegative);
    }
}

TEST(TextAlignment, GetXOfABoxAtTheEdgeOfTheIntRangeDoesNotWrap)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    const BaseRectangle<int> box{kMax, 0, kMax, 0};
    const float far = 2.0f * static_cast<float>(kMax);
    EXPECT_EQ(Horizontal(TextAlignment::RIGHT).GetX(0.0f, box), far);
    EXPECT_EQ(Horizontal(TextAlignment::HCENTER).GetX(0.0f, box), 1.5f * static_cast<float>(kMax));
}

TEST(TextAlignment, GetYGivesTheFirstBaseline)
{
    qf::text_test::MetricFont font;
    font.m_Ascent = 12.0f;
    font.m_Descent = -4.0f;
    font.m_LineHeight = 20.0f;
    struct Case {
        int alignment;
        int lines;
        BaseRectangle<float> box;
        float scale;
        float expected;
    };
    const Case cases[] = {
        {TextAlignment::TOP, 3, {0, 5, 0, 40}, 1.0f, 17.0f},
        // The last line's baseline on the bottom edge.
        {TextAlignment::BASELINE, 1, {0, 5, 0, 40}, 1.0f, 45.0f},
        {TextAlignment::BASELINE, 3, {0, 5, 0, 40}, 1.0f, 5.0f},
        {TextAlignment::BOTTOM, 3, {0, 5, 0, 40}, 1.0f, 1.0f},
        // snap(20 + 12 / 3) at scale 2.
        {TextAlignment::VCENTER, 1, {0, 0, 0, 40}, 2.0f, 24.0f},
        // 24.5 stays at scale 2 and goes to 25 at scale 1.
        {TextAlignment::VCENTER, 1, {0, 0, 0, 41}, 2.0f, 24.5f},
        {TextAlignment::VCENTER, 1, {0, 0, 0, 41}, 1.0f, 25.0f},
        // snap(20 - 2 * 20 / 2 + 20 - 4).
        {TextAlignment::VCENTER, 2, {0, 0, 0, 40}, 1.0f, 16.0f},
        {9, 1, {0, 5, 0, 40}, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alignment << " with " << c.lines << " lines at scale " << c.scale);
        EXPECT_FLOAT_EQ(Vertical(c.alignment).GetY(font, c.lines, c.box, c.scale), c.expected);
    }
    // The point form is one line in an empty box at y.
    EXPECT_FLOAT_EQ(Vertical(TextAlignment::TOP).GetY(font, 7.0f), 19.0f);
    EXPECT_FLOAT_EQ(Vertical(TextAlignment::BOTTOM).GetY(font, 7.0f), 3.0f);
}

} // namespace
