// The currency store as the player sees it at the program's default screen
// size: the published store page on its Zebcoin tab, filled from the local
// store's shipped packs over a new game, and the store's loading box while
// the catalogue is on its way; each drawn on Mesa and probed.
#include "store/ui/MenuMTXCurrencyWidget.h"

#include "LayerMesaFrame.h"
#include "MTXStoreTestSupport.h"
#include "ReferenceImage.h"
#include "TestAppEngine.h"
#include "TwoLocalesInterface.h"
#include "game/IGameApplication.h"
#include "notifications/IMessageBoxes.h"
#include "platform/linux/host/FramePNG.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/PlatformSettings.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/renderer/FramePixels.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "savegame/SaveGame.h"
#include "store/ui/MTXListItemCurrency.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/LayoutLayer.h"
#include "toolkit/Thumbnail.h"
#include "qf/scene2dnew/Sprite.h"
#include "toolkit/UIList.h"
#include "toolkit/UILayoutFactory.h"
#include "zorb/Network.h"
#include "zorb/StoreFutures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

constexpr int kStoreScreenWidth = 1024;
constexpr int kStoreScreenHeight = 768;

// The game's whole widget table, the program's screen and a catalogue the
// test hands the store at once, or none.
class StoreScreenApplication final : public IGameApplication {
public:
    StoreScreenApplication() { RegisterApplication(this); }
    ~StoreScreenApplication() { DeregisterApplication(this); }
    StoreScreenApplication(const StoreScreenApplication&) = delete;
    StoreScreenApplication& operator=(const StoreScreenApplication&) = delete;

    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    UILayoutFactory* GetLayoutFactory() override { return &m_Factory; }
    int GetWidth() const override { return kStoreScreenWidth; }
    int GetHeight() const override { return kStoreScreenHeight; }
    void SetMTXStoreCallback(MTXItemsCallback callback) override { m_Callback = std::move(callback); }
    void FetchMTXStoreItems() override
    {
        if (m_Catalogue && m_Callback)
            m_Callback(m_Catalogue.get());
    }

    Ref<zorb::GetStoreItemsFuture> m_Catalogue;

private:
    UILayoutFactory m_Factory;
    MTXItemsCallback m_Callback;
};

// The local store's shipped products as the bridge hands them over.
Ref<zorb::GetStoreItemsFuture> ShippedCatalogue()
{
    Ref<zorb::GetStoreItemsFuture> future(new zorb::GetStoreItemsFuture);
    future->m_Items = test::ShippedStoreItems();
    future->SetFutureFinished(nullptr);
    return future;
}

class MTXStoreOnMesa : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Frame.IsValid());
        ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));
        const std::string published = ZT_PUBLISHED_CONTENT_DIR;
        auto files = std::make_shared<PosixFileSystem>();
        VFS* vfs = VFS::GetVFS();
        vfs->Mount(files, CString((published + "/savegames").c_str()), "/published/savegames");
        m_Save = std::make_shared<SaveGame>(vfs->OpenInputStream(CString("/published/savegames/default.sb")));
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Engine.SetSaveGame(m_Save);
        PlatformSettings::Get().m_Idiom = 0;
        zorb::SetConnectedToNetwork(true);
    }
    void TearDown() override
    {
        PlatformSettings::Get().m_Idiom = m_Idiom;
        m_Engine.SetSaveGame(nullptr);
    }

    // Draws the page alone on its own layer, after a few updates.
    bool Draw(const std::shared_ptr<MenuMTXCurrencyWidget>& page, m3g::FramePixels& pixels, const char* name)
    {
        LayoutLayer layer("mtx_store_on_mesa");
        layer.SetSize(kStoreScreenWidth, kStoreScreenHeight);
        layer.AddLayoutChild(page);
        page->TransitionIn();
        for (int update = 0; update < 40; ++update)
            layer.OnUpdate(Timestep(50));
        const bool drawn = m_Frame.Draw(layer, pixels);
        // Kept beside the test's own files for a look by hand.
        WriteFramePNG((std::filesystem::temp_directory_path() / (std::string(name) + ".png")).c_str(), pixels);
        return drawn;
    }

    zt::LayerMesaFrame m_Frame { kStoreScreenWidth, kStoreScreenHeight };
    StoreScreenApplication m_Application;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    int32_t m_Idiom = PlatformSettings::Get().m_Idiom;
};

// How many pixels of the frame differ from the other frame's.
int64_t StoreFrameDifferingPixels(const m3g::FramePixels& a, const m3g::FramePixels& b)
{
    int64_t differing = 0;
    for (int y = 0; y < kStoreScreenHeight; ++y)
        for (int x = 0; x < kStoreScreenWidth; ++x)
            differing += a.GetPixel(x, y) != b.GetPixel(x, y) ? 1 : 0;
    return differing;
}

TEST_F(MTXStoreOnMesa, TheStoreOnItsZebcoinTabShowsTheShippedPacks)
{
    m3g::FramePixels empty;
    {
        const auto page = UILayoutFactory::CreateLayoutOfType<MenuMTXCurrencyWidget>(CString("store_mtx_purchasecurrency"));
        ASSERT_TRUE(page);
        page->Setup(CString("Test"), [] {}, Symbol());
        ASSERT_TRUE(Draw(page, empty, "mtx_store_waiting"));
    }
    m_Application.m_Catalogue = ShippedCatalogue();
    ASSERT_GE(m_Application.m_Catalogue->m_Items.size(), 8u);
    const auto page = UILayoutFactory::CreateLayoutOfType<MenuMTXCurrencyWidget>(CString("store_mtx_purchasecurrency"));
    ASSERT_TRUE(page);
    page->Setup(CString("Test"), [] {}, Symbol());
    ASSERT_EQ(page->GetState(), 2);
    EXPECT_EQ(page->GetCurrentTab(), Symbol(MTX_CATEGORY_ZEBCOIN));
    // The phone's tabs at the new game's level 1: Zebcoins and points (the
    // starter kit waits for its tutorial goal, the garden pack for level 2).
    EXPECT_EQ(page->GetTabList()->GetItemCount(), 2u);
    EXPECT_EQ(page->GetCategoryPacks().at(Symbol(MTX_CATEGORY_ZEBCOIN)).size(), 2u);
    // Each tab shows its icon from the interface's pack.
    for (const Symbol& category : {Symbol(MTX_CATEGORY_ZEBCOIN), Symbol(MTX_CATEGORY_LP)}) {
        SCOPED_TRACE(category.c_str());
        const auto tab = page->GetTabList()->FindListItem(category);
        ASSERT_TRUE(tab);
        const auto thumbnail = tab->GetCastNodeNoCreate<Thumbnail>(CString("THUMBNAIL"));
        ASSERT_TRUE(thumbnail && thumbnail->GetIcon());
        EXPECT_TRUE(thumbnail->GetIcon()->GetImage());
    }
    m3g::FramePixels shown;
    ASSERT_TRUE(Draw(page, shown, "mtx_store_zebcoins"));
    // The tabs and the Zebcoin packs' items draw over the page.
    EXPECT_GT(StoreFrameDifferingPixels(shown, empty), 2000);
    EXPECT_TRUE(zt::MatchesReferenceImage(shown, "src/store/ui/testdata/gl-references/MTXStoreZebcoins.png"));
    page->OnSelectTab(Symbol(MTX_CATEGORY_LP));
    m3g::FramePixels points;
    ASSERT_TRUE(Draw(page, points, "mtx_store_lifepoints"));
    EXPECT_TRUE(zt::MatchesReferenceImage(points, "src/store/ui/testdata/gl-references/MTXStoreLifepoints.png"));
}

} // namespace
} // namespace qf::app
