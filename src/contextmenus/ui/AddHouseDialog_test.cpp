// The add-house dialog over a real save and its own house designs and
// prices: the designs of the lot's size, their price texts, the row's order,
// the add-a-house tutorial's one design, the first haunted house's
// gratuity, and what a press pays, builds and refuses.
#include "contextmenus/ui/AddHouseDialog.h"

#include "MessageBoxTestSupport.h"
#include "StoreRecordingTestApplication.h"
#include "TestAppEngine.h"
#include "TestStringTable.h"
#include "data/DataTableTestSupport.h"
#include "data/HouseTemplateData.h"
#include "definitions/ActionTestSupport.h"
#include "game/ISceneGame.h"
#include "goals/Goal.h"
#include "goals/IGoalKeeper.h"
#include "notifications/ui/NotificationDirector.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "qf/scene2dnew/TextNode.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "savegame/ObjectRecord.h"
#include "savegame/SaveGameZebsTestSupport.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/TextBox.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIList.h"
#include "ui/dialogs/MessageBoxDialog.h"
#include "worldgrid/Tile.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// The plain type carries no size data, the big one says 24 x 18, and the beach one differs from
// the plain one by its parent type, which changes the dialog's title.
constexpr const char* kPlainLotType = "OBJECT_TEST_HOUSE_LOT";
constexpr const char* kBigLotType = "OBJECT_TEST_BIG_LOT";
constexpr const char* kBeachLotType = "OBJECT_TEST_BEACH_LOT";

// Builds the layouts the dialog and its items look their nodes up in, saves them as one file in
// the layout test folder and loads that file into the layout cache. The node names must match
// those the dialog asks for: the tests read TEXT, GUIDE, LEVEL and TEXT_HOUSE_DESCRIPTION back by
// the same names.
void RegisterAddHouseTestLayouts()
{
    scene2d_new::layouts::LayoutTestLayouts db;
    // Adds an entity and makes it visible, so that a node a test later finds hidden was hidden by
    // the dialog and did not start that way.
    const auto shown = [&db](serialization::Object parent, const char* id, const serialization::Object& content) {
        db.AddEntity(parent, id, content).Set("visible", true);
    };
    db.AddLayout("test_add_house_button").Set("widget_class", "UIButton");
    serialization::Object box = db.AddLayout("test_add_house_box");
    box.Set("widget_class", "TextBox");
    shown(box, "TEXT", db.MakeText("", ""));
    db.AddLayout("test_add_house_scroll").Set("widget_class", "Scrollable");
    serialization::Object dialog = db.AddLayout(AddHouseDialog::kLayout);
    dialog.Set("widget_class", "AddZebDialog");
    dialog.Set("default_size", db.MakeSize(400, 300));
    shown(dialog, "TEXT", db.MakeText("", ""));
    shown(dialog, "BTN_CLOSE", db.MakeSubLayout("test_add_house_button"));
    shown(dialog, "SCROLL_BUY", db.MakeSubLayout("test_add_house_scroll"));
    serialization::Object item = db.AddLayout(AddZebHouseItem::kLayout);
    item.Set("widget_class", "ListItem");
    item.Set("default_size", db.MakeSize(100, 120));
    // The loop's `box` is an entity name and hides the layout object `box` above for the length of
    // the loop.
    for (const char* box : { "COST_ZEBCOINS", "COST_LIFEPOINTS", "TOWN", "LEVEL" })
        shown(item, box, db.MakeSubLayout("test_add_house_box"));
    for (const char* text : { "TIME", "TEXT_HOUSE_DESCRIPTION" })
        shown(item, text, db.MakeText("", ""));
    // The guide is the one node that starts hidden; a visible GUIDE therefore proves that
    // ShowGuide ran on that very item.
    db.AddEntity(item, "GUIDE", db.MakeText("", "")).Set("visible", false);
    const CString path = scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "add_house_layouts.sb");
    IFileSystem::FileInfo info;
    // Mounts the folder only when the saved file cannot be found through the VFS yet, so a mount
    // left by an earlier test is used again.
    if (!VFS::GetVFS()->GetFileInfo(path, info))
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(),
                             CString(scene2d_new::layouts::LayoutTestFolder()), "/layouttest");
    scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(path, true);
}

// The empty lot on the town map: its type, and the constructions started.
class HouseLot final : public IMapObject {
public:
    // The type name doubles as the lot's ID, so one string decides both what GetID returns and
    // which object type, and so which lot size and title, the dialog sees.
    explicit HouseLot(const char* type = kPlainLotType) : m_Type(type) {}
    Symbol GetID() const override { return m_Type; }
    const IObjectType* GetObjectType() const override
    {
        // Looked up at each call, because the types are loaded by the fixture's SetUp; without a
        // factory the lot has no type.
        const ObjectFactory* factory = ObjectFactory::GetInstance();
        return factory != nullptr ? factory->GetObjectType(m_Type) : nullptr;
    }
    // The construction charges nothing for the haunted house while it is
    // still free: it must see the save before the dialog uses the gratuity up.
    void StartNPCHouseConstruction(const Symbol& templateId, int templateIndex) override
    {
        // One string holds the design, its index and whether it was still free at this moment, for
        // example "HOUSE_HAUNTED 4 free". The index is the design's place in the templates table,
        // not in the sorted row, where the haunted house stands at 5.
        m_Started.push_back(std::string(templateId.c_str()) + " " + std::to_string(templateIndex) +
                            (AddHouseDialog::IsFreeHauntedHouse(templateId) ? " free" : ""));
    }
    Symbol m_Type;
    std::vector<std::string> m_Started;
};

// Answers from two containers the tests fill: `m_Goals` holds the IDs HasGoal reports, and
// `m_Tutorials` the goals handed out by type. The remaining methods return fixed values.
class LotGoals final : public IGoalKeeper {
public:
    void CheckGoalComplete(const Symbol&, GoalType) override {}
    bool IsTriggered(const Symbol&) const override { return false; }
    bool IsWithinFocusTime(const Goal&) const override { return true; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }
    bool HasGoal(const Symbol& goal) const override { return m_Goals.count(goal) != 0; }
    bool ActiveTutorialGoalsWithType(GoalType type, std::vector<const Goal*>& out) const override
    {
        // Keeps the order of `m_Tutorials`, which matters because the dialog lets the first
        // matching house tutorial decide.
        for (const Goal* goal : m_Tutorials)
            if (goal->m_GoalType == type)
                out.push_back(goal);
        // Tells whether `out` holds anything at all, including goals the caller had put there
        // before the call.
        return !out.empty();
    }
    std::set<Symbol> m_Goals;
    std::vector<const Goal*> m_Tutorials;
};

// Gives the dialog its goal keeper and counts how often the camera is released; it creates no
// objects and saves nothing.
class LotScene final : public ISceneGame {
public:
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    IGoalKeeper* GetGoalKeeper() override { return &m_Goals; }
    void SetCameraFollow(MapObject* object) override
    {
        // Only a null object counts, as that is how the camera is told to stop following;
        // following a real object leaves the count alone.
        if (object == nullptr)
            ++m_StopsFollowing;
    }
    LotGoals m_Goals;
    int m_StopsFollowing = 0;
};

// A design: id, lot size, and its price (lifestyle points, Zebcoins) in every
// house cost row; `m_Priced` false leaves it out of the rows (free).
struct Design {
    const char* m_Id;
    int m_Width;
    int m_Height;
    int m_Points;
    int m_Coins;
    // Without a price row the design costs 0 and 0, which CostOf also returns for a design it
    // cannot find.
    bool m_Priced = true;
};

// The order here is the order of the templates table and is deliberately not the price order, so
// the row has to be sorted to pass. Positions matter: SetUp gives the description to element 1,
// HOUSE_01, and the press test expects the indices 1 for HOUSE_01 and 4 for HOUSE_HAUNTED. Insert
// new designs at the end, or adjust those places.
const std::vector<Design> kDesigns = {
    { "HOUSE_04", 18, 18, 0, 900 },       { "HOUSE_01", 18, 18, 0, 300 },
    { "HOUSE_EMPTY_LOT", 18, 18, 0, 10 },   { "HOUSE_LSP_BIG", 18, 18, 40, 0 },
    { "HOUSE_HAUNTED", 18, 18, 25, 0 },     { "HOUSE_BOTH", 18, 18, 5, 200 },
    { "HOUSE_GIFT", 18, 18, 0, 0, false }, { "HOUSE_WIDE", 24, 18, 0, 100 },
    { "HOUSE_EMPTY_LOT_BIG", 24, 18, 0, 0 },
};

// Puts a save, a scene, object types and two data tables of its own behind the global instances
// the dialog reads, and opens dialogs through the notification director. TearDown puts the earlier
// instances back, since the tables are members and end with the fixture.
class AddHouseDialogTest : public test::SaveGameZebsTest {
public:
    void SetUp() override
    {
        SaveGameZebsTest::SetUp();
        RegisterAddHouseTestLayouts();
        // The number format is a bare "{0}", so a price of 300 reads "300" and the unit in the
        // expected strings is added by PriceShown.
        test::LoadTestStringTable({ { "STRING_FREE", "Free" },
                                    { "STRING_NUMBER_FORMAT", "{0}" },
                                    { "STRING_HUD_LVL", "Level {0}" },
                                    { "STRING_HUD_ZEBCOINS", "{0} coins" },
                                    { "STRING_BUILDMODE_TAB_NORMAL_HOUSE", "Houses" },
                                    { "STRING_BUILDMODE_TAB_FANCY_HOUSE", "Beach houses" },
                                    { "STRING_TEST_HOUSE_01", "The first house" } },
                                  "add_house_strings.sb");

        test::ObjectsDatabaseBuilder types;
        types.AddType("OBJECT_ABSTRACT_TOWN_BUILDING");
        types.AddType(kPlainLotType, "OBJECT_ABSTRACT_TOWN_BUILDING");
        // The size sits in an "extra" object on the type. Only this type has one, so the other two
        // lots exercise the 18 x 18 default.
        serialization::Object big = types.AddType(kBigLotType, "OBJECT_ABSTRACT_TOWN_BUILDING");
        serialization::Object size = types.GetDatabase().CreateObject();
        size.Set<int32_t>("lot_width", 24);
        size.Set<int32_t>("lot_height", 18);
        big.Set("extra", size);
        // The beach type reaches the town building type through the beach estate type, so it
        // passes as both; the estate parent is what yields the "Beach houses" title.
        types.AddType("OBJECT_ABSTRACT_BEACHESTATE", "OBJECT_ABSTRACT_TOWN_BUILDING");
        types.AddType(kBeachLotType, "OBJECT_ABSTRACT_BEACHESTATE");
        // Written under the test's root folder on disk, then reloaded by its VFS path; the two
        // names must stay in step.
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/add_house_types.sb", types.Image()));
        ASSERT_TRUE(ObjectFactory::GetInstance()->GetObjectsDatabase().Reload("/tmp/add_house_types.sb"));

        // The designs and their prices, the same in every house cost row.
        test::DataSetFolders::Get().Reset();
        serialization::Database lots;
        serialization::Object lotsRoot = lots.GetRoot();
        // Four equal rows make the prices independent of how many houses the save holds.
        // TheHouseCountPicksARowWithinTheRows covers the choice of row with rows that differ.
        for (int row = 0; row < 4; ++row) {
            serialization::Object houses = test::ActionDatabaseBuilder::AddElement(lotsRoot, "houses");
            for (const Design& design : kDesigns) {
                // HOUSE_GIFT is left out of the cost rows but still gets a template below, so it
                // is listed and shown as free.
                if (!design.m_Priced)
                    continue;
                serialization::Object cost = test::ActionDatabaseBuilder::AddElement(houses, "house_costs");
                cost.Set("houseid", Symbol(design.m_Id));
                cost.Set<int32_t>("cost_lifepoints", design.m_Points);
                cost.Set<int32_t>("cost_zebcoins", design.m_Coins);
            }
        }
        test::WriteShippedTable("add_house_lots", lots);
        m_Lots.ApplyDatabaseUpdate(CString("/published/data/add_house_lots.sb"));
        ASSERT_TRUE(m_Lots.IsLoaded());
        // Remembered before the swap, because the static pointer must not go on pointing at
        // `m_Lots` once the fixture is destroyed.
        m_PreviousLots = BuildableLotData::m_Instance;
        BuildableLotData::m_Instance = &m_Lots;

        serialization::Database templates;
        serialization::Object templatesRoot = templates.GetRoot();
        for (const Design& design : kDesigns) {
            serialization::Object house = test::ActionDatabaseBuilder::AddElement(templatesRoot, "houses");
            house.Set("houseid", Symbol(design.m_Id));
            // Each design records the lot size it is made for; the dialog lists those whose size
            // equals the lot's. A 24 x 18 lot therefore gets the two wide designs and none of the
            // 18 x 18 ones.
            serialization::Object extra = templates.CreateObject();
            extra.Set<int32_t>("lot_width", design.m_Width);
            extra.Set<int32_t>("lot_height", design.m_Height);
            house.Set("extra", extra);
        }
        // Element 1 is HOUSE_01, as the templates were added in the order of `kDesigns`.
        templatesRoot.GetArray("houses").GetObject(1).Set("description", Symbol("STRING_TEST_HOUSE_01"));
        test::WriteShippedTable("add_house_templates", templates);
        m_Templates.ApplyDatabaseUpdate(CString("/published/data/add_house_templates.sb"));
        ASSERT_TRUE(m_Templates.GetDatabase());
        m_PreviousTemplates = HouseTemplateData::m_Instance;
        HouseTemplateData::m_Instance = &m_Templates;

        // The aliasing constructor with an empty owner gives a pointer that neither counts nor
        // deletes: the save belongs to the base fixture, and dropping `m_Save` leaves it alive.
        m_Save = std::shared_ptr<SaveGame>(std::shared_ptr<SaveGame>(), &Game());
        m_Engine.SetSaveGame(m_Save);
        m_Engine.SetSceneGame(&m_Scene);
        // Enough for any design in the table, so that tests about listing and prices are not
        // affected by money. It works through `m_Save` and so must come after that is set.
        SetWallet(10000, 1000);
        m_Director = m_Application.SetNotificationDirector(std::make_shared<NotificationDirector>());
        // The director creates the dialog through this builder, so it has to be installed before
        // the first call of Open.
        InstallAddHouseDialogBuilder();
    }
    void TearDown() override
    {
        // An empty builder takes the dialog's one out of the director's static state, so it does
        // not carry over into other tests.
        NotificationDirector::InstallAddHouseDialogBuilder({});
        // Done while the scene and the save are still set, because a dialog's removal releases the
        // scene's camera.
        m_Director->RemoveAllNotifications();
        m_Engine.SetSceneGame(nullptr);
        m_Engine.SetSaveGame(nullptr);
        HouseTemplateData::m_Instance = m_PreviousTemplates;
        BuildableLotData::m_Instance = m_PreviousLots;
        SaveGameZebsTest::TearDown();
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(),
                             CString(scene2d_new::layouts::LayoutTestFolder()), "/layouttest");
    }

    void SetWallet(int coins, int points)
    {
        // The save offers adjustments and no setter, so the difference is applied: with 10000
        // coins held and 300 wanted, the adjustment is -9700.
        m_Save->AdjustMoneyNoTelemetry(coins - m_Save->GetMoney());
        m_Save->AdjustLifestylePointsNoTelemetry(points - m_Save->GetLifestylePoints());
    }
    // Queues the dialog through the director, then fetches it by its notification type. Tests that
    // open several must clear the director first, or the lookup could return an earlier dialog.
    // The lot is passed by address and must outlive its use by the dialog.
    std::shared_ptr<AddHouseDialog> Open(HouseLot& lot, int extra = 0)
    {
        m_Director->AddHouseAddDialog(&lot, extra);
        const auto dialog =
            std::dynamic_pointer_cast<AddHouseDialog>(m_Director->GetNotificationOfType(NOTIFICATION_HOUSE));
        // Tells the dialog that it is being displayed without waiting for the director to do so.
        // If the builder gave nothing, the null result is returned for the test's own assertion to
        // report.
        if (dialog)
            dialog->NotificationDisplaying();
        return dialog;
    }
    static std::vector<std::string> ItemIds(const AddHouseDialog& dialog)
    {
        // The list's children are read in their order, which is the order of the row; children
        // that are not house items are passed over.
        std::vector<std::string> ids;
        for (const auto& child : dialog.GetList()->GetChildren())
            if (const auto item = std::dynamic_pointer_cast<AddZebHouseItem>(child))
                ids.emplace_back(Symbol(item->GetIdentifier()).c_str());
        return ids;
    }
    static std::shared_ptr<AddZebHouseItem> Item(const AddHouseDialog& dialog, const char* id)
    {
        // Null when the list has no such item, so callers either test the result or use IDs taken
        // from ItemIds.
        return std::dynamic_pointer_cast<AddZebHouseItem>(dialog.GetList()->FindListItem(Symbol(id)));
    }
    static std::string Narrow(const String& text)
    {
        const std::wstring wide(text.c_str());
        // Cuts each wide character down to one byte, which is exact for the ASCII texts of the
        // test string table and for nothing beyond them.
        return std::string(wide.begin(), wide.end());
    }
    // The price the item shows: "Free", "N coins" or "N points".
    static std::string PriceShown(const AddHouseDialog& dialog, const char* id)
    {
        const auto item = Item(dialog, id);
        // Kept apart from an empty result, which means that the item exists but shows no price.
        if (!item)
            return "(no item)";
        const auto& coins = item->GetZebcoinsText();
        const auto& points = item->GetLifestyleText();
        // Both boxes are read and joined, so an item wrongly showing two prices would give "200
        // coins + 5 points" and fail against "200 coins". The free text sits in the Zebcoin box,
        // which is why a free design reads "Free coins".
        std::string shown;
        if (coins && coins->GetVisible() && coins->GetTextNode())
            shown += Narrow(coins->GetTextNode()->GetText()) + " coins";
        if (points && points->GetVisible() && points->GetTextNode())
            shown += (shown.empty() ? "" : " + ") + Narrow(points->GetTextNode()->GetText()) + " points";
        return shown;
    }
    std::vector<std::shared_ptr<MessageBoxDialog>> Boxes() const
    {
        // Message boxes are found among the director's queued notifications, where the house
        // dialog itself may also be, hence the cast as a filter.
        std::vector<std::shared_ptr<MessageBoxDialog>> boxes;
        for (const auto& queued : m_Director->GetQueuedNotifications())
            if (const auto box = std::dynamic_pointer_cast<MessageBoxDialog>(queued))
                boxes.push_back(box);
        return boxes;
    }
    std::string BoxTitle() const
    {
        const auto boxes = Boxes();
        // Exactly one box gives the string ID of its title; any other number gives a count such as
        // "0 boxes". One comparison thus checks both how many boxes there are and which one it is.
        return boxes.size() == 1 ? std::string(MessageBoxTestApplication::TextID(*boxes.front(), "TITLE").c_str())
                                 : std::to_string(boxes.size()) + " boxes";
    }

    StoreRecordingTestApplication m_Application;
    TestAppEngine m_Engine;
    LotScene m_Scene;
    std::shared_ptr<NotificationDirector> m_Director;
    BuildableLotData m_Lots;
    BuildableLotData* m_PreviousLots = nullptr;
    HouseTemplateData m_Templates;
    HouseTemplateData* m_PreviousTemplates = nullptr;
    std::shared_ptr<SaveGame> m_Save;
};

// The haunted house is sorted by the 25 points of its cost row although it is still free here: it
// stands between HOUSE_BOTH with 5 points and HOUSE_LSP_BIG with 40. On the big lot the empty lot
// costs 0 and still follows HOUSE_WIDE at 100.
TEST_F(AddHouseDialogTest, TheLotsSizeChoosesTheDesignsInPriceOrder)
{
    struct Case {
        const char* m_Lot;
        std::vector<std::string> m_Ids;
        const char* m_Title;
    };
    const Case cases[] = {
        // No size data: the 18 x 18 designs. Free first (the Zebcoin rule's
        // 0), then by Zebcoins, the empty lot after every house without
        // lifestyle points whatever its Zebcoins, then by lifestyle points.
        { kPlainLotType,
          { "HOUSE_GIFT", "HOUSE_01", "HOUSE_04", "HOUSE_EMPTY_LOT", "HOUSE_BOTH", "HOUSE_HAUNTED", "HOUSE_LSP_BIG" },
          "Houses" },
        { kBigLotType, { "HOUSE_WIDE", "HOUSE_EMPTY_LOT_BIG" }, "Houses" },
        { kBeachLotType,
          { "HOUSE_GIFT", "HOUSE_01", "HOUSE_04", "HOUSE_EMPTY_LOT", "HOUSE_BOTH", "HOUSE_HAUNTED", "HOUSE_LSP_BIG" },
          "Beach houses" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Lot);
        // Drops the dialog of the previous case, so that Open finds the one built for this lot.
        m_Director->RemoveAllNotifications();
        HouseLot lot(c.m_Lot);
        const auto dialog = Open(lot);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->GetNotificationType(), NOTIFICATION_HOUSE);
        EXPECT_EQ(dialog->GetPriority(), NOTIFICATION_PRIORITY_LOW);
        EXPECT_EQ(dialog->GetFlags(), 0x25A);
        EXPECT_EQ(ItemIds(*dialog), c.m_Ids);
        const auto title = dialog->GetCastNodeNoCreate<scene2d_new::Text>(CString("TEXT"));
        ASSERT_TRUE(title);
        EXPECT_EQ(Narrow(title->GetText()), c.m_Title);
    }
}

// Covers the choice between the two price boxes: HOUSE_BOTH costs 5 points and 200 Zebcoins but
// shows only the Zebcoins, and the haunted house shows the free text in place of its 25 points
// while the gratuity lasts.
TEST_F(AddHouseDialogTest, EachDesignShowsOnePrice)
{
    struct Case {
        const char* m_Id;
        const char* m_Shown;
    };
    HouseLot lot;
    const auto dialog = Open(lot);
    ASSERT_TRUE(dialog);
    for (const Case& c : { Case { "HOUSE_GIFT", "Free coins" }, Case { "HOUSE_01", "300 coins" },
                           Case { "HOUSE_EMPTY_LOT", "10 coins" }, Case { "HOUSE_BOTH", "200 coins" },
                           Case { "HOUSE_LSP_BIG", "40 points" }, Case { "HOUSE_HAUNTED", "Free coins" } }) {
        SCOPED_TRACE(c.m_Id);
        EXPECT_EQ(PriceShown(*dialog, c.m_Id), c.m_Shown);
    }
    const auto first = Item(*dialog, "HOUSE_01");
    ASSERT_TRUE(first);
    const auto description = first->GetCastNodeNoCreate<scene2d_new::Text>(CString("TEXT_HOUSE_DESCRIPTION"));
    ASSERT_TRUE(description);
    EXPECT_EQ(Narrow(description->GetText()), "The first house");
    // The cost rows of this fixture give no level, and the level box, visible in the layout, must
    // then be hidden.
    const auto level = first->GetNode(CString("LEVEL"));
    ASSERT_TRUE(level);
    EXPECT_FALSE(level->GetVisible());

    // Once the free haunted house is used up, it shows its price.
    m_Director->RemoveAllNotifications();
    // Disabling this ID is also what choosing the haunted house does. The dialog is opened anew
    // because the price texts are filled in when it is set up.
    m_Save->DisableTutorial(Symbol(EVENT_FREE_HAUNTED_HOUSE));
    const auto again = Open(lot);
    ASSERT_TRUE(again);
    EXPECT_EQ(PriceShown(*again, "HOUSE_HAUNTED"), "25 points");
    EXPECT_EQ(again->GetBuildHouseLifestyleCost(Symbol(HOUSE_HAUNTED)), 25);
}

// The add-a-house goal wins over the house tutorials; without it the first goal of the house type
// decides alone. A goal without a record restricts nothing, while a record without a "focus_array"
// enables nothing. The selected item is the first enabled one in row order, so HOUSE_04 comes
// before HOUSE_BOTH.
TEST_F(AddHouseDialogTest, TheAddHouseTutorialLeavesOnlyTheFirstHouseAndSelectsIt)
{
    // House tutorials of goal type 0: one focusing on two designs, one whose
    // record lists none, one without a record, and a goal of another type.
    serialization::Database records;
    const auto extra = [&records](const char* name) {
        return records.GetRoot().GetOrCreateObject(name);
    };
    Goal focused;
    focused.m_Extra = extra("focused");
    serialization::Array designs =
        focused.m_Extra.GetOrCreateArray("focus_array", serialization::FieldType(serialization::TYPE_SYMBOL, 0), 2);
    designs.Set(0, Symbol("HOUSE_04"));
    designs.Set(1, Symbol("HOUSE_BOTH"));
    Goal unfocused;
    unfocused.m_Extra = extra("unfocused");
    // Gives the record a field but no "focus_array", which sets it apart from `recordless`, whose
    // `m_Extra` is left unset.
    unfocused.m_Extra.Set<int32_t>("version", 1);
    Goal recordless;
    Goal otherType;
    otherType.m_GoalType = BuyObject;
    // Shares the record that names two designs, so only the goal's type can be the reason it is
    // ignored.
    otherType.m_Extra = focused.m_Extra;

    const std::vector<std::string> all = {"HOUSE_GIFT", "HOUSE_01",      "HOUSE_04",     "HOUSE_EMPTY_LOT",
                                          "HOUSE_BOTH", "HOUSE_HAUNTED", "HOUSE_LSP_BIG"};
    struct Case {
        const char* m_Name;
        bool m_Tutorial;
        std::vector<const Goal*> m_HouseTutorials;
        std::vector<std::string> m_Enabled;
        const char* m_Selected;
    };
    const Case cases[] = {
        { "no tutorial", false, {}, all, "HOUSE_GIFT" },
        { "the add-a-house tutorial", true, {}, { "HOUSE_01" }, "HOUSE_01" },
        { "the add-a-house tutorial before a house tutorial", true, {&focused}, { "HOUSE_01" }, "HOUSE_01" },
        { "a house tutorial's designs", false, {&focused, &unfocused}, { "HOUSE_04", "HOUSE_BOTH" }, "HOUSE_04" },
        { "the first house tutorial decides", false, {&recordless, &focused}, all, "HOUSE_GIFT" },
        { "a house tutorial listing no designs", false, {&unfocused, &focused}, {}, nullptr },
        { "a tutorial of another type", false, {&otherType}, all, "HOUSE_GIFT" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        m_Director->RemoveAllNotifications();
        // The scene lives as long as the test, so the goal of one case would otherwise still be
        // held in the next.
        m_Scene.m_Goals.m_Goals.clear();
        if (c.m_Tutorial)
            m_Scene.m_Goals.m_Goals.insert(Symbol(GOAL_TUTE_ADD_ZEB));
        m_Scene.m_Goals.m_Tutorials = c.m_HouseTutorials;
        HouseLot lot;
        const auto dialog = Open(lot);
        ASSERT_TRUE(dialog);
        std::vector<std::string> enabled;
        for (const std::string& id : ItemIds(*dialog))
            if (Item(*dialog, id.c_str())->IsEnabled())
                enabled.push_back(id);
        EXPECT_EQ(enabled, c.m_Enabled);
        // Nothing is selected when nothing is enabled.
        const auto selected = dialog->GetList()->GetSelectedItem();
        // No selection and a null expectation both become the empty symbol, so one comparison
        // serves the case where nothing is enabled too.
        EXPECT_EQ(selected ? Symbol(selected->GetIdentifier()) : Symbol(), c.m_Selected ? Symbol(c.m_Selected) : Symbol());
    }
    // The list holds plain pointers to goals local to this test, so it is emptied before they go
    // out of scope.
    m_Scene.m_Goals.m_Tutorials.clear();
}

// The lot here only records the start and charges nothing, so the points left show what the dialog
// itself takes: the extra price, with 30 - 20 leaving 10 and 5 - 20 stopping at 0. A refusal takes
// nothing and starts nothing. The limits are tried one short of the price: 299 Zebcoins against
// 300 and 39 points against 40.
TEST_F(AddHouseDialogTest, APressPaysBuildsOrOffersTheStoreAndAlwaysCloses)
{
    struct Case {
        const char* m_Name;
        const char* m_Id;
        int m_Coins;
        int m_Points;
        int m_Extra;
        const char* m_Box;
        std::vector<std::string> m_Started;
        int m_PointsAfter;
    };
    const Case cases[] = {
        { "enough for a Zebcoin house", "HOUSE_01", 300, 0, 0, "0 boxes", { "HOUSE_01 1" }, 0 },
        { "the extra points come off first", "HOUSE_01", 300, 30, 20, "0 boxes", { "HOUSE_01 1" }, 10 },
        { "the extra points floor at 0", "HOUSE_01", 300, 5, 20, "0 boxes", { "HOUSE_01 1" }, 0 },
        { "Zebcoins short", "HOUSE_01", 299, 1000, 0, "STRING_NOT_ENOUGH_ZEBCOINS_TITLE", {}, 1000 },
        { "both short: the Zebcoin box", "HOUSE_BOTH", 0, 0, 0, "STRING_NOT_ENOUGH_ZEBCOINS_TITLE", {}, 0 },
        { "points short", "HOUSE_LSP_BIG", 0, 39, 0, "STRING_NOT_ENOUGH_LSP_TITLE", {}, 39 },
        { "the first haunted house needs no points", "HOUSE_HAUNTED", 0, 0, 0, "0 boxes", { "HOUSE_HAUNTED 4 free" },
          0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        m_Director->RemoveAllNotifications();
        // Every case starts with the haunted house free, whatever an earlier press did to the
        // save.
        m_Save->EnableTutorial_DEBUG(Symbol(EVENT_FREE_HAUNTED_HOUSE));
        SetWallet(c.m_Coins, c.m_Points);
        HouseLot lot;
        const auto dialog = Open(lot, c.m_Extra);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->GetExtraLifestyleCost(), c.m_Extra);
        dialog->OnPressAddHouse(Symbol(c.m_Id));
        EXPECT_EQ(BoxTitle(), c.m_Box);
        EXPECT_EQ(lot.m_Started, c.m_Started);
        EXPECT_EQ(m_Save->GetLifestylePoints(), c.m_PointsAfter);
        // Compared by inequality because the dialog only has to have left the shown state; it may
        // still be on its way out.
        EXPECT_NE(dialog->GetTransitionState(), NotificationWidget::TRANSITION_STATE_SHOWN);
    }
}

// The cost is worked out from the save at each call, so the same dialog answers 0 before the press
// and 25 after it. The empty wallet shows that the free house can really be had for nothing.
TEST_F(AddHouseDialogTest, ChoosingTheHauntedHouseUsesUpItsGratuity)
{
    HouseLot lot;
    SetWallet(0, 0);
    const auto dialog = Open(lot);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->GetBuildHouseLifestyleCost(Symbol(HOUSE_HAUNTED)), 0);
    dialog->OnPressAddHouse(Symbol(HOUSE_HAUNTED));
    EXPECT_TRUE(m_Save->IsTutorialDisabled(Symbol(EVENT_FREE_HAUNTED_HOUSE)));
    EXPECT_EQ(dialog->GetBuildHouseLifestyleCost(Symbol(HOUSE_HAUNTED)), 25);
}

TEST_F(AddHouseDialogTest, TheStoreBringsBackADialogForTheSameLotAndExtraPrice)
{
    HouseLot lot;
    // No Zebcoins against a price of 300 brings up the Zebcoin box, while 100 points cover the
    // extra 7, as the caller of the dialog is expected to have checked.
    SetWallet(0, 100);
    const auto dialog = Open(lot, 7);
    ASSERT_TRUE(dialog);
    dialog->OnPressAddHouse(Symbol("HOUSE_01"));
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(MessageBoxTestApplication::Click(*boxes.front(), "BTN_BUY"));
    ASSERT_EQ(m_Application.m_Pages, (std::vector<std::string> { "Add Zeb" }));
    ASSERT_TRUE(m_Application.m_StoreClosed);
    // With the first dialog gone from the director, the one found after the store closes must have
    // been made by the store's callback.
    m_Director->RemoveAllNotifications();
    m_Application.m_StoreClosed();
    const auto back = std::dynamic_pointer_cast<AddHouseDialog>(m_Director->GetNotificationOfType(NOTIFICATION_HOUSE));
    ASSERT_TRUE(back);
    // `dialog` still holds the first one alive, so a new dialog cannot have the same address by
    // chance.
    EXPECT_NE(back, dialog);
    EXPECT_EQ(back->GetMapObject(), &lot);
    EXPECT_EQ(back->GetExtraLifestyleCost(), 7);
}

TEST_F(AddHouseDialogTest, TheGuideShowsOnTheAskedDesignAndClosingStopsTheCamera)
{
    HouseLot lot;
    const auto dialog = Open(lot);
    ASSERT_TRUE(dialog);
    dialog->ShowHelpGuide(Symbol("HOUSE_04"));
    // A design that is not in the row must leave the guide where it was, on HOUSE_04.
    dialog->ShowHelpGuide(Symbol("HOUSE_NOT_LISTED"));
    for (const std::string& id : ItemIds(*dialog)) {
        SCOPED_TRACE(id);
        const auto guide = Item(*dialog, id.c_str())->GetNode(CString("GUIDE"));
        ASSERT_TRUE(guide);
        EXPECT_EQ(guide->GetVisible(), id == "HOUSE_04");
    }
    dialog->OnNotificationRemoved();
    // Exactly one release also shows that opening the dialog and moving the guide did not touch
    // the camera.
    EXPECT_EQ(m_Scene.m_StopsFollowing, 1);
}

// The count of houses can reach the number of rows (no vacant house left):
// the dialog prices from the last row, as the lot's construction charges.
TEST_F(AddHouseDialogTest, TheHouseCountPicksARowWithinTheRows)
{
    serialization::Database lots;
    serialization::Object root = lots.GetRoot();
    // Two rows with different prices, so the price tells which row was taken: 100 for the first,
    // 200 for the second.
    for (const int coins : { 100, 200 }) {
        serialization::Object row = test::ActionDatabaseBuilder::AddElement(root, "houses");
        serialization::Object cost = test::ActionDatabaseBuilder::AddElement(row, "house_costs");
        cost.Set("houseid", Symbol("HOUSE_01"));
        cost.Set<int32_t>("cost_zebcoins", coins);
    }
    test::WriteShippedTable("add_house_two_rows", lots);
    BuildableLotData twoRows;
    twoRows.ApplyDatabaseUpdate(CString("/published/data/add_house_two_rows.sb"));
    ASSERT_TRUE(twoRows.IsLoaded());
    // Swapped in only after the load has been asserted, so a failed load leaves the fixture's
    // table installed.
    BuildableLotData::m_Instance = &twoRows;
    struct Case {
        int m_Houses;
        int m_Coins;
    };
    // A count is used as the row index and held within 0 and 1: -1 and 0 give the first row, 1, 2
    // and 9 the last. The points are 0 because the rows set only Zebcoins.
    for (const Case& c : { Case { -1, 100 }, Case { 0, 100 }, Case { 1, 200 }, Case { 2, 200 }, Case { 9, 200 } }) {
        SCOPED_TRACE(c.m_Houses);
        EXPECT_EQ(AddHouseDialog::CostOf(AddHouseDialog::CostsForHouseCount(c.m_Houses), Symbol("HOUSE_01")),
                  std::make_pair(0, c.m_Coins));
    }
    // Nothing is loaded into this table, so it has no rows and the lookup returns null, which
    // CostOf then accepts as a price of 0 and 0.
    BuildableLotData none;
    BuildableLotData::m_Instance = &none;
    EXPECT_EQ(AddHouseDialog::CostsForHouseCount(3), nullptr);
    EXPECT_EQ(AddHouseDialog::CostOf(nullptr, Symbol("HOUSE_01")), std::make_pair(0, 0));
    // Both tables above are locals, so the static pointer goes back to the fixture's table before
    // they are destroyed; TearDown later restores the one from before the test.
    BuildableLotData::m_Instance = &m_Lots;
}

} // namespace
} // namespace qf::app
