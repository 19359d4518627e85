// The level-up dialog as the player sees it: the published layout, the
// published definitions' unlocks of a level with four entries on a tablet,
// drawn on Mesa with the entries side by side in their group over the panel.
#include "notifications/ui/LevelUpRewardDialog.h"

#include "LayerMesaFrame.h"
#include "LayoutFactoryTestSupport.h"
#include "ReferenceImage.h"
#include "TwoLocalesInterface.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/PlatformSettings.h"
#include "qf/VFS.h"
#include "qf/Timestep.h"
#include "qf/renderer/FramePixels.h"
#include "savegame/GameDefinitionsTestSupport.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/LayoutLayer.h"
#include "toolkit/Scrollable.h"
#include "toolkit/UIList.h"
#include "toolkit/UILayoutFactory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace qf::app {
namespace {

TEST(LevelUpRewardDialogOnMesa, FourUnlocksShowSideBySideInTheTabletsGroupOverThePanel)
{
    constexpr int kWidth = LayoutFactoryTestApplication::kWidth;
    constexpr int kHeight = LayoutFactoryTestApplication::kHeight;
    zt::LayerMesaFrame frame(kWidth, kHeight);
    ASSERT_TRUE(frame.IsValid());
    LayoutFactoryTestApplication application;
    ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));
    test::ScopedGameDefinitions definitions;
    // The unlocks' pictures, which the interface fixture does not mount.
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(),
                         CString((std::string(ZT_PUBLISHED_CONTENT_DIR) + "/texturepacks_thumbnails").c_str()),
                         "/published/texturepacks_thumbnails");
    const int32_t idiom = PlatformSettings::Get().m_Idiom;
    PlatformSettings::Get().m_Idiom = 1;

    // The first level whose unlocks make four entries.
    std::shared_ptr<LevelUpRewardDialog> dialog;
    int level = 1;
    for (; level <= 20; ++level) {
        dialog = UILayoutFactory::CreateLayoutOfType<LevelUpRewardDialog>(CString("hud_events_level_up"));
        ASSERT_TRUE(dialog);
        dialog->PrepareUnlockedItems(level);
        if (dialog->GetUnlockedList()->GetItemCount() == 4)
            break;
    }
    ASSERT_LE(level, 20) << "no level of the published data unlocks four things";
    LayoutLayer layer("level up");
    layer.SetSize(kWidth, kHeight);
    layer.AddLayoutChild(dialog);
    dialog->Setup(level);
    dialog->NotificationDisplaying();
    for (int update = 0; update < 10; ++update)
        layer.OnUpdate(Timestep(50));
    PlatformSettings::Get().m_Idiom = idiom;

    const auto group = dialog->GetCastNodeFromSymbolNoCreate<LayoutWidget>(Symbol(BASE_4));
    ASSERT_TRUE(group && group->GetVisible());
    ASSERT_TRUE(dialog->GetUnlockedScroll());

    m3g::FramePixels pixels;
    ASSERT_TRUE(frame.Draw(layer, pixels));
    // Probes: the dimmed world outside the panel, the panel's purple, its
    // golden rim, and the first and fourth entries' frames inside the group.
    const uint32_t world = pixels.GetPixel(8, 8);
    EXPECT_LT(zt::PixelRed(world) + zt::PixelGreen(world) + zt::PixelBlue(world), 0x40) << std::hex << world;
    const uint32_t panel = pixels.GetPixel(kWidth / 2 - 150, kHeight / 2 - 20);
    EXPECT_GT(zt::PixelBlue(panel), zt::PixelGreen(panel)) << std::hex << panel;
    const uint32_t rim = pixels.GetPixel(kWidth / 2 - 158, kHeight / 2);
    EXPECT_GT(zt::PixelRed(rim), 0xC0) << std::hex << rim;
    const auto bounds = group->GetBounds();
    for (const int entry : { 0, 3 }) {
        const uint32_t frameColour = pixels.GetPixel(bounds.x + 72 * entry + 6, bounds.y + 2);
        EXPECT_NE(frameColour, panel) << "entry " << entry << std::hex << " " << frameColour;
    }
    EXPECT_TRUE(
        zt::MatchesReferenceImage(pixels, "src/ui/registry/testdata/gl-references/LevelUpRewardDialogFour.png"));
}

} // namespace
} // namespace qf::app
