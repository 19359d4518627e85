// What the scene asks of the icon layers is kept: the object-icon state
// follows the last state asked, the town map's intro level refreshes the
// icons, and hiding is kept.
#include "worldview/ui/IconLayer.h"
#include "worldview/ui/TownMapIcon.h"
#include "worldview/ui/TownMapIconLayer.h"

#include "RecordingIconLayer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using qf::app::IconLayer;
using qf::app::RecordingTownMapIconLayer;

TEST(IconLayer, TheObjectIconStateIsTheLastStateAsked)
{
    struct Case {
        int m_Asked;
        int m_State;
    };
    const Case cases[] = {{IconLayer::kIconsEnabled, IconLayer::kIconsEnabled},
                          {IconLayer::kIconsHidden, IconLayer::kIconsHidden},
                          {IconLayer::kIconsHidden, IconLayer::kIconsHidden},
                          {IconLayer::kIconsEnabled, IconLayer::kIconsEnabled}};
    IconLayer layer;
    EXPECT_EQ(layer.GetMapObjectIconState(), IconLayer::kIconsEnabled) << "icons show from the start";
    for (const Case& c : cases) {
        layer.ToggleMapObjectIcons(c.m_Asked);
        EXPECT_EQ(layer.GetMapObjectIconState(), c.m_State) << c.m_Asked;
    }
}

TEST(TownMapIconLayer, IntroLevelRefreshesAndHidingIsKept)
{
    RecordingTownMapIconLayer layer;
    EXPECT_EQ(layer.GetTownMapIconIntroLevel(), 2) << "the home shows from the start";
    layer.SetTownMapIconIntroLevel(1);
    layer.SetTownMapIconIntroLevel(2);
    EXPECT_EQ(layer.GetTownMapIconIntroLevel(), 2);
    EXPECT_EQ(layer.m_RefreshCount, 2);

    EXPECT_FALSE(layer.AreTownMapIconsHidden());
    layer.HideTownMapIconsExcept(qf::app::Symbol("OBJECT_MM_PLAYER_HOME"));
    EXPECT_TRUE(layer.AreTownMapIconsHidden());

    // The home icon the scene puts into the intro's mode.
    EXPECT_EQ(layer.GetHomeIcon(), nullptr);
    layer.SetHomeIcon(std::make_shared<qf::app::TownMapIcon>(nullptr));
    layer.GetHomeIcon()->SetMode(8);
    EXPECT_EQ(layer.GetHomeIcon()->GetMode(), 8);
}

} // namespace
