// The cot's two baby dialogs. Building: the price and time shown, what a
// press charges and starts with each balance and price, the store detour
// that brings a new dialog back, the icons hidden while it is up, and the
// refusal of a second baby while one is being built. Progress: the share
// done, percentage and time left from the timer's length and start, the
// finish-now price by the whole hours left, what a press does with the
// player's points, the close button a tutorial holds, closing on the first
// frame after the timer ran out, and the store detour.
#include "contextmenus/ui/BabyConstructionDialog.h"
#include "contextmenus/ui/BabyProgressDialog.h"

#include "MessageBoxTestSupport.h"
#include "RecordingIconLayer.h"
#include "StoreRecordingTestApplication.h"
#include "TestAppEngine.h"
#include "TestStringTable.h"
#include "data/DataTableTestSupport.h"
#include "definitions/ActionServices.h"
#include "definitions/BuildableLotData.h"
#include "definitions/ObjectTypeTestSupport.h"
#include "game/ISceneGame.h"
#include "game/Time.h"
#include "goals/IGoalKeeper.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/ObjectRecord.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGameZebsTestSupport.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/TextBox.h"
#include "toolkit/UIButton.h"
#include "ui/dialogs/MessageBoxDialog.h"
#include "worldgrid/Tile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

constexpr int64_t kNow = 1800000000;
constexpr int kBuildSeconds = 10 * 3600;

// The finish-now price of 0, 1, 2 and 3 or more whole hours left.
const std::vector<int> kBabyHourPrices = { 5, 8, 12, 20 };

int BabyHourPrice(unsigned hours)
{
    return kBabyHourPrices[std::min<size_t>(hours, kBabyHourPrices.size() - 1)];
}

// Registered again by every test and loaded at once: other tests of the
// program load layouts of the same names.
void RegisterBabyTestLayouts()
{
    scene2d_new::layouts::LayoutTestLayouts db;
    const auto shown = [&db](serialization::Object parent, const char* id, const serialization::Object& content) {
        db.AddEntity(parent, id, content).Set("visible", true);
    };
    serialization::Object button = db.AddLayout("test_baby_button");
    button.Set("widget_class", "UIButton");
    shown(button, "AMOUNT", db.MakeText("", ""));
    db.AddLayout("test_baby_bar").Set("widget_class", "ProgressBar");
    serialization::Object box = db.AddLayout("test_baby_box");
    box.Set("widget_class", "TextBox");
    shown(box, "TEXT", db.MakeText("", ""));
    db.AddLayout("test_baby_picture").Set("widget_class", "Thumbnail");

    serialization::Object build = db.AddLayout(BabyConstructionDialog::kLayout);
    build.Set("widget_class", "Auto");
    build.Set("default_size", db.MakeSize(200, 100));
    shown(build, "TEXT_LIFEPOINTS", db.MakeSubLayout("test_baby_box"));
    shown(build, "TEXT_TIME", db.MakeText("", ""));
    shown(build, "THUMBNAIL", db.MakeSubLayout("test_baby_picture"));
    for (const char* name : { "BTN_BUILD", "BTN_CLOSE" })
        shown(build, name, db.MakeSubLayout("test_baby_button"));

    serialization::Object progress = db.AddLayout(BabyProgressDialog::kLayout);
    progress.Set("widget_class", "Auto");
    progress.Set("default_size", db.MakeSize(200, 100));
    shown(progress, "TEXT_TITLE", db.MakeText("", "STRING_TEST_LAYOUT_TITLE"));
    for (const char* text : { "TEXT_TIME", "TEXT_PERCENT" })
        shown(progress, text, db.MakeText("", ""));
    shown(progress, "PROGRESS", db.MakeSubLayout("test_baby_bar"));
    for (const char* name : { "BTN_USE", "BTN_BUY", "BTN_CLOSE" })
        shown(progress, name, db.MakeSubLayout("test_baby_button"));

    const CString path = scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "baby_layouts.sb");
    // Other tests of the program clear the file system's mounts.
    IFileSystem::FileInfo info;
    if (!VFS::GetVFS()->GetFileInfo(path, info))
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(scene2d_new::layouts::LayoutTestFolder()),
                             "/layouttest");
    scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(path, true);
}

// The cot: its timers as the world keeps them (the first of an event is the
// one read), and how often the baby's were finished at once.
class TestCot final : public test::FakePlacedObject {
public:
    using FakePlacedObject::FakePlacedObject;
    PersistentTimer GetPersistentTimer(const Symbol& eventId) const override
    {
        for (const auto& [event, timer] : m_Timers)
            if (event == eventId)
                return timer;
        return PersistentTimer();
    }
    void StartPersistentTimerSeconds(const Symbol& eventId, int32_t seconds, bool allowDuplicate) override
    {
        if (!allowDuplicate && GetPersistentTimer(eventId).m_Present)
            return;
        m_Timers.emplace_back(eventId, PersistentTimer { true, int64_t(seconds) * 1000, Time::Get().NowUTC() });
    }
    void QuickCompletePersistentTimer(const Symbol& eventId) override
    {
        const auto gone = std::remove_if(m_Timers.begin(), m_Timers.end(),
                                         [&eventId](const auto& entry) { return entry.first == eventId; });
        if (gone != m_Timers.end())
            ++m_Completed;
        m_Timers.erase(gone, m_Timers.end());
    }
    // A baby timer of the length that started `ago` seconds before now.
    void SetBabyTimer(int lengthSeconds, int64_t ago)
    {
        m_Timers.clear();
        m_Timers.emplace_back(Symbol(EVENT_INFANT_TIMER),
                              PersistentTimer { true, int64_t(lengthSeconds) * 1000, kNow - ago });
    }
    size_t BabyTimers() const
    {
        return size_t(std::count_if(m_Timers.begin(), m_Timers.end(),
                                    [](const auto& entry) { return entry.first == Symbol(EVENT_INFANT_TIMER); }));
    }
    std::vector<std::pair<Symbol, PersistentTimer>> m_Timers;
    int m_Completed = 0;
};

class BabyGoals final : public IGoalKeeper {
public:
    void CheckGoalComplete(const Symbol&, GoalType) override {}
    bool IsTriggered(const Symbol&) const override { return false; }
    bool IsWithinFocusTime(const Goal&) const override { return false; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }
    bool IsForceSpendLPGoalActive() const override { return m_Forced; }
    bool m_Forced = false;
};

class BabyScene final : public ISceneGame {
public:
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    IGoalKeeper* GetGoalKeeper() override { return &m_Goals; }
    Symbol GetHouseID() const override { return Symbol("HOUSE_TEST_HOME"); }
    void SetCameraFollow(MapObject* object) override
    {
        if (object == nullptr)
            ++m_StopsFollowing;
    }
    void RefreshCotIconVisibility() override { ++m_CotRefreshes; }
    BabyGoals m_Goals;
    int m_StopsFollowing = 0;
    int m_CotRefreshes = 0;
};

// The world's icons: their state changes and the lifestyle values that rise.
class BabyIcons final : public RecordingIconLayer {
public:
    void AddLifeStylePointEffect(const MapObject*, const Vectormath::Aos::Point3& position, int amount,
                                 int index) override
    {
        m_Points.push_back(std::to_string(amount) + " at " + std::to_string(int(position.getX())) + " #" +
                           std::to_string(index));
    }
    std::vector<std::string> m_Points;
};

// Over a new game's save, whose player record keeps the baby's house.
class BabyDialogsTest : public test::SaveGameZebsTest {
protected:
    void SetUp() override
    {
        SaveGameZebsTest::SetUp();
        RegisterBabyTestLayouts();
        test::LoadTestStringTable({
            { "STRING_NUMBER_FORMAT", "{0}" },
            { "STRING_ACTIONPROGRESS_PERCENTFORMAT", "{0}%" },
            { "STRING_TIMER_SINGLECHAR_H", "{0}h {1}m" },
            { "STRING_TIMER_SINGLECHAR_M", "{0}m {1}s" },
            { "STRING_TIMER_SINGLECHAR_S", "{0}s" },
            { "STRING_TEST_LAYOUT_TITLE", "Layout title" },
            { "STRING_BABY_PROGRESS_TITLE", "A baby is coming" },
            { "STRING_ALREADY_UNDER_CONSTRUCTION", "Already being built" },
        }, "baby_strings.sb");
        test::DataSetFolders::Get().Reset();
        SetBabyPrice(6);
        ActionServices services;
        services.m_GetLPCostForHours = &BabyHourPrice;
        InstallActionServices(services);
        m_BuildingTime = Tweaks::BABY_BUILDING_TIME;
        Tweaks::BABY_BUILDING_TIME = kBuildSeconds;
        Time::Get().SetFixedNowUTC(kNow);
        m_Director = m_Application.SetNotificationDirector(std::make_shared<NotificationDirector>());
        m_Save = std::shared_ptr<SaveGame>(std::shared_ptr<SaveGame>(), &Game());
        m_Engine.SetSaveGame(m_Save);
        m_Engine.SetSceneGame(&m_Scene);
        m_Game = std::make_shared<GameLayer>();
        m_Game->SetIconLayer(m_Icons);
        InstallBabyDialogBuilders();
    }
    void TearDown() override
    {
        NotificationDirector::InstallNewBabyDialogBuilder({});
        NotificationDirector::InstallBabyProgressDialogBuilder({});
        m_Director->RemoveAllNotifications();
        m_Game.reset();
        m_Engine.SetSceneGame(nullptr);
        m_Engine.SetSaveGame(nullptr);
        Time::Get().ClearFixedNowUTC();
        Tweaks::BABY_BUILDING_TIME = m_BuildingTime;
        InstallActionServices(ActionServices());
        BuildableLotData::m_Instance = m_PreviousLots;
        SaveGameZebsTest::TearDown();
        // The new game's folders replaced the test layouts' mount.
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(scene2d_new::layouts::LayoutTestFolder()),
                             "/layouttest");
    }
    void SetBabyPrice(int price)
    {
        serialization::Database database;
        database.GetRoot().Set<int32_t>("baby_cost", price);
        const std::string name = "baby_lots_" + std::to_string(price);
        test::WriteShippedTable(name, database);
        m_Lots = std::make_unique<BuildableLotData>();
        m_Lots->ApplyDatabaseUpdate(CString(("/published/data/" + name + ".sb").c_str()));
        ASSERT_TRUE(m_Lots->IsLoaded());
        BuildableLotData::m_Instance = m_Lots.get();
    }
    std::shared_ptr<BabyConstructionDialog> OpenBuild()
    {
        m_Director->AddNewBabyDialog(&m_Cot);
        return Queued<BabyConstructionDialog>();
    }
    std::shared_ptr<BabyProgressDialog> OpenProgress(IMapObject* object)
    {
        m_Director->AddBabyProgressDialog(object);
        const auto dialog = Queued<BabyProgressDialog>();
        if (dialog)
            dialog->NotificationDisplaying();
        return dialog;
    }
    std::shared_ptr<BabyProgressDialog> OpenProgress() { return OpenProgress(&m_Cot); }
    template <class T>
    std::vector<std::shared_ptr<T>> AllQueued() const
    {
        std::vector<std::shared_ptr<T>> found;
        for (const auto& queued : m_Director->GetQueuedNotifications())
            if (const auto dialog = std::dynamic_pointer_cast<T>(queued))
                found.push_back(dialog);
        return found;
    }
    template <class T>
    std::shared_ptr<T> Queued() const
    {
        const auto found = AllQueued<T>();
        return found.empty() ? nullptr : found.back();
    }
    bool IsQueued(const NotificationWidget* dialog) const
    {
        for (const auto& queued : m_Director->GetQueuedNotifications())
            if (queued.get() == dialog)
                return true;
        return false;
    }
    // The texts the tests show are plain ASCII.
    static std::string Narrow(const String& text)
    {
        const std::wstring wide(text.c_str());
        return std::string(wide.begin(), wide.end());
    }
    static std::string Text(LayoutWidget& dialog, const char* path)
    {
        const auto text = dialog.GetCastNodeNoCreate<scene2d_new::Text>(CString(path));
        return text ? Narrow(text->GetText()) : std::string("(none)");
    }
    static std::string Amount(LayoutWidget& dialog)
    {
        const auto use = dialog.GetCastNodeNoCreate<UIButton>(CString("BTN_USE"));
        const auto text = use ? use->GetCastNodeNoCreate<scene2d_new::Text>(CString("AMOUNT")) : nullptr;
        return text ? Narrow(text->GetText()) : std::string("(none)");
    }
    static void Press(LayoutWidget& dialog, const char* name)
    {
        const auto button = dialog.GetCastNodeNoCreate<UIButton>(CString(name));
        ASSERT_TRUE(button);
        for (const auto& handler : button->GetHandlers())
            if (handler.m_Event == UIButton::ButtonEventClick)
                handler.m_Handler(button.get(), 0);
    }
    void SetBalance(int points) { m_Save->AdjustLifestylePointsNoTelemetry(points - m_Save->GetLifestylePoints()); }
    std::string BabyHouse() const { return m_Save->GetBuildings().GetBabyConstructionHouse().c_str(); }

    StoreRecordingTestApplication m_Application;
    std::shared_ptr<NotificationDirector> m_Director;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    BabyScene m_Scene;
    std::shared_ptr<GameLayer> m_Game;
    std::shared_ptr<BabyIcons> m_Icons = std::make_shared<BabyIcons>();
    std::unique_ptr<BuildableLotData> m_Lots;
    BuildableLotData* m_PreviousLots = BuildableLotData::m_Instance;
    int m_BuildingTime = 0;
    test::FakeObjectType m_CotType { Symbol("OBJECT_TEST_COT"), nullptr };
    TestCot m_Cot { &m_CotType };
};

// ---- Building ----

TEST_F(BabyDialogsTest, TheBuildDialogShowsThePriceAndTimeAndHidesTheObjectIconsWhileUp)
{
    const auto dialog = OpenBuild();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->GetNotificationType(), NOTIFICATION_CONSTRUCTION);
    EXPECT_EQ(dialog->GetPriority(), NOTIFICATION_PRIORITY_LOW);
    EXPECT_EQ(dialog->GetFlags(), 0x25A);
    EXPECT_EQ(dialog->GetMapObject(), &m_Cot);
    const auto price = dialog->GetCastNodeNoCreate<TextBox>(CString("TEXT_LIFEPOINTS"));
    ASSERT_TRUE(price && price->GetTextNode());
    EXPECT_EQ(Narrow(price->GetTextNode()->GetText()), "6");
    EXPECT_EQ(Text(*dialog, "TEXT_TIME"), Narrow(StringHelper::GetInstance().TimerString(kBuildSeconds)));
    EXPECT_EQ(m_Icons->m_IconStateChanges, (std::vector<int> { 2 }));

    Press(*dialog, "BTN_CLOSE");
    EXPECT_FALSE(IsQueued(dialog.get()));
    EXPECT_EQ(m_Icons->m_IconStateChanges, (std::vector<int> { 2, 0 }));
    EXPECT_EQ(m_Scene.m_CotRefreshes, 1);
    EXPECT_EQ(m_Cot.BabyTimers(), 0u);
}

// A press with the points charges the price (with a value rising over the
// cot), starts the baby's timer of the building time and remembers the
// house; a price of 0 charges and shows nothing; short of points nothing
// starts and the store is offered. The dialog closes either way.
TEST_F(BabyDialogsTest, BuildChargesAndStartsTheTimerOnlyWhenThePointsCoverThePrice)
{
    struct Case {
        const char* m_Name;
        int m_Price;
        int m_Balance;
        int m_BalanceAfter;
        size_t m_Timers;
        std::vector<std::string> m_Rising;
        size_t m_Boxes;
        const char* m_House;
    };
    const Case cases[] = {
        { "exactly the price", 6, 6, 0, 1, { "-6 at 0 #0" }, 0, "HOUSE_TEST_HOME" },
        { "more than the price", 6, 10, 4, 1, { "-6 at 0 #0" }, 0, "HOUSE_TEST_HOME" },
        { "free", 0, 3, 3, 1, {}, 0, "HOUSE_TEST_HOME" },
        { "one short", 6, 5, 5, 0, {}, 1, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        m_Director->RemoveAllNotifications();
        m_Cot.m_Timers.clear();
        m_Icons->m_Points.clear();
        m_Save->GetBuildings().SetBabyConstructionHouse(Symbol());
        SetBabyPrice(c.m_Price);
        SetBalance(c.m_Balance);
        const auto dialog = OpenBuild();
        ASSERT_TRUE(dialog);
        Press(*dialog, "BTN_BUILD");
        EXPECT_EQ(m_Save->GetLifestylePoints(), c.m_BalanceAfter);
        ASSERT_EQ(m_Cot.BabyTimers(), c.m_Timers);
        if (c.m_Timers != 0) {
            const IMapObject::PersistentTimer timer = m_Cot.GetPersistentTimer(Symbol(EVENT_INFANT_TIMER));
            EXPECT_EQ(timer.m_LengthMs, int64_t(kBuildSeconds) * 1000);
            EXPECT_EQ(timer.m_Start, kNow);
        }
        EXPECT_EQ(m_Icons->m_Points, c.m_Rising);
        EXPECT_EQ(AllQueued<MessageBoxDialog>().size(), c.m_Boxes);
        EXPECT_EQ(BabyHouse(), c.m_House);
        EXPECT_FALSE(IsQueued(dialog.get()));
    }
}

// Leaving the store the short player went to queues a new dialog for the
// same cot.
TEST_F(BabyDialogsTest, TheStoreOfTheNotEnoughBoxBringsBackADialogForTheCot)
{
    SetBalance(0);
    const auto dialog = OpenBuild();
    ASSERT_TRUE(dialog);
    Press(*dialog, "BTN_BUILD");
    const auto boxes = AllQueued<MessageBoxDialog>();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(MessageBoxTestApplication::Click(*boxes.front(), "BTN_BUY"));
    ASSERT_EQ(m_Application.m_Pages, (std::vector<std::string> { "Baby Construction" }));
    EXPECT_FALSE(Queued<BabyConstructionDialog>());
    ASSERT_TRUE(m_Application.m_StoreClosed);
    m_Application.m_StoreClosed();
    const auto again = Queued<BabyConstructionDialog>();
    ASSERT_TRUE(again);
    EXPECT_NE(again, dialog);
    EXPECT_EQ(again->GetMapObject(), &m_Cot);
}

// A cot whose baby timer runs refuses a second build with a message: the
// player is not charged again for a second timer of the same baby.
TEST_F(BabyDialogsTest, ASecondBuildWhileTheBabyTimerRunsIsRefusedAndChargesNothing)
{
    SetBalance(20);
    m_Cot.SetBabyTimer(kBuildSeconds, 60);
    const auto dialog = OpenBuild();
    ASSERT_TRUE(dialog);
    Press(*dialog, "BTN_BUILD");
    EXPECT_EQ(m_Save->GetLifestylePoints(), 20);
    EXPECT_EQ(m_Cot.BabyTimers(), 1u);
    EXPECT_TRUE(m_Icons->m_Points.empty());
    EXPECT_FALSE(IsQueued(dialog.get()));
    const auto boxes = AllQueued<MessageBoxDialog>();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(MessageBoxTestApplication::TextID(*boxes.front(), "TITLE"), Symbol(STRING_ADD_BABY_TITLE));
    EXPECT_EQ(Narrow(MessageBoxTestApplication::Text(*boxes.front(), "PROMPT")), "Already being built");
}

TEST_F(BabyDialogsTest, TheDirectorQueuesNoBabyDialogWithoutABuilderOrACot)
{
    m_Director->AddNewBabyDialog(nullptr);
    m_Director->AddBabyProgressDialog(nullptr);
    EXPECT_TRUE(m_Director->GetQueuedNotifications().empty());
    NotificationDirector::InstallNewBabyDialogBuilder({});
    NotificationDirector::InstallBabyProgressDialogBuilder({});
    m_Director->AddNewBabyDialog(&m_Cot);
    m_Director->AddBabyProgressDialog(&m_Cot);
    EXPECT_TRUE(m_Director->GetQueuedNotifications().empty());
}

// ---- Progress ----

// The share done of the timer's length, held between none and all, the
// time left as it stands, and the price of the whole hours left (the first
// entry under an hour, the last past the table).
TEST_F(BabyDialogsTest, ProgressShowsTheShareDoneTheTimeLeftAndThePriceOfTheWholeHoursLeft)
{
    struct Case {
        const char* m_Name;
        int64_t m_Ago;
        float m_Progress;
        const char* m_Percent;
        const char* m_Time;
        const char* m_Amount;
    };
    const Case cases[] = {
        { "half done, five hours left", kBuildSeconds / 2, 0.5f, "50%", "5h 0m", "20" },
        { "one hour and a bit left", kBuildSeconds - 3630, 1.0f - 3630.0f / float(kBuildSeconds), "89%", "1h 0m",
          "8" },
        { "under an hour left costs entry 0", kBuildSeconds - 59 * 60, 1.0f - 3540.0f / float(kBuildSeconds), "90%",
          "59m 0s", "5" },
        { "a clock set back shows none done", -600, 0.0f, "0%", "10h 10m", "20" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        m_Director->RemoveAllNotifications();
        m_Cot.SetBabyTimer(kBuildSeconds, c.m_Ago);
        const auto dialog = OpenProgress();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->GetNotificationType(), NOTIFICATION_PROGRESS);
        EXPECT_EQ(dialog->GetFlags(), 0x25A);
        const auto bar = dialog->GetCastNodeNoCreate<ProgressBar>(CString("PROGRESS"));
        ASSERT_TRUE(bar);
        EXPECT_FLOAT_EQ(bar->GetProgress(), c.m_Progress);
        EXPECT_EQ(Text(*dialog, "TEXT_PERCENT"), c.m_Percent);
        EXPECT_EQ(Text(*dialog, "TEXT_TIME"), c.m_Time);
        EXPECT_EQ(Amount(*dialog), c.m_Amount);
        EXPECT_EQ(Text(*dialog, "TEXT_TITLE"), "A baby is coming");
    }
}

// The progress dialog of an NPC house keeps its layout's title.
TEST_F(BabyDialogsTest, AnNPCHouseKeepsTheLayoutsTitle)
{
    test::FakeObjectType npcHouse { Symbol(OBJECT_ABSTRACT_NPC_HOUSE), nullptr };
    test::FakeObjectType houseType { Symbol("OBJECT_TEST_NPC_HOUSE"), &npcHouse };
    TestCot house { &houseType };
    house.SetBabyTimer(kBuildSeconds, 60);
    const auto dialog = OpenProgress(&house);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Text(*dialog, "TEXT_TITLE"), "Layout title");
    m_Director->RemoveAllNotifications();
}

// The bar and the percentage stop at all done past the end, and the first
// frame after the end (or of a cot whose timer has gone) takes the dialog
// off the queue at once.
TEST_F(BabyDialogsTest, ProgressClosesOnTheFirstFrameAfterTheTimerRanOut)
{
    struct Case {
        const char* m_Name;
        int64_t m_Ago;
        bool m_HasTimer;
        bool m_Closes;
        const char* m_Percent;
    };
    const Case cases[] = {
        { "a second left", kBuildSeconds - 1, true, false, "99%" },
        { "ended just now", kBuildSeconds, true, true, "100%" },
        { "ended a while ago", kBuildSeconds + 900, true, true, "100%" },
        { "finished elsewhere", 0, false, true, "0%" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        m_Director->RemoveAllNotifications();
        m_Cot.SetBabyTimer(kBuildSeconds, c.m_Ago);
        if (!c.m_HasTimer)
            m_Cot.m_Timers.clear();
        const auto dialog = OpenProgress();
        ASSERT_TRUE(dialog);
        dialog->OnUpdate(Timestep(16));
        const auto bar = dialog->GetCastNodeNoCreate<ProgressBar>(CString("PROGRESS"));
        ASSERT_TRUE(bar);
        EXPECT_LE(bar->GetProgress(), 1.0f);
        EXPECT_EQ(Text(*dialog, "TEXT_PERCENT"), c.m_Percent);
        EXPECT_EQ(IsQueued(dialog.get()), !c.m_Closes);
    }
    // Its removal stops the camera following the cot.
    m_Cot.SetBabyTimer(kBuildSeconds, 60);
    const auto dialog = OpenProgress();
    ASSERT_TRUE(dialog);
    dialog->OnNotificationRemoved();
    EXPECT_EQ(m_Scene.m_StopsFollowing, 1);
}

// A press pays the price of the hours left when the balance covers it
// (exactly enough leaves 0) and finishes the timer at once; short, it
// charges nothing, hides the dialog and asks about the store.
TEST_F(BabyDialogsTest, FinishingNowPaysAndCompletesOnlyWhenTheBalanceCoversIt)
{
    struct Case {
        const char* m_Name;
        int m_Balance;
        int m_BalanceAfter;
        int m_Completed;
        size_t m_Boxes;
        bool m_Queued;
        bool m_Visible;
    };
    const Case cases[] = {
        { "exactly the price", 20, 0, 1, 0, false, true },
        { "more than the price", 30, 10, 1, 0, false, true },
        { "one short", 19, 19, 0, 1, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        m_Director->RemoveAllNotifications();
        m_Cot.m_Completed = 0;
        m_Cot.SetBabyTimer(kBuildSeconds, kBuildSeconds / 2);
        SetBalance(c.m_Balance);
        const auto dialog = OpenProgress();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->HasRequiredLifestylePoints(), c.m_Completed == 1);
        Press(*dialog, "BTN_USE");
        EXPECT_EQ(m_Save->GetLifestylePoints(), c.m_BalanceAfter);
        EXPECT_EQ(m_Cot.m_Completed, c.m_Completed);
        EXPECT_EQ(AllQueued<MessageBoxDialog>().size(), c.m_Boxes);
        EXPECT_EQ(IsQueued(dialog.get()), c.m_Queued);
        EXPECT_EQ(dialog->GetVisible(), c.m_Visible);
    }
}

// The price is worked out again at the press from the time left then; the
// label set when the dialog opened stays.
TEST_F(BabyDialogsTest, ThePressChargesThePriceOfTheTimeLeftThen)
{
    SetBalance(100);
    m_Cot.SetBabyTimer(kBuildSeconds, 0);
    const auto dialog = OpenProgress();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Amount(*dialog), "20");
    Time::Get().SetFixedNowUTC(kNow + kBuildSeconds - 600);
    dialog->UpdateProgressNodes();
    EXPECT_EQ(Amount(*dialog), "20");
    Press(*dialog, "BTN_USE");
    EXPECT_EQ(m_Save->GetLifestylePoints(), 95);
}

// Short of points: yes opens the store and leaving it shows the dialog
// again, only while it is still queued; no shows it again; the buy button
// opens the store over the visible dialog.
TEST_F(BabyDialogsTest, TheStoreComesBackToTheProgressDialogOnlyWhileItIsQueued)
{
    SetBalance(0);
    m_Cot.SetBabyTimer(kBuildSeconds, 60);
    auto dialog = OpenProgress();
    ASSERT_TRUE(dialog);
    Press(*dialog, "BTN_USE");
    auto boxes = AllQueued<MessageBoxDialog>();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(MessageBoxTestApplication::Click(*boxes.front(), "BTN_YES"));
    ASSERT_EQ(m_Application.m_Pages, (std::vector<std::string> { "Baby Build Progress" }));
    EXPECT_FALSE(dialog->GetVisible());
    ASSERT_TRUE(m_Application.m_StoreClosed);
    m_Application.m_StoreClosed();
    EXPECT_TRUE(dialog->GetVisible());
    dialog->SetVisible(false);
    m_Director->RemoveAllNotifications();
    m_Application.m_StoreClosed();
    EXPECT_FALSE(dialog->GetVisible());

    dialog = OpenProgress();
    ASSERT_TRUE(dialog);
    Press(*dialog, "BTN_USE");
    boxes = AllQueued<MessageBoxDialog>();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(MessageBoxTestApplication::Click(*boxes.front(), "BTN_NO"));
    EXPECT_TRUE(dialog->GetVisible());

    m_Application.m_Pages.clear();
    Press(*dialog, "BTN_BUY");
    EXPECT_EQ(m_Application.m_Pages, (std::vector<std::string> { "Baby Build Progress" }));
    EXPECT_TRUE(dialog->GetVisible());
}

// A tutorial goal that forces lifestyle-point spending disables the close
// button; otherwise it takes the dialog off the queue at once.
TEST_F(BabyDialogsTest, ATutorialThatForcesSpendingDisablesTheProgressCloseButton)
{
    m_Cot.SetBabyTimer(kBuildSeconds, 60);
    for (const bool forced : { false, true }) {
        SCOPED_TRACE(forced);
        m_Director->RemoveAllNotifications();
        m_Scene.m_Goals.m_Forced = forced;
        const auto dialog = OpenProgress();
        ASSERT_TRUE(dialog);
        const auto close = dialog->GetCastNodeNoCreate<UIButton>(CString("BTN_CLOSE"));
        ASSERT_TRUE(close);
        EXPECT_EQ(close->GetState() == UIButton::ButtonStateDisabled, forced);
    }
    m_Scene.m_Goals.m_Forced = false;
    m_Director->RemoveAllNotifications();
    const auto dialog = OpenProgress();
    ASSERT_TRUE(dialog);
    dialog->OnPressClose();
    EXPECT_FALSE(IsQueued(dialog.get()));
}

} // namespace
} // namespace qf::app
