// The tutorial steps' dialogs as the published help data makes them: queued
// with their type, priority, flags and pack, their delay running only while
// the screen is free, the continue button closing them, and the Zeb-tracker
// step's row filled with the player's Zeb.
#include "notifications/ui/TutorialDialog.h"

#include "LayoutFactoryTestSupport.h"
#include "RecordingSoundManager.h"
#include "TestAppEngine.h"
#include "TestSupport.h"
#include "definitions/ZebObjectTestSupport.h"
#include "game/ISceneGame.h"
#include "notifications/ui/HelpManager.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationLayer.h"
#include "notifications/ui/NotificationQueueTestSupport.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "savegame/SaveGame.h"
#include "sound/GameSoundManager.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "worldview/ui/HUDZebTrackerItem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace qf::app {
namespace {

// The scene's player Zeb.
class PlayerScene final : public ISceneGame {
public:
    // Runs the tutorial dialogs through a real director, layer and help manager over the published
    // content, with a stub scene that supplies the player. The fixture mounts the content and a
    // temporary save folder, then registers the director and the help manager that the static
    // calls reach. Show queues a step's dialog, UpdateGameTime lets its delay run, and Shown asks
    // the director to put a ready one on the screen. TearDown undoes the registrations before the
    // objects go, so nothing global is left pointing at the fixture.
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    // The pointer is borrowed: a test that sets m_Player to a local object must null it again
    // before that object ends.
    IZebObject* GetPlayerZeb() const override { return m_Player; }

    IZebObject* m_Player = nullptr;
};

// The published layouts and help data, a save game, and a director whose
// game layer is in its stack.
class TutorialDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb", false);
        const std::string root = zt::MakeTempDir("tutorial-dialog");
        // The folder has to exist before it is mounted, and the mount has to be there before the
        // save file is reopened and the SaveGame made.
        std::filesystem::create_directories(root + "/savegames");
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString((root + "/savegames").c_str()),
                             "/savegames");
        ASSERT_TRUE(SaveGame::ReopenSafeSaveFile());
        m_Save = std::make_shared<SaveGame>();
        m_Engine.SetSaveGame(m_Save);
        m_Engine.SetSceneGame(&m_Scene);
        INotificationDirector::Register(m_Director.get());
        // No layer stack takes part here, so the layer is reported active by hand. Its mask comes
        // from the 0x8 given to the layer, a bit that the dialog's flags 0x168 contain.
        m_Director->OnLayerActive(uint16_t(m_Layer->GetFlagMask()));
        // The help manager is made after the content is mounted, since IsLoaded is checked
        // straight away.
        m_Help = std::make_unique<HelpManager>();
        ASSERT_TRUE(m_Help->IsLoaded());
        IHelpManager::Register(m_Help.get());
    }
    void TearDown() override
    {
        // Deregistering comes before the reset, while the registered pointer still names a live
        // object.
        IHelpManager::Deregister(m_Help.get());
        m_Help.reset();
        m_Director->RemoveAllNotifications();
        INotificationDirector::Deregister(m_Director.get());
        m_Engine.SetSceneGame(nullptr);
        m_Engine.SetSaveGame(nullptr);
        m_Save.reset();
        SaveGame::ReopenSafeSaveFile();
        VFS::GetVFS()->Clear();
    }

    // The step's dialog, made and queued as the help shows it.
    std::shared_ptr<TutorialDialog> Show(SymbolConstant dialog)
    {
        HelpManager::ShowTutorialDialog(Symbol(dialog));
        const auto& queue = m_Director->GetQueuedNotifications();
        // An empty queue gives null, as does a last entry of another class, so the tests assert on
        // the result before using it.
        return queue.empty() ? nullptr : std::dynamic_pointer_cast<TutorialDialog>(queue.back());
    }
    std::shared_ptr<NotificationWidget> Shown()
    {
        // This is no plain getter: the check itself may move a ready dialog from the queue to the
        // screen.
        m_Director->CheckForNotification(m_Layer.get());
        return m_Director->GetDisplayedNotification();
    }

    // The factory makes a layout's widgets by these type names; the typed lookups of the button
    // and the tracker row rely on getting these classes.
    LayoutFactoryTestApplication m_Application{
        {"UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton>},
        {"HUDZebTrackerItem", &UILayoutFactory::CreateWidgetOfType<HUDZebTrackerItem>},
    };
    TestAppEngine m_Engine;
    PlayerScene m_Scene;
    sound::RecordingSoundManager m_Sounds;
    std::shared_ptr<SaveGame> m_Save;
    // The director is declared before the layer because the layer's initializer takes it, and
    // members are initialized in order of declaration.
    std::shared_ptr<NotificationDirector> m_Director = std::make_shared<NotificationDirector>();
    std::shared_ptr<NotificationLayer> m_Layer = std::make_shared<NotificationLayer>(m_Director, 0x8);
    std::unique_ptr<HelpManager> m_Help;
};

TEST_F(TutorialDialogTest, EachPublishedStepIsQueuedAsATutorialDialogAboveTheGame)
{
    for (const SymbolConstant step : {TUTE_DIALOG_ZEBTRACKER, TUTE_DIALOG_CUPCAKE, TUTE_DIALOG_NEEDS}) {
        SCOPED_TRACE(Symbol(step).c_str());
        const std::shared_ptr<TutorialDialog> dialog = Show(step);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetNotificationType(), NOTIFICATION_TUTORIAL);
        EXPECT_EQ(dialog->GetPriority(), 2);
        EXPECT_EQ(dialog->GetFlags(), 0x168);
        // No game time has passed since the dialog was queued, so the whole delay is still there.
        EXPECT_EQ(dialog->GetDelay(), 1000);
        EXPECT_STREQ(dialog->GetTexturePack().GetPackID().c_str(), TutorialDialog::kTexturePack);
        EXPECT_TRUE(dialog->GetDisplaySound() == Symbol() && dialog->GetCloseSound() == Symbol());
        // Emptying the queue keeps one step's dialog from being there when the next is fetched
        // from the back.
        m_Director->RemoveAllNotifications();
    }
}

// A step queued while a reward shows waits its whole delay once the screen
// is free, and only then shows.
TEST_F(TutorialDialogTest, TheDelayRunsOnlyWhileNothingIsShown)
{
    // The reward is ready at once and closes without a transition, so the screen is free as soon
    // as it is closed.
    const auto reward = std::make_shared<test::ScriptedWidget>(*m_Director, NOTIFICATION_REWARD, 0, 0x8, true, false);
    m_Director->AddNotification(reward);
    ASSERT_EQ(Shown(), reward);
    const std::shared_ptr<TutorialDialog> dialog = Show(TUTE_DIALOG_CUPCAKE);
    ASSERT_NE(dialog, nullptr);
    // This is as long as the whole delay; had it counted behind the reward, the delay would now be
    // 0.
    m_Director->UpdateGameTime(1000);
    EXPECT_EQ(dialog->GetDelay(), 1000);

    reward->CloseNotification();
    EXPECT_EQ(Shown(), nullptr);
    // After 400 the delay stands at 600 and the dialog is held back; the further 600 brings it to
    // 0 and the next check shows it.
    m_Director->UpdateGameTime(400);
    EXPECT_EQ(Shown(), nullptr);
    m_Director->UpdateGameTime(600);
    EXPECT_EQ(Shown(), dialog);
}

TEST_F(TutorialDialogTest, TheContinueButtonClosesTheDialogWithItsSound)
{
    const std::shared_ptr<TutorialDialog> dialog = Show(TUTE_DIALOG_NEEDS);
    ASSERT_NE(dialog, nullptr);
    // The delay of 1000 has to be used up first, or the check would show nothing.
    m_Director->UpdateGameTime(1000);
    ASSERT_EQ(Shown(), dialog);
    const auto button = dialog->GetCastNodeNoCreate<UIButton>(CString("BTN_CONTINUE"));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(dialog->IsClosing());
    button->OnClick();
    EXPECT_TRUE(dialog->IsClosing());
    ASSERT_FALSE(m_Sounds.m_Played.empty());
    // The last sound played is compared, so sounds from before the click don't matter.
    EXPECT_EQ(std::string(m_Sounds.m_Played.back().m_Event.c_str()),
              sound::GameSoundManager::EventPathOf(Symbol(SOUND_UI_MISC_DISMISSTAPPROMPT)).c_str());
}

TEST_F(TutorialDialogTest, TheZebTrackerStepShowsThePlayersZebWhereItsLayoutHasTheRow)
{
    const SaveGame::ZebRecordPointer record = m_Save->GetZebRecord(m_Save->GetPlayerZeb());
    ASSERT_NE(record, nullptr);
    // The fake player carries the ID of a record in the save, so the lookup by ID in
    // SetupZebTracker ends at this same record.
    test::FakeZebObject player(record->GetID(), record.get());
    // The player has to be in the scene before Show, because the row is filled during the dialog's
    // setup and not later.
    m_Scene.m_Player = &player;

    const std::shared_ptr<TutorialDialog> dialog = Show(TUTE_DIALOG_ZEBTRACKER);
    ASSERT_NE(dialog, nullptr);
    const auto tracker = dialog->GetCastNodeNoCreate<HUDZebTrackerItem>(CString("ZEBTRACKER"));
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(tracker->GetRecord(), record);

    // Another step in the same layout, and the tracker step in a layout
    // without the row, set nothing up.
    const auto other = UILayoutFactory::CreateLayoutOfType<TutorialDialog>(CString("DialogTutorialGoal"));
    ASSERT_NE(other, nullptr);
    other->Setup(Symbol(TUTE_DIALOG_NEEDS), 1000);
    // This layout does have the row, so an empty record shows that the step's ID, not the row's
    // presence, decides.
    EXPECT_EQ(other->GetCastNodeNoCreate<HUDZebTrackerItem>(CString("ZEBTRACKER"))->GetRecord(), nullptr);
    const auto rowless = UILayoutFactory::CreateLayoutOfType<TutorialDialog>(CString("DialogTutorialGoalReward"));
    ASSERT_NE(rowless, nullptr);
    rowless->Setup(Symbol(TUTE_DIALOG_ZEBTRACKER), 1000);
    EXPECT_EQ(rowless->GetCastNodeNoCreate<HUDZebTrackerItem>(CString("ZEBTRACKER")), nullptr);
    // The fake player is a local object, while the scene lives on into TearDown.
    m_Scene.m_Player = nullptr;
}

} // namespace
} // namespace qf::app
