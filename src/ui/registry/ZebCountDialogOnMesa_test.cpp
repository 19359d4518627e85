// The Zeb count dialog as the player sees it: the published layout and the
// two-locale fixture's fonts, a town of six Zebs, drawn on Mesa once its
// opening clip has played.
#include "notifications/ui/ZebCountDialog.h"

#include "LayerMesaFrame.h"
#include "LayoutFactoryTestSupport.h"
#include "ReferenceImage.h"
#include "TwoLocalesInterface.h"
#include "qf/Timestep.h"
#include "qf/renderer/FramePixels.h"
#include "toolkit/LayoutLayer.h"
#include "toolkit/UILayoutFactory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace qf::app {
namespace {

TEST(ZebCountDialogOnMesa, ATownOfSixZebsShowsThePanelOverTheDimmedWorld)
{
    constexpr int kWidth = LayoutFactoryTestApplication::kWidth;
    constexpr int kHeight = LayoutFactoryTestApplication::kHeight;
    zt::LayerMesaFrame frame(kWidth, kHeight);
    ASSERT_TRUE(frame.IsValid());
    LayoutFactoryTestApplication application;
    ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));

    const auto dialog = UILayoutFactory::CreateLayoutOfType<ZebCountDialog>(CString("hud_event_zeb_count"));
    ASSERT_TRUE(dialog);
    LayoutLayer layer("zeb count");
    layer.SetSize(kWidth, kHeight);
    layer.AddLayoutChild(dialog);
    dialog->Setup(6);
    dialog->NotificationDisplaying();
    for (int update = 0; update < 40 && dialog->GetTransitionState() == NotificationWidget::TRANSITION_STATE_IN;
         ++update)
        layer.OnUpdate(Timestep(50));
    ASSERT_EQ(dialog->GetTransitionState(), NotificationWidget::TRANSITION_STATE_SHOWN);
    layer.OnUpdate(Timestep(50));

    m3g::FramePixels pixels;
    ASSERT_TRUE(frame.Draw(layer, pixels));
    // Probes: the dimmed world outside the panel, the panel's navy and its
    // light rim, the count's white figure above the middle, and the three
    // green buttons along the bottom.
    const uint32_t world = pixels.GetPixel(8, 8);
    EXPECT_LT(zt::PixelRed(world) + zt::PixelGreen(world) + zt::PixelBlue(world), 0x100) << std::hex << world;
    const uint32_t panel = pixels.GetPixel(kWidth / 2, 60);
    EXPECT_GT(zt::PixelBlue(panel), zt::PixelRed(panel) + 0x20) << std::hex << panel;
    const uint32_t rim = pixels.GetPixel(81, kHeight / 2);
    EXPECT_GT(zt::PixelBlue(rim), 0xC0) << std::hex << rim;
    int white = 0;
    for (int y = 95; y < 125; ++y)
        for (int x = kWidth / 2 - 15; x < kWidth / 2 + 15; ++x) {
            const uint32_t pixel = pixels.GetPixel(x, y);
            white += zt::PixelRed(pixel) > 0xE0 && zt::PixelGreen(pixel) > 0xE0 && zt::PixelBlue(pixel) > 0xE0;
        }
    EXPECT_GT(white, 10);
    for (const int x : { 137, kWidth / 2, 342 }) {
        const uint32_t button = pixels.GetPixel(x, 256);
        EXPECT_GT(zt::PixelGreen(button), zt::PixelRed(button) + 40) << x << std::hex << " " << button;
    }
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/ui/registry/testdata/gl-references/ZebCountSix.png"));
}

} // namespace
} // namespace qf::app
