// The shops as the player sees them on a phone at the program's default
// screen size: the shipped supermarket with an item in its cart, and the
// shipped car yard with its car and then the Zeb list open over it, where a
// tap on a card picks its Zeb; each built from the published layouts,
// object types and scenes over a new game, drawn on Mesa, probed and
// matched with its reference picture.
#include "store/ui/CaryardLayer.h"
#include "world/model/Model.h"
#include "store/ui/ShopBrowseLayer.h"
#include "store/ui/ShopBrowseListItem.h"
#include "store/ui/ShopCartWidget.h"
#include "store/ui/UIShopFactory.h"
#include "store/ui/ZebSelectList.h"

#include "LayerMesaFrame.h"
#include "ReferenceImage.h"
#include "RecordingMessageBoxes.h"
#include "TestAppEngine.h"
#include "TwoLocalesInterface.h"
#include "platform/posix/PosixFileSystem.h"
#include "game/IGameApplication.h"
#include "notifications/IGameLayer.h"
#include "qf/Event.h"
#include "qf/PlatformSettings.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/layer/LayerStack.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/renderer/FramePixels.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/ZebRecord.h"
#include "symbols/UpdatableDatabase.h"
#include "savegame/SaveGame.h"
#include "toolkit/UIList.h"
#include "toolkit/UILayoutFactory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <utility>
#include <string>

namespace qf::app {
namespace {

// The program's default screen, which the shops' layouts are drawn for.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// The game's whole table of widget class names, the program's screen and
// an object cache.
class ScreenApplication final : public IGameApplication {
public:
    ScreenApplication() { RegisterApplication(this); }
    ~ScreenApplication() { DeregisterApplication(this); }
    ScreenApplication(const ScreenApplication&) = delete;
    ScreenApplication& operator=(const ScreenApplication&) = delete;

    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    UILayoutFactory* GetLayoutFactory() override { return &m_Factory; }
    int GetWidth() const override { return kScreenWidth; }
    int GetHeight() const override { return kScreenHeight; }
    // The car yard's models and camera scene come through the cache.
    m3g::ObjectCache* GetObjectCache() const override { return &m_Cache; }

private:
    UILayoutFactory m_Factory;
    mutable m3g::ObjectCache m_Cache;
};

// Puts the menus it is given on a screen-sized stack, as the game's root
// layer does before a shop lays itself out.
class StackGameLayer final : public IGameLayer {
public:
    StackGameLayer()
    {
        m_Stack.SetSize(kScreenWidth, kScreenHeight);
        Register(this);
    }
    ~StackGameLayer()
    {
        Deregister(this);
        m_Stack.Clear();
    }
    uint32_t GetGameMode() const override { return 0; }
    uint32_t GetTargetGameMode() const override { return 0; }
    bool SendEventToHUD(const Event&) override { return false; }
    void SendEventToGameLayers(const Event&) override {}
    void AddMenuLayer(const std::shared_ptr<Layer>& layer) override { m_Stack.Push(layer); }
    void RemoveMenuLayer(Layer* layer) override { m_Stack.Remove(*layer); }

    LayerStack m_Stack;
};

// The published interface with the fixture's texts, the game's own fonts
// (the shops' labels use its "body" font) and the folders a shop reads:
// thumbnails, models and the new-game template; a new game at the engine and
// the shipped object types at the factory.
class ShopScreensOnMesa : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Frame.IsValid());
        ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));
        const std::string published = ZT_PUBLISHED_CONTENT_DIR;
        auto files = std::make_shared<PosixFileSystem>();
        VFS* vfs = VFS::GetVFS();
        for (const char* folder : {"texturepacks_thumbnails", "models", "savegames"})
            vfs->Mount(files, CString((published + "/" + folder).c_str()), CString((std::string("/published/") + folder).c_str()));
        vfs->Mount(files, CString((published + "/fonts").c_str()), "/shop_screens_game_fonts");
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadFonts(CString("/shop_screens_game_fonts/fonts.sb"),
                                                                       CString("/shop_screens_game_fonts"));
        m_Save = std::make_shared<SaveGame>(vfs->OpenInputStream(CString("/published/savegames/default.sb")));
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Engine.SetSaveGame(m_Save);
        ObjectFactory::m_Instance = &m_Factory;
        ASSERT_TRUE(m_Factory.GetObjectsDatabase().Reload(CString("/published/data/objects.sb")));
        PlatformSettings::Get().m_Idiom = 0;
    }

    void TearDown() override
    {
        m_GameLayer.m_Stack.Clear();
        PlatformSettings::Get().m_Idiom = m_Idiom;
        ObjectFactory::m_Instance = m_FactoryBefore;
        m_Engine.SetSaveGame(nullptr);
        // The fixture's fonts again for the other pictures of the process.
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadFonts(CString("/published/fonts/fonts.sb"),
                                                                       CString("/published/fonts"));
    }

    zt::LayerMesaFrame m_Frame { kScreenWidth, kScreenHeight };
    ScreenApplication m_Application;
    TestAppEngine m_Engine;
    StackGameLayer m_GameLayer;
    std::shared_ptr<SaveGame> m_Save;
    ObjectFactory m_Factory;
    ObjectFactory* m_FactoryBefore = ObjectFactory::m_Instance;
    int32_t m_Idiom = PlatformSettings::Get().m_Idiom;
};

// Whether the pixel (0xRRGGBBAA) is within `within` of the colour in every
// channel.
bool Near(uint32_t pixel, int red, int green, int blue, int within)
{
    return std::abs(zt::PixelRed(pixel) - red) <= within && std::abs(zt::PixelGreen(pixel) - green) <= within &&
           std::abs(zt::PixelBlue(pixel) - blue) <= within;
}

TEST_F(ShopScreensOnMesa, TheSupermarketWithAnItemInItsCart)
{
    UIShopFactory shops(CString("/published/data/shop_ui.sb"));
    ASSERT_TRUE(shops.IsLoaded());
    const std::shared_ptr<ShopBrowseLayer> shop = shops.CreateShopLayer(Symbol("OBJECT_MM_SUPERMARKET"));
    ASSERT_TRUE(shop);
    shop->TransitionOn();
    for (int update = 0; update < 40 && shop->GetTransition().IsTransitioning(); ++update)
        m_GameLayer.m_Stack.OnUpdate(Timestep(50));
    ASSERT_FALSE(shop->GetTransition().IsTransitioning());
    ASSERT_TRUE(shop->GetCart());
    ASSERT_FALSE(shop->GetScrollWidgetData().empty());

    // The shelf's first item, which the new game can buy, goes into the cart.
    const auto bought = std::dynamic_pointer_cast<ShopBrowseListItem>(
        shop->GetScrollWidgetData().front().m_List->GetFirstListItem());
    ASSERT_TRUE(bought && bought->GetObjectType());
    ASSERT_TRUE(bought->IsEnabled()) << bought->GetObjectType()->GetID().c_str() << " is locked";
    bought->OnClick();
    ASSERT_EQ(shop->GetCart()->GetCount(bought->GetObjectType()->GetID()), 1);
    for (int update = 0; update < 10; ++update)
        m_GameLayer.m_Stack.OnUpdate(Timestep(50));

    m3g::FramePixels pixels;
    ASSERT_TRUE(m_Frame.DrawStack(m_GameLayer.m_Stack, pixels));
    // Two shelves of item cards over the cart, whose own card and green
    // checkout button say it holds the item.
    for (const auto& [x, y] : { std::pair { 40, 150 }, std::pair { 40, 380 }, std::pair { 60, 600 } }) {
        EXPECT_TRUE(Near(pixels.GetPixel(x, y), 0xDE, 0xE6, 0xEE, 16))
            << "an item's picture at " << x << "," << y << ": " << std::hex << pixels.GetPixel(x, y);
    }
    EXPECT_TRUE(Near(pixels.GetPixel(900, 720), 0x3C, 0xAA, 0x3C, 24)) << std::hex << pixels.GetPixel(900, 720);
    EXPECT_GT(zt::CountFramePixels(pixels, 970, 564, 32, 20, [](uint32_t pixel) { return zt::PixelSum(pixel) > 600; }), 20)
        << "the cart's Zebcoin total";
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/store/ui/testdata/gl-references/SupermarketCart.png"));
}

TEST_F(ShopScreensOnMesa, TheCarYardWithTheZebListOpenOverItsCar)
{
    m_Save->GetProgress().SetMoney(100000);
    // The new game's household is named at its creation screen.
    const wchar_t* const names[] = { L"Ann", L"Bob", L"Cy", L"Di" };
    size_t named = 0;
    for (const auto& zeb : m_Save->GetZebRecords())
        if (zeb && named < std::size(names))
            zeb->SetFirstName(String(names[named++]));
    LayerStack& stack = m_GameLayer.m_Stack;
    auto yard = std::make_shared<CaryardLayer>();
    stack.Push(yard);
    for (int update = 0; update < 40 && yard->GetState() != ModelShopLayer::Browsing; ++update)
        stack.OnUpdate(Timestep(50));
    ASSERT_EQ(yard->GetState(), ModelShopLayer::Browsing);
    for (int update = 0; update < 40 && yard->GetTransition().IsTransitioning(); ++update)
        stack.OnUpdate(Timestep(50));
    ASSERT_FALSE(yard->GetTransition().IsTransitioning());
    ASSERT_TRUE(yard->GetModel());
    {
        // The sponsor's green car turns in the middle of the yard.
        m3g::FramePixels browsing;
        ASSERT_TRUE(m_Frame.DrawStack(stack, browsing));
        EXPECT_GT(zt::CountFramePixels(browsing, 312, 280, 400, 240, [](uint32_t pixel) { return Near(pixel, 0x33, 0x99, 0x4C, 24); }),
                  20000);
        EXPECT_TRUE(zt::MatchesReferenceImage(browsing, "src/store/ui/testdata/gl-references/CaryardBrowse.png"));
    }
    yard->OnPressPurchase();
    for (int update = 0; update < 40; ++update)
        stack.OnUpdate(Timestep(50));
    ASSERT_EQ(yard->GetState(), ModelShopLayer::ChoosingZeb);

    m3g::FramePixels pixels;
    ASSERT_TRUE(m_Frame.DrawStack(stack, pixels));
    // The list's panel stands over the car, the adults' names in its row;
    // the shop's own buttons wait hidden.
    EXPECT_TRUE(Near(pixels.GetPixel(512, 450), 0x38, 0x4C, 0x6C, 12)) << std::hex << pixels.GetPixel(512, 450);
    // At 1024 x 768 the panel holds two whole cards side by side.
    const auto light = [](uint32_t pixel) { return zt::PixelSum(pixel) > 600; };
    EXPECT_GT(zt::CountFramePixels(pixels, 350, 316, 60, 18, light), 30) << "the first adult's name";
    EXPECT_GT(zt::CountFramePixels(pixels, 590, 316, 30, 18, light), 30) << "the second adult's name, not cut off";
    EXPECT_FALSE(Near(pixels.GetPixel(44, 36), 0xB0, 0x3A, 0x3A, 40)) << "the yard's home button";
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/store/ui/testdata/gl-references/CaryardZebList.png"));

    // A tap on the first adult's card, drawn as a frame shows it, picks
    // that Zeb: the yard asks about the purchase.
    test::RecordingMessageBoxes boxes;
    stack.OnEvent(PointerPressEvent(450.0f, 334.0f, 0));
    stack.OnEvent(PointerReleaseEvent(450.0f, 334.0f, 0));
    for (int update = 0; update < 10 && boxes.m_Other == 0; ++update) {
        m3g::FramePixels frame;
        ASSERT_TRUE(m_Frame.DrawStack(stack, frame));
        stack.OnUpdate(Timestep(50));
    }
    EXPECT_EQ(boxes.m_Other, 1) << "the tap on the card chose nobody";

    // The list's X leaves it: the yard browses again with its own buttons.
    const auto list = yard->GetCastNode<ZebSelectList>(CString("ZEB_SELECT"));
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->GetCloseButton()) << "the shipped list names its close button as the list looks for it";
    list->GetCloseButton()->OnClick();
    EXPECT_EQ(yard->GetState(), ModelShopLayer::Browsing);
    for (int update = 0; update < 40 && list->GetVisible(); ++update)
        stack.OnUpdate(Timestep(50));
    EXPECT_FALSE(list->GetVisible());
}

} // namespace
} // namespace qf::app
