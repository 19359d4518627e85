// The creation screen's category tabs over the published layout: a title
// drawn on one line is placed by a point, so it must stand at the tab's
// centre below the icon (a title placed by its box's corner ran over the
// icon and left the first tab's "DNA" half off the screen).
#include "maz/ui/MAZLayerTestSupport.h"

#include "qf/scene2dnew/TextNode.h"
#include "toolkit/MAZPanelTab.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf::app {
namespace {

using MAZCategoryTabs = test::MAZLayerScreenFixture;

TEST_F(MAZCategoryTabs, EachTitleStandsCentredBelowItsIcon)
{
    const std::shared_ptr<MAZLayer> screen = Open(MAZLayer::kModeFromGame);
    const std::shared_ptr<MAZWidget> widget = screen->GetMAZWidget();
    ASSERT_TRUE(widget);
    // Half the icon's 16 points and half a line of the tabs' small font.
    constexpr float kIconHalf = 8.0f;
    constexpr float kHalfLine = 6.0f;
    for (const char* name : {"CATEGORY_DNA", "CATEGORY_HAIR_AND_FACE", "CATEGORY_TOPS", "CATEGORY_PANTS",
                             "CATEGORY_SHOES", "CATEGORY_OUTFIT"}) {
        SCOPED_TRACE(name);
        const auto tab = widget->GetCastNodeNoCreate<MAZPanelTab>(CString(name));
        ASSERT_TRUE(tab);
        const auto title = tab->GetCastNodeNoCreate<scene2d_new::Text>(CString("TITLE_ACTIVE"));
        const auto marker = tab->GetNode(CString("ICON_POS"));
        ASSERT_TRUE(title && marker);
        ASSERT_EQ(title->GetOverflow(), scene2d_new::Text::OverflowNone);
        ASSERT_EQ(title->GetAlignment().GetHorizontal(), TextAlignment::HCENTER);
        ASSERT_EQ(title->GetAlignment().GetVertical(), TextAlignment::VCENTER);
        const float centre = (tab->GetLeft() + tab->GetRight()) / 2.0f;
        EXPECT_FLOAT_EQ(title->GetLeft(), title->GetRight()) << "drawn from a point, not a box";
        EXPECT_NEAR(title->GetLeft(), centre, 0.5f);
        EXPECT_GE(title->GetTop() - kHalfLine, marker->GetTop() + kIconHalf) << "the title runs over the icon";
        EXPECT_LE(title->GetTop() + kHalfLine, tab->GetBottom() + 2.0f) << "the title leaves its tab";
    }
}

} // namespace
} // namespace qf::app
