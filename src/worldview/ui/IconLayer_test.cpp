// What the scene asks of the icon layers is kept: the object-icon state
// changes only on a new state, the town map's intro level refreshes the
// icons, and hiding, sparing a type and cancelled pointers are recorded.
#include "worldview/ui/IconLayer.h"
#include "worldview/ui/TownMapIcon.h"
#include "worldview/ui/TownMapIconLayer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using qf::app::IconLayer;
using qf::app::TownMapIconLayer;

TEST(IconLayer, ToggleMapObjectIconsActsOnlyOnANewState)
{
    IconLayer layer;
    for (int state : {IconLayer::kIconsEnabled, IconLayer::kIconsHidden, IconLayer::kIconsHidden,
                      IconLayer::kIconsEnabled, IconLayer::kIconsEnabled})
        layer.ToggleMapObjectIcons(state);
    EXPECT_EQ(layer.GetMapObjectIconState(), IconLayer::kIconsEnabled);
    EXPECT_EQ(layer.GetIconStateChanges(), (std::vector<int>{IconLayer::kIconsHidden, IconLayer::kIconsEnabled}));
}

TEST(TownMapIconLayer, IntroLevelRefreshesAndHidingIsKept)
{
    TownMapIconLayer layer;
    EXPECT_EQ(layer.GetTownMapIconIntroLevel(), 2) << "the home shows from the start";
    layer.SetTownMapIconIntroLevel(1);
    layer.SetTownMapIconIntroLevel(2);
    EXPECT_EQ(layer.GetTownMapIconIntroLevel(), 2);
    EXPECT_EQ(layer.GetRefreshCount(), 2);

    EXPECT_FALSE(layer.AreTownMapIconsHidden());
    layer.HideTownMapIconsExcept(qf::app::Symbol("OBJECT_MM_PLAYER_HOME"));
    EXPECT_TRUE(layer.AreTownMapIconsHidden());
    ASSERT_EQ(layer.GetHideExceptTypes().size(), 1u);
    EXPECT_STREQ(layer.GetHideExceptTypes()[0].c_str(), "OBJECT_MM_PLAYER_HOME");

    layer.CancelPointer(1);
    layer.CancelPointer(3);
    EXPECT_EQ(layer.GetCancelledPointers(), (std::vector<int>{1, 3}));

    // The home icon the scene puts into the intro's mode.
    EXPECT_EQ(layer.GetHomeIcon(), nullptr);
    layer.SetHomeIcon(std::make_shared<qf::app::TownMapIcon>(nullptr));
    layer.GetHomeIcon()->SetMode(8);
    EXPECT_EQ(layer.GetHomeIcon()->GetMode(), 8);
}

} // namespace
