// The town value dialog as the player sees it: the published layout and the
// two-locale fixture's fonts, a town value of 1500 rewarded with 10
// lifestyle points, drawn on Mesa once the reward has counted up.
#include "notifications/ui/TownValueRewardDialog.h"

#include "LayerMesaFrame.h"
#include "LayoutFactoryTestSupport.h"
#include "ReferenceImage.h"
#include "TwoLocalesInterface.h"
#include "game/TownValueReward.h"
#include "qf/Timestep.h"
#include "qf/renderer/FramePixels.h"
#include "toolkit/LayoutLayer.h"
#include "toolkit/UILayoutFactory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace qf::app {
namespace {

TEST(TownValueDialogOnMesa, ARewardedTownValueShowsThePanelOverTheDimmedWorld)
{
    constexpr int kWidth = LayoutFactoryTestApplication::kWidth;
    constexpr int kHeight = LayoutFactoryTestApplication::kHeight;
    zt::LayerMesaFrame frame(kWidth, kHeight);
    ASSERT_TRUE(frame.IsValid());
    LayoutFactoryTestApplication application;
    ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));

    const auto dialog = UILayoutFactory::CreateLayoutOfType<TownValueRewardDialog>(CString("hud_event_town_value"));
    ASSERT_TRUE(dialog);
    LayoutLayer layer("town value");
    layer.SetSize(kWidth, kHeight);
    layer.AddLayoutChild(dialog);
    TownValueReward reward;
    reward.m_GiveLsp = 10;
    dialog->Setup(1500, reward);
    dialog->NotificationDisplaying();
    for (int update = 0; update < 40 && dialog->GetTransitionState() == NotificationWidget::TRANSITION_STATE_IN;
         ++update)
        layer.OnUpdate(Timestep(50));
    ASSERT_EQ(dialog->GetTransitionState(), NotificationWidget::TRANSITION_STATE_SHOWN);
    // Past the count's whole time, so that the reward shows its target.
    for (int update = 0; update * 50 <= TownValueRewardDialog::kCountMilliseconds; ++update)
        layer.OnUpdate(Timestep(50));

    m3g::FramePixels pixels;
    ASSERT_TRUE(frame.Draw(layer, pixels));
    // Probes: the dimmed world, the panel's green and its golden rim, the
    // reward's light green figure above the middle, and the buttons' green
    // against the panel's darker one.
    const uint32_t world = pixels.GetPixel(8, 8);
    EXPECT_LT(zt::PixelRed(world) + zt::PixelGreen(world) + zt::PixelBlue(world), 0x100) << std::hex << world;
    const uint32_t panel = pixels.GetPixel(kWidth / 2, 60);
    EXPECT_GT(zt::PixelGreen(panel), zt::PixelRed(panel) + 0x20) << std::hex << panel;
    const uint32_t rim = pixels.GetPixel(81, kHeight / 2);
    EXPECT_GT(zt::PixelRed(rim), 0xC0) << std::hex << rim;
    EXPECT_LT(zt::PixelBlue(rim), 0x80) << std::hex << rim;
    int figure = 0;
    for (int y = 112; y < 136; ++y)
        for (int x = kWidth / 2 - 15; x < kWidth / 2 + 15; ++x)
            figure += zt::PixelGreen(pixels.GetPixel(x, y)) > 0xD0;
    EXPECT_GT(figure, 10);
    const uint32_t button = pixels.GetPixel(137, 256);
    EXPECT_GT(zt::PixelGreen(button), zt::PixelGreen(panel)) << std::hex << button;
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/ui/registry/testdata/gl-references/TownValueReward.png"));
}

} // namespace
} // namespace qf::app
