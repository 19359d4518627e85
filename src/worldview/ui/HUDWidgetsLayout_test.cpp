// The HUD's counters, experience bar, clock, battery, news ticker and zoom
// control as the published "hud_maingame" makes them: each finds the parts
// it looks up, and the clips it times itself by have lengths.
#include "worldview/ui/BatteryIndicator.h"
#include "worldview/ui/LevelProgress.h"
#include "worldview/ui/LifepointPanel.h"
#include "worldview/ui/MagnifyWidget.h"
#include "worldview/ui/ProgressBarLagging.h"
#include "worldview/ui/Ticker.h"
#include "worldview/ui/TimePanel.h"
#include "worldview/ui/TownValuePanel.h"
#include "worldview/ui/ZebCountPanel.h"
#include "worldview/ui/ZebcoinPanel.h"

#include "LayoutFactoryTestSupport.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/TextBox.h"
#include "toolkit/UIButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// Builds the published HUD layouts through the real layout factory and checks that they fit the
// widget code. Each test first registers creators for the widget names, then mounts the published
// content, loads the layouts and only then creates one by name. The first looks for parts and
// timed clips, the second for goal icons, and the third compares button colours between states.
// This helper reads a clip's length for the first test.
float ClipSeconds(scene2d_new::Node& node, SymbolConstant clip)
{
    // Starts negative, so a clip that is not found and leaves the value alone fails the checks for
    // a length above zero.
    float length = -1.0f;
    node.GetAnimationTime(Symbol(clip).GetSymbol(), length);
    return length;
}

TEST(HUDWidgetsLayout, TheMainHUDGivesTheWidgetsTheirPartsAndClips)
{
    // Maps the widget names used in the layouts to the classes that build them. The casts below
    // succeed only if a node was made as the class registered here.
    LayoutFactoryTestApplication application({
        {"ZebcoinPanel", &UILayoutFactory::CreateWidgetOfType<ZebcoinPanel>},
        {"LifepointPanel", &UILayoutFactory::CreateWidgetOfType<LifepointPanel>},
        {"TownValuePanel", &UILayoutFactory::CreateWidgetOfType<TownValuePanel>},
        {"ZebCountPanel", &UILayoutFactory::CreateWidgetOfType<ZebCountPanel>},
        {"LevelProgress", &UILayoutFactory::CreateWidgetOfType<LevelProgress>},
        {"ProgressBarLagging", &UILayoutFactory::CreateWidgetOfType<ProgressBarLagging>},
        {"ProgressBar", &UILayoutFactory::CreateWidgetOfType<ProgressBar>},
        {"TextBox", &UILayoutFactory::CreateWidgetOfType<TextBox>},
        {"UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton>},
        {"TimePanel", &UILayoutFactory::CreateWidgetOfType<TimePanel>},
        {"BatteryIndicator", &UILayoutFactory::CreateWidgetOfType<BatteryIndicator>},
        {"Ticker", &UILayoutFactory::CreateWidgetOfType<Ticker>},
        {"MagnifyWidget", &UILayoutFactory::CreateWidgetOfType<MagnifyWidget>},
    });
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
    RegisterTestLayouts("/published/layouts/layouts.sb");
    const std::shared_ptr<LayoutWidget> hud = UILayoutFactory::CreateLayoutOfType<LayoutWidget>("hud_maingame");
    // The mount is global. It is cleared as soon as the layout is built and before the first
    // assertion, which could leave the test early.
    VFS::GetVFS()->Clear();
    ASSERT_TRUE(hud);

    for (const char* name : {"COUNTER_ZEBCOINS", "COUNTER_LIFEPOINTS", "COUNTER_TOWNVALUE", "COUNTER_ZEBCOUNT"}) {
        SCOPED_TRACE(name);
        // The four counters are checked through their common base, which supplies the number's
        // text box; the concrete class of two of them is checked after the loop.
        const auto counter = hud->GetCastNodeNoCreate<AnimatingNumberPanel>(name);
        ASSERT_TRUE(counter);
        EXPECT_TRUE(counter->GetTextBox()) << "the number's text box";
        EXPECT_GT(ClipSeconds(*counter, ATTENTION), 0.0f) << "the count's length";
    }
    EXPECT_TRUE(hud->GetCastNodeNoCreate<ZebcoinPanel>("COUNTER_ZEBCOINS"));
    EXPECT_TRUE(hud->GetCastNodeNoCreate<ZebCountPanel>("COUNTER_ZEBCOUNT"));

    const auto level = hud->GetCastNodeNoCreate<LevelProgress>("PLAYER_DETAILS");
    ASSERT_TRUE(level);
    EXPECT_TRUE(level->GetPercentText());
    EXPECT_TRUE(level->GetLevelText());
    // Searched from the level widget and not from the HUD, and the two inner bars are then
    // searched from this one, so the nesting is checked along with the names.
    const auto bar = level->GetCastNodeNoCreate<ProgressBarLagging>("PROGRESS");
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->GetCastNodeNoCreate<ProgressBar>("PROGRESS_BACK"));
    EXPECT_TRUE(bar->GetCastNodeNoCreate<ProgressBar>("PROGRESS_FORE"));
    EXPECT_GT(ClipSeconds(*bar, ATTENTION), 0.0f) << "the attention sequence's clip";

    const auto clock = hud->GetCastNodeNoCreate<TimePanel>("TIME");
    ASSERT_TRUE(clock);
    EXPECT_TRUE(clock->GetTextNode());
    const auto battery = hud->GetCastNodeNoCreate<BatteryIndicator>("BATTERY");
    ASSERT_TRUE(battery);
    EXPECT_GT(ClipSeconds(*battery, ACTIVE), 0.0f) << "the charge's frames";
    const auto ticker = hud->GetCastNodeNoCreate<Ticker>("TICKER_NODE");
    ASSERT_TRUE(ticker);
    EXPECT_TRUE(ticker->GetClicker());
    EXPECT_TRUE(ticker->GetText());

    const auto zoom = hud->GetCastNodeNoCreate<MagnifyWidget>("ZOOM");
    ASSERT_TRUE(zoom);
    EXPECT_TRUE(zoom->GetCastNodeFromSymbolNoCreate<UIButton>(Symbol(BUTTON_PLUS)));
    EXPECT_TRUE(zoom->GetCastNodeFromSymbolNoCreate<UIButton>(Symbol(BUTTON_MINUS)));
    EXPECT_TRUE(zoom->GetNodeFromSymbol(Symbol(DISABLED)));
}

TEST(HUDWidgetsLayout, TheGoalButtonsHoldAHiddenIconForEveryGoalSet)
{
    // The goal button is made as a plain UIButton, since only the nodes inside its layout are
    // examined.
    LayoutFactoryTestApplication application({
        {"HUDGoalButton", &UILayoutFactory::CreateWidgetOfType<UIButton>},
    });
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
    RegisterTestLayouts("/published/layouts/layouts.sb");
    // The icon names the shipped goal sets give ("layout_icon_name"): a
    // parallel goal's button shows its set's node by that name.
    for (const char* layout : {"hud_goal_button", "hud_goal_button_parallel"}) {
        SCOPED_TRACE(layout);
        const std::shared_ptr<LayoutWidget> button = UILayoutFactory::CreateLayoutOfType<LayoutWidget>(layout);
        ASSERT_TRUE(button);
        for (const char* icon : {"icon_set_tutorial", "icon_set_family", "icon_set_town_1", "icon_set_town_2"}) {
            const scene2d_new::NodePtr node = button->GetNode(CString(icon));
            ASSERT_TRUE(node) << icon;
            // The icons must start hidden, as a button shows its own set's icon by name; one left
            // visible would appear along with it.
            EXPECT_FALSE(node->GetVisible()) << icon;
        }
    }
    // The content stays mounted through the loop, because each pass creates another layout.
    VFS::GetVFS()->Clear();
}

// A HUD button that is disabled looks it, and only then: its face turns the
// disabled grey, which no button's face wears while it is enabled (the pause
// button's face was that grey, so a disabled BUILD beside it looked as live
// as the pause button, and the pause button as dead as BUILD).
TEST(HUDWidgetsLayout, EveryHUDButtonLooksDisabledWhenItIsAndOnlyThen)
{
    // The panels are registered as UIButton here, unlike in the first test. The cast in the walk
    // below then picks them up and their faces are compared like those of other buttons.
    LayoutFactoryTestApplication application({
        {"UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton>},
        {"HUDGoalButton", &UILayoutFactory::CreateWidgetOfType<UIButton>},
        {"RadialMenuGoToTown", &UILayoutFactory::CreateWidgetOfType<UIButton>},
        {"ZebcoinPanel", &UILayoutFactory::CreateWidgetOfType<UIButton>},
        {"LifepointPanel", &UILayoutFactory::CreateWidgetOfType<UIButton>},
        {"TownValuePanel", &UILayoutFactory::CreateWidgetOfType<UIButton>},
        {"ZebCountPanel", &UILayoutFactory::CreateWidgetOfType<UIButton>},
        {"CupcakeButton", &UILayoutFactory::CreateWidgetOfType<UIButton>},
        {"Portrait", &UILayoutFactory::CreateWidgetOfType<UIButton>},
    });
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
    RegisterTestLayouts("/published/layouts/layouts.sb");
    const std::shared_ptr<LayoutWidget> hud = UILayoutFactory::CreateLayoutOfType<LayoutWidget>("hud_maingame");
    VFS::GetVFS()->Clear();
    ASSERT_TRUE(hud);

    // The colour of one button's face in both states, with the button's path to name it in a
    // failure message.
    struct Look {
        std::string m_Button;
        Color m_Enabled;
        Color m_Disabled;
    };
    std::vector<Look> looks;
    hud->ForEachDeepNoCopy([&looks](const scene2d_new::NodePtr& node) {
        auto* button = dynamic_cast<UIButton*>(node.get());
        float length = 0.0f;
        // A button with a look of its own for being disabled, and a face to
        // wear it: its first part.
        if (!button || !button->GetAnimationTime(Symbol(DISABLED).GetSymbol(), length) || button->GetChildCount() == 0)
            return;
        const scene2d_new::NodePtr face = button->GetChildren().front();
        // Enabled is set explicitly, so the first colour does not depend on the state the layout
        // starts in. Each colour is read right after the switch, with no update between, and the
        // button is left enabled for the rest of the walk.
        button->SetEnabled(true);
        const Color enabled = face->GetColor();
        button->SetEnabled(false);
        looks.push_back({ button->GetPath().c_str(), enabled, face->GetColor() });
        button->SetEnabled(true);
    });
    // Without a minimum, a walk that matched no buttons would leave the loop below with nothing to
    // check and the test would pass.
    ASSERT_GT(looks.size(), 20u) << "the HUD's buttons";
    // Adds up the differences of the four channels. Two colours 10 apart in red, green and blue
    // give 30 and count as alike; 10 apart in alpha as well gives 40 and counts as different.
    const auto apart = [](Color a, Color b) {
        return std::abs(a.m_R - b.m_R) + std::abs(a.m_G - b.m_G) + std::abs(a.m_B - b.m_B) + std::abs(a.m_A - b.m_A) >= 40;
    };
    for (const Look& look : looks) {
        // A see-through area (the news line's) shows no face either way.
        if (look.m_Enabled.m_A == 0)
            continue;
        EXPECT_TRUE(apart(look.m_Enabled, look.m_Disabled)) << look.m_Button << " looks the same disabled";
        // Compares this enabled face with the disabled face of each button collected, its own
        // included, since a player sees them side by side.
        const auto like = std::find_if(looks.begin(), looks.end(),
                                       [&look, &apart](const Look& other) { return !apart(look.m_Enabled, other.m_Disabled); });
        // The message is evaluated only when the check fails, and then `like` points at a real
        // entry, so reading its name never touches the end iterator.
        EXPECT_EQ(like, looks.end()) << look.m_Button << " enabled looks like " << like->m_Button << " disabled";
    }
}

} // namespace
} // namespace qf::app
