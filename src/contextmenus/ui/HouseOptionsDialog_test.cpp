// The house options dialog over a real save: its main row and what each
// option does, the add-Zeb requirement codes with their looks and boxes,
// demolishing allowed or refused with its telemetry, the store's way back
// and the return from a relocation row; the relocation's households, its
// refusals with their messages, and the records a move rewrites.
#include "contextmenus/ui/HouseOptionsDialog.h"

#include "MessageBoxTestSupport.h"
#include "StoreRecordingTestApplication.h"
#include "TestAppEngine.h"
#include "TestStringTable.h"
#include "buildmode/Footprint.h"
#include "contextmenus/ui/HouseOptionItem.h"
#include "data/DataTableTestSupport.h"
#include "definitions/ActionTestSupport.h"
#include "definitions/BuildableLotData.h"
#include "definitions/StoredEnumTestSupport.h"
#include "definitions/ZebObjectTestSupport.h"
#include "game/ISceneGame.h"
#include "goals/IGoalKeeper.h"
#include "notifications/ui/NotificationDirector.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/HouseRecord.h"
#include "savegame/SaveGameZebsTestSupport.h"
#include "toolkit/Scrollable.h"
#include "toolkit/TextBox.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIList.h"
#include "ui/dialogs/MessageBoxDialog.h"
#include "worldgrid/Tile.h"
#include "worldview/ui/IPortraitSource.h"
#include "zorb/LogTelemetry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// The type and the record id of the house under test. The save's house, the lots rows and
// TownHouse's default all share the type, and the dialog opened on a TownHouse is expected to find
// its way from that type to this record id.
constexpr const char* kHouseBuilding = "OBJECT_TEST_TOWN_HOUSE";
constexpr const char* kHouse = "HOUSE_TEST_TOWN";

// Builds the layouts in a database of its own, saves them as one file and loads that into the
// global layout cache. The node ids must match those the tests look up, such as TEXT, BTN_CLOSE
// and SCROLL_BUY, and the layout names come from the dialog's and the item's own constants, so
// that a renamed constant is followed here too.
void RegisterHouseOptionsTestLayouts()
{
    scene2d_new::layouts::LayoutTestLayouts db;
    // Nodes start out visible in the layout. A test that finds TIME or COST_LIFEPOINTS hidden
    // therefore knows that setting up the item hid it, and not the layout.
    const auto shown = [&db](serialization::Object parent, const char* id, const serialization::Object& content) {
        db.AddEntity(parent, id, content).Set("visible", true);
    };
    // The widget class decides what the nodes can be cast to: PressClose needs a UIButton at
    // BTN_CLOSE, the main row test a Scrollable at SCROLL_BUY, and HouseholdItemTest Thumbnails in
    // the household items.
    db.AddLayout("test_house_button").Set("widget_class", "UIButton");
    db.AddLayout("test_house_thumbnail").Set("widget_class", "Thumbnail");
    db.AddLayout("test_house_scroll").Set("widget_class", "Scrollable");
    serialization::Object dialog = db.AddLayout(HouseOptionsDialog::kLayout);
    dialog.Set("widget_class", "AddZebDialog");
    dialog.Set("default_size", db.MakeSize(400, 300));
    shown(dialog, "TEXT", db.MakeText("", ""));
    shown(dialog, "BTN_CLOSE", db.MakeSubLayout("test_house_button"));
    shown(dialog, "SCROLL_BUY", db.MakeSubLayout("test_house_scroll"));
    serialization::Object item = db.AddLayout(HouseOptionItem::kLayout);
    item.Set("widget_class", "ListItem");
    item.Set("default_size", db.MakeSize(100, 120));
    shown(item, "THUMBNAIL", db.MakeSubLayout("test_house_thumbnail"));
    for (const char* text : { "TEXT_HOUSE_DESCRIPTION", "TIME", "COST_ZEBCOINS", "COST_LIFEPOINTS", "COST_NEIGHBOURS",
                              "COST_CONSTRUCT_COINS" })
        shown(item, text, db.MakeText("", ""));
    // The household items, each with a marker node telling which one it is.
    for (const char* layout : { HouseOptionItem::kTwoZebsLayout, HouseOptionItem::kThreeZebsLayout,
                                HouseOptionItem::kFourZebsLayout }) {
        serialization::Object household = db.AddLayout(layout);
        household.Set("widget_class", "ListItem");
        household.Set("default_size", db.MakeSize(100, 120));
        // The marker's id is the layout's own name, which HouseholdItemTest looks up in the item
        // to learn which of the three layouts was chosen.
        shown(household, layout, db.MakeText("", ""));
        // Even the layout for two Zebs gets four thumbnails, so that HouseholdItemTest can check
        // that the ones beyond the household's size were left untouched.
        for (const char* node : { "THUMBNAIL_1", "THUMBNAIL_2", "THUMBNAIL_3", "THUMBNAIL_4" })
            shown(household, node, db.MakeSubLayout("test_house_thumbnail"));
        for (const char* text : { "TEXT_HOUSE_DESCRIPTION", "TIME", "AMOUNT", "COST_ZEBCOINS", "COST_LIFEPOINTS",
                                  "COST_NEIGHBOURS", "COST_CONSTRUCT_COINS" })
            shown(household, text, db.MakeText("", ""));
    }
    const CString path = scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "house_options_layouts.sb");
    IFileSystem::FileInfo info;
    // This function runs in the SetUp of each test, so the folder is mounted only when the saved
    // file cannot be reached already.
    if (!VFS::GetVFS()->GetFileInfo(path, info))
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(),
                             CString(scene2d_new::layouts::LayoutTestFolder()), "/layouttest");
    scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(path, true);
}

// The order counts. The lots rows in SetUp store req_type 1, which is "Level" when counting from
// 0; a name put in front of it would make those rows ask for something else.
constexpr std::initializer_list<const char*> kHouseKinds = { "Friends", "Level", "Zebcoins", "Zebs", "Lifepoints" };

// The house's town-map building: its type from the factory, and its resets.
class TownHouse final : public IMapObject {
public:
    // The default is the house the save holds. Another type gives a building without a house
    // record, as the ruin in AMoveIntoAHouseTheSaveDoesNotHoldIsNeitherPaidNorMade.
    explicit TownHouse(const Symbol& type = Symbol(kHouseBuilding)) : m_Type(type) {}
    Symbol GetID() const override { return m_Type; }
    // Looked up at each call, since the fixture's m_House is constructed before SetUp reloads the
    // objects database. Null when there is no factory.
    const IObjectType* GetObjectType() const override
    {
        const ObjectFactory* factory = ObjectFactory::GetInstance();
        return factory != nullptr ? factory->GetObjectType(m_Type) : nullptr;
    }
    // Counting instead of rebuilding lets a test tell a refused demolition (0) from exactly one
    // (1).
    void ResetBuilding() override { ++m_Resets; }
    Symbol m_Type;
    int m_Resets = 0;
};

// A Zeb's person in the scene: its age and kind from its record in the
// save, the family duties the test gives it.
class TownPerson final : public test::FakeZebObject {
public:
    // The map object side of the person. It has no state of its own: the id comes from the person
    // and the type from the person's record, so the two cannot disagree.
    class Body final : public IMapObject {
    public:
        explicit Body(const TownPerson& person) : m_Person(person) {}
        Symbol GetID() const override { return m_Person.m_Id; }
        const IObjectType* GetObjectType() const override
        {
            const ObjectFactory* factory = ObjectFactory::GetInstance();
            const ZebRecord* record = m_Person.GetZebRecord();
            // Null without a factory or when the save has no record of the Zeb, which makes IsType
            // answer false for any type.
            return factory != nullptr && record != nullptr ? factory->GetObjectType(record->GetObjectType()) : nullptr;
        }
        // Asks the type itself, so that parents count: a Zeb of OBJECT_TEST_CAT is also an
        // OBJECT_ABSTRACT_CAT and an OBJECT_ABSTRACT_PET.
        bool IsType(const Symbol& type) const override
        {
            const IObjectType* own = GetObjectType();
            return own != nullptr && own->IsType(type);
        }

    private:
        // Refers back to the person that contains this body, so a TownPerson must stay at its
        // address; HouseScene keeps them behind unique_ptr for that.
        const TownPerson& m_Person;
    };

    explicit TownPerson(const Symbol& id) : m_Id(id) {}
    // Read from the current save each time, because a test may change or recreate the records
    // after the person was made, as Busy does. The pointer is not owning and is good only as long
    // as the save keeps the record.
    ZebRecord* GetZebRecord() const override
    {
        const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
        return save ? save->GetZebRecord(m_Id).get() : nullptr;
    }
    // Follows the age in the record; a person without a record is no adult.
    bool IsAdult() const override
    {
        const ZebRecord* record = GetZebRecord();
        return record != nullptr && record->IsAdult();
    }
    // This and the cot duty below are plain switches, independent of the save, so a test can turn
    // on both at once to see which rule answers first.
    bool IsBabysitting() const override { return m_Babysitting; }
    bool NeedsToTakeCareOfBabyInCot() const override { return m_CotDuty; }
    const IMapObject* GetPersonObject() const override { return &m_Body; }

    Symbol m_Id;
    bool m_Babysitting = false;
    bool m_CotDuty = false;
    // Built from the unfinished person, which works because the constructor only stores the
    // reference and reads nothing through it.
    Body m_Body { *this };
};

// The portraits asked for, none of them drawn.
class AskedPortraits final : public IPortraitSource {
public:
    std::shared_ptr<TextureImage> GetPortrait(const Symbol& zebId, const Symbol& portraitType) override
    {
        // Kept as "id type", for example "HEAD PORTRAIT_NORMAL", in the order of asking. The tests
        // compare the first or last entry and the number of them.
        m_Asked.push_back(std::string(zebId.c_str()) + " " + portraitType.c_str());
        return nullptr;
    }
    std::vector<std::string> m_Asked;
};

// The goals as a set the test fills: a goal counts as reached when its symbol is in m_Triggered.
// The rest of the interface gets fixed answers.
class HouseGoals final : public IGoalKeeper {
public:
    void CheckGoalComplete(const Symbol&, GoalType) override {}
    bool IsTriggered(const Symbol& goal) const override { return m_Triggered.count(goal) != 0; }
    bool IsWithinFocusTime(const Goal&) const override { return true; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }
    std::set<Symbol> m_Triggered;
};

// What the dialog asks of the game scene, in order.
class HouseScene final : public ISceneGame {
public:
    // The rewards, saving and object creation do nothing here, so they leave no trace in m_Calls.
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    IGoalKeeper* GetGoalKeeper() override { return &m_Goals; }
    void GotoMapForObject(MapObject*) override { m_Calls.emplace_back("go to the lot"); }
    // Notes the price and creates nothing: no Zeb joins the save and nothing is paid. A free Zeb
    // reads "new Zeb 0 0", one for lifestyle points has the price as its second number.
    void CreateNewZeb(MapObject*, int zebcoins, int lifestylePoints) override
    {
        m_Calls.push_back("new Zeb " + std::to_string(zebcoins) + " " + std::to_string(lifestylePoints));
    }
    void SetCameraFollow(MapObject* object) override
    {
        // Only the end of following is noted. Starting to follow the house leaves no entry, so
        // tests can expect m_Calls to be empty after a dialog was opened.
        if (object == nullptr)
            m_Calls.emplace_back("stop following");
    }
    // Null for an id without a person, also when the save has a record of it. ZEB_TWO of
    // NeedLevelFive is such a Zeb, and so is one whose person a test erased.
    IZebObject* GetZeb(const Symbol& id) const override
    {
        const auto found = m_People.find(id);
        return found != m_People.end() ? found->second.get() : nullptr;
    }
    void ChangeSceneWithFade(int32_t kind, int32_t state, const Symbol& location) override
    {
        // The numbers are noted as they come, so a move into the test house reads "fade 2 97
        // HOUSE_TEST_TOWN".
        m_Calls.push_back("fade " + std::to_string(kind) + " " + std::to_string(state) + " " + location.c_str());
    }
    HouseGoals m_Goals;
    std::vector<std::string> m_Calls;
    std::map<Symbol, std::unique_ptr<TownPerson>> m_People;
};

// Puts the dialog on a real save with a fake scene, portraits and telemetry sink. A test arranges
// Zebs and houses, calls Open, presses items by their id and then reads the result from the boxes
// in the director's queue, the scene's calls, the save's records and the telemetry. The arranging
// has to come before Open, because the row and its disabled looks are made when the dialog is
// filled.
class HouseOptionsDialogTest : public test::SaveGameZebsTest {
public:
    void SetUp() override
    {
        // The base comes first, as it provides the save behind Game() and the folder m_Root used
        // below.
        SaveGameZebsTest::SetUp();
        RegisterHouseOptionsTestLayouts();
        // Texts are needed just where a test reads the shown words. The {0} entries get a name or
        // a level, as in "Mo Ash is busy". Other strings are compared by id, or by running the
        // same id through the same localization.
        test::LoadTestStringTable({ { "STRING_HOUSE_OPTIONS_TITLE", "House" },
                                    { "STRING_ADD_NEW_ZEB", "Add a Zeb" },
                                    { "STRING_RELOCATE_ZEB_TITLE", "Move a Zeb in" },
                                    { "STRING_VIEW_HOUSE", "Visit" },
                                    { "STRING_DEMOLISH_HOUSE", "Demolish" },
                                    { "STRING_ZEBCAP_REMOVEPROMPT", "Level {0}" },
                                    { "STRING_FAMILY", "The {0} family" },
                                    { "STRING_DELETE_ZEB_RELOCATE_BUSY", "{0} is busy" },
                                    { "STRING_DELETE_ZEB_BABYSITTER", "{0} minds the children" } },
                                  "house_options_strings.sb");

        // Small type tree with the abstract parents the rules may ask about. Each type is added
        // after the parent it names.
        test::ObjectsDatabaseBuilder types;
        types.AddType("OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_ADULT_ZEB", "OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_ADULT", "OBJECT_ADULT_ZEB");
        types.AddType("OBJECT_ABSTRACT_TOWN_BUILDING");
        types.AddType(kHouseBuilding, "OBJECT_ABSTRACT_TOWN_BUILDING");
        // Neither of these two has a row in the lots table. OtherHouse gives the first one a house
        // record; the ruin gets none, which is what its test needs.
        types.AddType("OBJECT_TEST_OTHER_HOUSE", "OBJECT_ABSTRACT_TOWN_BUILDING");
        types.AddType("OBJECT_TEST_RUIN", "OBJECT_ABSTRACT_TOWN_BUILDING");
        for (const char* kind : { "OBJECT_TWEEN", "OBJECT_TODDLER", "OBJECT_INFANT" })
            types.AddType(kind, "OBJECT_ABSTRACT_ZEB");
        // Dogs and cats have separate parents under the common pet type, so a house with a dog can
        // refuse a second dog and still take a cat.
        types.AddType("OBJECT_ABSTRACT_PET");
        types.AddType("OBJECT_ABSTRACT_DOG", "OBJECT_ABSTRACT_PET");
        types.AddType("OBJECT_TEST_DOG", "OBJECT_ABSTRACT_DOG");
        types.AddType("OBJECT_ABSTRACT_CAT", "OBJECT_ABSTRACT_PET");
        types.AddType("OBJECT_TEST_CAT", "OBJECT_ABSTRACT_CAT");
        types.AddType("OBJECT_ABSTRACT_COT");
        types.AddType("OBJECT_TEST_COT", "OBJECT_ABSTRACT_COT");
        types.AddType("OBJECT_TEST_CHAIR");
        // One file under two paths: on disk it lies under m_Root, while the database is given the
        // path without that prefix.
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/house_options_types.sb", types.Image()));
        ASSERT_TRUE(ObjectFactory::GetInstance()->GetObjectsDatabase().Reload("/tmp/house_options_types.sb"));

        // Two house rows: the first Zeb needs level 1, the second level 5.
        test::DataSetFolders::Get().Reset();
        serialization::Database lots;
        test::AddStoredEnum(lots, "RequirementType", kHouseKinds);
        serialization::Object root = lots.GetRoot();
        // Which row counts depends on the Zebs in town, as the cases of
        // EachAddZebCodeHasItsLookAndItsAnswer show. With one Zeb it is the level 1 row, with two
        // the level 5 row. Three Zebs are as many as the two rows plus one and are refused, and
        // with none there is no row at all.
        for (const int level : { 1, 5 }) {
            serialization::Object lot = test::ActionDatabaseBuilder::AddElement(root, "zebs");
            lot.Set("buildingid", Symbol(kHouseBuilding));
            serialization::Object stored = test::ActionDatabaseBuilder::AddElement(lot, "requirements");
            stored.Set<int32_t>("req_type", 1);
            stored.Set<int32_t>("count", level);
        }
        // The two prices differ so that the money left after a move tells which was charged: 40
        // for one Zeb, 70 for a whole household however many members it has.
        root.Set<int32_t>("zeb_move_cost", 40);
        root.Set<int32_t>("zeb_group_move_cost", 70);
        test::WriteShippedTable("house_options_lots", lots);
        m_Lots.ApplyDatabaseUpdate(CString("/published/data/house_options_lots.sb"));
        ASSERT_TRUE(m_Lots.IsLoaded());
        // The previous instance is kept for TearDown. m_Lots belongs to the fixture, so the global
        // pointer must not outlast the test.
        m_PreviousLots = BuildableLotData::m_Instance;
        BuildableLotData::m_Instance = &m_Lots;

        SaveGame& game = Game();
        // The requirement codes depend on the number of Zebs in town, so the town starts empty and
        // gets the one Zeb below.
        RemoveAllZebs(game);
        AddHouse(game, kHouse, kHouseBuilding, kUnlocked);
        // AddHouse has put the new house at the end of the array, so the last element is the one
        // to make a record from.
        serialization::Array houses = game.GetRoot().GetArray("houses");
        game.ModifyOrCreateHouseRecord(Symbol(kHouse), houses.GetObject(houses.Size() - 1));
        // An adult living alone in a home other than the test house. It is the first entry in the
        // row of single Zebs, and being one human it does not make a household.
        AddZeb(game, "ZEB_ONE", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", MAZDescription::AgeAdult);
        m_Scene.m_People[Symbol("ZEB_ONE")] = std::make_unique<TownPerson>(Symbol("ZEB_ONE"));
        // Shares no ownership: the aliasing constructor with an empty owner gives a shared_ptr
        // that points at the base's save and will not delete it.
        m_Save = std::shared_ptr<SaveGame>(std::shared_ptr<SaveGame>(), &game);
        m_Engine.SetSaveGame(m_Save);
        m_Engine.SetSceneGame(&m_Scene);

        m_Director = m_Application.SetNotificationDirector(std::make_shared<NotificationDirector>());
        // The director makes the dialog through this builder, so it has to be in place before the
        // first Open.
        InstallHouseOptionsDialogBuilder();
        IPortraitSource::Install(&m_Portraits);
        // The sink captures this fixture, and the portrait source above is one of its members, so
        // TearDown has to take both out again.
        zorb::InstallTelemetrySink([this](const zorb::TelemetryEvent& event) { m_Telemetry.push_back(event); });
    }
    void TearDown() override
    {
        // Sink, portrait source and builder are global and would otherwise reach into a destroyed
        // fixture or serve the next test.
        zorb::InstallTelemetrySink(nullptr);
        IPortraitSource::Install(nullptr);
        NotificationDirector::InstallHouseOptionsDialogBuilder({});
        // Comes before the scene and the save are taken away, because a dialog that is removed
        // tells the scene to stop following.
        m_Director->RemoveAllNotifications();
        m_Engine.SetSceneGame(nullptr);
        m_Engine.SetSaveGame(nullptr);
        // Puts back the pointer kept in SetUp before m_Lots is destroyed with the fixture.
        BuildableLotData::m_Instance = m_PreviousLots;
        SaveGameZebsTest::TearDown();
        // Done after the base's TearDown and without asking first, so that the folder of the
        // cached layouts is mounted when the test has ended, whatever the base did to the mounts.
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(),
                             CString(scene2d_new::layouts::LayoutTestFolder()), "/layouttest");
    }

    // Takes the way the game takes: the director builds the dialog for m_House and it is then
    // found by its type. Null when no dialog was built.
    std::shared_ptr<HouseOptionsDialog> Open()
    {
        m_Director->AddHouseOptionsDialog(&m_House);
        const auto dialog =
            std::dynamic_pointer_cast<HouseOptionsDialog>(m_Director->GetNotificationOfType(NOTIFICATION_HOUSE));
        // Called by hand, as no director update runs here. A dialog that is not shown ignores
        // presses, so without this the tests could press nothing.
        if (dialog)
            dialog->NotificationDisplaying();
        return dialog;
    }
    // The identifiers in the order of the row, so one comparison checks which options there are
    // and how they are ordered. A household's item carries the id of its first member. Children
    // that are no option items are left out.
    static std::vector<std::string> ItemIds(const HouseOptionsDialog& dialog)
    {
        std::vector<std::string> ids;
        for (const auto& child : dialog.GetList()->GetChildren())
            if (const auto item = std::dynamic_pointer_cast<HouseOptionItem>(child))
                ids.emplace_back(Symbol(item->GetIdentifier()).c_str());
        return ids;
    }
    // Null when the row has no item of that id. It asks the current list, so after a change of
    // rows the same id is looked for in the new row.
    static std::shared_ptr<HouseOptionItem> Item(const HouseOptionsDialog& dialog, const char* id)
    {
        return std::dynamic_pointer_cast<HouseOptionItem>(dialog.GetList()->FindListItem(Symbol(id)));
    }
    // False for a missing item too. The tests that expect false also read the ids or press the
    // item, which tells a missing item from an enabled one.
    static bool LooksDisabled(const HouseOptionsDialog& dialog, const char* id)
    {
        const auto item = Item(dialog, id);
        return item && item->GetIdleAnimation() == Symbol("DISABLED");
    }
    // Calls the item's click directly. Disabled items can be pressed as well, which the tests use
    // to get the message with the reason. The fatal assertion leaves this helper and not the
    // calling test.
    static void Press(const HouseOptionsDialog& dialog, const char* id)
    {
        const auto item = Item(dialog, id);
        ASSERT_TRUE(item) << id;
        item->OnClick();
    }
    static void PressClose(HouseOptionsDialog& dialog)
    {
        const auto button = dialog.GetCastNodeNoCreate<UIButton>(CString("BTN_CLOSE"));
        ASSERT_TRUE(button);
        button->OnClick();
    }
    // In the order of the queue, so when one box leads to another the newer one is at the back.
    // Other notifications, such as the dialog itself, are skipped.
    std::vector<std::shared_ptr<MessageBoxDialog>> Boxes() const
    {
        std::vector<std::shared_ptr<MessageBoxDialog>> boxes;
        for (const auto& queued : m_Director->GetQueuedNotifications())
            if (const auto box = std::dynamic_pointer_cast<MessageBoxDialog>(queued))
                boxes.push_back(box);
        return boxes;
    }
    // Gives the title's string id when there is exactly one box and otherwise the count, as in "0
    // boxes". One comparison so covers both the number of boxes and which box it is.
    std::string BoxTitle() const
    {
        const auto boxes = Boxes();
        return boxes.size() == 1 ? std::string(MessageBoxTestApplication::TextID(*boxes.front(), "TITLE").c_str())
                                 : std::to_string(boxes.size()) + " boxes";
    }
    // True while the director still has this very dialog, waiting in the queue or on display.
    // Another dialog of the same type does not count.
    bool IsQueued(const std::shared_ptr<HouseOptionsDialog>& dialog) const
    {
        for (const auto& queued : m_Director->GetQueuedNotifications())
            if (queued == dialog)
                return true;
        return m_Director->GetDisplayedNotification() == dialog;
    }
    // Cuts each wide character down to a char, which keeps the ASCII texts of these tests intact
    // and would garble anything else.
    static std::string Narrow(const String& text)
    {
        const std::wstring wide(text.c_str());
        return std::string(wide.begin(), wide.end());
    }
    static std::string ItemText(const HouseOptionsDialog& dialog, const char* id, const char* node)
    {
        const auto item = Item(dialog, id);
        const auto text = item ? item->GetCastNodeNoCreate<scene2d_new::Text>(CString(node)) : nullptr;
        // The marker "(none)" makes a missing item or node show up in the failure message, apart
        // from a text that is empty.
        return text ? Narrow(text->GetText()) : std::string("(none)");
    }
    // False both for a hidden node and for one that does not exist.
    static bool ItemNodeVisible(const HouseOptionsDialog& dialog, const char* id, const char* node)
    {
        const auto item = Item(dialog, id);
        const auto found = item ? item->GetNode(CString(node)) : nullptr;
        return found && found->GetVisible();
    }
    // Sets the points to a fixed number by adjusting the difference: from 5 to 3 is an adjustment
    // of -2. The variant without telemetry keeps the points out of m_Telemetry.
    void SetPoints(int points) { m_Save->AdjustLifestylePointsNoTelemetry(points - m_Save->GetLifestylePoints()); }
    // A second Zeb in town with the third-Zeb goal reached: the next Zeb
    // needs level 5.
    void NeedLevelFive()
    {
        // All three steps are needed. Two Zebs select the level 5 row, the goal lifts the refusal
        // with code 129 that two Zebs otherwise meet, and metascore level 1 stays below the 5
        // asked for.
        AddZeb(Game(), "ZEB_TWO", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", MAZDescription::AgeAdult);
        m_Scene.m_Goals.m_Triggered.insert(Symbol("GOAL_ZEBCOUNT_3"));
        Game().SetMetascoreLevel(1);
    }

    // A Zeb of the town with its person in the scene; pets have no sex.
    TownPerson& Resident(const char* id, const char* type, const char* home)
    {
        const std::string kind = type;
        // The age follows from the type, so a test names just the type. Any other type, such as
        // the pets, gets an empty age, which in turn leaves the sex empty below.
        const Symbol age = kind == "OBJECT_TWEEN"     ? MAZDescription::AgeTween
                           : kind == "OBJECT_TODDLER" ? MAZDescription::AgeToddler
                           : kind == "OBJECT_INFANT"  ? MAZDescription::AgeInfant
                           : kind == "OBJECT_ADULT"   ? MAZDescription::AgeAdult
                                                      : Symbol();
        AddZeb(Game(), id, type, home, age, age == Symbol() ? Symbol() : Symbol("SEX_FEMALE"));
        // Replaces a person that already had this id. The returned reference is good until the
        // person is replaced or erased from the scene.
        auto& person = m_Scene.m_People[Symbol(id)];
        person = std::make_unique<TownPerson>(Symbol(id));
        return *person;
    }
    // Another house of the town, with its surname.
    std::shared_ptr<HouseRecord> OtherHouse(const char* house, const char* surname)
    {
        AddHouse(Game(), house, "OBJECT_TEST_OTHER_HOUSE", kUnlocked);
        // Must follow AddHouse, as the cache is to be made from a save that already has the new
        // house.
        Game().GetBuildings().CacheBuildingUnlocks();
        serialization::Array houses = Game().GetRoot().GetArray("houses");
        // As in SetUp, the last element is the house just added. The record is made here so that
        // the surname can be set on it.
        Game().ModifyOrCreateHouseRecord(Symbol(house), houses.GetObject(houses.Size() - 1));
        const std::shared_ptr<HouseRecord> record = Game().GetHouseRecord(Symbol(house));
        if (record)
            record->SetSurname(StringFromCString(surname));
        return record;
    }
    // The target house starts without a room, which keeps households with an infant out. A test
    // that wants such a move to succeed calls this first.
    void GiveTheTargetARoom()
    {
        const std::shared_ptr<HouseRecord> target = Game().GetHouseRecord(Symbol(kHouse));
        ASSERT_TRUE(target);
        target->AddRoom(Footprint(0, 0, 0, 4, 4), Symbol(), Symbol());
    }
    // Writes a running action into the Zeb's stored data and then has the records created again,
    // so that they reflect it. Records fetched before this call should be fetched anew.
    void Busy(const char* id)
    {
        serialization::Object zeb = FindZeb(Game(), id);
        SetRunningAction(zeb, "ACTION_TEST_SIT", "");
        Game().CreateZebRecords(false);
    }
    // Fetches the record anew, so the answer is the home after the move. The Zeb must be in the
    // save.
    Symbol HomeOf(const char* id) { return Game().GetZebRecord(Symbol(id))->GetHome(); }
    // The text the one box shows.
    std::string BoxText() const
    {
        // Same rule as in BoxTitle: a number of boxes other than one is reported in place of the
        // text.
        const auto boxes = Boxes();
        return boxes.size() == 1 ? Narrow(MessageBoxTestApplication::Text(*boxes.front(), "PROMPT"))
                                 : std::to_string(boxes.size()) + " boxes";
    }
    // A text as a box shows it: a string id localized, else as it stands.
    static std::string Shown(const char* text)
    {
        // rfind with position 0 can match at the start only, so this is a prefix test.
        // "STRING_BABYSITTER_MSG" is localized, while "Mo Ash is busy" is compared as written.
        return std::string(text).rfind("STRING_", 0) == 0 ? Narrow(MessageBoxTestApplication::Localized(Symbol(text)))
                                                          : std::string(text);
    }
    // Turns the symbols into strings, so that a failed comparison prints readable ids.
    static std::vector<std::vector<std::string>> GroupTexts(const std::vector<ZebGroup>& groups)
    {
        std::vector<std::vector<std::string>> texts;
        for (const ZebGroup& group : groups)
            texts.push_back(IdTexts(group));
        return texts;
    }

    StoreRecordingTestApplication m_Application;
    TestAppEngine m_Engine;
    HouseScene m_Scene;
    std::shared_ptr<NotificationDirector> m_Director;
    // The fixture's own lots table, installed as the global one between SetUp and TearDown.
    BuildableLotData m_Lots;
    BuildableLotData* m_PreviousLots = nullptr;
    std::shared_ptr<SaveGame> m_Save;
    TownHouse m_House;
    std::vector<zorb::TelemetryEvent> m_Telemetry;
    AskedPortraits m_Portraits;
};

// The town has just ZEB_ONE here, so no household exists and the row has four options. With a
// household a fifth, "RELOCATE ZEB GROUP", comes after "RELOCATE ZEB".
TEST_F(HouseOptionsDialogTest, TheMainRowHasItsFourOptionsWithTheirTextsAndOnlyTheMovePrice)
{
    const auto dialog = Open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->GetNotificationType(), NOTIFICATION_HOUSE);
    EXPECT_EQ(dialog->GetFlags(), 0x25A);
    EXPECT_EQ(dialog->GetHouseId(), Symbol(kHouse));
    EXPECT_EQ(dialog->GetMapObject(), &m_House);
    const auto title = dialog->GetCastNodeNoCreate<scene2d_new::Text>(CString("TEXT"));
    ASSERT_TRUE(title);
    EXPECT_EQ(Narrow(title->GetText()), "House");
    EXPECT_EQ(ItemIds(*dialog), (std::vector<std::string> { "ADD_ZEB", "RELOCATE ZEB", "VIEW", "DEMOLISH" }));
    const auto scroll = dialog->GetCastNodeNoCreate<Scrollable>(CString("SCROLL_BUY"));
    ASSERT_TRUE(scroll);
    // The scroll area has to hold the very list the dialog reports, otherwise items would be added
    // to a row that is not on screen.
    EXPECT_EQ(scroll->GetScrolledNode(), dialog->GetList());

    struct Row {
        const char* m_Id;
        const char* m_Text;
        bool m_Price;
    };
    for (const Row& row : { Row { "ADD_ZEB", "Add a Zeb", false }, Row { "RELOCATE ZEB", "Move a Zeb in", true },
                            Row { "VIEW", "Visit", false }, Row { "DEMOLISH", "Demolish", false } }) {
        SCOPED_TRACE(row.m_Id);
        EXPECT_EQ(ItemText(*dialog, row.m_Id, "TEXT_HOUSE_DESCRIPTION"), row.m_Text);
        EXPECT_FALSE(ItemNodeVisible(*dialog, row.m_Id, "TIME"));
        EXPECT_EQ(ItemNodeVisible(*dialog, row.m_Id, "COST_ZEBCOINS"), row.m_Price);
        EXPECT_FALSE(ItemNodeVisible(*dialog, row.m_Id, "COST_LIFEPOINTS"));
    }
    // The zeb_move_cost from the lots table in SetUp.
    EXPECT_EQ(ItemText(*dialog, "RELOCATE ZEB", "COST_ZEBCOINS"), "40");
}

TEST_F(HouseOptionsDialogTest, EachAddZebCodeHasItsLookAndItsAnswer)
{
    // One row per requirement code: how to bring it about, the code itself, the look of the
    // option, the title of the box a press opens and the calls the scene gets.
    struct Case {
        const char* m_Name;
        std::function<void(HouseOptionsDialogTest&)> m_Arrange;
        int m_Code;
        bool m_Disabled;
        const char* m_Box;
        std::vector<std::string> m_Scene;
    };
    // Code 0 means that a Zeb may be added and 5 is the level asked for; 129 to 132 are the other
    // refusals. Look and answer do not go together: 129 looks disabled and opens no box, 130 and
    // 131 look disabled and explain themselves, 5 looks usual and opens a box, and 132 looks usual
    // and does nothing.
    const Case cases[] = {
        { "a Zeb may be added", [](HouseOptionsDialogTest&) {}, 0, false, "0 boxes", { "new Zeb 0 0" } },
        { "the next Zeb needs level 5", [](HouseOptionsDialogTest& t) { t.NeedLevelFive(); }, 5, false,
          "STRING_ADDZEB_TITLE", {} },
        { "two Zebs before the third-Zeb goal",
          [](HouseOptionsDialogTest& t) {
              // The same two Zebs as in the case before but without the goal. The level is still
              // too low, yet the code is 129 and not 5, so the goal is asked about before the
              // level.
              AddZeb(t.Game(), "ZEB_TWO", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", MAZDescription::AgeAdult);
          },
          129, true, "0 boxes", {} },
        { "as many Zebs as house lots plus one",
          [](HouseOptionsDialogTest& t) {
              for (const char* id : { "ZEB_TWO", "ZEB_THREE" })
                  AddZeb(t.Game(), id, "OBJECT_ADULT", "HOUSE_PLAYER_HOME", MAZDescription::AgeAdult);
          },
          130, true, "STRING_ADDZEB_TITLE", {} },
        { "a baby on its way",
          [](HouseOptionsDialogTest& t) { t.Game().GetBuildings().SetBabyConstructionHouse(Symbol(kHouse)); }, 131,
          true, "STRING_ADDZEB_TITLE", {} },
        { "no row for a further Zeb", [](HouseOptionsDialogTest& t) { RemoveAllZebs(t.Game()); }, 132, false,
          "0 boxes", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Undoes what the previous case arranged. The metascore level is not reset and stays at 1
        // after the second case; the later cases get their codes regardless of it.
        RemoveAllZebs(Game());
        AddZeb(Game(), "ZEB_ONE", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", MAZDescription::AgeAdult);
        m_Scene.m_Goals.m_Triggered.clear();
        Game().GetBuildings().SetBabyConstructionHouse(Symbol());
        m_Director->RemoveAllNotifications();
        // Cleared after the notifications are removed, because that removal can itself leave a
        // "stop following" behind.
        m_Scene.m_Calls.clear();
        c.m_Arrange(*this);
        // Checks the arrangement before the dialog is opened. If the save gave another code, the
        // look and the box below would be compared with the wrong expectations.
        ASSERT_EQ(int(Game().GetAddNewZebRequirement(Symbol(kHouseBuilding))), c.m_Code);
        const auto dialog = Open();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(LooksDisabled(*dialog, "ADD_ZEB"), c.m_Disabled);
        Press(*dialog, "ADD_ZEB");
        EXPECT_EQ(BoxTitle(), c.m_Box);
        EXPECT_EQ(m_Scene.m_Calls, c.m_Scene);
        EXPECT_EQ(IsQueued(dialog), c.m_Code != 0) << "only a created Zeb closes the dialog";
    }
}

// A level the player lacks can be bought with lifestyle points; too few
// points lead to the store, and leaving it tries the add from the start.
TEST_F(HouseOptionsDialogTest, ALevelRequirementOffersTheZebForLifestylePointsAndTheStoreTriesAgain)
{
    NeedLevelFive();
    const int price = Game().GetBuildings().GetLifestylePointsRequiredToAddZeb();
    ASSERT_GT(price, 0);
    // One point short of the price, so the offer is made but cannot be paid.
    SetPoints(price - 1);
    const auto dialog = Open();
    ASSERT_TRUE(dialog);
    Press(*dialog, "ADD_ZEB");
    ASSERT_EQ(BoxTitle(), "STRING_ADDZEB_TITLE");
    EXPECT_TRUE(MessageBoxTestApplication::Click(*Boxes().front(), "BTN_BUY_LIFEPOINTS"));
    // No store page yet: being short of points first opens a second box, and that one leads to the
    // store. Both boxes have the same title, so the newer one is taken from the back of the queue.
    ASSERT_EQ(m_Application.m_Pages, (std::vector<std::string> {}));
    const auto boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(std::string(MessageBoxTestApplication::TextID(*boxes.back(), "TITLE").c_str()), "STRING_ADDZEB_TITLE");
    EXPECT_TRUE(MessageBoxTestApplication::Click(*boxes.back(), "BTN_BUY"));
    ASSERT_EQ(m_Application.m_Pages, (std::vector<std::string> { "Add Zeb For LP" }));
    // The application only records what should happen when the store closes; the test runs it
    // below in place of the player leaving the store.
    ASSERT_TRUE(m_Application.m_StoreClosed);
    EXPECT_TRUE(m_Scene.m_Calls.empty());

    // The player bought points in the store; the add starts again and
    // again meets the level, now with enough points.
    SetPoints(price);
    // The old boxes go and the dialog is marked as shown again before the store's callback runs,
    // since the add does nothing on a dialog that is not shown.
    m_Director->CloseNotificationOfType(NOTIFICATION_MESSAGE_BOX);
    dialog->NotificationDisplaying();
    m_Application.m_StoreClosed();
    ASSERT_EQ(BoxTitle(), "STRING_ADDZEB_TITLE");
    EXPECT_TRUE(MessageBoxTestApplication::Click(*Boxes().front(), "BTN_BUY_LIFEPOINTS"));
    // Zero Zebcoins and the full price in points. The scene receives the price; the fake one does
    // not deduct it.
    EXPECT_EQ(m_Scene.m_Calls, (std::vector<std::string> { "new Zeb 0 " + std::to_string(price) }));
    EXPECT_FALSE(IsQueued(dialog));
}

TEST_F(HouseOptionsDialogTest, AnOccupiedHouseLooksUndemolishableAndRefusesWithTheReason)
{
    // A Zeb whose home is the house itself is what forbids the demolition.
    AddZeb(Game(), "ZEB_LODGER", "OBJECT_ADULT", kHouse, MAZDescription::AgeAdult);
    m_Scene.m_Goals.m_Triggered.insert(Symbol("GOAL_ZEBCOUNT_3"));
    const auto dialog = Open();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(LooksDisabled(*dialog, "DEMOLISH"));
    Press(*dialog, "DEMOLISH");
    ASSERT_EQ(BoxTitle(), "STRING_RELOCATE_DEMOLISH_HASZEBS_TITLE");
    // Dismissing must change nothing: the lines below expect no reset, no telemetry and the dialog
    // still open.
    EXPECT_TRUE(MessageBoxTestApplication::Click(*Boxes().front(), "BTN_DISMISS"));
    EXPECT_EQ(m_House.m_Resets, 0);
    EXPECT_TRUE(m_Telemetry.empty());
    EXPECT_TRUE(IsQueued(dialog));
}

TEST_F(HouseOptionsDialogTest, DemolishingFromTheConfirmationResetsTheHouseRefundsNothingAndLogsTheLevel)
{
    Game().SetMetascoreLevel(7);
    const int money = m_Save->GetMoney();
    const int points = m_Save->GetLifestylePoints();
    const auto dialog = Open();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(LooksDisabled(*dialog, "DEMOLISH"));
    Press(*dialog, "DEMOLISH");
    ASSERT_EQ(BoxTitle(), "STRING_DEMOLISH_HOUSE_TITLE");
    EXPECT_EQ(m_House.m_Resets, 0) << "only the confirmation demolishes";
    EXPECT_TRUE(MessageBoxTestApplication::Click(*Boxes().front(), "BTN_YES"));
    EXPECT_EQ(m_House.m_Resets, 1);
    // Both currencies are compared, as a refund could come in either.
    EXPECT_EQ(m_Save->GetMoney(), money);
    EXPECT_EQ(m_Save->GetLifestylePoints(), points);
    ASSERT_EQ(m_Telemetry.size(), 1u);
    // The text is the metascore level padded to three digits, so level 7 gives "007".
    EXPECT_EQ(m_Telemetry.front(), (zorb::TelemetryEvent { 1785, 21, L"007", 0, L"" }));
    EXPECT_FALSE(IsQueued(dialog));
}

// A box over a dialog that has gone does nothing with it.
TEST_F(HouseOptionsDialogTest, AConfirmationOutlivingTheDialogDemolishesNothing)
{
    const auto dialog = Open();
    ASSERT_TRUE(dialog);
    Press(*dialog, "DEMOLISH");
    ASSERT_EQ(BoxTitle(), "STRING_DEMOLISH_HOUSE_TITLE");
    // The test holds the box itself, so that it can still be clicked whatever happens to the
    // queue.
    const auto box = Boxes().front();
    dialog->CloseNotification();
    m_Director->RemoveNotificationsOfType(NOTIFICATION_HOUSE);
    ASSERT_FALSE(IsQueued(dialog));
    // The click is still accepted by the box. The local `dialog` keeps the object alive here, so
    // what prevents the demolition is not merely that the object was destroyed.
    EXPECT_TRUE(MessageBoxTestApplication::Click(*box, "BTN_YES"));
    EXPECT_EQ(m_House.m_Resets, 0);
}

TEST_F(HouseOptionsDialogTest, PressesWhileNotShownAreIgnoredAndViewGoesToTheLot)
{
    const auto dialog = Open();
    ASSERT_TRUE(dialog);
    // In this state the dialog is still coming in. The presses reach the items, yet neither a box
    // nor a scene call may result.
    dialog->SetTransitionState(NotificationWidget::TRANSITION_STATE_IN);
    for (const char* id : { "ADD_ZEB", "VIEW", "DEMOLISH" })
        Press(*dialog, id);
    EXPECT_EQ(BoxTitle(), "0 boxes");
    EXPECT_TRUE(m_Scene.m_Calls.empty());
    dialog->SetTransitionState(NotificationWidget::TRANSITION_STATE_SHOWN);
    Press(*dialog, "VIEW");
    EXPECT_EQ(m_Scene.m_Calls, (std::vector<std::string> { "go to the lot" }));
    EXPECT_FALSE(IsQueued(dialog));
}

TEST_F(HouseOptionsDialogTest, CloseOnARelocationRowReturnsToANewMainRowAndOnTheMainRowCloses)
{
    const auto dialog = Open();
    ASSERT_TRUE(dialog);
    // Holding the first list keeps it alive, so no later list can get its address and the
    // comparisons below really show that a new list was made.
    const std::shared_ptr<UIList> first = dialog->GetList();
    Press(*dialog, "RELOCATE ZEB");
    EXPECT_TRUE(dialog->IsInSubList());
    EXPECT_NE(dialog->GetList(), first);
    PressClose(*dialog);
    EXPECT_FALSE(dialog->IsInSubList());
    EXPECT_NE(dialog->GetList(), first);
    EXPECT_EQ(ItemIds(*dialog), (std::vector<std::string> { "ADD_ZEB", "RELOCATE ZEB", "VIEW", "DEMOLISH" }));
    const auto close = dialog->GetCastNodeNoCreate<UIButton>(CString("BTN_CLOSE"));
    ASSERT_TRUE(close);
    int clicks = 0;
    // The main row has been set up twice by now. If the second setup had bound the close button on
    // top of the first, more than two click handlers would be counted.
    for (const auto& handler : close->GetHandlers())
        clicks += handler.m_Event == UIButton::ButtonEventClick ? 1 : 0;
    EXPECT_EQ(clicks, 2) << "the close and its sound, bound once";
    EXPECT_TRUE(IsQueued(dialog));
    PressClose(*dialog);
    EXPECT_FALSE(IsQueued(dialog));
    EXPECT_TRUE(m_Scene.m_Calls.empty());
    // Called by hand to see its effect apart from the closing. Until here the scene had no calls,
    // so the one entry comes from the removal.
    dialog->OnNotificationRemoved();
    EXPECT_EQ(m_Scene.m_Calls, (std::vector<std::string> { "stop following" }));
}

// Leaving the store after a price the player could not pay brings a fresh
// dialog of the same house.
TEST_F(HouseOptionsDialogTest, TheMoneyCheckStoreQueuesANewDialogForTheSameHouse)
{
    // Down to zero, so that even the price of 10 below is too much while a free one still passes.
    m_Save->AdjustMoneyNoTelemetry(-m_Save->GetMoney());
    const auto dialog = Open();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->CheckMoney(CurrencyValue::Free, "Relocate"));
    EXPECT_FALSE(dialog->CheckMoney(CurrencyValue { 10, 0, 0 }, "Relocate"));
    ASSERT_EQ(BoxTitle(), "STRING_NOT_ENOUGH_ZEBCOINS_TITLE");
    EXPECT_TRUE(MessageBoxTestApplication::Click(*Boxes().front(), "BTN_BUY"));
    ASSERT_EQ(m_Application.m_Pages, (std::vector<std::string> { "Relocate" }));
    ASSERT_TRUE(m_Application.m_StoreClosed);
    dialog->CloseNotification();
    // The dialog is closed and removed before the store's callback runs, so the callback has
    // nothing to return to and must ask for a new dialog of the same map object.
    m_Director->RemoveAllNotifications();
    m_Application.m_StoreClosed();
    const auto again =
        std::dynamic_pointer_cast<HouseOptionsDialog>(m_Director->GetNotificationOfType(NOTIFICATION_HOUSE));
    ASSERT_TRUE(again);
    // `dialog` still holds the old object, so a different pointer is proof of a new one.
    EXPECT_NE(again, dialog);
    EXPECT_EQ(again->GetMapObject(), &m_House);
}

// The town's households as the relocation offers them: a pet of a kind the
// house already has stays out, households without two humans or without an
// adult are not offered, members come adults first.
TEST_F(HouseOptionsDialogTest, HouseholdsAreFormedByHomeFilteredAndOrderedAdultsFirst)
{
    // HOUSE_A has an adult, a toddler, a cat, a dog and a dead adult; HOUSE_B one adult with a
    // cat; HOUSE_C a tween and a toddler. B fails for having one human, C for having no adult, and
    // the target's own dog keeps A's dog out. What remains is A with adult, toddler and cat, which
    // sort as 0, 2 and 4.
    OtherHouse("HOUSE_A", "Ash");
    OtherHouse("HOUSE_B", "Birch");
    OtherHouse("HOUSE_C", "Cedar");
    Resident("TARGET_DOG", "OBJECT_TEST_DOG", kHouse);
    // The toddler comes before the adult in the save, so the adult can be first in the result only
    // through the sorting.
    Resident("A_TODDLER", "OBJECT_TODDLER", "HOUSE_A");
    Resident("A_DOG", "OBJECT_TEST_DOG", "HOUSE_A");
    Resident("B_ADULT", "OBJECT_ADULT", "HOUSE_B");
    Resident("B_CAT", "OBJECT_TEST_CAT", "HOUSE_B");
    Resident("A_CAT", "OBJECT_TEST_CAT", "HOUSE_A");
    Resident("C_TWEEN", "OBJECT_TWEEN", "HOUSE_C");
    Resident("C_TODDLER", "OBJECT_TODDLER", "HOUSE_C");
    Resident("A_ADULT", "OBJECT_ADULT", "HOUSE_A");
    Resident("A_GONE", "OBJECT_ADULT", "HOUSE_A");
    // Dead but still at home in HOUSE_A and still with a person in the scene, so that it is the
    // death that leaves the Zeb out.
    Game().GetZebRecord(Symbol("A_GONE"))->SetDead(true);

    const auto dialog = Open();
    ASSERT_TRUE(dialog);
    const std::vector<ZebGroup> groups = dialog->GetPotentiallyRelocatableZebGroups();
    ASSERT_EQ(GroupTexts(groups).size(), 1u);
    EXPECT_EQ(IdTexts(groups.front()), (std::vector<std::string> { "A_ADULT", "A_TODDLER", "A_CAT" }))
        << "the adult, the toddler, then the cat";
    EXPECT_EQ(ItemIds(*dialog),
              (std::vector<std::string> { "ADD_ZEB", "RELOCATE ZEB", "RELOCATE ZEB GROUP", "VIEW", "DEMOLISH" }));

    // The sort indices directly. A pet and an id without a person share index 4, so both go last.
    const CompareZebsByAge byAge(&m_Scene);
    for (const auto& [id, index] : std::vector<std::pair<const char*, int>> {
             { "A_ADULT", 0 }, { "C_TWEEN", 1 }, { "A_TODDLER", 2 }, { "A_CAT", 4 }, { "NOBODY", 4 } })
        EXPECT_EQ(byAge.GetAgeSortIndex(Symbol(id)), index) << id;
}

// Each rule that keeps one Zeb home, first rule first: the disabled look,
// and a press tells the rule's message and moves nobody.
struct RelocationRule {
    // Also becomes part of the test's name through RuleName, so no two rules of one suite may
    // differ in punctuation alone.
    const char* m_Name;
    std::function<void(HouseOptionsDialogTest&)> m_Arrange;
    const char* m_Title;
    // A string id or the finished text, whichever the case gives; Shown tells them apart.
    const char* m_Text;
};

class OneZebRuleTest : public HouseOptionsDialogTest, public testing::WithParamInterface<RelocationRule> {};

TEST_P(OneZebRuleTest, LooksDisabledAndAPressTellsItsReasonAndMovesNobody)
{
    OtherHouse("HOUSE_A", "Ash");
    Resident("MOVER", "OBJECT_ADULT", "HOUSE_A");
    // With the surname of HOUSE_A this makes "Mo Ash", the name the messages with {0} show.
    Game().GetZebRecord(Symbol("MOVER"))->SetFirstName(StringFromCString("Mo"));
    GetParam().m_Arrange(*this);
    const int money = m_Save->GetMoney();
    const auto dialog = Open();
    ASSERT_TRUE(dialog);
    Press(*dialog, "RELOCATE ZEB");
    // Adults in the order of the save. In the case with a child, MOVER_CHILD is a tween and gets
    // no item.
    EXPECT_EQ(ItemIds(*dialog), (std::vector<std::string> { "ZEB_ONE", "MOVER" }));
    EXPECT_TRUE(LooksDisabled(*dialog, "MOVER"));
    Press(*dialog, "MOVER");
    EXPECT_EQ(BoxTitle(), GetParam().m_Title);
    EXPECT_EQ(BoxText(), Shown(GetParam().m_Text));
    EXPECT_EQ(HomeOf("MOVER"), Symbol("HOUSE_A"));
    EXPECT_EQ(m_Save->GetMoney(), money);
    EXPECT_TRUE(m_Scene.m_Calls.empty());
}

// A parameter's test name may hold letters, digits and underscores, so anything else becomes an
// underscore: "married, also babysitting" gives "married__also_babysitting". The cast is needed
// because isalnum is undefined for negative values.
std::string RuleName(const testing::TestParamInfo<RelocationRule>& info)
{
    std::string name;
    for (const char* c = info.param.m_Name; *c != '\0'; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    HouseOptionsDialog, OneZebRuleTest,
    testing::Values(
        RelocationRule { "married, also babysitting",
                         [](HouseOptionsDialogTest& t) {
                             // Married and babysitting at once. The message about the marriage
                             // shows that this rule is asked first.
                             t.Game().GetZebRecord(Symbol("MOVER"))->ChangeRelationshipState(
                                 Symbol("ZEB_ONE"), Symbol("RELATIONSHIP_SPOUSE"));
                             t.m_Scene.m_People[Symbol("MOVER")]->m_Babysitting = true;
                         },
                         "STRING_RELOCATE_ZEB_TITLE", "STRING_RELOCATE_MARRIED_TEXT" },
        RelocationRule { "babysitting, also a baby in a cot",
                         [](HouseOptionsDialogTest& t) {
                             // Two duties at once again: the babysitting message has to win over
                             // the one for the baby in the cot.
                             t.m_Scene.m_People[Symbol("MOVER")]->m_Babysitting = true;
                             t.m_Scene.m_People[Symbol("MOVER")]->m_CotDuty = true;
                         },
                         "STRING_BABYSITTER", "STRING_BABYSITTER_MSG" },
        RelocationRule { "a baby in a cot",
                         [](HouseOptionsDialogTest& t) { t.m_Scene.m_People[Symbol("MOVER")]->m_CotDuty = true; },
                         "STRING_BABYSITTER", "STRING_BABYBUILDING_MSG" },
        RelocationRule { "busy", [](HouseOptionsDialogTest& t) { t.Busy("MOVER"); }, "STRING_RELOCATE_ZEB_TITLE",
                         "Mo Ash is busy" },
        RelocationRule { "the only adult with a child",
                         [](HouseOptionsDialogTest& t) { t.Resident("MOVER_CHILD", "OBJECT_TWEEN", "HOUSE_A"); },
                         "STRING_RELOCATE_ZEB_TITLE", "Mo Ash minds the children" }),
    RuleName);

// A move: the price once, the Zeb's home and place the house, the house the
// surname of the Zeb's old house, the town map's counts, the house's lot.
TEST_F(HouseOptionsDialogTest, MovingOneZebPaysOnceRenamesTheHouseAndGoesThere)
{
    OtherHouse("HOUSE_A", "Ash");
    Resident("MOVER", "OBJECT_ADULT", "HOUSE_A");
    // Lives in the target house already, to show that the move renames the people there and not
    // just the newcomer.
    Resident("STAYER", "OBJECT_ADULT", kHouse);
    const int money = m_Save->GetMoney();
    const auto dialog = Open();
    ASSERT_TRUE(dialog);
    Press(*dialog, "RELOCATE ZEB");
    EXPECT_FALSE(LooksDisabled(*dialog, "MOVER"));
    EXPECT_EQ(ItemText(*dialog, "MOVER", "COST_ZEBCOINS"), "40");
    // The row asks for one portrait per item in the order of the save, and STAYER was added last.
    EXPECT_EQ(m_Portraits.m_Asked.back(), "STAYER PORTRAIT_NORMAL");
    Press(*dialog, "MOVER");
    EXPECT_EQ(m_Save->GetMoney(), money - 40);
    const std::shared_ptr<ZebRecord> mover = Game().GetZebRecord(Symbol("MOVER"));
    EXPECT_EQ(mover->GetHome(), Symbol(kHouse));
    EXPECT_EQ(mover->GetMapLocation(), Symbol(kHouse));
    EXPECT_EQ(Narrow(Game().GetHouseRecord(Symbol(kHouse))->GetSurname()), "Ash");
    // The house takes the surname of the mover's old house, and the last name of a Zeb living
    // there changes with it.
    EXPECT_EQ(Narrow(Game().GetZebRecord(Symbol("STAYER"))->GetLastName()), "Ash");
    EXPECT_FALSE(IsQueued(dialog));
    EXPECT_EQ(m_Scene.m_Calls, (std::vector<std::string> { "fade 2 97 " + std::string(kHouse) }));
}

// An adult of the house itself is listed too: the move costs its price and
// leaves it where it lives.
TEST_F(HouseOptionsDialogTest, AnAdultOfTheHouseItselfPaysAndStays)
{
    Resident("STAYER", "OBJECT_ADULT", kHouse);
    Game().GetBuildings().CacheBuildingUnlocks();
    Game().GetHouseRecord(Symbol(kHouse))->SetSurname(StringFromCString("Elm"));
    const int money = m_Save->GetMoney();
    const auto dialog = Open();
    ASSERT_TRUE(dialog);
    Press(*dialog, "RELOCATE ZEB");
    EXPECT_EQ(ItemIds(*dialog), (std::vector<std::string> { "ZEB_ONE", "STAYER" }));
    Press(*dialog, "STAYER");
    EXPECT_EQ(m_Save->GetMoney(), money - 40);
    EXPECT_EQ(HomeOf("STAYER"), Symbol(kHouse));
    // The house is both source and target, so the surname it passes on is its own.
    EXPECT_EQ(Narrow(Game().GetHouseRecord(Symbol(kHouse))->GetSurname()), "Elm");
    EXPECT_EQ(m_Scene.m_Calls, (std::vector<std::string> { "fade 2 97 " + std::string(kHouse) }));
}

// Short of Zebcoins the items look as usual; a press offers the store and
// moves nobody.
TEST_F(HouseOptionsDialogTest, APlayerShortOfZebcoinsSeesTheStoreAndMovesNobody)
{
    OtherHouse("HOUSE_A", "Ash");
    Resident("MOVER", "OBJECT_ADULT", "HOUSE_A");
    Resident("MOVER_TWO", "OBJECT_ADULT", "HOUSE_A");
    // Ten Zebcoins are less than either price, 40 for one Zeb and 70 for a household.
    m_Save->AdjustMoneyNoTelemetry(10 - m_Save->GetMoney());
    for (const bool household : { false, true }) {
        SCOPED_TRACE(household ? "household" : "one Zeb");
        m_Director->RemoveAllNotifications();
        const auto dialog = Open();
        ASSERT_TRUE(dialog);
        Press(*dialog, household ? "RELOCATE ZEB GROUP" : "RELOCATE ZEB");
        // Two adults lead the household in either order.
        const std::string mover = household ? ItemIds(*dialog).front() : "MOVER";
        // The look comes from the check that is not interactive, and that one leaves out the
        // price. The money is asked about at the press.
        EXPECT_FALSE(LooksDisabled(*dialog, mover.c_str()));
        Press(*dialog, mover.c_str());
        EXPECT_EQ(BoxTitle(), "STRING_NOT_ENOUGH_ZEBCOINS_TITLE");
        EXPECT_EQ(HomeOf("MOVER"), Symbol("HOUSE_A"));
        EXPECT_EQ(m_Save->GetMoney(), 10);
    }
}

// A house the save does not hold cannot take anybody: nothing is paid.
TEST_F(HouseOptionsDialogTest, AMoveIntoAHouseTheSaveDoesNotHoldIsNeitherPaidNorMade)
{
    OtherHouse("HOUSE_A", "Ash");
    Resident("MOVER", "OBJECT_ADULT", "HOUSE_A");
    Resident("MOVER_TWO", "OBJECT_ADULT", "HOUSE_A");
    TownHouse ruin(Symbol("OBJECT_TEST_RUIN"));
    const int money = m_Save->GetMoney();
    for (const bool household : { false, true }) {
        SCOPED_TRACE(household ? "household" : "one Zeb");
        m_Director->RemoveAllNotifications();
        // Not through Open, which always uses m_House. The ruin has a valid type but no house
        // record, so the dialog's house id stays empty.
        m_Director->AddHouseOptionsDialog(&ruin);
        const auto dialog =
            std::dynamic_pointer_cast<HouseOptionsDialog>(m_Director->GetNotificationOfType(NOTIFICATION_HOUSE));
        ASSERT_TRUE(dialog);
        dialog->NotificationDisplaying();
        EXPECT_EQ(dialog->GetHouseId(), Symbol());
        Press(*dialog, household ? "RELOCATE ZEB GROUP" : "RELOCATE ZEB");
        // The vector ItemIds returns lives until the end of this statement, so the pointer to its
        // first id is valid throughout the press.
        Press(*dialog, household ? ItemIds(*dialog).front().c_str() : "MOVER");
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(m_Save->GetMoney(), money);
        EXPECT_EQ(HomeOf("MOVER"), Symbol("HOUSE_A"));
        EXPECT_TRUE(m_Scene.m_Calls.empty());
    }
}

// The rules that keep a household home, in order, each with its message;
// a busy member names the household's first.
class HouseholdRuleTest : public HouseOptionsDialogTest, public testing::WithParamInterface<RelocationRule> {};

TEST_P(HouseholdRuleTest, LooksDisabledAndAPressTellsItsReasonAndMovesNobody)
{
    OtherHouse("HOUSE_A", "Ash");
    OtherHouse("HOUSE_B", "Birch");
    Resident("PARENT", "OBJECT_ADULT", "HOUSE_A");
    Resident("TEEN", "OBJECT_TWEEN", "HOUSE_A");
    // The target has no room, so the infant would be refused in the end anyway. In the cases of
    // the busy member and of the baby being made this household stays whole, and their messages
    // show that those rules come before the one about the room.
    Resident("BABY", "OBJECT_INFANT", "HOUSE_A");
    Game().GetZebRecord(Symbol("PARENT"))->SetFirstName(StringFromCString("Pa"));
    GetParam().m_Arrange(*this);
    const int money = m_Save->GetMoney();
    const auto dialog = Open();
    ASSERT_TRUE(dialog);
    Press(*dialog, "RELOCATE ZEB GROUP");
    // PARENT is the only adult and therefore first, which makes it both the id of the item and the
    // name in the messages. With TEEN busy the box still says "Pa Ash is busy".
    ASSERT_EQ(ItemIds(*dialog), (std::vector<std::string> { "PARENT" }));
    EXPECT_TRUE(LooksDisabled(*dialog, "PARENT"));
    Press(*dialog, "PARENT");
    EXPECT_EQ(BoxTitle(), GetParam().m_Title);
    EXPECT_EQ(BoxText(), Shown(GetParam().m_Text));
    EXPECT_EQ(HomeOf("TEEN"), Symbol("HOUSE_A"));
    EXPECT_EQ(m_Save->GetMoney(), money);
    EXPECT_TRUE(m_Scene.m_Calls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    HouseOptionsDialog, HouseholdRuleTest,
    testing::Values(
        RelocationRule { "a member busy", [](HouseOptionsDialogTest& t) { t.Busy("TEEN"); },
                         "STRING_RELOCATE_HOUSEHOLD_TITLE", "Pa Ash is busy" },
        RelocationRule { "a baby being made there",
                         [](HouseOptionsDialogTest& t) {
                             t.Game().GetBuildings().SetBabyConstructionHouse(Symbol("HOUSE_A"));
                         },
                         "STRING_BABYSITTER", "STRING_BABYBUILDING_MSG" },
        // The infant of another house stays behind with nobody older.
        RelocationRule { "a baby left behind",
                         [](HouseOptionsDialogTest& t) {
                             // With BABY gone, PARENT and TEEN still make a household. It contains
                             // no infant, so the rule about the room cannot be what stops it.
                             t.Game().GetZebRecord(Symbol("BABY"))->SetHome(Symbol("HOUSE_B"));
                         },
                         "STRING_BABYSITTER", "STRING_BABYSITTER_MSG" },
        RelocationRule { "an infant and no room", [](HouseOptionsDialogTest&) {}, "STRING_RELOCATE_HOUSEHOLD_TITLE",
                         "STRING_DIALOG_NO_ROOM_FOR_INFANT" }),
    RuleName);

// A household with an infant into a house with a room: one price, every
// member moved, the cot along to the tile at the origin.
TEST_F(HouseOptionsDialogTest, AHouseholdMovesWholeForOnePriceWithTheInfantsCot)
{
    const std::shared_ptr<HouseRecord> source = OtherHouse("HOUSE_A", "Ash");
    ASSERT_TRUE(source);
    // The chair is there to show that the move takes the cot alone and leaves other furniture
    // behind.
    source->AddObject(Symbol("OBJECT_TEST_CHAIR"), Tile(3, 4, 0), 1);
    source->AddObject(Symbol("OBJECT_TEST_COT"), Tile(5, 6, 0), 2);
    GiveTheTargetARoom();
    Resident("PARENT", "OBJECT_ADULT", "HOUSE_A");
    Resident("PARENT_TWO", "OBJECT_ADULT", "HOUSE_A");
    Resident("BABY", "OBJECT_INFANT", "HOUSE_A");
    Resident("PET", "OBJECT_TEST_CAT", "HOUSE_A");
    const int money = m_Save->GetMoney();
    const auto dialog = Open();
    ASSERT_TRUE(dialog);
    Press(*dialog, "RELOCATE ZEB GROUP");
    ASSERT_EQ(ItemIds(*dialog), (std::vector<std::string> { "PARENT" }));
    EXPECT_FALSE(LooksDisabled(*dialog, "PARENT"));
    EXPECT_EQ(ItemText(*dialog, "PARENT", "COST_ZEBCOINS"), "70");
    Press(*dialog, "PARENT");
    // Four members move for 70 once, not for four times the single price, which would be 160.
    EXPECT_EQ(m_Save->GetMoney(), money - 70);
    for (const char* id : { "PARENT", "PARENT_TWO", "BABY", "PET" }) {
        EXPECT_EQ(HomeOf(id), Symbol(kHouse)) << id;
        EXPECT_EQ(Game().GetZebRecord(Symbol(id))->GetMapLocation(), Symbol(kHouse)) << id;
    }
    const std::shared_ptr<HouseRecord> target = Game().GetHouseRecord(Symbol(kHouse));
    EXPECT_EQ(Narrow(target->GetSurname()), "Ash");
    // Asked by the abstract type, which finds any cot. The source must have lost it, or the move
    // would have made a second one.
    EXPECT_FALSE(source->GetFirstObjectRecord(Symbol("OBJECT_ABSTRACT_COT")).IsValid());
    EXPECT_TRUE(source->GetFirstObjectRecord(Symbol("OBJECT_TEST_CHAIR")).IsValid());
    const ObjectRecord cot = target->GetFirstObjectRecord(Symbol("OBJECT_ABSTRACT_COT"));
    ASSERT_TRUE(cot.IsValid());
    EXPECT_EQ(cot.GetType(), Symbol("OBJECT_TEST_COT"));
    // The cot does not keep its old tile (5, 6) but arrives at the origin with facing 0, and the
    // target is flagged to place its cots anew.
    EXPECT_EQ(cot.GetPosition(), Tile::Zero);
    EXPECT_EQ(cot.GetFacing(), 0);
    EXPECT_TRUE(target->ShouldRelocateCots());
    EXPECT_EQ(m_Scene.m_Calls, (std::vector<std::string> { "fade 2 97 " + std::string(kHouse) }));
}

// The household's item by its number of humans: its layout, its family
// name, up to four portraits of the oldest, the number.
struct HouseholdSize {
    int m_Humans;
    const char* m_Layout;
};

class HouseholdItemTest : public HouseOptionsDialogTest, public testing::WithParamInterface<HouseholdSize> {};

TEST_P(HouseholdItemTest, TakesTheLayoutOfItsSizeWithFourPortraitsAtMost)
{
    const HouseholdSize c = GetParam();
    OtherHouse("HOUSE_A", "Ash");
    // The children are added first and from the highest number down, and the adult last. HEAD can
    // be the item's id and the first portrait only because the household is sorted by age.
    for (int i = c.m_Humans - 1; i >= 1; --i)
        Resident(("KID_" + std::to_string(i)).c_str(), "OBJECT_TWEEN", "HOUSE_A");
    Resident("HEAD", "OBJECT_ADULT", "HOUSE_A");
    const auto dialog = Open();
    ASSERT_TRUE(dialog);
    Press(*dialog, "RELOCATE ZEB GROUP");
    const auto item = Item(*dialog, "HEAD");
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->GetNode(CString(c.m_Layout)));
    EXPECT_EQ(ItemText(*dialog, "HEAD", "TEXT_HOUSE_DESCRIPTION"), "The Ash family");
    EXPECT_EQ(ItemText(*dialog, "HEAD", "AMOUNT"), std::to_string(c.m_Humans));
    // For 6 humans this is 4, while the amount on the item still reads 6.
    const size_t shown = size_t(std::min(c.m_Humans, 4));
    // The main row asks for no portraits, so the count is that of the one household item.
    ASSERT_EQ(m_Portraits.m_Asked.size(), shown);
    EXPECT_EQ(m_Portraits.m_Asked.front(), "HEAD PORTRAIT_NORMAL");
    for (size_t t = 1; t <= 4; ++t) {
        const auto thumbnail =
            item->GetCastNodeNoCreate<Thumbnail>(CString(("THUMBNAIL_" + std::to_string(t)).c_str()));
        ASSERT_TRUE(thumbnail);
        // A thumbnail that got a portrait has the scaling flag, a spare one still has no flags.
        // With 2 humans the first two are set and the third and fourth stay at 0.
        EXPECT_EQ(thumbnail->GetFlags(), t <= shown ? uint32_t(Thumbnail::ScaleToFit) : 0u) << t;
    }
}

// Five and six humans both use the layout for four, which covers sizes beyond the largest layout.
INSTANTIATE_TEST_SUITE_P(HouseOptionsDialog, HouseholdItemTest,
                         testing::Values(HouseholdSize { 2, HouseOptionItem::kTwoZebsLayout },
                                         HouseholdSize { 3, HouseOptionItem::kThreeZebsLayout },
                                         HouseholdSize { 5, HouseOptionItem::kFourZebsLayout },
                                         HouseholdSize { 6, HouseOptionItem::kFourZebsLayout }),
                         [](const testing::TestParamInfo<HouseholdSize>& info) {
                             return std::to_string(info.param.m_Humans) + "Humans";
                         });

// A Zeb of the save whose person the scene lacks cannot be asked about: it
// stays out of the households and of the single Zebs' row.
TEST_F(HouseOptionsDialogTest, AZebWithoutItsPersonInTheSceneIsLeftOutOfEveryRow)
{
    OtherHouse("HOUSE_A", "Ash");
    Resident("HERE", "OBJECT_ADULT", "HOUSE_A");
    Resident("GONE", "OBJECT_ADULT", "HOUSE_A");
    // The record stays in the save and just the person goes. HOUSE_A still has two adults there,
    // but only HERE counts, and one human is too few for a household.
    m_Scene.m_People.erase(Symbol("GONE"));
    const auto dialog = Open();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->GetPotentiallyRelocatableZebGroups().empty());
    EXPECT_EQ(ItemIds(*dialog), (std::vector<std::string> { "ADD_ZEB", "RELOCATE ZEB", "VIEW", "DEMOLISH" }));
    Press(*dialog, "RELOCATE ZEB");
    EXPECT_EQ(ItemIds(*dialog), (std::vector<std::string> { "ZEB_ONE", "HERE" }));
    EXPECT_FALSE(dialog->CanRelocateZeb(Symbol("GONE"), true));
    // One member without a person is enough to refuse the whole group, even when the check is not
    // interactive.
    EXPECT_FALSE(dialog->CanRelocateZebGroup(ZebGroup { Symbol("HERE"), Symbol("GONE") }, false));
}

// The only adult with a child cannot move alone, but the whole household can.
TEST_F(HouseOptionsDialogTest, TheOnlyAdultWithAChildStaysAloneButMovesWithTheHousehold)
{
    OtherHouse("HOUSE_A", "Ash");
    Resident("PARENT", "OBJECT_ADULT", "HOUSE_A");
    Resident("CHILD", "OBJECT_TODDLER", "HOUSE_A");
    const auto dialog = Open();
    ASSERT_TRUE(dialog);
    // Alone the parent would leave the toddler without an adult. In the group the toddler comes
    // along, and as it is no infant the missing room in the target does not matter.
    EXPECT_FALSE(dialog->CanRelocateZeb(Symbol("PARENT"), false));
    const std::vector<ZebGroup> groups = dialog->GetPotentiallyRelocatableZebGroups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_TRUE(dialog->CanRelocateZebGroup(groups.front(), false));
    // The interactive check also asks for the price, which the player can pay here, so it agrees
    // with the quiet one and opens no box.
    EXPECT_TRUE(dialog->CanRelocateZebGroup(groups.front(), true));
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
} // namespace qf::app
