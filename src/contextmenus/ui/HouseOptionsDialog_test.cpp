// The house options dialog over a real save: its main row and what each
// option does, the add-Zeb requirement codes with their looks and boxes,
// demolishing allowed or refused with its telemetry, the store's way back
// and the return from a relocation row.
#include "contextmenus/ui/HouseOptionsDialog.h"

#include "MessageBoxTestSupport.h"
#include "TestAppEngine.h"
#include "TestStringTable.h"
#include "contextmenus/ui/HouseOptionItem.h"
#include "data/DataTableTestSupport.h"
#include "definitions/ActionTestSupport.h"
#include "definitions/BuildableLotData.h"
#include "definitions/StoredEnumTestSupport.h"
#include "game/ISceneGame.h"
#include "goals/IGoalKeeper.h"
#include "notifications/ui/NotificationDirector.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/SaveGameZebsTestSupport.h"
#include "toolkit/Scrollable.h"
#include "toolkit/TextBox.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIList.h"
#include "ui/dialogs/MessageBoxDialog.h"
#include "zorb/LogTelemetry.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qf::app {
namespace {

constexpr const char* kHouseBuilding = "OBJECT_TEST_TOWN_HOUSE";
constexpr const char* kHouse = "HOUSE_TEST_TOWN";

void RegisterHouseOptionsTestLayouts()
{
    scene2d_new::layouts::LayoutTestLayouts db;
    const auto shown = [&db](serialization::Object parent, const char* id, const serialization::Object& content) {
        db.AddEntity(parent, id, content).Set("visible", true);
    };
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
    const CString path = scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "house_options_layouts.sb");
    IFileSystem::FileInfo info;
    if (!VFS::GetVFS()->GetFileInfo(path, info))
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(),
                             CString(scene2d_new::layouts::LayoutTestFolder()), "/layouttest");
    scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(path, true);
}

constexpr std::initializer_list<const char*> kHouseKinds = { "Friends", "Level", "Zebcoins", "Zebs", "Lifepoints" };

// The house's town-map building: its type from the factory, and its resets.
class TownHouse final : public IMapObject {
public:
    Symbol GetID() const override { return Symbol(kHouseBuilding); }
    const IObjectType* GetObjectType() const override
    {
        const ObjectFactory* factory = ObjectFactory::GetInstance();
        return factory != nullptr ? factory->GetObjectType(Symbol(kHouseBuilding)) : nullptr;
    }
    void ResetBuilding() override { ++m_Resets; }
    int m_Resets = 0;
};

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
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    IGoalKeeper* GetGoalKeeper() override { return &m_Goals; }
    void GotoMapForObject(MapObject*) override { m_Calls.emplace_back("go to the lot"); }
    void CreateNewZeb(MapObject*, int zebcoins, int lifestylePoints) override
    {
        m_Calls.push_back("new Zeb " + std::to_string(zebcoins) + " " + std::to_string(lifestylePoints));
    }
    void SetCameraFollow(MapObject* object) override
    {
        if (object == nullptr)
            m_Calls.emplace_back("stop following");
    }
    HouseGoals m_Goals;
    std::vector<std::string> m_Calls;
};

class HouseApplication final : public MessageBoxTestApplication {
public:
    HouseApplication()
        : MessageBoxTestApplication({ { "UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton> },
                                      { "TextBox", &UILayoutFactory::CreateWidgetOfType<TextBox> },
                                      { "Thumbnail", &UILayoutFactory::CreateWidgetOfType<Thumbnail> },
                                      { "Scrollable", &UILayoutFactory::CreateWidgetOfType<Scrollable> } },
                                    false)
    {
    }
    void CreateMTXBuyLayer(const CString& storeName, std::function<void()> callback, const Symbol&) override
    {
        m_Pages.push_back(storeName.c_str());
        m_StoreClosed = std::move(callback);
    }
    std::vector<std::string> m_Pages;
    std::function<void()> m_StoreClosed;
};

class HouseOptionsDialogTest : public test::SaveGameZebsTest {
public:
    void SetUp() override
    {
        SaveGameZebsTest::SetUp();
        RegisterHouseOptionsTestLayouts();
        test::LoadTestStringTable({ { "STRING_HOUSE_OPTIONS_TITLE", "House" },
                                    { "STRING_ADD_NEW_ZEB", "Add a Zeb" },
                                    { "STRING_RELOCATE_ZEB_TITLE", "Move a Zeb in" },
                                    { "STRING_VIEW_HOUSE", "Visit" },
                                    { "STRING_DEMOLISH_HOUSE", "Demolish" },
                                    { "STRING_ZEBCAP_REMOVEPROMPT", "Level {0}" } },
                                  "house_options_strings.sb");

        test::ObjectsDatabaseBuilder types;
        types.AddType("OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_ADULT", "OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_ABSTRACT_TOWN_BUILDING");
        types.AddType(kHouseBuilding, "OBJECT_ABSTRACT_TOWN_BUILDING");
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/house_options_types.sb", types.Image()));
        ASSERT_TRUE(ObjectFactory::GetInstance()->GetObjectsDatabase().Reload("/tmp/house_options_types.sb"));

        // Two house rows: the first Zeb needs level 1, the second level 5.
        test::DataSetFolders::Get().Reset();
        serialization::Database lots;
        test::AddStoredEnum(lots, "RequirementType", kHouseKinds);
        serialization::Object root = lots.GetRoot();
        for (const int level : { 1, 5 }) {
            serialization::Object lot = test::ActionDatabaseBuilder::AddElement(root, "zebs");
            lot.Set("buildingid", Symbol(kHouseBuilding));
            serialization::Object stored = test::ActionDatabaseBuilder::AddElement(lot, "requirements");
            stored.Set<int32_t>("req_type", 1);
            stored.Set<int32_t>("count", level);
        }
        root.Set<int32_t>("zeb_move_cost", 40);
        test::WriteShippedTable("house_options_lots", lots);
        m_Lots.ApplyDatabaseUpdate(CString("/published/data/house_options_lots.sb"));
        ASSERT_TRUE(m_Lots.IsLoaded());
        m_PreviousLots = BuildableLotData::m_Instance;
        BuildableLotData::m_Instance = &m_Lots;

        SaveGame& game = Game();
        RemoveAllZebs(game);
        AddHouse(game, kHouse, kHouseBuilding, kUnlocked);
        serialization::Array houses = game.GetRoot().GetArray("houses");
        game.ModifyOrCreateHouseRecord(Symbol(kHouse), houses.GetObject(houses.Size() - 1));
        AddZeb(game, "ZEB_ONE", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", MAZDescription::AgeAdult);
        m_Save = std::shared_ptr<SaveGame>(std::shared_ptr<SaveGame>(), &game);
        m_Engine.SetSaveGame(m_Save);
        m_Engine.SetSceneGame(&m_Scene);

        m_Director = m_Application.SetNotificationDirector(std::make_shared<NotificationDirector>());
        InstallHouseOptionsDialogBuilder();
        zorb::InstallTelemetrySink([this](const zorb::TelemetryEvent& event) { m_Telemetry.push_back(event); });
    }
    void TearDown() override
    {
        zorb::InstallTelemetrySink(nullptr);
        NotificationDirector::InstallHouseOptionsDialogBuilder({});
        m_Director->RemoveAllNotifications();
        m_Engine.SetSceneGame(nullptr);
        m_Engine.SetSaveGame(nullptr);
        BuildableLotData::m_Instance = m_PreviousLots;
        SaveGameZebsTest::TearDown();
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(),
                             CString(scene2d_new::layouts::LayoutTestFolder()), "/layouttest");
    }

    std::shared_ptr<HouseOptionsDialog> Open()
    {
        m_Director->AddHouseOptionsDialog(&m_House);
        const auto dialog =
            std::dynamic_pointer_cast<HouseOptionsDialog>(m_Director->GetNotificationOfType(NOTIFICATION_HOUSE));
        if (dialog)
            dialog->NotificationDisplaying();
        return dialog;
    }
    static std::vector<std::string> ItemIds(const HouseOptionsDialog& dialog)
    {
        std::vector<std::string> ids;
        for (const auto& child : dialog.GetList()->GetChildren())
            if (const auto item = std::dynamic_pointer_cast<HouseOptionItem>(child))
                ids.emplace_back(Symbol(item->GetIdentifier()).c_str());
        return ids;
    }
    static std::shared_ptr<HouseOptionItem> Item(const HouseOptionsDialog& dialog, const char* id)
    {
        return std::dynamic_pointer_cast<HouseOptionItem>(dialog.GetList()->FindListItem(Symbol(id)));
    }
    static bool LooksDisabled(const HouseOptionsDialog& dialog, const char* id)
    {
        const auto item = Item(dialog, id);
        return item && item->GetIdleAnimation() == Symbol("DISABLED");
    }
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
    std::vector<std::shared_ptr<MessageBoxDialog>> Boxes() const
    {
        std::vector<std::shared_ptr<MessageBoxDialog>> boxes;
        for (const auto& queued : m_Director->GetQueuedNotifications())
            if (const auto box = std::dynamic_pointer_cast<MessageBoxDialog>(queued))
                boxes.push_back(box);
        return boxes;
    }
    std::string BoxTitle() const
    {
        const auto boxes = Boxes();
        return boxes.size() == 1 ? std::string(MessageBoxTestApplication::TextID(*boxes.front(), "TITLE").c_str())
                                 : std::to_string(boxes.size()) + " boxes";
    }
    bool IsQueued(const std::shared_ptr<HouseOptionsDialog>& dialog) const
    {
        for (const auto& queued : m_Director->GetQueuedNotifications())
            if (queued == dialog)
                return true;
        return m_Director->GetDisplayedNotification() == dialog;
    }
    static std::string Narrow(const String& text)
    {
        const std::wstring wide(text.c_str());
        return std::string(wide.begin(), wide.end());
    }
    static std::string ItemText(const HouseOptionsDialog& dialog, const char* id, const char* node)
    {
        const auto item = Item(dialog, id);
        const auto text = item ? item->GetCastNodeNoCreate<scene2d_new::Text>(CString(node)) : nullptr;
        return text ? Narrow(text->GetText()) : std::string("(none)");
    }
    static bool ItemNodeVisible(const HouseOptionsDialog& dialog, const char* id, const char* node)
    {
        const auto item = Item(dialog, id);
        const auto found = item ? item->GetNode(CString(node)) : nullptr;
        return found && found->GetVisible();
    }
    void SetPoints(int points) { m_Save->AdjustLifestylePointsNoTelemetry(points - m_Save->GetLifestylePoints()); }
    // A second Zeb in town with the third-Zeb goal reached: the next Zeb
    // needs level 5.
    void NeedLevelFive()
    {
        AddZeb(Game(), "ZEB_TWO", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", MAZDescription::AgeAdult);
        m_Scene.m_Goals.m_Triggered.insert(Symbol("GOAL_ZEBCOUNT_3"));
        Game().SetMetascoreLevel(1);
    }

    HouseApplication m_Application;
    TestAppEngine m_Engine;
    HouseScene m_Scene;
    std::shared_ptr<NotificationDirector> m_Director;
    BuildableLotData m_Lots;
    BuildableLotData* m_PreviousLots = nullptr;
    std::shared_ptr<SaveGame> m_Save;
    TownHouse m_House;
    std::vector<zorb::TelemetryEvent> m_Telemetry;
};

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
    EXPECT_EQ(ItemText(*dialog, "RELOCATE ZEB", "COST_ZEBCOINS"), "40");
}

TEST_F(HouseOptionsDialogTest, EachAddZebCodeHasItsLookAndItsAnswer)
{
    struct Case {
        const char* m_Name;
        std::function<void(HouseOptionsDialogTest&)> m_Arrange;
        int m_Code;
        bool m_Disabled;
        const char* m_Box;
        std::vector<std::string> m_Scene;
    };
    const Case cases[] = {
        { "a Zeb may be added", [](HouseOptionsDialogTest&) {}, 0, false, "0 boxes", { "new Zeb 0 0" } },
        { "the next Zeb needs level 5", [](HouseOptionsDialogTest& t) { t.NeedLevelFive(); }, 5, false,
          "STRING_ADDZEB_TITLE", {} },
        { "two Zebs before the third-Zeb goal",
          [](HouseOptionsDialogTest& t) {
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
        RemoveAllZebs(Game());
        AddZeb(Game(), "ZEB_ONE", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", MAZDescription::AgeAdult);
        m_Scene.m_Goals.m_Triggered.clear();
        Game().GetBuildings().SetBabyConstructionHouse(Symbol());
        m_Director->RemoveAllNotifications();
        m_Scene.m_Calls.clear();
        c.m_Arrange(*this);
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
    SetPoints(price - 1);
    const auto dialog = Open();
    ASSERT_TRUE(dialog);
    Press(*dialog, "ADD_ZEB");
    ASSERT_EQ(BoxTitle(), "STRING_ADDZEB_TITLE");
    EXPECT_TRUE(MessageBoxTestApplication::Click(*Boxes().front(), "BTN_BUY_LIFEPOINTS"));
    ASSERT_EQ(m_Application.m_Pages, (std::vector<std::string> {}));
    const auto boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(std::string(MessageBoxTestApplication::TextID(*boxes.back(), "TITLE").c_str()), "STRING_ADDZEB_TITLE");
    EXPECT_TRUE(MessageBoxTestApplication::Click(*boxes.back(), "BTN_BUY"));
    ASSERT_EQ(m_Application.m_Pages, (std::vector<std::string> { "Add Zeb For LP" }));
    ASSERT_TRUE(m_Application.m_StoreClosed);
    EXPECT_TRUE(m_Scene.m_Calls.empty());

    // The player bought points in the store; the add starts again and
    // again meets the level, now with enough points.
    SetPoints(price);
    m_Director->CloseNotificationOfType(NOTIFICATION_MESSAGE_BOX);
    dialog->NotificationDisplaying();
    m_Application.m_StoreClosed();
    ASSERT_EQ(BoxTitle(), "STRING_ADDZEB_TITLE");
    EXPECT_TRUE(MessageBoxTestApplication::Click(*Boxes().front(), "BTN_BUY_LIFEPOINTS"));
    EXPECT_EQ(m_Scene.m_Calls, (std::vector<std::string> { "new Zeb 0 " + std::to_string(price) }));
    EXPECT_FALSE(IsQueued(dialog));
}

TEST_F(HouseOptionsDialogTest, AnOccupiedHouseLooksUndemolishableAndRefusesWithTheReason)
{
    AddZeb(Game(), "ZEB_LODGER", "OBJECT_ADULT", kHouse, MAZDescription::AgeAdult);
    m_Scene.m_Goals.m_Triggered.insert(Symbol("GOAL_ZEBCOUNT_3"));
    const auto dialog = Open();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(LooksDisabled(*dialog, "DEMOLISH"));
    Press(*dialog, "DEMOLISH");
    ASSERT_EQ(BoxTitle(), "STRING_RELOCATE_DEMOLISH_HASZEBS_TITLE");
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
    EXPECT_EQ(m_Save->GetMoney(), money);
    EXPECT_EQ(m_Save->GetLifestylePoints(), points);
    ASSERT_EQ(m_Telemetry.size(), 1u);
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
    const auto box = Boxes().front();
    dialog->CloseNotification();
    m_Director->RemoveNotificationsOfType(NOTIFICATION_HOUSE);
    ASSERT_FALSE(IsQueued(dialog));
    EXPECT_TRUE(MessageBoxTestApplication::Click(*box, "BTN_YES"));
    EXPECT_EQ(m_House.m_Resets, 0);
}

TEST_F(HouseOptionsDialogTest, PressesWhileNotShownAreIgnoredAndViewGoesToTheLot)
{
    const auto dialog = Open();
    ASSERT_TRUE(dialog);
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
    for (const auto& handler : close->GetHandlers())
        clicks += handler.m_Event == UIButton::ButtonEventClick ? 1 : 0;
    EXPECT_EQ(clicks, 2) << "the close and its sound, bound once";
    EXPECT_TRUE(IsQueued(dialog));
    PressClose(*dialog);
    EXPECT_FALSE(IsQueued(dialog));
    EXPECT_TRUE(m_Scene.m_Calls.empty());
    dialog->OnNotificationRemoved();
    EXPECT_EQ(m_Scene.m_Calls, (std::vector<std::string> { "stop following" }));
}

// Leaving the store after a price the player could not pay brings a fresh
// dialog of the same house.
TEST_F(HouseOptionsDialogTest, TheMoneyCheckStoreQueuesANewDialogForTheSameHouse)
{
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
    m_Director->RemoveAllNotifications();
    m_Application.m_StoreClosed();
    const auto again =
        std::dynamic_pointer_cast<HouseOptionsDialog>(m_Director->GetNotificationOfType(NOTIFICATION_HOUSE));
    ASSERT_TRUE(again);
    EXPECT_NE(again, dialog);
    EXPECT_EQ(again->GetMapObject(), &m_House);
}

} // namespace
} // namespace qf::app
