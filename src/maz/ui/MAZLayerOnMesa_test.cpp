// The character-creation screen as the player sees it on Mesa: an adult
// woman in the room at the full-height shot, the room's shell and sky behind
// her, the floor under her and the panel's buttons over everything.
#include "maz/ui/MAZLayer.h"
#include "maz/ui/MAZLayerTestSupport.h"

#include "LayerMesaFrame.h"
#include "ReferenceImage.h"
#include "qf/renderer/FramePixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace qf::app {
namespace {

using MAZLayerOnMesa = test::MAZLayerScreenFixture;

uint32_t Channel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFFu;
}

TEST_F(MAZLayerOnMesa, AnAdultWomanInTheRoomAtTheFullHeightShot)
{
    zt::LayerMesaFrame frame(480, 320);
    ASSERT_TRUE(frame.IsValid());
    const std::shared_ptr<MAZLayer> screen = Open(MAZLayer::kModeFromGame);
    ASSERT_TRUE(screen->GetPreviewCamera());
    // The panel settles and the camera reaches its shot.
    ASSERT_TRUE(SettleSwitch(m_Stack, *screen));
    for (int update = 0; update < 10; ++update)
        m_Stack.OnUpdate(Timestep(33));

    m3g::FramePixels pixels;
    ASSERT_TRUE(frame.Draw(*screen, pixels));
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/maz/ui/testdata/gl-references/MAZAdultFemaleFullHeight.png"));

    // Probes, as RGBA from the top left: the sky above the room's shell
    // (blue above red), the back wall beside her (warm and light), her
    // clothes in the middle of the frame (darker than the wall behind), and
    // the accept button in its corner (green above red).
    const uint32_t sky = pixels.GetPixel(240, 20);
    EXPECT_GT(Channel(sky, 8), Channel(sky, 24)) << std::hex << sky;
    const uint32_t wall = pixels.GetPixel(300, 150);
    EXPECT_GT(Channel(wall, 24), 180u) << std::hex << wall;
    EXPECT_GT(Channel(wall, 24), Channel(wall, 8)) << std::hex << wall;
    const uint32_t zeb = pixels.GetPixel(238, 215);
    EXPECT_LT(Channel(zeb, 24) + Channel(zeb, 16), Channel(wall, 24) + Channel(wall, 16)) << std::hex << zeb;
    const uint32_t accept = pixels.GetPixel(420, 300);
    EXPECT_GT(Channel(accept, 16), Channel(accept, 24)) << std::hex << accept;
}

} // namespace
} // namespace qf::app
