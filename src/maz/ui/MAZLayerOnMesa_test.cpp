// The character-creation screen as the player sees it on Mesa: an adult
// woman in the room at the full-height shot, the room's shell and sky behind
// her, the floor under her and the panel's buttons over everything; and the
// same woman re-dressed after the player picks another colour of her top;
// and each panel of the screen as it shows.
#include "maz/ui/MAZLayer.h"
#include "maz/ui/MAZLayerTestSupport.h"
#include "maz/ui/MAZWidget.h"

#include "LayerMesaFrame.h"
#include "ReferenceImage.h"
#include "platform/linux/host/FramePNG.h"
#include "qf/renderer/FramePixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace qf::app {
namespace {

// The frame, and with it the GL context, comes before the screen's
// application and goes after it: the room's and the Zeb's vertex buffers and
// textures, which the application's object cache holds until the fixture
// goes, are let go while the context is there and collected by the frame
// as it goes. Made in the test body instead, the frame went first, and their
// names waited for the next collection, which a later test without a
// context made.
struct MAZLayerMesaFrameFirst {
    zt::LayerMesaFrame m_Frame{480, 320};
};
class MAZLayerOnMesa : public MAZLayerMesaFrameFirst, public test::MAZLayerScreenFixture {};

uint32_t Channel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFFu;
}

// The largest difference of the colour channels of two RGBA pixels.
int ColourDifference(uint32_t a, uint32_t b)
{
    int largest = 0;
    for (int shift = 8; shift < 32; shift += 8)
        largest = std::max(largest, std::abs(int(Channel(a, shift)) - int(Channel(b, shift))));
    return largest;
}

// Where the woman stands at the full-height shot, her floor shadow
// included; nothing outside it belongs to her.
struct PixelBox {
    int32_t m_Left, m_Top, m_Right, m_Bottom;
    bool Contains(int32_t x, int32_t y) const { return x >= m_Left && x <= m_Right && y >= m_Top && y <= m_Bottom; }
};
constexpr PixelBox kWomanAtFullHeight{ 200, 160, 280, 300 };

// Lets the camera reach its full-height shot once the panel has settled.
void SettleOnFullHeightShot(LayerStack& stack)
{
    for (int update = 0; update < 10; ++update)
        stack.OnUpdate(Timestep(33));
}

TEST_F(MAZLayerOnMesa, AnAdultWomanInTheRoomAtTheFullHeightShot)
{
    zt::LayerMesaFrame& frame = m_Frame;
    ASSERT_TRUE(frame.IsValid());
    const std::shared_ptr<MAZLayer> screen = Open(MAZLayer::kModeFromGame);
    ASSERT_TRUE(screen->GetPreviewCamera());
    // The panel settles and the camera reaches its shot.
    ASSERT_TRUE(SettleSwitch(m_Stack, *screen));
    SettleOnFullHeightShot(m_Stack);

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
    // Her forearm below the tee's short sleeve shows her skin, warmer
    // (red further above blue) than her top and the wall.
    const uint32_t forearm = pixels.GetPixel(248, 224);
    const auto warmth = [](uint32_t pixel) { return int(Channel(pixel, 24)) - int(Channel(pixel, 8)); };
    EXPECT_GT(warmth(forearm), warmth(zeb) + 40) << std::hex << forearm;
    EXPECT_GT(warmth(forearm), warmth(wall) + 20) << std::hex << forearm;
}

TEST_F(MAZLayerOnMesa, AnotherColourOfHerTopRedressesHerAndLeavesTheRoomAlone)
{
    // The frame of the woman as she opens, drawn after the same updates.
    m3g::FramePixels before;
    ASSERT_TRUE(qf::ReadFramePNG(
        (zt::GetSourceRoot() + "/src/maz/ui/testdata/gl-references/MAZAdultFemaleFullHeight.png").c_str(), before));
    zt::LayerMesaFrame& frame = m_Frame;
    ASSERT_TRUE(frame.IsValid());
    const std::shared_ptr<MAZLayer> screen = Open(MAZLayer::kModeFromGame);
    ASSERT_TRUE(SettleSwitch(m_Stack, *screen));

    // As the panel's colour swatch does it: the same top in its other
    // colour, then the screen's updates, through which the re-dress and the
    // release of the old texture land.
    const Symbol baseModel = screen->GetMAZEditor()->GetMAZDescription().GetBaseModel();
    const Symbol top = screen->GetSelectedPart(MAZDescription::TorsoType);
    const Symbol worn = screen->GetPartSelectedColor(MAZDescription::TorsoType);
    const MAZItem* item = nullptr;
    for (const Symbol& colour : m_Application.m_Factory.GetPartColors(baseModel, MAZDescription::TorsoType, top)) {
        if (colour != worn && !item)
            item = m_Application.m_Factory.FindItem(baseModel, MAZDescription::TorsoType, top, colour);
    }
    ASSERT_NE(item, nullptr) << "her top comes in one colour";
    screen->SetPartAndColour(MAZDescription::TorsoType, item);
    ASSERT_EQ(screen->GetPartSelectedColor(MAZDescription::TorsoType), item->m_Color);
    SettleOnFullHeightShot(m_Stack);

    m3g::FramePixels after;
    ASSERT_TRUE(frame.Draw(*screen, after));
    EXPECT_TRUE(zt::MatchesReferenceImage(after, "src/maz/ui/testdata/gl-references/MAZAdultFemaleOtherTop.png"));

    // Her top, in the middle of her, is drawn in another colour.
    const uint32_t wornTop = before.GetPixel(238, 215);
    const uint32_t otherTop = after.GetPixel(238, 215);
    EXPECT_GT(ColourDifference(wornTop, otherTop), 40) << std::hex << wornTop << " -> " << otherTop;

    // Every pixel that changed is hers: the sky, the walls, the floor and
    // the panel are as they were.
    int changedOutside = 0;
    for (int32_t y = 0; y < after.m_Height; ++y) {
        for (int32_t x = 0; x < after.m_Width; ++x) {
            if (!kWomanAtFullHeight.Contains(x, y) && ColourDifference(before.GetPixel(x, y), after.GetPixel(x, y)) > 2)
                ++changedOutside;
        }
    }
    EXPECT_EQ(changedOutside, 0);
    // The sky, the wall, the rug beside her and the accept button.
    for (const auto& [x, y] : { std::pair{ 240, 20 }, std::pair{ 300, 150 }, std::pair{ 320, 290 }, std::pair{ 420, 300 } })
        EXPECT_EQ(after.GetPixel(x, y), before.GetPixel(x, y)) << x << ", " << y;
}


// The pixels of the tablet's Zebcoin mark, the gold square beside a price.
int ZebcoinMarkPixels(const m3g::FramePixels& pixels)
{
    int count = 0;
    for (int32_t y = 114; y < 264; ++y) {
        for (int32_t x = 8; x < 196; ++x) {
            const uint32_t pixel = pixels.GetPixel(x, y);
            if (ColourDifference(pixel, 0xE8B830FFu) <= 4)
                ++count;
        }
    }
    return count;
}

// The screen's panels as the player sees them, one row each: a grown-up's
// DNA and tops panels (the tops list with its pictures), a tween's head
// panel, a toddler's hair grid, a baby's outfit panel and the personality menu.
struct PanelRow {
    const char* m_Name;
    const Symbol* m_Age;
    const Symbol* m_Sex;
    // The category shown, or null for the personality menu.
    const char* m_Category;
    // A baby's preview draws no room, only the cot: the backdrop's sky shows
    // all around it.
    bool m_SkyAroundTheCot = false;
    // A priced item shows the tablet's currency mark beside its price.
    bool m_ZebcoinMark = false;
};

class MAZPanelsOnMesa : public MAZLayerOnMesa, public testing::WithParamInterface<PanelRow> {};

TEST_P(MAZPanelsOnMesa, ThePanelIsDrawnAsKept)
{
    const PanelRow& row = GetParam();
    zt::LayerMesaFrame& frame = m_Frame;
    ASSERT_TRUE(frame.IsValid());
    const std::shared_ptr<MAZLayer> screen = Open(MAZLayer::kModeNewZeb, *row.m_Age, *row.m_Sex);
    ASSERT_TRUE(SettleSwitch(m_Stack, *screen));
    ASSERT_TRUE(screen->GetMAZWidget());
    if (row.m_Category != nullptr) {
        // As its tab's tap does it: the tab marked, its panel shown.
        screen->GetMAZWidget()->GetTabSelector().SelectItem(Symbol(row.m_Category));
        ASSERT_EQ(screen->GetMAZWidget()->GetCurrentPanel(), Symbol(row.m_Category));
    } else {
        screen->StartPersonalityMenu();
    }
    // The camera reaches its shot and the menu's animation ends.
    SettleOnFullHeightShot(m_Stack);
    ASSERT_TRUE(SettleSwitch(m_Stack, *screen));

    // The whole stack, as the player sees it: the clear layer, the backdrop
    // layer that took the screen's "BG", the screen and what lies over it.
    m3g::FramePixels pixels;
    ASSERT_TRUE(frame.DrawStack(m_Stack, pixels));
    EXPECT_TRUE(zt::MatchesReferenceImage(
        pixels, std::string("src/maz/ui/testdata/gl-references/") + row.m_Name + ".png"));
    if (row.m_ZebcoinMark) {
        EXPECT_GT(ZebcoinMarkPixels(pixels), 40);
    }
    if (row.m_SkyAroundTheCot) {
        // Above the cot and beside it, between the panel and the buttons.
        for (const auto& [x, y] : { std::pair{ 280, 40 }, std::pair{ 320, 240 } }) {
            const uint32_t sky = pixels.GetPixel(x, y);
            EXPECT_GT(Channel(sky, 8), 150u) << x << ", " << y << ": " << std::hex << sky;
            EXPECT_GT(Channel(sky, 8), Channel(sky, 24) + 30) << x << ", " << y << ": " << std::hex << sky;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Panels, MAZPanelsOnMesa,
    testing::Values(PanelRow{"MAZPanelAdultDNA", &MAZDescription::AgeAdult, &MAZDescription::SexFemale, "CATEGORY_DNA"},
                    PanelRow{"MAZPanelAdultTops", &MAZDescription::AgeAdult, &MAZDescription::SexFemale,
                             "CATEGORY_TOPS"},
                    PanelRow{"MAZPanelTweenHead", &MAZDescription::AgeTween, &MAZDescription::SexFemale,
                             "CATEGORY_HAIR_AND_FACE"},
                    PanelRow{"MAZPanelToddlerHair", &MAZDescription::AgeToddler, &MAZDescription::SexMale,
                             "CATEGORY_HAIR_AND_FACE", false, true},
                    PanelRow{"MAZPanelBabyOutfits", &MAZDescription::AgeInfant, &MAZDescription::SexFemale,
                             "CATEGORY_OUTFIT", true},
                    PanelRow{"MAZPersonalityMenu", &MAZDescription::AgeAdult, &MAZDescription::SexFemale, nullptr}),
    [](const testing::TestParamInfo<PanelRow>& info) { return std::string(info.param.m_Name); });

} // namespace
} // namespace qf::app
