// The fade's logo cover half way through coming in, as the player sees it:
// the published covers drawn on Mesa over a black screen, the cover colour
// and the logo both at about half of their strength.
#include "notifications/ui/FadeLayer.h"

#include "LayerMesaFrame.h"
#include "MessageBoxTestSupport.h"
#include "ReferenceImage.h"
#include "TwoLocalesInterface.h"
#include "qf/Timestep.h"
#include "qf/layer/LayerStack.h"
#include "qf/renderer/FramePixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace qf::app {
namespace {

constexpr int kFadeWidth = 480;
constexpr int kFadeHeight = 320;

uint32_t FadeChannel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFFu;
}

TEST(FadeLayerOnMesa, TheLogoCoverHalfWayIn)
{
    zt::LayerMesaFrame frame(kFadeWidth, kFadeHeight);
    ASSERT_TRUE(frame.IsValid());
    MessageBoxTestApplication application { MessageBoxTestApplication::WholeTable {} };
    ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));

    auto fade = std::make_shared<FadeLayer>();
    LayerStack stack;
    // The stack gives its layers its size.
    stack.SetSize(kFadeWidth, kFadeHeight);
    stack.Push(fade);
    ASSERT_NE(fade->GetLogoCover(), nullptr);
    m3g::FramePixels pixels;
    ASSERT_TRUE(frame.Draw(*fade, pixels));
    ASSERT_TRUE(fade->IsSettled());
    // Settled and uncovered: nothing over the black screen.
    EXPECT_EQ(pixels.GetPixel(kFadeWidth / 2, kFadeHeight / 2) & 0xFFFFFF00u, 0u);

    fade->FadeOut();
    // Half of the half-second clip.
    for (int update = 0; update < 5; ++update)
        fade->OnUpdate(Timestep(50));
    EXPECT_EQ(fade->GetFadeState(), FadeLayer::FadeState::Animating);
    ASSERT_TRUE(frame.Draw(*fade, pixels));

    // Probes, as RGBA: the cover's slate blue at half strength in a corner,
    // and the logo's red roof above the centre, darker than its own red
    // but brighter than the cover there.
    const uint32_t corner = pixels.GetPixel(10, 10);
    EXPECT_GT(FadeChannel(corner, 8), FadeChannel(corner, 24)) << std::hex << corner;
    EXPECT_GT(FadeChannel(corner, 8), 10u) << std::hex << corner;
    EXPECT_LT(FadeChannel(corner, 8), 51u) << std::hex << corner;
    const uint32_t roof = pixels.GetPixel(kFadeWidth / 2, kFadeHeight / 2 - 20);
    EXPECT_GT(FadeChannel(roof, 24), 0x40u) << std::hex << roof;
    EXPECT_LT(FadeChannel(roof, 24), 0xd8u) << std::hex << roof;
    EXPECT_GT(FadeChannel(roof, 24), FadeChannel(roof, 8)) << std::hex << roof;
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/ui/registry/testdata/gl-references/FadeLogoHalfWay.png"));
}

} // namespace
} // namespace qf::app
