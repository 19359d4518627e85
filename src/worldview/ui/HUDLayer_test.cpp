// The HUD layer keeps which parts are hidden through hides and shows, and the
// single layout it was asked to show.
#include "worldview/ui/HUDLayer.h"

#include <gtest/gtest.h>

namespace {

TEST(HUDLayer, ShowUndoesOnlyTheBitsItNames)
{
    qf::app::HUDLayer hud;
    hud.Hide(512);
    hud.Hide(3);
    hud.Show(1);
    EXPECT_EQ(hud.GetHiddenFlags(), 512u | 2u);
    hud.Show(512 | 2);
    EXPECT_EQ(hud.GetHiddenFlags(), 0u);
    EXPECT_EQ(hud.GetShowCalls(), (std::vector<unsigned>{1, 514}));

    EXPECT_TRUE(hud.GetSpecificLayout().empty());
    hud.DisplaySpecificLayoutOnly("hud_townmap_intro");
    EXPECT_EQ(hud.GetSpecificLayout(), "hud_townmap_intro");
}

} // namespace
