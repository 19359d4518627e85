// The catalogue's item list as the player sees it on a tablet: the kitchen
// of the shipped catalogue with the shipped object types, surfaces and
// thumbnail pack, laid out in one row from the published item button and
// drawn on Mesa with the two-locale fixture's fonts and texts; compared with
// its kept frame and probed at every button.
#include "buildmode/live/BuildModeList.h"

#include "LayerMesaFrame.h"
#include "ReferenceImage.h"
#include "LayoutFactoryTestSupport.h"
#include "TestAppEngine.h"
#include "TwoLocalesInterface.h"
#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeTestSupport.h"
#include "buildmode/live/BuildModeTestSupport.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/HelpLayer.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/PlatformSettings.h"
#include "qf/VFS.h"
#include "qf/renderer/FramePixels.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "savegame/ObjectFactory.h"
#include "savegame/SaveGame.h"
#include "savegame/SurfaceData.h"
#include "toolkit/LayoutLayer.h"
#include "toolkit/Scrollable.h"
#include "toolkit/Thumbnail.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace qf::app {
namespace {

// The eight shipped kitchen buttons side by side.
constexpr int kListWidth = 1152;
constexpr int kListHeight = 176;

// A scene with its build mode and nothing placed, in a town of three Zebs.
class ListOnMesaScene final : public test::BuildModeSceneBase {
public:
    BuildMode* GetBuildMode() const override { return m_BuildMode; }
    int32_t GetTownmapZebCount() const override { return 3; }

    BuildMode* m_BuildMode = nullptr;
};

class BuildModeListOnMesa : public ::testing::Test {
protected:
    void TearDown() override
    {
        PlatformSettings::Get().m_Idiom = m_Idiom;
        ObjectFactory::m_Instance = m_FactoryBefore;
        m_Engine.SetSceneGame(nullptr);
        VFS::GetVFS()->Clear();
    }

    int32_t m_Idiom = PlatformSettings::Get().m_Idiom;
    ObjectFactory* m_FactoryBefore = ObjectFactory::m_Instance;
    TestAppEngine m_Engine;
};

// Whether every colour channel of the pixel (0xRRGGBBAA) is below `level`.
bool Dark(uint32_t pixel, uint32_t level)
{
    return ((pixel >> 24) & 0xFFu) < level && ((pixel >> 16) & 0xFFu) < level && ((pixel >> 8) & 0xFFu) < level;
}

TEST_F(BuildModeListOnMesa, TheShippedKitchenInOneRowEachButtonDrawnInItsPlace)
{
    // The item button's picture region is a thumbnail widget.
    LayoutFactoryTestApplication widgets({{"Thumbnail", &UILayoutFactory::CreateWidgetOfType<Thumbnail>}});
    zt::LayerMesaFrame frame(kListWidth, kListHeight);
    ASSERT_TRUE(frame.IsValid());
    ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));
    const std::string published = ZT_PUBLISHED_CONTENT_DIR;
    auto files = std::make_shared<PosixFileSystem>();
    VFS::GetVFS()->Mount(files, CString((published + "/texturepacks_thumbnails").c_str()),
                         "/published/texturepacks_thumbnails");
    VFS::GetVFS()->Mount(files, CString((published + "/savegames").c_str()), "/published/savegames");
    // Drawn afresh in this test's context, should an earlier test have
    // loaded the pack.
    scene2d_new::layouts::LayoutCache::GetLayoutCache()->ReloadTexturePack(
        "/published/texturepacks_thumbnails/objects.m3g");

    auto save = std::make_shared<SaveGame>(VFS::GetVFS()->OpenInputStream(CString("/published/savegames/default.sb")));
    ASSERT_TRUE(save->IsLoaded());
    save->SetMetascoreLevel(2);
    m_Engine.SetSaveGame(save);
    ListOnMesaScene scene;
    m_Engine.SetSceneGame(&scene);
    GameLayer gameLayer;
    gameLayer.SetHelpLayer(std::make_shared<HelpLayer>());
    SurfaceData surfaces;
    surfaces.AddDatabase(CString("/published/data/surfaces.sb"));
    ObjectFactory factory;
    ObjectFactory::m_Instance = &factory;
    ASSERT_TRUE(factory.GetObjectsDatabase().Reload(CString("/published/data/objects.sb")));

    BuildMode mode;
    scene.m_BuildMode = &mode;
    mode.Init(&scene, nullptr);
    test::ScriptedBuildModeScreen screen(&mode);
    screen.SetHidden(false);
    PlatformSettings::Get().m_Idiom = 1;
    auto list = std::make_shared<BuildModeList>(&mode, std::make_shared<Scrollable>(nullptr, Scrollable::OptionHorizontal));
    const int count = list->PopulateItems(BuyCategory(BuyCategory::Kitchen));
    ASSERT_GE(count, 3) << "the shipped kitchen";
    list->SetBox(0.0f, 0.0f, 0.0f, float(kListHeight), false);
    list->Repack();

    LayoutLayer layer("item list");
    layer.SetSize(kListWidth, kListHeight);
    layer.AddLayoutChild(list);
    m3g::FramePixels pixels;
    ASSERT_TRUE(frame.Draw(layer, pixels));

    // Probes: the middle of every button is its face, not the cleared
    // black, the last one's included (each button's nodes follow it to its
    // place in the row).
    for (const auto& button : list->GetButtons()) {
        SCOPED_TRACE(button->GetIdentifier().c_str());
        const auto bounds = button->GetBounds();
        const uint32_t face = pixels.GetPixel(bounds.x + bounds.width / 2, bounds.y + bounds.height / 2);
        EXPECT_FALSE(Dark(face, 24)) << std::hex << face;
    }
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/app/testdata/gl-references/BuildModeListKitchen.png"));

    list->Clear();
    layer.RemoveLayoutChild(list);
}

} // namespace
} // namespace qf::app
