// The town progress dialog: its kind, the progress and time texts against
// the lot's build time (clamped both ways), the finish-now price by the
// whole hours left and what a press does with the player's lifestyle
// points, the title, the close button a tutorial holds, closing once the
// construction is over, the store detour finding the dialog again, and the
// director's entry point.
#include "contextmenus/ui/TownProgressDialog.h"

#include "MessageBoxTestSupport.h"
#include "StoreRecordingTestApplication.h"
#include "TestAppEngine.h"
#include "TestStringTable.h"
#include "definitions/ActionServices.h"
#include "definitions/BuildableLotData.h"
#include "definitions/ObjectTypeTestSupport.h"
#include "game/ISceneGame.h"
#include "goals/IGoalKeeper.h"
#include "notifications/ui/NotificationDirector.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/ObjectRecord.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/UIButton.h"
#include "ui/dialogs/MessageBoxDialog.h"
#include "worldgrid/Tile.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// The finish-now price of 0, 1, 2 and 3 or more whole hours left.
const std::vector<int> kTownHourPrices = { 5, 8, 12, 20 };

int TownHourPrice(unsigned hours)
{
    return kTownHourPrices[std::min<size_t>(hours, kTownHourPrices.size() - 1)];
}

// Registered again by every test and loaded at once: other tests of the
// program load the published layouts, whose dialog of the same name replaces
// this one, and clear the file system's mounts.
void RegisterTownProgressTestLayout()
{
    {
        scene2d_new::layouts::LayoutTestLayouts db;
        const auto shown = [&db](serialization::Object parent, const char* id, const serialization::Object& content) {
            db.AddEntity(parent, id, content).Set("visible", true);
        };
        serialization::Object button = db.AddLayout("test_town_progress_button");
        button.Set("widget_class", "UIButton");
        shown(button, "AMOUNT", db.MakeText("", ""));
        db.AddLayout("test_town_progress_bar").Set("widget_class", "ProgressBar");
        serialization::Object dialog = db.AddLayout(TownProgressDialog::kLayout);
        dialog.Set("widget_class", "AddZebProgress");
        dialog.Set("default_size", db.MakeSize(200, 100));
        shown(dialog, "TEXT_TITLE", db.MakeText("", "STRING_TEST_LAYOUT_TITLE"));
        for (const char* text : { "TEXT_TIME", "TEXT_PERCENT" })
            shown(dialog, text, db.MakeText("", ""));
        shown(dialog, "PROGRESS", db.MakeSubLayout("test_town_progress_bar"));
        for (const char* name : { "BTN_USE", "BTN_BUY", "BTN_CLOSE" })
            shown(dialog, name, db.MakeSubLayout("test_town_progress_button"));
        const CString path = scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "town_progress_layouts.sb");
        // Other tests of the program clear the file system's mounts: the test
        // folder is mounted again when the written file is out of sight (a
        // second mount over a folder still seen hides files written later).
        IFileSystem::FileInfo info;
        if (!VFS::GetVFS()->GetFileInfo(path, info))
            VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(),
                                 CString(scene2d_new::layouts::LayoutTestFolder()), "/layouttest");
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(path, true);
    }
}


// Loaded again by every test: other tests load their own tables.
void LoadTownProgressTestStrings()
{
    {
        test::LoadTestStringTable({
            { "STRING_NUMBER_FORMAT", "{0}" },
            { "STRING_ACTIONPROGRESS_PERCENTFORMAT", "{0}%" },
            { "STRING_TIMER_SINGLECHAR_H", "{0}h {1}m" },
            { "STRING_TIMER_SINGLECHAR_M", "{0}m {1}s" },
            { "STRING_TIMER_SINGLECHAR_S", "{0}s" },
            { "STRING_TEST_TOWN_HALL", "Town hall" },
            { "STRING_TEST_LAYOUT_TITLE", "Layout title" },
        }, "town_progress_strings.sb");
    }
}

// The building: the seconds left, whether the end time is reached, and how
// often the rest of the wait was skipped.
class TownBuilding final : public test::FakePlacedObject {
public:
    using FakePlacedObject::FakePlacedObject;
    const BuildableLot* GetBuildableLot() const override { return m_Lot; }
    int32_t BuildingSecondsTilConstructed() const override { return m_SecondsLeft; }
    bool BuildingConstructionFinished() const override { return m_SecondsLeft <= 0; }
    void SkipConstructionTime() override
    {
        ++m_Skipped;
        m_SecondsLeft = 0;
    }
    const BuildableLot* m_Lot = nullptr;
    int32_t m_SecondsLeft = 0;
    int m_Skipped = 0;
};

class TownType final : public test::FakeObjectType {
public:
    using FakeObjectType::FakeObjectType;
    Symbol GetDescription() const override { return Symbol("STRING_TEST_TOWN_HALL"); }
};

class TownGoals final : public IGoalKeeper {
public:
    void CheckGoalComplete(const Symbol&, GoalType) override {}
    bool IsTriggered(const Symbol&) const override { return false; }
    bool IsWithinFocusTime(const Goal&) const override { return false; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }
    bool IsForceSpendLPGoalActive() const override { return m_Forced; }
    bool m_Forced = false;
};

class TownScene final : public ISceneGame {
public:
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    IGoalKeeper* GetGoalKeeper() override { return &m_Goals; }
    void SetCameraFollow(MapObject* object) override { m_Follows.push_back(object); }
    TownGoals m_Goals;
    std::vector<MapObject*> m_Follows;
};

constexpr int kTownBuildTime = 10 * 3600;

class TownProgressDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTownProgressTestLayout();
        LoadTownProgressTestStrings();
        ActionServices services;
        services.m_GetLPCostForHours = &TownHourPrice;
        InstallActionServices(services);
        m_Director = m_Application.SetNotificationDirector(std::make_shared<NotificationDirector>());
        m_Engine.SetSaveGame(m_Save);
        m_Engine.SetSceneGame(&m_Scene);
        m_Lot.m_Time = kTownBuildTime;
        m_Building.m_Lot = &m_Lot;
        m_Building.m_SecondsLeft = kTownBuildTime / 2;
        InstallTownProgressDialogBuilder();
    }
    void TearDown() override
    {
        NotificationDirector::InstallTownProgressDialogBuilder({});
        InstallActionServices(ActionServices());
        m_Engine.SetSceneGame(nullptr);
    }
    std::shared_ptr<TownProgressDialog> Open(IMapObject* building)
    {
        m_Director->AddTownProgressDialog(building);
        const auto dialog = TownProgressDialog::GetQueued();
        if (dialog)
            dialog->NotificationDisplaying();
        return dialog;
    }
    std::shared_ptr<TownProgressDialog> Open() { return Open(&m_Building); }
    // The figures and names the tests show are plain ASCII.
    static std::string Narrow(const String& text)
    {
        const std::wstring wide(text.c_str());
        return std::string(wide.begin(), wide.end());
    }
    static std::string Text(TownProgressDialog& dialog, const char* path)
    {
        const auto text = dialog.GetCastNodeNoCreate<scene2d_new::Text>(CString(path));
        return text ? Narrow(text->GetText()) : std::string("(none)");
    }
    static std::string Amount(TownProgressDialog& dialog)
    {
        const auto use = dialog.GetCastNodeNoCreate<UIButton>(CString("BTN_USE"));
        const auto text = use ? use->GetCastNodeNoCreate<scene2d_new::Text>(CString("AMOUNT")) : nullptr;
        return text ? Narrow(text->GetText()) : std::string("(none)");
    }
    static void Press(TownProgressDialog& dialog, const char* name)
    {
        const auto button = dialog.GetCastNodeNoCreate<UIButton>(CString(name));
        ASSERT_TRUE(button);
        for (const auto& handler : button->GetHandlers())
            if (handler.m_Event == UIButton::ButtonEventClick)
                handler.m_Handler(button.get(), 0);
    }
    std::vector<std::shared_ptr<MessageBoxDialog>> Boxes() const
    {
        std::vector<std::shared_ptr<MessageBoxDialog>> boxes;
        for (const auto& queued : m_Director->GetQueuedNotifications())
            if (const auto box = std::dynamic_pointer_cast<MessageBoxDialog>(queued))
                boxes.push_back(box);
        return boxes;
    }
    void SetBalance(int points) { m_Save->AdjustLifestylePointsNoTelemetry(points - m_Save->GetLifestylePoints()); }

    StoreRecordingTestApplication m_Application;
    std::shared_ptr<NotificationDirector> m_Director;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save =
        std::make_shared<SaveGame>(std::make_shared<serialization::Database>(), SaveGame::WithoutInit {});
    TownScene m_Scene;
    test::FakeObjectType m_NPCHouse { Symbol(OBJECT_ABSTRACT_NPC_HOUSE), nullptr };
    TownType m_Type { Symbol("OBJECT_TEST_TOWN_HALL"), nullptr };
    BuildableLot m_Lot;
    TownBuilding m_Building { &m_Type };
};

TEST_F(TownProgressDialogTest, IsALowPriorityUniqueProgressDialogTitledWithTheBuildingsName)
{
    const auto dialog = Open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->GetNotificationType(), NOTIFICATION_PROGRESS);
    EXPECT_EQ(dialog->GetPriority(), NOTIFICATION_PRIORITY_LOW);
    EXPECT_EQ(dialog->GetFlags(), 0x25A);
    EXPECT_EQ(Text(*dialog, "TEXT_TITLE"), "Town hall");

    // An NPC house keeps the title its layout holds.
    m_Director->RemoveAllNotifications();
    TownType npcHouse { Symbol("OBJECT_TEST_NPC_HOUSE"), &m_NPCHouse };
    TownBuilding house { &npcHouse };
    house.m_Lot = &m_Lot;
    house.m_SecondsLeft = 60;
    const auto houseDialog = Open(&house);
    ASSERT_TRUE(houseDialog);
    EXPECT_EQ(Text(*houseDialog, "TEXT_TITLE"), "Layout title");
}

// The share done of the lot's build time, held between none and all, the
// time left as it stands, and the price of the whole hours left.
TEST_F(TownProgressDialogTest, ShowsTheShareBuiltTheTimeLeftAndThePriceOfTheWholeHoursLeft)
{
    struct Case {
        const char* m_Name;
        int m_SecondsLeft;
        float m_Progress;
        const char* m_Percent;
        const char* m_Time;
        const char* m_Amount;
    };
    const Case cases[] = {
        { "half built, five hours left", kTownBuildTime / 2, 0.5f, "50%", "5h 0m", "20" },
        { "one hour and a bit left", 3600 + 30, 1.0f - 3630.0f / float(kTownBuildTime), "89%", "1h 0m", "8" },
        { "under an hour left costs entry 0", 59 * 60, 1.0f - 3540.0f / float(kTownBuildTime), "90%", "59m 0s", "5" },
        { "a clock set back shows none done", kTownBuildTime + 600, 0.0f, "0%", "10h 10m", "20" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        m_Director->RemoveAllNotifications();
        m_Building.m_SecondsLeft = c.m_SecondsLeft;
        const auto dialog = Open();
        ASSERT_TRUE(dialog);
        const auto bar = dialog->GetCastNodeNoCreate<ProgressBar>(CString("PROGRESS"));
        ASSERT_TRUE(bar);
        EXPECT_FLOAT_EQ(bar->GetProgress(), c.m_Progress);
        EXPECT_EQ(Text(*dialog, "TEXT_PERCENT"), c.m_Percent);
        EXPECT_EQ(Text(*dialog, "TEXT_TIME"), c.m_Time);
        EXPECT_EQ(Amount(*dialog), c.m_Amount);
        EXPECT_EQ(dialog->GetLifestylePointCost(), std::stoi(c.m_Amount));
    }
}

// Past the end time the refresh shows all done and the first frame closes
// the dialog, which stops the camera following the building; a lot without
// a build time shows all done rather than dividing by nothing.
TEST_F(TownProgressDialogTest, APassedEndTimeShowsAllDoneAndClosesOnTheFirstFrame)
{
    struct Case {
        int m_BuildTime;
        int m_SecondsLeft;
    };
    for (const Case c : { Case { kTownBuildTime, -90 }, Case { 0, 0 } }) {
        SCOPED_TRACE(c.m_BuildTime);
        m_Director->RemoveAllNotifications();
        m_Scene.m_Follows.clear();
        m_Lot.m_Time = c.m_BuildTime;
        m_Building.m_SecondsLeft = c.m_SecondsLeft;
        const auto dialog = Open();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(Text(*dialog, "TEXT_PERCENT"), "100%");
        const auto bar = dialog->GetCastNodeNoCreate<ProgressBar>(CString("PROGRESS"));
        ASSERT_TRUE(bar);
        EXPECT_FLOAT_EQ(bar->GetProgress(), 1.0f);
        EXPECT_FALSE(dialog->IsClosing());
        dialog->OnUpdate(Timestep(50));
        EXPECT_TRUE(dialog->IsClosing());
        dialog->OnNotificationRemoved();
        EXPECT_EQ(m_Scene.m_Follows, (std::vector<MapObject*> { nullptr }));
    }
}

// A press pays the price of the hours left when the balance covers it
// (exactly enough included) and skips the rest of the wait; short, it
// charges nothing, hides the dialog and asks about the store.
TEST_F(TownProgressDialogTest, UsePaysThePriceAndFinishesOnlyWhenTheBalanceCoversIt)
{
    struct Case {
        const char* m_Name;
        int m_Balance;
        int m_BalanceAfter;
        int m_Skipped;
        size_t m_Boxes;
        bool m_Visible;
    };
    const Case cases[] = {
        { "exactly the price", 20, 0, 1, 0, true },
        { "more than the price", 30, 10, 1, 0, true },
        { "one short", 19, 19, 0, 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        m_Director->RemoveAllNotifications();
        m_Building.m_Skipped = 0;
        m_Building.m_SecondsLeft = kTownBuildTime / 2;
        SetBalance(c.m_Balance);
        const auto dialog = Open();
        ASSERT_TRUE(dialog);
        Press(*dialog, "BTN_USE");
        EXPECT_EQ(m_Save->GetLifestylePoints(), c.m_BalanceAfter);
        EXPECT_EQ(m_Building.m_Skipped, c.m_Skipped);
        EXPECT_EQ(Boxes().size(), c.m_Boxes);
        EXPECT_EQ(dialog->GetVisible(), c.m_Visible);
    }
}

// The price is worked out again at the press: the label set when the dialog
// opened does not follow the time left, the charge does.
TEST_F(TownProgressDialogTest, ThePressChargesThePriceOfTheTimeLeftThen)
{
    SetBalance(100);
    const auto dialog = Open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Amount(*dialog), "20");
    m_Building.m_SecondsLeft = 600;
    dialog->UpdateProgressNodes();
    EXPECT_EQ(Amount(*dialog), "20");
    Press(*dialog, "BTN_USE");
    EXPECT_EQ(m_Save->GetLifestylePoints(), 95);
}

// Short of points: yes opens the store, leaving it shows the dialog again
// (nothing once the dialog has left the queue); no shows the dialog again.
TEST_F(TownProgressDialogTest, TheStoreComesBackToTheDialogOnlyWhileItIsQueued)
{
    SetBalance(0);
    auto dialog = Open();
    ASSERT_TRUE(dialog);
    Press(*dialog, "BTN_USE");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(MessageBoxTestApplication::Click(*Boxes().front(), "BTN_YES"));
    ASSERT_EQ(m_Application.m_Pages, (std::vector<std::string> { "Town Build Progress" }));
    EXPECT_FALSE(dialog->GetVisible());
    ASSERT_TRUE(m_Application.m_StoreClosed);
    m_Application.m_StoreClosed();
    EXPECT_TRUE(dialog->GetVisible());
    dialog->SetVisible(false);
    m_Director->RemoveAllNotifications();
    m_Application.m_StoreClosed();
    EXPECT_FALSE(dialog->GetVisible());

    dialog = Open();
    ASSERT_TRUE(dialog);
    Press(*dialog, "BTN_USE");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(MessageBoxTestApplication::Click(*Boxes().front(), "BTN_NO"));
    EXPECT_TRUE(dialog->GetVisible());

    // The buy button opens the store over the visible dialog.
    m_Application.m_Pages.clear();
    Press(*dialog, "BTN_BUY");
    EXPECT_EQ(m_Application.m_Pages, (std::vector<std::string> { "Town Build Progress" }));
    EXPECT_TRUE(dialog->GetVisible());
}

TEST_F(TownProgressDialogTest, ATutorialThatForcesSpendingKeepsTheCloseButtonDisabled)
{
    for (const bool forced : { false, true }) {
        SCOPED_TRACE(forced);
        m_Director->RemoveAllNotifications();
        m_Scene.m_Goals.m_Forced = forced;
        const auto dialog = Open();
        ASSERT_TRUE(dialog);
        const auto close = dialog->GetCastNodeNoCreate<UIButton>(CString("BTN_CLOSE"));
        ASSERT_TRUE(close);
        EXPECT_EQ(close->GetState() == UIButton::ButtonStateDisabled, forced);
    }
}

TEST_F(TownProgressDialogTest, TheDirectorQueuesNothingWithoutABuilderOrABuilding)
{
    EXPECT_FALSE(Open(nullptr));
    NotificationDirector::InstallTownProgressDialogBuilder({});
    EXPECT_FALSE(Open());
}

} // namespace
} // namespace qf::app
