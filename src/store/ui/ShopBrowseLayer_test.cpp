// The shop screen and its factory over a new game: shelves and tabs dealt in
// turn, hiding behind the dialog queue, the refresh cadence, leaving with
// unbought items, texture packs, and the shop database's tabs.
#include "store/ui/ShopBrowseLayer.h"

#include "ShopTestSupport.h"
#include "notifications/IGameLayer.h"
#include "notifications/IMessageBoxes.h"
#include "notifications/INotificationDirector.h"
#include "qf/Event.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "qf/Timestep.h"
#include "qf/serialization/Array.h"
#include "savegame/ObjectType.h"
#include "store/ui/ShopBrowseListItem.h"
#include "store/ui/ShopCartWidget.h"
#include "store/ui/UIShopFactory.h"
#include "toolkit/Scrollable.h"
#include "toolkit/UIList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// Registers itself for its lifetime, so the shop's Create and Close reach m_Menus. The list holds
// shared pointers, as a menu stays alive for as long as it is listed.
class TestGameLayer final : public IGameLayer {
public:
    TestGameLayer() { Register(this); }
    ~TestGameLayer() { Deregister(this); }
    uint32_t GetGameMode() const override { return 0; }
    uint32_t GetTargetGameMode() const override { return 0; }
    bool SendEventToHUD(const Event&) override { return false; }
    void SendEventToGameLayers(const Event&) override {}
    void AddMenuLayer(const std::shared_ptr<Layer>& layer) override { m_Menus.push_back(layer); }
    void RemoveMenuLayer(Layer* layer) override
    {
        // Matches by address; a layer that is not in the list changes nothing.
        m_Menus.erase(std::remove_if(m_Menus.begin(), m_Menus.end(),
                                     [layer](const std::shared_ptr<Layer>& menu) { return menu.get() == layer; }),
                      m_Menus.end());
    }
    std::vector<std::shared_ptr<Layer>> m_Menus;
};

// Two switches stand in for the dialog queue. Setting them does not move the shop by itself: a
// test must also send event 1008, upon which the layer asks the director.
class TestDirector final : public INotificationDirector {
public:
    TestDirector() { Register(this); }
    ~TestDirector() { Deregister(this); }
    void AddNotification(const std::shared_ptr<NotificationWidget>&) override {}
    void AddGoalStarted(const Goal&, int32_t, bool) override {}
    void AddGoalCheck(const Goal&, int32_t) override {}
    void AddGoalFinished(const Goal&, int32_t) override {}
    bool IsDisplayingNotification() const override { return m_Displaying; }
    // Ignores the type asked for and gives the same answer as the plain question.
    bool IsDisplayingNotificationOfType(int32_t) const override { return m_Displaying; }
    bool IsDisplayingNotificationWithAnyFlag(int32_t) const override { return false; }
    bool HasQueuedNotifications() const override { return m_Queued; }
    bool m_Displaying = false;
    bool m_Queued = false;
};

// Keeps the answers of the yes/no boxes and the titles of the others.
class AnsweringBoxes final : public IMessageBoxes {
public:
    // Registered for the object's lifetime, so the shop finds these boxes as the current ones.
    AnsweringBoxes() { Register(this); }
    ~AnsweringBoxes() { Deregister(this); }
    void ShowMessage(const Symbol& title, const Symbol&, const Symbol&) override { m_Titles.push_back(title.c_str()); }
    void ShowMessageText(const Symbol& title, const String&, const Symbol&) override { m_Titles.push_back(title.c_str()); }
    void ShowMessageAtPriority(const Symbol& title, const Symbol&, const Symbol&, int32_t) override
    {
        m_Titles.push_back(title.c_str());
    }
    void ShowOKBuy(const Symbol& title, const String&, int, Handler, const Symbol&, const Symbol&) override
    {
        m_Titles.push_back(title.c_str());
    }
    // The title is the second argument here, after the shop name. The callback is only stored, so
    // the box counts as open until a test calls it.
    void ShowBuyFail(const CString&, const Symbol& title, const Symbol&, std::function<void()> closed, const Symbol&,
                     const Symbol&) override
    {
        m_Titles.push_back(title.c_str());
        m_StoreClosed = std::move(closed);
    }
    void ShowConfirmation(const Symbol& title, const String&, Handler, const Symbol&, const Symbol&) override
    {
        m_Titles.push_back(title.c_str());
    }
    // Neither handler runs here. A test plays the player's answer by calling m_Yes or m_No
    // afterwards, and a later box replaces both.
    void ShowYesNo(const Symbol& title, const Symbol&, Handler yes, Handler no, const Symbol&, const Symbol&) override
    {
        m_Titles.push_back(title.c_str());
        m_Yes = std::move(yes);
        m_No = std::move(no);
    }
    // Leaves no trace in m_Titles.
    void ShowAddHouseError(int32_t, Handler) override {}

    std::vector<std::string> m_Titles;
    Handler m_Yes;
    Handler m_No;
    std::function<void()> m_StoreClosed;
};

// Counts the refresh events that reach the screen's widgets.
class RefreshProbe final : public LayoutWidget {
public:
    RefreshProbe() : LayoutWidget(nullptr) {}
    bool OnEvent(const Event& event) override
    {
        // Has to equal the type of the RefreshEvent that the layer sends from OnUpdate; with
        // another number the count would stay at zero.
        if (event.m_Type == 1003)
            ++m_Refreshes;
        // The event still takes its usual way after being counted.
        return LayoutWidget::OnEvent(event);
    }
    int m_Refreshes = 0;
};

// All category bits are set and no types are named, so whatever has a category is accepted. Built
// on first use and shared by the tests.
const ShopItemPredicate& Everything()
{
    static const ShopItemPredicate s_Predicate(BuyCategory(~0u, ~0u), {});
    return s_Predicate;
}

class ShopBrowseLayerTest : public test::ShopTest {
protected:
    // The base fixture is set up first, since the types are loaded into what it prepares. The
    // chair's 100 returns as the cart's total, and only the locked type has a value, 30, in the
    // fifth place.
    void SetUp() override
    {
        ShopTest::SetUp();
        LoadTypes({{"OBJECT_BROWSE_CHAIR", 100, 0, 0, 0, "Living"},
                   {"OBJECT_BROWSE_OVEN", 300, 0, 0, 0, "Kitchen"},
                   {"OBJECT_BROWSE_LOCKED", 50, 0, 0, 30, "Living"}});
    }

    // Adds tabs TAB_1, TAB_2 and so on, each limited to one type. No update is run, so the screen
    // is still pending when the layer is returned and a test decides when it appears.
    std::shared_ptr<ShopBrowseLayer> Open(const char* layout, int tabs)
    {
        auto layer = ShopBrowseLayer::Create(Symbol("OBJECT_MM_SHOP_TEST"), CString(layout));
        for (int tab = 1; tab <= tabs; ++tab) {
            const std::string id = "TAB_" + std::to_string(tab);
            // The second tab sells the oven and all others the chair. Tabs 1 and 3 therefore list
            // the same type, but in separate lists that can be told apart by pointer.
            const std::vector<Symbol> only = {Symbol(tab == 2 ? "OBJECT_BROWSE_OVEN" : "OBJECT_BROWSE_CHAIR")};
            layer->AddTab(Symbol(id.c_str()), CString(test::kShopTabLayout), CString(test::kShopItemLayout),
                          ShopItemPredicate(BuyCategory(~0u, ~0u), vnstl::vector<Symbol>(only.begin(), only.end())),
                          BuyCategory::None, false, CString());
        }
        return layer;
    }

    // Constructed with the fixture, before SetUp, so all three are registered by the time a layer
    // is created.
    TestGameLayer m_GameLayer;
    TestDirector m_Director;
    AnsweringBoxes m_Boxes;
};

TEST_F(ShopBrowseLayerTest, TabsAreDealtToTheShelvesInTurnAndEachShelfShowsItsFirstTab)
{
    // Three tabs over two shelves make the turn wrap once.
    const auto layer = Open(test::kShopScreenLayout, 3);
    ASSERT_EQ(m_GameLayer.m_Menus.size(), 1u);
    EXPECT_EQ(m_GameLayer.m_Menus[0], layer);
    const std::vector<ShopBrowseLayer::Shelf>& shelves = layer->GetShelves();
    ASSERT_EQ(shelves.size(), 2u);
    ASSERT_TRUE(shelves[0].m_Scroll && shelves[1].m_Scroll && shelves[0].m_Tabs);
    const std::vector<ShopBrowseLayer::ScrollWidgetData>& tabs = layer->GetScrollWidgetData();
    ASSERT_EQ(tabs.size(), 3u);
    // Tabs 0, 1 and 2 go to shelves 0, 1 and 0, as the next shelf runs through (0+1)%2 = 1 and
    // (1+1)%2 = 0.
    EXPECT_EQ(tabs[0].m_Scroll, shelves[0].m_Scroll);
    EXPECT_EQ(tabs[1].m_Scroll, shelves[1].m_Scroll);
    EXPECT_EQ(tabs[2].m_Scroll, shelves[0].m_Scroll);
    // The first shelf reaches two tabs, which is the point at which its strip becomes pressable.
    EXPECT_EQ(shelves[0].m_TabList->GetItemCount(), 2u);
    EXPECT_EQ(shelves[1].m_TabList->GetItemCount(), 1u);
    // Each shelf shows its first tab's items.
    EXPECT_EQ(shelves[0].m_Scroll->GetScrolledNode(), tabs[0].m_List);
    // Each scroll area was empty when its first tab came, so that list stayed and the third tab's
    // did not replace it.
    EXPECT_EQ(shelves[1].m_Scroll->GetScrolledNode(), tabs[1].m_List);
    // The second shelf's lone tab is shown selected.
    const std::shared_ptr<UIListItem> lone = shelves[1].m_TabList->GetFirstListItem();
    // Checked as fatal, because the next line reads through the pointer.
    ASSERT_TRUE(lone);
    EXPECT_TRUE(lone->IsSelected());

    // Pressing the third tab shows its list on the first shelf.
    layer->OnTabPressed(Symbol("TAB_3"), shelves[0].m_TabList->FindListItem(Symbol("TAB_3")));
    // The list pointers differ even though both tabs sell the chair, so this proves the swap.
    EXPECT_EQ(shelves[0].m_Scroll->GetScrolledNode(), tabs[2].m_List);
}

TEST_F(ShopBrowseLayerTest, ShelvesStopAtTheFirstGapAndAShopWithoutACartStillListsItsItems)
{
    const auto gap = Open(test::kShopScreenWithGapLayout, 2);
    // The search for shelves ends at the missing number, whatever follows it in the layout.
    ASSERT_EQ(gap->GetShelves().size(), 1u);
    // With one shelf the turn is (0+1)%1 = 0, so the second tab joins the first.
    EXPECT_EQ(gap->GetScrollWidgetData()[1].m_Scroll, gap->GetShelves()[0].m_Scroll);

    const auto noCart = Open(test::kShopScreenWithoutCartLayout, 1);
    EXPECT_FALSE(noCart->GetCart());
    // The item is built and listed although its button is bound to nothing.
    EXPECT_EQ(noCart->GetScrollWidgetData()[0].m_List->GetItemCount(), 1u);
}

TEST_F(ShopBrowseLayerTest, LockedTypesAreListedLockedAndAnItemTapFillsTheCart)
{
    const auto layer = ShopBrowseLayer::Create(Symbol("OBJECT_MM_SHOP_TEST"), CString(test::kShopScreenLayout));
    // One tab with every category puts the locked and the unlocked types into the same list.
    layer->AddTab(Symbol("TAB_ALL"), CString(test::kShopTabLayout), CString(test::kShopItemLayout), Everything(),
                  BuyCategory::None, false, CString());
    const std::shared_ptr<UIList>& list = layer->GetScrollWidgetData()[0].m_List;
    // The building itself is in no category: it is not for sale.
    ASSERT_EQ(list->GetItemCount(), 3u);
    const auto locked = std::dynamic_pointer_cast<ShopBrowseListItem>(list->FindListItem(Symbol("OBJECT_BROWSE_LOCKED")));
    ASSERT_TRUE(locked);
    // The locked state set while the list was built shows up as a disabled item.
    EXPECT_FALSE(locked->IsEnabled());
    const auto chair = std::dynamic_pointer_cast<ShopBrowseListItem>(list->FindListItem(Symbol("OBJECT_BROWSE_CHAIR")));
    ASSERT_TRUE(chair);
    EXPECT_TRUE(chair->IsEnabled());
    // Runs the handler that CreateScrollWidgetData bound to the item, which locks its weak
    // pointers and adds the type to the cart.
    chair->OnClick();
    ASSERT_TRUE(layer->GetCart());
    EXPECT_EQ(layer->GetCart()->GetCount(Symbol("OBJECT_BROWSE_CHAIR")), 1);
    // One chair at 100, with no free token registered, is charged in full.
    EXPECT_EQ(layer->GetCart()->GetTotal(), (CurrencyValue{100, 0, 0}));
}

TEST_F(ShopBrowseLayerTest, TheShopHidesWhileTheDialogQueueShowsOrHoldsAnything)
{
    const auto layer = Open(test::kShopScreenLayout, 1);
    // Nothing has been updated yet, so the transition still has its initial state.
    EXPECT_EQ(layer->GetTransition().GetTargetState(), Symbol("HIDDEN"));
    // The first update attaches the root and asks for SHOWN.
    layer->OnUpdate(Timestep(16));
    EXPECT_EQ(layer->GetTransition().GetTargetState(), Symbol("SHOWN"));
    struct Case {
        bool m_Displaying;
        bool m_Queued;
        const char* m_State;
    };
    // Every busy case follows a shown state, so each HIDDEN is a change and not a leftover.
    // Displaying and queueing are tried apart, as either alone must hide the shop.
    for (const Case& c : {Case{true, false, "HIDDEN"}, Case{false, false, "SHOWN"}, Case{false, true, "HIDDEN"},
                          Case{false, false, "SHOWN"}}) {
        m_Director.m_Displaying = c.m_Displaying;
        m_Director.m_Queued = c.m_Queued;
        // The layer reads the director only when this event arrives, so the switches are set
        // before it.
        layer->OnEvent(Event(1008));
        EXPECT_EQ(layer->GetTransition().GetTargetState(), Symbol(c.m_State));
    }
    // While closing the queue no longer moves it.
    layer->Close();
    // The last case left the queue flag false too, so the director is fully idle. An open shop
    // would answer this with SHOWN; only the closing flag keeps it hidden.
    m_Director.m_Displaying = false;
    layer->OnEvent(Event(1008));
    EXPECT_EQ(layer->GetTransition().GetTargetState(), Symbol("HIDDEN"));
}

TEST_F(ShopBrowseLayerTest, OneRefreshPerSecondOfFrameTime)
{
    const auto layer = Open(test::kShopScreenLayout, 1);
    // Uses up the first update, which refreshes at once. The probe is added afterwards and so does
    // not count that one.
    layer->OnUpdate(Timestep(16));
    const auto probe = std::make_shared<RefreshProbe>();
    layer->AddLayoutChild(probe);
    std::vector<int> refreshes;
    // The timer runs 400, 800, 1200 with a refresh leaving 200, then 600, 1000 without one, and
    // 1400 with a refresh leaving 400.
    for (int frame = 0; frame < 6; ++frame) {
        layer->OnUpdate(Timestep(400));
        refreshes.push_back(probe->m_Refreshes);
    }
    // After 1200 ms (leaving 200), then after 2200 ms.
    EXPECT_EQ(refreshes, (std::vector<int>{0, 0, 1, 1, 1, 2}));
    // A long frame gives one.
    layer->OnUpdate(Timestep(5000));
    // The timer goes from 400 to 5400, yet OnUpdate tests it once per call, so the count rises
    // from 2 to 3 and 4400 stays in the timer.
    EXPECT_EQ(probe->m_Refreshes, 3);
}

TEST_F(ShopBrowseLayerTest, LeavingWithItemsAsksAndYesGivesTheTokensBackAndCloses)
{
    const Symbol chairId("OBJECT_BROWSE_CHAIR");
    // The token is registered with a count of 0 and then raised to 1, so the chair can be had once
    // for free.
    m_Save->RegisterToken(chairId, 0, Symbol("TOKEN_CONTEXT_FREE"));
    ASSERT_TRUE(m_Save->AdjustTokenCount(chairId, 1));
    const auto layer = Open(test::kShopScreenLayout, 1);
    layer->OnUpdate(Timestep(16));
    const auto item = std::dynamic_pointer_cast<ShopBrowseListItem>(
        layer->GetScrollWidgetData()[0].m_List->FindListItem(chairId));
    ASSERT_TRUE(item);
    // Putting the chair into the cart takes the token at once, before any purchase.
    item->OnClick();
    EXPECT_EQ(m_Save->GetTokenCount(chairId, Symbol("TOKEN_CONTEXT_FREE")), 0);

    layer->ConfirmExit();
    ASSERT_EQ(m_Boxes.m_Titles, (std::vector<std::string>{"STRING_SUPERMARKET_MSG_EXIT_TITLE"}));
    // Answering no keeps the cart filled, which is why the second ConfirmExit below asks again.
    m_Boxes.m_No(nullptr, 0);
    EXPECT_FALSE(layer->IsClosing());
    EXPECT_EQ(layer->GetTransition().GetTargetState(), Symbol("SHOWN"));

    layer->ConfirmExit();
    m_Boxes.m_Yes(nullptr, 0);
    EXPECT_TRUE(layer->IsClosing());
    // Close gives the token back before hiding, so leaving without buying costs the player
    // nothing.
    EXPECT_EQ(m_Save->GetTokenCount(chairId, Symbol("TOKEN_CONTEXT_FREE")), 1);
    // The refund also leaves no unbought items, so a further exit would not ask.
    EXPECT_FALSE(layer->GetCart()->HasUnpurchasedItems());

    // An empty cart leaves at once.
    const auto other = Open(test::kShopScreenLayout, 1);
    // Clears the titles of the earlier boxes, so that an empty list afterwards proves this exit
    // asked nothing.
    m_Boxes.m_Titles.clear();
    other->ConfirmExit();
    EXPECT_TRUE(m_Boxes.m_Titles.empty());
    // With nothing in the cart ConfirmExit goes straight to Close.
    EXPECT_TRUE(other->IsClosing());
}

TEST_F(ShopBrowseLayerTest, TheCurrencyStoreGetsTheLastTwentyCharactersOfTheShopId)
{
    const auto layer = ShopBrowseLayer::Create(Symbol("OBJECT_MM_A_LONGER_NAME"), CString(test::kShopScreenLayout));
    // Pins the length that the expected name rests on: 23 - 20 = 3, so the first three characters,
    // OBJ, are dropped.
    ASSERT_EQ(std::string("OBJECT_MM_A_LONGER_NAME").size(), 23u);
    layer->ConfirmShowMTXStore();
    // The exact vector also shows that the store was opened once.
    EXPECT_EQ(m_Application.m_StorePages, (std::vector<std::string>{"ECT_MM_A_LONGER_NAME"}));
}

TEST_F(ShopBrowseLayerTest, TwoTabsNamingOnePackLoadItOnce)
{
    const auto layer = ShopBrowseLayer::Create(Symbol("OBJECT_MM_SHOP_TEST"), CString(test::kShopScreenLayout));
    for (const char* tab : {"TAB_1", "TAB_2"})
        layer->AddTab(Symbol(tab), CString(test::kShopTabLayout), CString(test::kShopItemLayout), Everything(),
                      BuyCategory::None, false, CString("/published/texturepacks/shop_test_pack"));
    // The set is what decides about loading: the second tab's insert finds the name present and
    // skips the load. The destructor releases from the same set.
    EXPECT_EQ(layer->GetLoadedTexturePacks(), (std::set<std::string>{"/published/texturepacks/shop_test_pack"}));
}

// One tab row of the test database. Empty categories leave the category field out of the row
// altogether, while empty types are written as an empty array.
struct ShopTab {
    const char* m_Id;
    std::vector<const char*> m_Categories; // of "Kitchen", "Living"
    std::vector<const char*> m_Types;
};

// The two layouts differ in the test below, so the screen that comes out tells which one was
// chosen.
struct ShopEntry {
    const char* m_Building;
    const char* m_Layout;     // on a phone
    const char* m_TabletLayout;
    std::vector<ShopTab> m_Tabs;
};

// Each tab's id and the ids of the items it lists, in order.
std::vector<std::string> Listed(const ShopBrowseLayer& layer)
{
    std::vector<std::string> tabs;
    for (const ShopBrowseLayer::ScrollWidgetData& tab : layer.GetScrollWidgetData()) {
        // A tab with no items ends as its id and a colon, with no trailing space, because the
        // space comes before each item id.
        std::string ids = std::string(tab.m_TabId.c_str()) + ":";
        // Reads the tab's own list and not the shelf, so tabs that are not on display are covered
        // too.
        for (const auto& child : tab.m_List->GetChildren())
            ids += std::string(" ") + child->GetIdentifier().c_str();
        tabs.push_back(ids);
    }
    return tabs;
}

class UIShopFactoryTest : public ShopBrowseLayerTest {
protected:
    void TearDown() override
    {
        // The idiom is a process-wide setting; unless it is put back, a test that changed it would
        // affect the ones after it.
        PlatformSettings::Get().m_Idiom = m_Idiom;
        ShopBrowseLayerTest::TearDown();
    }

    // The shop database at /tmp/shop_ui_test.sb, its categories stored
    // through its own enum as the content's is.
    void WriteShops(const std::vector<ShopEntry>& shops)
    {
        test::ObjectsDatabaseBuilder database;
        // Entries are written in the order given, which matters when two of them name the same
        // building.
        for (const ShopEntry& shop : shops) {
            serialization::Object entry = database.Add();
            entry.Set("buildingid", Symbol(shop.m_Building));
            entry.Set("store_layout", CString(shop.m_Layout));
            entry.Set("store_layout_ipad", CString(shop.m_TabletLayout));
            // The array gets its size here and its rows are then filled by index.
            serialization::Array tabs = entry.GetOrCreateArray(
                "tabs", serialization::FieldType(serialization::TYPE_OBJECT, 0), int(shop.m_Tabs.size()));
            for (size_t index = 0; index < shop.m_Tabs.size(); ++index) {
                const ShopTab& tab = shop.m_Tabs[index];
                serialization::Object row = tabs.GetOrCreateObject(int(index));
                row.Set("tabid", Symbol(tab.m_Id));
                row.Set("tab_layout", CString(test::kShopTabLayout));
                row.Set("list_item_layout", CString(test::kShopItemLayout));
                // Leaving the field out is a case of its own: such a tab falls back to what the
                // building sells, which writing zero would not express.
                if (!tab.m_Categories.empty()) {
                    // Each name is turned into its bit through the database's own enum and
                    // combined, so Kitchen and Living give one value with both bits.
                    int32_t bits = 0;
                    for (const char* category : tab.m_Categories)
                        bits |= database.Bits("BuyCategory", {category});
                    row.Set<int32_t>("buy_category", bits);
                }
                serialization::Array types = row.GetOrCreateArray(
                    "object_types", serialization::FieldType(serialization::TYPE_SYMBOL, 0), int(tab.m_Types.size()));
                for (size_t type = 0; type < tab.m_Types.size(); ++type)
                    types.Set(int(type), Symbol(tab.m_Types[type]));
            }
        }
        // The qualified call picks the base builder's Image, whatever the objects builder declares
        // under that name.
        const std::string image = database.DefinitionsDatabaseBuilder::Image("shops", 1);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a factory opens it. It lies under the test root, while the factory is
        // given the path without that root.
        std::ofstream(m_Root + "/tmp/shop_ui_test.sb", std::ios::binary).write(image.data(), std::streamsize(image.size()));
    }

    // Read when the fixture is constructed, before a test body can change the setting.
    int32_t m_Idiom = PlatformSettings::Get().m_Idiom;
};

TEST_F(UIShopFactoryTest, TheFirstEntryOfTheBuildingGivesTheScreenAndItsTabs)
{
    // Both entries name the same building. The second has the layout with a gap and no tabs, so a
    // screen with one shelf would show that the wrong entry was used.
    WriteShops({{"OBJECT_MM_SHOP_TEST", test::kShopScreenLayout, test::kShopScreenWithoutCartLayout,
                 {{"TAB_SOLD", {}, {}}, {"TAB_OVENS", {"Kitchen", "Living"}, {"OBJECT_BROWSE_OVEN"}},
                  {"TAB_SOCIAL", {"Social"}, {}}}},
                {"OBJECT_MM_SHOP_TEST", test::kShopScreenWithGapLayout, test::kShopScreenWithGapLayout, {}}});
    UIShopFactory factory(CString("/tmp/shop_ui_test.sb"));
    ASSERT_TRUE(factory.IsLoaded());
    // An unknown building gives null and, as the menu count at the end confirms, puts nothing on
    // the game layer.
    EXPECT_EQ(factory.CreateShopLayer(Symbol("OBJECT_MM_NO_SUCH_SHOP")), nullptr);

    // Selects the phone layout; it has to be set before the shop is created, as the layout is
    // chosen then.
    PlatformSettings::Get().m_Idiom = 0;
    const std::shared_ptr<ShopBrowseLayer> phone = factory.CreateShopLayer(Symbol("OBJECT_MM_SHOP_TEST"));
    ASSERT_TRUE(phone);
    // The phone's layout has a cart and two shelves.
    EXPECT_TRUE(phone->GetCart());
    // Two shelves rule out the second entry's layout, which has one.
    EXPECT_EQ(phone->GetShelves().size(), 2u);
    // A tab without a category sells what the building sells, in the house
    // order; one with types sells only those; one of another category is
    // an empty shelf.
    EXPECT_EQ(Listed(*phone), (std::vector<std::string>{"TAB_SOLD: OBJECT_BROWSE_CHAIR OBJECT_BROWSE_OVEN OBJECT_BROWSE_LOCKED",
                                                        "TAB_OVENS: OBJECT_BROWSE_OVEN", "TAB_SOCIAL:"}));

    PlatformSettings::Get().m_Idiom = m_Idiom;
    // The rest relies on the test platform being a tablet by default, so that is checked first.
    ASSERT_TRUE(Platform::GetPlatform()->IsTargetDeviceiPad());
    const std::shared_ptr<ShopBrowseLayer> tablet = factory.CreateShopLayer(Symbol("OBJECT_MM_SHOP_TEST"));
    ASSERT_TRUE(tablet);
    // The tablet layout of the first entry is the one without a cart, which identifies it.
    EXPECT_FALSE(tablet->GetCart());
    // The phone and the tablet shop are both still listed, as neither was closed.
    EXPECT_EQ(m_GameLayer.m_Menus.size(), 2u);
}

TEST_F(UIShopFactoryTest, ADatabaseThatDoesNotLoadBuildsNoShop)
{
    const std::string damaged = "not a database";
    std::ofstream(m_Root + "/tmp/shop_ui_damaged.sb", std::ios::binary).write(damaged.data(), std::streamsize(damaged.size()));
    // One file exists with unusable content and the other was never written; both must end the
    // same way.
    for (const char* path : {"/tmp/shop_ui_damaged.sb", "/tmp/shop_ui_absent.sb"}) {
        SCOPED_TRACE(path);
        // The braces matter: with parentheses this line would declare a function that takes a
        // CString named path.
        UIShopFactory factory{CString(path)};
        EXPECT_FALSE(factory.IsLoaded());
        EXPECT_EQ(factory.CreateShopLayer(Symbol("OBJECT_MM_SHOP_TEST")), nullptr);
    }
    // A failed creation must not leave a half-made menu behind.
    EXPECT_TRUE(m_GameLayer.m_Menus.empty());
}

// The three-tab shop of the "shops-1" set, compiled by the content tools.
class ShopsFixtureTest : public test::ShopTest {
protected:
    // A failed assertion in SetUp makes GoogleTest skip the test body, so no test runs on types
    // that did not load.
    void SetUp() override
    {
        ShopTest::SetUp();
        // Makes the fixture directory readable as /shops1, the prefix used by the object database
        // below and by the factories in the tests.
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(ZT_FIXTURES_DIR "/shops-1"), "/shops1");
        ASSERT_TRUE(m_Factory->GetObjectsDatabase().Reload(CString("/shops1/data/objects.sb")));
        // Fixes the phone layout, so the shelf counts do not depend on the platform's default.
        PlatformSettings::Get().m_Idiom = 0;
    }
    void TearDown() override
    {
        // Put back for the same reason as in the other fixture: the setting outlives the test.
        PlatformSettings::Get().m_Idiom = m_Idiom;
        ShopTest::TearDown();
    }

    int32_t m_Idiom = PlatformSettings::Get().m_Idiom;
    TestGameLayer m_GameLayer;
    TestDirector m_Director;
    AnsweringBoxes m_Boxes;
};

TEST_F(ShopsFixtureTest, ThreeTabsGoToTwoShelvesInTurnAndTheLockedTypeComesLast)
{
    UIShopFactory factory(CString("/shops1/data/shop_ui.sb"));
    ASSERT_TRUE(factory.IsLoaded());
    const std::shared_ptr<ShopBrowseLayer> shop = factory.CreateShopLayer(Symbol("OBJECT_MM_SHOPS1"));
    ASSERT_TRUE(shop);
    // Two shelves are needed for the expected split of the three tabs.
    ASSERT_EQ(shop->GetShelves().size(), 2u);
    // The food tab has no category of its own: it lists what the building
    // sells below its parent.
    EXPECT_EQ(Listed(*shop), (std::vector<std::string>{
                                 "TAB_SHOPS1_FOOD: OBJECT_SHOPS1_SOUP OBJECT_SHOPS1_SALAD",
                                 "TAB_SHOPS1_KITCHEN: OBJECT_SHOPS1_FRIDGE OBJECT_SHOPS1_OVEN OBJECT_SHOPS1_SINK",
                                 "TAB_SHOPS1_LIVING: OBJECT_SHOPS1_LAMP OBJECT_SHOPS1_CHAIR OBJECT_SHOPS1_SOFA"}));
    // Collects the tab buttons shelf by shelf, which checks the dealing from the visible side and
    // not from the recorded entries.
    std::vector<std::vector<std::string>> shelves;
    for (const ShopBrowseLayer::Shelf& shelf : shop->GetShelves()) {
        shelves.emplace_back();
        for (const auto& tab : shelf.m_TabList->GetChildren())
            shelves.back().push_back(tab->GetIdentifier().c_str());
    }
    // The tabs in order go to shelves 0, 1 and 0, so food and living share the first and the
    // kitchen is alone.
    EXPECT_EQ(shelves, (std::vector<std::vector<std::string>>{{"TAB_SHOPS1_FOOD", "TAB_SHOPS1_LIVING"},
                                                              {"TAB_SHOPS1_KITCHEN"}}));
    // Entry 1 is the kitchen tab, whose list ends with the sink.
    const auto sink = std::dynamic_pointer_cast<ShopBrowseListItem>(
        shop->GetScrollWidgetData()[1].m_List->FindListItem(Symbol("OBJECT_SHOPS1_SINK")));
    ASSERT_TRUE(sink);
    // The item sorted last in that tab is the locked one.
    EXPECT_FALSE(sink->IsEnabled());
}

TEST_F(ShopsFixtureTest, TheLampsTokenPaysForItAndTheRestIsChargedAtCheckout)
{
    const Symbol lamp("OBJECT_SHOPS1_LAMP");
    const Symbol context("TOKEN_CONTEXT_FREE");
    // Registered at 0 and raised by 1, so exactly one lamp is free.
    m_Save->RegisterToken(lamp, 0, context);
    ASSERT_TRUE(m_Save->AdjustTokenCount(lamp, 1));
    m_Save->SetMoney(1000);
    // Taken before the purchase to be compared with the value afterwards.
    const int townValue = m_Save->GetTownmapValue();
    UIShopFactory factory(CString("/shops1/data/shop_ui.sb"));
    const std::shared_ptr<ShopBrowseLayer> shop = factory.CreateShopLayer(Symbol("OBJECT_MM_SHOPS1"));
    ASSERT_TRUE(shop && shop->GetCart());
    // Entry 2 is the living tab, which holds both the lamp and the chair.
    const std::shared_ptr<UIList>& living = shop->GetScrollWidgetData()[2].m_List;
    for (const char* id : {"OBJECT_SHOPS1_LAMP", "OBJECT_SHOPS1_CHAIR"}) {
        const auto item = std::dynamic_pointer_cast<ShopBrowseListItem>(living->FindListItem(Symbol(id)));
        ASSERT_TRUE(item) << id;
        item->OnClick();
    }
    // The lamp's token is spent when it enters the cart, not at checkout.
    EXPECT_EQ(m_Save->GetTokenCount(lamp, context), 0);
    // Only the chair is charged; the lamp adds nothing to the total.
    EXPECT_EQ(shop->GetCart()->GetTotal(), (CurrencyValue{100, 0, 0}));
    shop->GetCart()->OnPurchase();
    // 1000 less the cart's total of 100.
    EXPECT_EQ(m_Save->GetMoney(), 900);
    // Compared only as greater, so the test does not depend on how much each object adds.
    EXPECT_GT(m_Save->GetTownmapValue(), townValue);
    // Bought items no longer count as unbought, so leaving now would ask nothing.
    EXPECT_FALSE(shop->GetCart()->HasUnpurchasedItems());
}

} // namespace
} // namespace qf::app
