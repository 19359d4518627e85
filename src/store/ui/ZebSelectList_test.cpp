// The Zeb selection list over a household made in the save: which Zebs it
// offers, in which order, and what picking or closing it tells its owner.
#include "store/ui/ZebSelectList.h"

#include "LayoutFactoryTestSupport.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/SaveGameZebsTestSupport.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIList.h"
#include "worldview/ui/Portrait.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app {
namespace {

// Keeps the adults, makes no item for one Zeb, and counts the closes.
class AdultsStrategy final : public ZebSelectListStrategy {
public:
    bool ZebShouldBeInList(const ZebRecord& zeb) override { return zeb.IsAdult(); }
    void OnDeselectZebList() override { ++m_Closed; }
    std::shared_ptr<ZebSelectItem> CreateZebSelectItem(const ZebRecord& zeb) override
    {
        // Stands for an owner that leaves a Zeb out at the item stage, after ZebShouldBeInList has
        // already accepted it.
        if (zeb.GetID() == Symbol(m_NoItemFor))
            return nullptr;
        // The item is named by the Zeb's id, so the identifier given to the select handler can be
        // checked against the Zeb.
        auto item = ZebSelectItem::Create(zeb.GetID(), m_Layout);
        item->Setup(zeb, L"subtitle of " + Wide(zeb.GetID().c_str()));
        // The id is captured by value because the record is only lent for this call, while the
        // item is kept. The strategy is captured by pointer and has to outlive the items' use.
        item->SetOnSelected([this, id = zeb.GetID()] { m_Picked.push_back(std::string("item ") + id.c_str()); },
                            Symbol());
        return item;
    }
    // Widens character by character, which is enough for the plain ASCII ids used here.
    static std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

    const char* m_NoItemFor = "";
    const char* m_Layout = "hud_caryard_zeb_details";
    int m_Closed = 0;
    // Item actions and select handlers both write here, with the prefixes "item" and "list", so
    // one comparison proves who was called and in which order.
    std::vector<std::string> m_Picked;
};

// The household has five adults at home, one tween at home and one adult in a locked house. The
// names cover a prefix (Ann, Anna) and a difference of case only (Bob, bob).
class ZebSelectListTest : public test::SaveGameZebsTest {
protected:
    void SetUp() override
    {
        SaveGameZebsTest::SetUp();
        SaveGame& game = Game();
        // Starts from no Zebs, so that only the seven added below can turn up in a list.
        test::SaveGameZebsTest::RemoveAllZebs(game);
        AddHouse(game, "HOUSE_LOCKED", "OBJECT_TEST_LOCKED", kVacant);
        // The unlocks are cached again once the locked house exists and before a Zeb is given it
        // as a home.
        game.CacheBuildingUnlocks();
        const char* const home = "HOUSE_PLAYER_HOME";
        // The rows are deliberately not in name order: a list that kept the save's order would
        // begin with ZEB_1, while the sorted one ends with it.
        const struct {
            const char* m_Id;
            const char* m_Name;
            const char* m_Home;
            const Symbol& m_Age;
        } zebs[] = {
            { "ZEB_1", "bob", home, MAZDescription::AgeAdult },  { "ZEB_2", "Anna", home, MAZDescription::AgeAdult },
            { "ZEB_3", "Bob", home, MAZDescription::AgeAdult },  { "ZEB_4", "Ann", home, MAZDescription::AgeAdult },
            { "ZEB_5", "Al", home, MAZDescription::AgeTween },  { "ZEB_6", "Abe", "HOUSE_LOCKED", MAZDescription::AgeAdult },
            { "ZEB_7", "Ada", home, MAZDescription::AgeAdult },
        };
        for (const auto& zeb : zebs) {
            // The object type follows the age, so the two descriptions of a Zeb agree.
            const char* type = zeb.m_Age == MAZDescription::AgeAdult ? "OBJECT_ADULT" : "OBJECT_TWEEN";
            AddZeb(game, zeb.m_Id, type, zeb.m_Home, zeb.m_Age)
                ->SetFirstName(StringFromCString(zeb.m_Name));
        }
        // The fixture owns the save; the engine only points at it.
        m_Engine.SetSaveGame(std::shared_ptr<SaveGame>(std::shared_ptr<SaveGame>(), &game));
    }
    void TearDown() override
    {
        // The engine's pointer has an empty owner and does not keep the save alive, so it is
        // dropped before the base fixture takes the save down.
        m_Engine.SetSaveGame(nullptr);
        SaveGameZebsTest::TearDown();
    }
    // Reads the list by position, as an owner would, so the result shows both which Zebs are
    // offered and their order.
    static std::vector<std::string> Ids(const ZebSelectList& list)
    {
        std::vector<std::string> ids;
        for (int index = 0; index < list.GetItemCount(); ++index)
            ids.push_back(list.GetItem(index)->GetZebID().c_str());
        return ids;
    }

    // PopulateList reaches the save through the engine, so the tests swap or remove the save here.
    TestAppEngine m_Engine;
    AdultsStrategy m_Strategy;
};

TEST_F(ZebSelectListTest, DisplayOffersTheHouseholdsZebsTheStrategyKeepsInTheOrderAsked)
{
    // Without an entity there is no SCROLL child and so no shown list: this checks the items kept
    // for reading by position alone.
    ZebSelectList list(nullptr);
    EXPECT_FALSE(list.IsShown());
    // Ada would otherwise come first, so her absence from the ids below shows that a null item is
    // skipped.
    m_Strategy.m_NoItemFor = "ZEB_7";
    list.Display(&m_Strategy, {}, {});
    // Not the tween, nor the Zeb whose home is locked, nor the one without
    // an item; by name, character code by character code.
    EXPECT_EQ(Ids(list), (std::vector<std::string> { "ZEB_4", "ZEB_2", "ZEB_3", "ZEB_1" }));
    EXPECT_TRUE(list.IsShown());
    EXPECT_EQ(list.GetItem(0)->GetSubtitle(), L"subtitle of ZEB_4");
    EXPECT_FALSE(list.GetPackFunction());
    // An item that shows no Zeb goes first.
    const std::shared_ptr<ZebSelectItem> adopt = ZebSelectItem::Create(Symbol("ADOPT"), "hud_caryard_zeb_details");
    // The entry without a Zeb counts 0 and the other 1, so the comparison gives 0 - 1 = -1, and 1
    // when the two are swapped.
    EXPECT_LT(ZebSelectList::ZebCompare(*adopt, *list.GetItem(0)), 0);
    EXPECT_GT(ZebSelectList::ZebCompare(*list.GetItem(0), *adopt), 0);
    EXPECT_EQ(ZebSelectList::ZebCompare(*adopt, *adopt), 0);

    // A caller's order and pack function; filling again starts afresh.
    bool packed = false;
    list.Display(
        &m_Strategy, [&packed](UIList&, float&, float&) { packed = true; },
        [](const ZebSelectItem& a, const ZebSelectItem& b) { return -ZebSelectList::ZebCompare(a, b); });
    // The negated comparison gives the exact reverse of the first result. Four ids and not eight
    // show that the second Display dropped the earlier items.
    EXPECT_EQ(Ids(list), (std::vector<std::string> { "ZEB_1", "ZEB_3", "ZEB_2", "ZEB_4" }));
    ASSERT_TRUE(list.GetPackFunction());
    // The list still holds four items at this point, so the count of 0 below shows that a fill
    // without a save clears them.
    m_Engine.SetSaveGame(nullptr);
    list.Display(&m_Strategy, {}, {});
    EXPECT_EQ(list.GetItemCount(), 0) << "no save, no Zebs";
    EXPECT_TRUE(list.GetPackFunction()) << "an empty pack function keeps the list's own";
}

TEST_F(ZebSelectListTest, PickingRunsTheItemThenTheSelectHandlerAndClosingTellsTheStrategy)
{
    ZebSelectList list(nullptr);
    list.Display(&m_Strategy, {}, {});
    // The handler is read at the moment of a pick, so setting it after Display is early enough.
    list.SetSelectHandler([this](const Symbol& id, const std::shared_ptr<ZebSelectItem>& item) {
        m_Strategy.m_Picked.push_back(std::string("list ") + id.c_str() + " " + item->GetZebID().c_str());
    });
    // The order is Ada, Ann, Anna, Bob, bob, so index 2 is Anna, who is ZEB_2.
    EXPECT_TRUE(list.SelectItem(2));
    // Five items have the indices 0 to 4, so 5 is the first one past the end. Neither refused pick
    // may add to the record checked below.
    EXPECT_FALSE(list.SelectItem(5));
    EXPECT_FALSE(list.SelectItem(-1));
    EXPECT_EQ(m_Strategy.m_Picked, (std::vector<std::string> { "item ZEB_2", "list ZEB_2 ZEB_2" }));
    // The second call is reported as well, since the list does not remember that it was already
    // left.
    list.Deselect();
    list.Deselect();
    EXPECT_EQ(m_Strategy.m_Closed, 2);
}

// The list and its items built from layouts: a scrolling area SCROLL, a
// close button and a 4-frame TRANSITION_IN clip on the list; the portrait,
// name and subtitle on the item.
void RegisterZebSelectLayouts()
{
    // A function-local static is initialised once per process, so the layouts are built, saved and
    // loaded by the first test that needs them and later calls do nothing.
    static const bool s_Registered = [] {
        scene2d_new::layouts::LayoutTestLayouts db;
        // Adds a child node and marks it visible. The node is returned so that a caller can set
        // more on it, as is done for the rectangle of SCROLL.
        const auto shown = [&db](serialization::Object parent, const char* id, const serialization::Object& content) {
            serialization::Object node = db.AddEntity(parent, id, content);
            node.Set("visible", true);
            return node;
        };
        // These small layouts supply the classes that AppendChild and Setup cast to: a button, a
        // plain scrolling area and a portrait.
        db.AddLayout("zeb_select_test_button").Set("widget_class", "UIButton");
        db.AddLayout("zeb_select_test_scroll").Set("widget_class", "ScrollV");
        db.AddLayout("zeb_select_test_portrait").Set("widget_class", "Portrait");
        serialization::Object item = db.AddLayout("zeb_select_test_item");
        item.Set("widget_class", "ListItem");
        item.Set("default_size", db.MakeSize(200, 40));
        shown(item, "BTN_PORTRAIT", db.MakeSubLayout("zeb_select_test_portrait"));
        shown(item, "TEXT_NAME", db.MakeText("", ""));
        shown(item, "TEXT_CAR_NAME", db.MakeText("", ""));
        // The item asks for the first three of these by name in Init and as its pressing clips.
        for (const char* clip : { "IDLE", "ACTIVE", "PRESSING", "DISABLED" })
            db.AddClip(item, clip, 60.0f, 0, 1);
        serialization::Object list = db.AddLayout("zeb_select_test_list");
        list.Set("widget_class", "ZebSelectList");
        list.Set("default_size", db.MakeSize(240, 200));
        shown(list, "BTN_CLOSE", db.MakeSubLayout("zeb_select_test_button"));
        shown(list, "SCROLL", db.MakeSubLayout("zeb_select_test_scroll"))
            .Set("rect", db.MakeRect({ 20, 20, 0, 0, 220, 180, 0, 0 }));
        // Hide needs this clip: without it the widget would disappear at once and the test of the
        // delayed hiding would have nothing to wait for.
        db.AddClip(list, "TRANSITION_IN", 60.0f, 0, 4);
        // The file has to be written before the folder is mounted again below, or the new mount
        // would not show it.
        const CString path = scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "zeb_select_layouts.sb");
        // A mount shows the files its folder held when it was made.
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), scene2d_new::layouts::LayoutTestFolder(),
                             "/layouttest");
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(path, false);
        return true;
    }();
    (void)s_Registered;
}

class ZebSelectLayoutTest : public ZebSelectListTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first because it clears the mounts; a mount made before it would be
        // lost.
        ZebSelectListTest::SetUp();
        // The save's set-up cleared the mounts since the folder was first shown.
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), scene2d_new::layouts::LayoutTestFolder(),
                             "/layouttest");
        // In the first test this mounts the folder once more after writing the file. In later
        // tests it does nothing, which is why the mount above is needed.
        RegisterZebSelectLayouts();
        // Replaces the strategy's default layout, so that the items have the nodes whose texts and
        // portrait are checked.
        m_Strategy.m_Layout = "zeb_select_test_item";
    }
    // The tests assert the result before using it, since a layout that could not be built as this
    // class gives no list.
    std::shared_ptr<ZebSelectList> MakeList()
    {
        return UILayoutFactory::CreateLayoutOfType<ZebSelectList>(CString("zeb_select_test_list"));
    }
    static String TextOf(LayoutWidget& widget, const char* node)
    {
        const auto text = widget.GetCastNodeNoCreate<scene2d_new::Text>(CString(node));
        // The marker keeps an absent node apart from a node whose text is empty.
        return text ? text->GetText() : String(L"<missing>");
    }

    // The keys match the widget_class values set in the layouts. As a member, the application is
    // constructed before SetUp runs, so the widget classes are known before a layout is built.
    LayoutFactoryTestApplication m_App { { "ZebSelectList", &UILayoutFactory::CreateWidgetOfType<ZebSelectList> },
                                         { "UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton> },
                                         { "Portrait", &UILayoutFactory::CreateWidgetOfType<Portrait> },
                                         { "ScrollV", &UILayoutFactory::ScrollerWidgetFactory } };
};

TEST_F(ZebSelectLayoutTest, TheLayoutsListShowsTheItemsInOrderWithPortraitNameAndSubtitle)
{
    const std::shared_ptr<ZebSelectList> list = MakeList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->GetCloseButton());
    // SCROLL is a plain scrolling area here, so AppendChild has to have made a UIList and put it
    // inside.
    auto* shown = dynamic_cast<UIList*>(list->GetList());
    ASSERT_TRUE(shown) << "a plain scrolling area gets a list of its own";
    list->Display(&m_Strategy, {}, {});
    EXPECT_TRUE(list->GetVisible());
    std::vector<std::string> order;
    for (const scene2d_new::NodePtr& child : shown->GetChildren()) {
        const auto* item = dynamic_cast<const ZebSelectItem*>(child.get());
        ASSERT_TRUE(item);
        order.push_back(item->GetIdentifier().c_str());
    }
    EXPECT_EQ(order, Ids(*list)) << "the shown list and the readers agree";
    // No Zeb is left out this time, so Ada (ZEB_7) leads the four others.
    EXPECT_EQ(order, (std::vector<std::string> { "ZEB_7", "ZEB_4", "ZEB_2", "ZEB_3", "ZEB_1" }));

    const auto item = std::dynamic_pointer_cast<ZebSelectItem>(shown->GetChildren().front());
    // The household's surname follows the first name; this one has none.
    EXPECT_EQ(TextOf(*item, "TEXT_NAME"), String(L"Ada "));
    EXPECT_EQ(TextOf(*item, "TEXT_CAR_NAME"), String(L"subtitle of ZEB_7"));
    const auto portrait = item->GetCastNodeNoCreate<Portrait>(CString("BTN_PORTRAIT"));
    ASSERT_TRUE(portrait);
    EXPECT_EQ(portrait->GetZebID(), Symbol("ZEB_7"));
    EXPECT_EQ(portrait->GetPortraitType(), Symbol("PORTRAIT_NORMAL"));
    EXPECT_FALSE(portrait->IsEnabled()) << "a tap on the item picks the Zeb, not the portrait";

    // A pick on the shown list reaches the owner as a pick by position does.
    list->SetSelectHandler([this](const Symbol& id, const std::shared_ptr<ZebSelectItem>&) {
        m_Strategy.m_Picked.push_back(std::string("list ") + id.c_str());
    });
    // This pick starts in the shown list and not by index, so both records appear only if the
    // handler wired in AppendChild passes it on.
    list->SelectFirstZeb();
    EXPECT_EQ(m_Strategy.m_Picked, (std::vector<std::string> { "item ZEB_7", "list ZEB_7" }));
    EXPECT_TRUE(item->IsSelected());

    // Filling again starts afresh.
    list->PopulateList(&m_Strategy, {});
    // A refill that did not clear the shown list would leave ten items here.
    EXPECT_EQ(shown->GetItemCount(), 5u);
}

TEST_F(ZebSelectLayoutTest, EachPressOfTheCloseButtonTellsTheStrategyOnceAndHideWaitsForTheClip)
{
    const std::shared_ptr<ZebSelectList> list = MakeList();
    ASSERT_TRUE(list && list->GetCloseButton());
    list->Display(&m_Strategy, {}, {});
    list->GetCloseButton()->OnClick();
    EXPECT_EQ(m_Strategy.m_Closed, 1);
    // A second handler added beside the first would bring the count to 3 on the next press.
    list->Display(&m_Strategy, {}, {});
    list->GetCloseButton()->OnClick();
    EXPECT_EQ(m_Strategy.m_Closed, 2) << "showing the list again does not wire the button twice";

    list->Hide();
    EXPECT_TRUE(list->GetVisible()) << "still visible while the clip plays back";
    // The loop stops after 60 updates, so a clip that never ended would fail the check below and
    // not hang the test.
    for (int frame = 0; frame < 60 && list->GetVisible(); ++frame)
        list->OnUpdate(Timestep(16));
    EXPECT_FALSE(list->GetVisible());
}

TEST(ZebSelectItem, AMissingLayoutGivesAnItemWithoutNodesThatStillCarriesItsZebAndAction)
{
    // Needs neither an engine nor a save, since a bare item is made and picked without them.
    const std::shared_ptr<ZebSelectItem> item = ZebSelectItem::Create(Symbol("ADOPT"), "no_such_layout");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetIdentifier(), Symbol("ADOPT"));
    EXPECT_EQ(item->GetLayout(), "no_such_layout");
    EXPECT_FALSE(item->HasZeb());
    int picked = 0;
    item->SetOnSelected([&picked] { ++picked; }, Symbol());
    // Select is called directly on the item, without a list, so the count depends on the stored
    // action alone.
    item->Select();
    EXPECT_EQ(picked, 1);
}

} // namespace
} // namespace qf::app
