// The tutorial help over the small help set of fixtures/help-1 and a save
// game written and read back: the occurrences by the data's own enumeration,
// and the marks of done tutorials and shown dialogs outliving a reload.
#include "notifications/ui/HelpManager.h"

#include "RecordingDialogsDirector.h"
#include "TestAppEngine.h"
#include "TestSupport.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/HelpLayer.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"
#include "savegame/SaveGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace qf::app {
namespace {

class HelpManagerSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_FIXTURES_DIR "/help-1", "/help1");
        const std::string root = zt::MakeTempDir("help-manager-save");
        std::filesystem::create_directories(root + "/savegames");
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString((root + "/savegames").c_str()),
                             "/savegames");
        ASSERT_TRUE(SaveGame::ReopenSafeSaveFile());
        m_Save = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Engine.SetSaveGame(m_Save);
        INotificationDirector::Register(&m_Director);
        m_Help = std::make_unique<HelpManager>(
            std::make_shared<serialization::Database>(CString("/help1/data/help.sb")));
        ASSERT_EQ(m_Help->GetTutorialCount(), 4);
        IHelpManager::Register(m_Help.get());
    }
    void TearDown() override
    {
        IHelpManager::Deregister(m_Help.get());
        m_Help.reset();
        INotificationDirector::Deregister(&m_Director);
        m_Engine.SetSaveGame(nullptr);
        m_Save.reset();
        SaveGame::ReopenSafeSaveFile();
        VFS::GetVFS()->Clear();
    }

    // Writes the save and plays on with the copy read back from the file.
    void SaveAndReload()
    {
        ASSERT_TRUE(m_Save->Save());
        m_Engine.SetSaveGame(nullptr);
        m_Save.reset();
        ASSERT_TRUE(SaveGame::ReopenSafeSaveFile());
        const SaveGame::SaveGameList saves = SaveGame::LoadSaveGames();
        ASSERT_EQ(saves.size(), 1u);
        m_Save = saves.front();
        m_Engine.SetSaveGame(m_Save);
    }
    // Runs the event, and whether it put its guide up.
    bool Runs(const char* event, const char* guide)
    {
        HelpGuideWidget* guides = m_Game.GetHelpLayer()->GetOrCreateGuideWidget();
        guides->ClearGuides();
        m_Help->NotifyCompleteEvent(Symbol(event));
        return guides->HasGuide(Symbol(guide));
    }

    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    RecordingDialogsDirector m_Director;
    GameLayer m_Game;
    std::unique_ptr<HelpManager> m_Help;
};

TEST_F(HelpManagerSaveTest, TheDataEnumerationDecidesAndAnArmedEntryRunsOnce)
{
    const struct {
        const char* m_Event;
        const char* m_Guide;
        bool m_Runs;
    } steps[] = {
        {"HELP1_NEVER", "GUIDE_NONE", false},
        {"HELP1_ALWAYS", "GUIDE_RADIAL_ITEM", true},
        {"HELP1_ALWAYS", "GUIDE_RADIAL_ITEM", true},
        // The second entry of the event is never used.
        {"HELP1_ALWAYS", "GUIDE_SHADOWED", false},
    };
    for (const auto& step : steps)
        EXPECT_EQ(Runs(step.m_Event, step.m_Guide), step.m_Runs) << step.m_Event << " " << step.m_Guide;
    EXPECT_TRUE(Runs("HELP1_ARMED", "GUIDE_HUD_ITEM"));
    EXPECT_FALSE(Runs("HELP1_ARMED", "GUIDE_HUD_ITEM"));
}

TEST_F(HelpManagerSaveTest, DoneTutorialsAndShownDialogsStayDoneAcrossASaveAndReload)
{
    EXPECT_TRUE(m_Help->TryShowTutorialDialog(Symbol("HELP1_DIALOG_ONE")));
    // The armed entry marks the always entry done in the save.
    EXPECT_TRUE(Runs("HELP1_ARMED", "GUIDE_HUD_ITEM"));
    EXPECT_FALSE(Runs("HELP1_ALWAYS", "GUIDE_RADIAL_ITEM"));
    ASSERT_NO_FATAL_FAILURE(SaveAndReload());

    EXPECT_FALSE(Runs("HELP1_ALWAYS", "GUIDE_RADIAL_ITEM"));
    EXPECT_FALSE(m_Help->TryShowTutorialDialog(Symbol("HELP1_DIALOG_ONE")));
    EXPECT_TRUE(m_Help->TryShowTutorialDialog(Symbol("HELP1_DIALOG_TWO")));
    EXPECT_EQ(m_Director.m_Dialogs,
              (std::vector<std::string>{"TutorialDialog HELP1_DIALOG_ONE DialogTutorialGoalReward",
                                        "TutorialDialog HELP1_DIALOG_TWO DialogTutorialGoal"}));
}

} // namespace
} // namespace qf::app
