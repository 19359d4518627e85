// A started goal's notice as the player sees it: the published layout of a
// goal outside any set and the two-locale fixture's fonts, drawn on Mesa
// once its opening clip has played.
#include "notifications/ui/GoalNotification.h"

#include "LayerMesaFrame.h"
#include "LayoutFactoryTestSupport.h"
#include "ReferenceImage.h"
#include "TwoLocalesInterface.h"
#include "goals/Goal.h"
#include "qf/Timestep.h"
#include "qf/renderer/FramePixels.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/LayoutLayer.h"
#include "toolkit/UILayoutFactory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace qf::app {
namespace {

TEST(GoalNotificationOnMesa, AStartedGoalShowsItsNoticeOverTheDimmedWorld)
{
    constexpr int kWidth = LayoutFactoryTestApplication::kWidth;
    constexpr int kHeight = LayoutFactoryTestApplication::kHeight;
    zt::LayerMesaFrame frame(kWidth, kHeight);
    ASSERT_TRUE(frame.IsValid());
    LayoutFactoryTestApplication application;
    ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));

    Goal goal;
    goal.m_ID = Symbol("GOAL_TEST_RENDERED");
    // The fixture's one text, as the goal's title.
    goal.m_Name = Symbol(STRING_CUPCAKE);
    const auto notice = UILayoutFactory::CreateLayoutOfType<GoalNotification>(goal.GetLayoutNew());
    ASSERT_TRUE(notice);
    LayoutLayer layer("goal");
    layer.SetSize(kWidth, kHeight);
    layer.AddLayoutChild(notice);
    notice->Setup(goal, 0, 0);
    notice->NotificationDisplaying();
    for (int update = 0; update < 40 && notice->GetTransitionState() == NotificationWidget::TRANSITION_STATE_IN;
         ++update)
        layer.OnUpdate(Timestep(50));
    ASSERT_EQ(notice->GetTransitionState(), NotificationWidget::TRANSITION_STATE_SHOWN);
    layer.OnUpdate(Timestep(50));

    m3g::FramePixels pixels;
    ASSERT_TRUE(frame.Draw(layer, pixels));
    // Probes: the dimmed world, the panel's blue and its golden rim, the
    // title's light letters along the top, the empty progress bar's dark
    // track, and the green button at the bottom right.
    const uint32_t world = pixels.GetPixel(8, 8);
    EXPECT_LT(zt::PixelRed(world) + zt::PixelGreen(world) + zt::PixelBlue(world), 0x100) << std::hex << world;
    const uint32_t panel = pixels.GetPixel(kWidth / 2, 140);
    EXPECT_GT(zt::PixelBlue(panel), zt::PixelRed(panel) + 0x20) << std::hex << panel;
    const uint32_t rim = pixels.GetPixel(37, kHeight / 2);
    EXPECT_GT(zt::PixelRed(rim), 0xC0) << std::hex << rim;
    EXPECT_LT(zt::PixelBlue(rim), 0x80) << std::hex << rim;
    int title = 0;
    for (int y = 46; y < 66; ++y)
        for (int x = 140; x < 340; ++x)
            title += zt::PixelRed(pixels.GetPixel(x, y)) > 0xD0;
    EXPECT_GT(title, 50);
    const uint32_t track = pixels.GetPixel(200, 228);
    EXPECT_LT(zt::PixelRed(track) + zt::PixelGreen(track) + zt::PixelBlue(track),
              zt::PixelRed(panel) + zt::PixelGreen(panel) + zt::PixelBlue(panel))
        << std::hex << track;
    const uint32_t button = pixels.GetPixel(360, 256);
    EXPECT_GT(zt::PixelGreen(button), zt::PixelRed(button) + 40) << std::hex << button;
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/ui/registry/testdata/gl-references/GoalNoticeStarted.png"));
}

} // namespace
} // namespace qf::app
