// Dialogs a player meets while playing, as the player sees them: each
// published layout with the two-locale fixture's fonts, drawn on Mesa once
// its opening clip has played, probed and matched with its reference
// picture. A started goal's notice, the town value reward and the Zeb count.
#include "notifications/ui/GoalNotification.h"
#include "notifications/ui/TownValueRewardDialog.h"
#include "notifications/ui/ZebCountDialog.h"

#include "LayerMesaFrame.h"
#include "LayoutFactoryTestSupport.h"
#include "ReferenceImage.h"
#include "TwoLocalesInterface.h"
#include "game/TownValueReward.h"
#include "goals/Goal.h"
#include "qf/Timestep.h"
#include "qf/renderer/FramePixels.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/LayoutLayer.h"
#include "toolkit/UILayoutFactory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace qf::app {
namespace {

constexpr int kDialogWidth = LayoutFactoryTestApplication::kWidth;
constexpr int kDialogHeight = LayoutFactoryTestApplication::kHeight;

class PlayDialogOnMesa : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Frame.IsValid());
        ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));
        m_Layer.SetSize(kDialogWidth, kDialogHeight);
    }
    // Plays the widget's opening clip to its end, then `extraMs` more.
    void Show(const std::shared_ptr<NotificationWidget>& widget, int extraMs = 50)
    {
        m_Layer.AddLayoutChild(widget);
        widget->NotificationDisplaying();
        for (int update = 0; update < 40 && widget->GetTransitionState() == NotificationWidget::TRANSITION_STATE_IN;
             ++update)
            m_Layer.OnUpdate(Timestep(50));
        ASSERT_EQ(widget->GetTransitionState(), NotificationWidget::TRANSITION_STATE_SHOWN);
        for (int elapsed = 0; elapsed < extraMs; elapsed += 50)
            m_Layer.OnUpdate(Timestep(50));
        ASSERT_TRUE(m_Frame.Draw(m_Layer, m_Pixels));
    }
    uint32_t At(int x, int y) const { return m_Pixels.GetPixel(x, y); }
    // The pixels of the box from (left, top), `width` by `height`, that pass.
    int Count(int left, int top, int width, int height, const std::function<bool(uint32_t)>& passes) const
    {
        int count = 0;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                count += passes(At(x, y));
        return count;
    }
    static int Sum(uint32_t pixel) { return zt::PixelRed(pixel) + zt::PixelGreen(pixel) + zt::PixelBlue(pixel); }
    // The world beneath stays dimmed around every panel.
    void ExpectDimmedWorld() const { EXPECT_LT(Sum(At(8, 8)), 0x100) << std::hex << At(8, 8); }
    static bool IsGreen(uint32_t pixel) { return zt::PixelGreen(pixel) > zt::PixelRed(pixel) + 40; }
    static bool IsGold(uint32_t pixel) { return zt::PixelRed(pixel) > 0xC0 && zt::PixelBlue(pixel) < 0x80; }

    zt::LayerMesaFrame m_Frame { kDialogWidth, kDialogHeight };
    LayoutFactoryTestApplication m_Application;
    LayoutLayer m_Layer { "dialog" };
    m3g::FramePixels m_Pixels;
};

// A blue panel in a golden rim, the goal's title in light letters along the
// top, the empty progress bar's dark track and the green button.
TEST_F(PlayDialogOnMesa, AStartedGoalShowsItsTitleItsEmptyBarAndItsButton)
{
    Goal goal;
    goal.m_ID = Symbol("GOAL_TEST_RENDERED");
    // The fixture's one text, as the goal's title.
    goal.m_Name = Symbol(STRING_CUPCAKE);
    const auto notice = UILayoutFactory::CreateLayoutOfType<GoalNotification>(goal.GetLayoutNew());
    ASSERT_TRUE(notice);
    notice->Setup(goal, 0, 0);
    Show(notice);

    ExpectDimmedWorld();
    const uint32_t panel = At(kDialogWidth / 2, 140);
    EXPECT_GT(zt::PixelBlue(panel), zt::PixelRed(panel) + 0x20) << std::hex << panel;
    EXPECT_TRUE(IsGold(At(37, kDialogHeight / 2))) << std::hex << At(37, kDialogHeight / 2);
    EXPECT_GT(Count(140, 46, 200, 20, [](uint32_t pixel) { return zt::PixelRed(pixel) > 0xD0; }), 50);
    EXPECT_LT(Sum(At(200, 228)), Sum(panel)) << std::hex << At(200, 228);
    EXPECT_TRUE(IsGreen(At(360, 256))) << std::hex << At(360, 256);
    EXPECT_TRUE(zt::MatchesReferenceImage(m_Pixels, "src/ui/registry/testdata/gl-references/GoalNoticeStarted.png"));
}

// A green panel in a golden rim, the reward's light green figure once it has
// counted up, and the buttons' lighter green along the bottom.
TEST_F(PlayDialogOnMesa, ARewardedTownValueShowsTheCountedReward)
{
    const auto dialog = UILayoutFactory::CreateLayoutOfType<TownValueRewardDialog>(CString("hud_event_town_value"));
    ASSERT_TRUE(dialog);
    TownValueReward reward;
    reward.m_GiveLsp = 10;
    dialog->Setup(1500, reward);
    Show(dialog, TownValueRewardDialog::kCountMilliseconds + 50);

    ExpectDimmedWorld();
    const uint32_t panel = At(kDialogWidth / 2, 60);
    EXPECT_GT(zt::PixelGreen(panel), zt::PixelRed(panel) + 0x20) << std::hex << panel;
    EXPECT_TRUE(IsGold(At(81, kDialogHeight / 2))) << std::hex << At(81, kDialogHeight / 2);
    EXPECT_GT(Count(kDialogWidth / 2 - 15, 112, 30, 24, [](uint32_t pixel) { return zt::PixelGreen(pixel) > 0xD0; }), 10);
    EXPECT_GT(zt::PixelGreen(At(137, 256)), zt::PixelGreen(panel)) << std::hex << At(137, 256);
    EXPECT_TRUE(zt::MatchesReferenceImage(m_Pixels, "src/ui/registry/testdata/gl-references/TownValueReward.png"));
}

// A navy panel in a light rim, the count's white figure above the middle,
// and three green buttons along the bottom.
TEST_F(PlayDialogOnMesa, ATownOfSixZebsShowsTheCount)
{
    const auto dialog = UILayoutFactory::CreateLayoutOfType<ZebCountDialog>(CString("hud_event_zeb_count"));
    ASSERT_TRUE(dialog);
    dialog->Setup(6);
    Show(dialog);

    ExpectDimmedWorld();
    const uint32_t panel = At(kDialogWidth / 2, 60);
    EXPECT_GT(zt::PixelBlue(panel), zt::PixelRed(panel) + 0x20) << std::hex << panel;
    EXPECT_GT(zt::PixelBlue(At(81, kDialogHeight / 2)), 0xC0) << std::hex << At(81, kDialogHeight / 2);
    EXPECT_GT(Count(kDialogWidth / 2 - 15, 95, 30, 30, [](uint32_t pixel) { return Sum(pixel) > 3 * 0xE0; }), 10);
    for (const int x : { 137, kDialogWidth / 2, 342 })
        EXPECT_TRUE(IsGreen(At(x, 256))) << x << std::hex << " " << At(x, 256);
    EXPECT_TRUE(zt::MatchesReferenceImage(m_Pixels, "src/ui/registry/testdata/gl-references/ZebCountSix.png"));
}

} // namespace
} // namespace qf::app
