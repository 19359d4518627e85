// The text field's picture: dots for hidden input, the same layout at every
// content scale, and fields without a drawable area painted not at all.
#include "platform/linux/host/TextInputImage.h"

#include "platform/linux/host/TextInputTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(TextInputImage, HiddenStyleShowsDotsAndEveryOtherStyleTheText)
{
    struct Case {
        int32_t style;
        const wchar_t* shown;
    };
    const Case cases[] = {{0, L"Ab1"}, {1, L"Ab1"}, {3, L"\u2022\u2022\u2022"}, {4, L"Ab1"}, {7, L"Ab1"}, {-1, L"Ab1"}};
    for (const Case& c : cases) {
        TextInput::Look look;
        look.m_Text = L"Ab1";
        look.m_Style = c.style;
        EXPECT_EQ(qf::TextInputImage::ShownText(look), qf::String(c.shown)) << c.style;
    }
    // A face without the dot shows stars.
    TextInput::Look look;
    look.m_Text = L"AB";
    look.m_Style = qf::TEXT_INPUT_STYLE_PASSWORD;
    look.m_Font = zt::TextInputTestFont(12.0f);
    EXPECT_EQ(qf::TextInputImage::ShownText(look), qf::String(L"**"));
}

TEST(TextInputImage, LayoutIsTheSameAtEveryContentScale)
{
    TextInput::Look look;
    look.m_Text = L"AT";
    look.m_Font = zt::TextInputTestFont(16.0f);
    ASSERT_TRUE(look.m_Font);
    look.m_Focused = true;
    look.m_Width = 80.0f;
    look.m_Height = 24.0f;

    qf::TextInputPicture one;
    qf::TextInputPicture two;
    ASSERT_TRUE(qf::TextInputImage::Paint(look, 1, one));
    ASSERT_TRUE(qf::TextInputImage::Paint(look, 2, two));
    EXPECT_EQ(one.m_Width, 80);
    EXPECT_EQ(one.m_Height, 24);
    EXPECT_EQ(two.m_Width, 160);
    EXPECT_EQ(two.m_Height, 48);
    // Points inside shapes, away from their edges (the test font at 16
    // points puts the A at 4.8 to 12.8, the T's stem at 17.6 to 19.2 and the
    // caret at 23.2 to 25.2, between rows 4.2 and 20.2): border, box, the A,
    // beside the T's stem, the stem, the caret.
    const int32_t points[][2] = {{0, 0}, {79, 23}, {60, 12}, {8, 15}, {16, 12}, {18, 12}, {24, 12}};
    for (const auto& point : points) {
        const uint32_t pixel = one.GetPixel(point[0], point[1]);
        EXPECT_EQ(two.GetPixel(2 * point[0], 2 * point[1]), pixel) << point[0] << ", " << point[1];
        EXPECT_EQ(two.GetPixel(2 * point[0] + 1, 2 * point[1] + 1), pixel) << point[0] << ", " << point[1];
    }
    EXPECT_EQ(one.GetPixel(24, 12), 0x007AFFFFu) << "the caret";
    EXPECT_EQ(one.GetPixel(8, 15), 0x000000FFu) << "the A";
    EXPECT_EQ(one.GetPixel(16, 12), 0xFFFFFFFFu) << "beside the stem";
    EXPECT_EQ(one.GetPixel(18, 12), 0x000000FFu) << "the stem";

    // Without the focus there is no caret; without text the prompt shows,
    // its T's stem at 8 to 9.6.
    look.m_Focused = false;
    ASSERT_TRUE(qf::TextInputImage::Paint(look, 1, one));
    EXPECT_EQ(one.GetPixel(24, 12), 0xFFFFFFFFu);
    look.m_Text.clear();
    look.m_Prompt = L"T";
    ASSERT_TRUE(qf::TextInputImage::Paint(look, 1, one));
    EXPECT_EQ(one.GetPixel(8, 12), 0xB3B3B3FFu) << "the prompt's stem";
    EXPECT_EQ(one.GetPixel(12, 12), 0xFFFFFFFFu) << "beside the prompt's stem";

    // Text wider than the box keeps its end, with the caret, in view: the
    // caret ends the 4-point padding before the right edge.
    look.m_Text = qf::String(20, L'A');
    look.m_Focused = true;
    ASSERT_TRUE(qf::TextInputImage::Paint(look, 1, one));
    EXPECT_EQ(one.GetPixel(74, 12), 0x007AFFFFu);
    EXPECT_EQ(one.GetPixel(0, 12), 0xB0B0B0FFu) << "the text stays inside the border";
}

TEST(TextInputImage, FieldWithoutADrawableAreaPaintsNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        float width;
        float height;
        int32_t scale;
        bool painted;
    };
    const Case cases[] = {
        {80, 24, 1, true},     {0, 24, 1, false},    {80, 0, 1, false},      {-5, 24, 1, false},
        {2048, 4, 1, true},    {2049, 4, 1, false},  {1025, 4, 2, false},    {nan, 24, 1, false},
        {80, infinity, 1, false}, {80, 24, 0, true}, {0.4f, 24, 1, false},
    };
    for (const Case& c : cases) {
        TextInput::Look look;
        look.m_Text = L"AT";
        look.m_Marked = L"B";
        look.m_Focused = true;
        look.m_Font = zt::TextInputTestFont(16.0f);
        look.m_Width = c.width;
        look.m_Height = c.height;
        qf::TextInputPicture picture;
        EXPECT_EQ(qf::TextInputImage::Paint(look, c.scale, picture), c.painted) << c.width << " x " << c.height;
        EXPECT_EQ(picture.m_Pixels.size(), size_t(picture.m_Width) * size_t(picture.m_Height) * 4);
    }
}

} // namespace
