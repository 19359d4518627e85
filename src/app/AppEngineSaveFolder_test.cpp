// The start of a game over a save folder whose save this build cannot use:
// the save is set aside before the new game is made, and the new game's
// saves never overwrite or purge it.
#include "app/AppEngine.h"

#include "savegame/SaveGameZebsTestSupport.h"
#include "game/Time.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

class AppEngineSaveFolderTest : public SaveGameZebsTest {
public:
    void SetUp() override
    {
        SaveGameZebsTest::SetUp();
        Time::Get().SetWaitingForServer(false);
        Time::Get().SetLoadPending(false);
        m_Engine = std::make_unique<AppEngine>();
        // As the application links them: the list is read from the save
        // folder on first demand, and a new game joins it.
        AppEngine::HostLinks links;
        links.m_GetSaveGameList = [this] {
            if (m_Saves.empty())
                for (const std::shared_ptr<SaveGame>& save : SaveGame::LoadSaveGames())
                    m_Saves.push_back(save);
            return m_Saves;
        };
        links.m_CreateSaveGame = [this] {
            auto save = std::make_shared<SaveGame>();
            m_Saves.push_back(save);
            return std::shared_ptr<ISaveGame>(save);
        };
        m_Engine->SetHostLinks(links);
    }

    void TearDown() override
    {
        m_Engine.reset();
        m_Saves.clear();
        Time::Get().Release();
        Time::Get().SetWaitingForServer(false);
        Time::Get().SetLoadPending(true);
        SaveGameZebsTest::TearDown();
    }

    std::unique_ptr<AppEngine> m_Engine;
    std::vector<std::shared_ptr<ISaveGame>> m_Saves;
};

TEST_F(AppEngineSaveFolderTest, SaveWithAnUnknownExistenceSurvivesTheStartOfANewGame)
{
    // A newer build's save: its existence number names no state of this one.
    WriteGeneration([](SaveGame& game) {
        game.SetCounter("test_counter", 1);
        game.GetRoot().GetObject("save_data").Set<int32_t>("existence", 77);
    });
    const std::string newer = zt::ReadFile(Folder("content/0"));
    ASSERT_TRUE(SaveGame::ReopenSafeSaveFile());

    testing::internal::CaptureStderr();
    int32_t state = -7;
    Symbol location;
    m_Engine->InitializeSaveGame(state, location);
    const std::string log = testing::internal::GetCapturedStderr();
    const size_t setAside = log.find("generation 0 holds an existence state this build does not know; it is set aside");
    ASSERT_NE(setAside, std::string::npos) << log;
    EXPECT_LT(setAside, log.find("save game of slot 1 ready")) << "set aside before the new game is made";
    ASSERT_EQ(m_Saves.size(), 1u);
    const std::shared_ptr<SaveGame> game = std::dynamic_pointer_cast<SaveGame>(m_Saves.front());
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(m_Engine->GetSaveGame(), m_Saves.front());
    EXPECT_FALSE(game->HasUnknownExistence());

    // The new game saves again and again; the newer save stays whole.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(game->Save());
    EXPECT_EQ(List("content"), (Names { "0.invalid", "3", "4" }));
    EXPECT_EQ(zt::ReadFile(Folder("content/0.invalid")), newer);
}

} // namespace
} // namespace qf::app::test
