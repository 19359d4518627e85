// For tests of the shop screen and its cart: layouts written in code with the
// nodes the screen, the cart and the items look for (a 480 x 320 screen with
// two shelves, one with a gap after SHELF1, one without a cart), a layout
// factory for their widget classes, an application that records the currency
// store pages it opens, and object types with prices over a new game.
#pragma once

#include "TestAppEngine.h"
#include "TestStringTable.h"
#include "game/IGameApplication.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGameTestSupport.h"
#include "store/ui/ShopCartWidget.h"
#include "symbols/UpdatableDatabase.h"
#include "toolkit/TextBox.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/UIListItem.h"
#include "ui/StringHelper.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace qf::app::test {

// Sets up a small shop world in code, so that tests can open a shop without shipped layouts.
// ShopTest::SetUp mounts the layout folder, registers the layouts and texts, starts a save and
// installs an empty object factory; a test then calls LoadTypes to fill that factory.
// ShopTestApplication stands as the registered application meanwhile, turning the layouts'
// widget_class names into widgets and noting requested store pages. The free-token query and the
// factory pointer are shared by the process, so TearDown restores both.
inline constexpr const char* kShopItemLayout = "shop_test_item";
inline constexpr const char* kShopTabLayout = "shop_test_tab";
inline constexpr const char* kShopScreenLayout = "shop_test_store";
inline constexpr const char* kShopScreenWithGapLayout = "shop_test_store_gap";
inline constexpr const char* kShopScreenWithoutCartLayout = "shop_test_store_nocart";

// Needs the layout test folder mounted before its first call, because the layouts are saved to a
// file there and loaded from it.
inline void RegisterShopTestLayouts()
{
    // The static's initialiser runs once in the process, however many tests call this, so the
    // layouts are built a single time and stay in the layout cache.
    static const bool s_Registered = [] {
        scene2d_new::layouts::LayoutTestLayouts db;
        // Sets visible explicitly on the new node and returns it, so that a rect can be chained
        // on.
        const auto shown = [&db](serialization::Object parent, const char* id, const serialization::Object& content) {
            serialization::Object node = db.AddEntity(parent, id, content);
            node.Set("visible", true);
            return node;
        };
        serialization::Object button = db.AddLayout("shop_test_button");
        button.Set("widget_class", "UIButton");
        button.Set("default_size", db.MakeSize(40, 20));
        serialization::Object box = db.AddLayout("shop_test_box");
        box.Set("widget_class", "TextBox");
        box.Set("default_size", db.MakeSize(40, 20));
        shown(box, "TEXT", db.MakeText("", ""));
        db.AddLayout("shop_test_scroll").Set("widget_class", "ScrollH");
        serialization::Object shelf = db.AddLayout("shop_test_shelf");
        shelf.Set("default_size", db.MakeSize(480, 100));
        // Tabs take the top 20 of the shelf's 100 and the items the remaining 80, which leaves
        // room for an item 60 high.
        shown(shelf, "SCROLL", db.MakeSubLayout("shop_test_scroll")).Set("rect", db.MakeRect({0, 20, 0, 0, 480, 100, 0, 0}));
        shown(shelf, "TABS", db.MakeSubLayout("shop_test_scroll")).Set("rect", db.MakeRect({0, 0, 0, 0, 480, 20, 0, 0}));

        // At 60 wide, eight items fill the 480 of a shelf; a test that wants scrolling needs more
        // than that.
        serialization::Object item = db.AddLayout(kShopItemLayout);
        item.Set("widget_class", "ShopBrowseListItem");
        item.Set("default_size", db.MakeSize(60, 60));
        for (const char* text : {"COST_ZEBCOINS", "COST_LIFEPOINTS", "COST_CONSTRUCT_COINS", "LOCKED", "XP", "TIME"})
            shown(item, text, db.MakeSubLayout("shop_test_box"));
        shown(item, "NAME", db.MakeText("", ""));
        shown(item, "ITEMREGION", serialization::Object());
        shown(item, "REMOVE", db.MakeSubLayout("shop_test_button"));
        for (const char* clip : {"IDLE", "ACTIVE", "PRESSING"})
            db.AddClip(item, clip, 60.0f, 0, 1);

        serialization::Object tab = db.AddLayout(kShopTabLayout);
        tab.Set("widget_class", "UIListItem");
        tab.Set("default_size", db.MakeSize(40, 20));
        for (const char* clip : {"IDLE", "ACTIVE", "PRESSING"})
            db.AddClip(tab, clip, 60.0f, 0, 1);

        serialization::Object cart = db.AddLayout("shop_test_cart");
        cart.Set("widget_class", "ShopCartWidget");
        cart.Set("default_size", db.MakeSize(480, 80));
        shown(cart, "BTN_CHECKOUT", db.MakeSubLayout("shop_test_button"));
        for (const char* text : {"TOTAL_ZEBCOIN", "TOTAL_LP", "TOTAL_CC"})
            shown(cart, text, db.MakeSubLayout("shop_test_box"));
        // Covers 400 x 60 of the 480 x 80 cart, just the height of one item.
        shown(cart, "SCROLL_BUY", db.MakeSubLayout("shop_test_scroll")).Set("rect", db.MakeRect({0, 20, 0, 0, 400, 80, 0, 0}));

        struct Screen {
            const char* m_Name;
            std::vector<const char*> m_Shelves;
            bool m_Cart;
        };
        // The second screen leaves out SHELF2, so code that stops at the first missing shelf
        // number would not reach SHELF3.
        const Screen screens[] = {{kShopScreenLayout, {"SHELF1", "SHELF2"}, true},
                                  {kShopScreenWithGapLayout, {"SHELF1", "SHELF3"}, true},
                                  {kShopScreenWithoutCartLayout, {"SHELF1"}, false}};
        for (const Screen& screen : screens) {
            serialization::Object root = db.AddLayout(screen.m_Name);
            root.Set("default_size", db.MakeSize(480, 320));
            shown(root, "TITLE", db.MakeText("", ""));
            shown(root, "BTN_HOME", db.MakeSubLayout("shop_test_button"));
            shown(root, "MTXSTORE", db.MakeSubLayout("shop_test_button"));
            // Shelves are stacked by their place in the list, not by their number: the first spans
            // 20 to 120 and the second 120 to 220, so SHELF3 sits where SHELF2 would. That ends
            // above the cart, which starts at 240.
            float top = 20;
            for (const char* name : screen.m_Shelves) {
                shown(root, name, db.MakeSubLayout("shop_test_shelf"))
                    .Set("rect", db.MakeRect({0, top, 0, 0, 480, top + 100, 0, 0}));
                top += 100;
            }
            // Without a cart the node is absent altogether, not merely hidden.
            if (screen.m_Cart)
                shown(root, "CART", db.MakeSubLayout("shop_test_cart"))
                    .Set("rect", db.MakeRect({0, 240, 0, 0, 480, 320, 0, 0}));
            db.AddClip(root, "TRANSITION_IN", 60.0f, 0, 4);
        }
        // LayoutTestSave is evaluated first, as an argument, so the file is written before the
        // cache loads it.
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(
            scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "shop_test_layouts.sb"), false);
        return true;
    }();
    (void)s_Registered;
}

// Makes the shop's widget classes and records the currency store's pages.
class ShopTestApplication final : public IGameApplication {
public:
    // The keys must match the widget_class strings in the layouts above. Registration waits for
    // the constructor's body, when m_Factory is already built and can be handed out.
    ShopTestApplication()
        : m_Factory({{"UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton>},
                     {"TextBox", &UILayoutFactory::CreateWidgetOfType<TextBox>},
                     {"UIListItem", &UILayoutFactory::CreateWidgetOfType<UIListItem>},
                     {"ShopCartWidget", &UILayoutFactory::CreateWidgetOfType<ShopCartWidget>},
                     {"ScrollH", &UILayoutFactory::ScrollerWidgetFactory}})
    {
        RegisterApplication(this);
    }
    // Deregisters before the members are destroyed, so the factory is not reachable through the
    // application while it goes away.
    ~ShopTestApplication() { DeregisterApplication(this); }
    // The registered pointer is this very object, so a copy would deregister something it never
    // registered.
    ShopTestApplication(const ShopTestApplication&) = delete;
    ShopTestApplication& operator=(const ShopTestApplication&) = delete;

    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    UILayoutFactory* GetLayoutFactory() override { return &m_Factory; }
    // Width and height equal the default size of the test screens, 480 x 320.
    int GetWidth() const override { return 480; }
    int GetHeight() const override { return 320; }
    // Opens nothing; the names are kept in call order, repeats included, for a test to compare.
    void CreateMTXBuyLayer(const CString& storeName) override { m_StorePages.push_back(storeName.c_str()); }

    std::vector<std::string> m_StorePages;

private:
    UILayoutFactory m_Factory;
};

// One row of the table given to LoadTypes, which copies the numbers unchanged into the type's
// price and level entries.
struct ShopTestType {
    const char* m_Id;
    int32_t m_Zebcoins;
    int32_t m_LifestylePoints;
    int32_t m_Currency3;
    int32_t m_UnlockLevel;
    const char* m_Categories; // "Kitchen", "Living" or "" for none
};

// A new game over the published content, the shop's object types in their
// own factory, the test layouts and texts, and the host that holds the save.
class ShopTest : public SaveGameTest {
protected:
    void SetUp() override
    {
        // The test folder's first use mounts it; the save's set-up then
        // clears every mount, and it is mounted again once, before its files
        // are written, so that it shows them.
        scene2d_new::layouts::LayoutTestFolder();
        SaveGameTest::SetUp();
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(scene2d_new::layouts::LayoutTestFolder()),
                             "/layouttest");
        // Has to follow the mount above, as the first call writes its layout file into that folder
        // and reads it back.
        RegisterShopTestLayouts();
        LoadTestStringTable({{"STRING_NUMBER_FORMAT", "{0}"},
                             {"STRING_HUD_ZEBCOINS", "{0}Z"},
                             {"STRING_HUD_LIFEPOINTS", "{0}LP"},
                             {"STRING_HUD_THIRD_CURRENCY", "{0}CC"},
                             {"STRING_LEVEL_NUM", "Level {0}"},
                             {"STRING_FREE", "free"},
                             {"STRING_FREE_TOKENS", "{0} free"}},
                            "shop_test_strings.sb");
        // Created after the base set-up, which prepares the files a new game is read from.
        m_Save = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Engine.SetSaveGame(m_Save);
        // The query is a setting of Price shared by all tests, so the earlier one is kept for
        // TearDown.
        m_Tokens = Price::GetFreeTokenQuery();
        // Looks up the current save at each call instead of holding on to one, and answers 0 when
        // there is none, so a price asked for after the save is gone still gets an answer.
        Price::SetFreeTokenQuery([](const Symbol& typeId) {
            const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
            return save ? save->GetTokenCount(typeId, Symbol("TOKEN_CONTEXT_FREE")) : 0;
        });
        m_PreviousFactory = ObjectFactory::m_Instance;
        m_Factory = std::make_unique<ObjectFactory>();
        ObjectFactory::m_Instance = m_Factory.get();
    }

    // Undoes SetUp before the base class clears its part. The factory pointer is put back before
    // the factory is destroyed, and the engine lets go of the save before the fixture drops its
    // own reference.
    void TearDown() override
    {
        ObjectFactory::m_Instance = m_PreviousFactory;
        m_Factory.reset();
        Price::SetFreeTokenQuery(m_Tokens);
        m_Engine.SetSaveGame(nullptr);
        m_Save.reset();
        SaveGameTest::TearDown();
        // Tests after these read their texts from the layout test folder.
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(scene2d_new::layouts::LayoutTestFolder()),
                             "/layouttest");
    }

    // Fills the factory made in SetUp, so call it from the test body or after SetUp, and before
    // creating a shop that looks its types up.
    void LoadTypes(const std::vector<ShopTestType>& types)
    {
        ObjectsDatabaseBuilder objects;
        // The shop sells both categories, so its mask has both bits. A "Kitchen" type shares one
        // bit with it and a type without a category shares none.
        objects.AddType("OBJECT_MM_SHOP_TEST").Set<int32_t>("sell_category", objects.Bits("BuyCategory", {"Kitchen", "Living"}));
        for (const ShopTestType& type : types) {
            serialization::Object entry = objects.AddType(type.m_Id);
            entry.Set<int32_t>("buy_price_zebcoins", type.m_Zebcoins);
            entry.Set<int32_t>("buy_price_lsp", type.m_LifestylePoints);
            entry.Set<int32_t>("buy_price_currency3", type.m_Currency3);
            entry.Set<int32_t>("unlocked_at_level", type.m_UnlockLevel);
            // For "" the entry is left out entirely. A non-empty string is passed on as a single
            // name, so a type can have one category at most.
            if (*type.m_Categories != '\0')
                entry.Set<int32_t>("buy_category", objects.Bits("BuyCategory", {type.m_Categories}));
        }
        // Beside the save's files: the published tree stays the content's.
        const std::string image = objects.Image();
        // The stream is a temporary, destroyed at the end of this statement; that flushes and
        // closes the file before Reload opens it. The same file is m_Root + "/tmp/..." on disk and
        // "/tmp/..." in the virtual file system.
        std::ofstream(m_Root + "/tmp/shop_test_objects.sb", std::ios::binary).write(image.data(),
                                                                                   std::streamsize(image.size()));
        // A failed ASSERT returns from LoadTypes only, so the calling test carries on with the
        // failure recorded.
        ASSERT_TRUE(m_Factory->GetObjectsDatabase().Reload(CString("/tmp/shop_test_objects.sb")));
    }

    // Declared first, so the application is registered before the other members are built and
    // deregistered after they are gone.
    ShopTestApplication m_Application;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    Price::FreeTokenQuery m_Tokens = nullptr;
    std::unique_ptr<ObjectFactory> m_Factory;
    ObjectFactory* m_PreviousFactory = nullptr;
};

} // namespace qf::app::test
