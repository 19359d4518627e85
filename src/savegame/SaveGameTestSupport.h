// Test support for the save game: the game's folders mounted below the
// test's own root ("/published" from the content step, "/savegames" through
// the failing file system, "/tmp"), and saves written and listed there.
#pragma once

#include "savegame/SaveGame.h"
#include "savegame/generic/SafeSaveFile.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"

#include "FailingFileSystem.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace qf::app::test {

class SaveGameTest : public testing::Test {
public:
    using Names = std::set<std::string>;

    void SetUp() override
    {
        m_Root = zt::MakeTempDir("save-game");
        std::filesystem::create_directories(m_Root + "/savegames");
        std::filesystem::create_directories(m_Root + "/tmp");
        VFS* vfs = VFS::GetVFS();
        vfs->Clear();
        auto posix = std::make_shared<PosixFileSystem>();
        m_SaveFiles = std::make_shared<zt::FailingFileSystem>(posix);
        vfs->Mount(posix, ZT_PUBLISHED_CONTENT_DIR, "/published");
        vfs->Mount(m_SaveFiles, CString((m_Root + "/savegames").c_str()), "/savegames");
        vfs->Mount(posix, CString((m_Root + "/tmp").c_str()), "/tmp");
        ASSERT_TRUE(SaveGame::ReopenSafeSaveFile());
        SaveGame::CleanUpCloudsaveDownloadFiles();
        std::srand(7);
    }

    void TearDown() override
    {
        m_SaveFiles->Reset();
        SaveGame::SetDebugSavegameVersionOffset(0);
        SaveGame::ReopenSafeSaveFile();
        // The mounts lead into this test's own root: later tests mount what
        // they need.
        VFS::GetVFS()->Clear();
    }

    std::string Folder(const char* sub) const { return m_Root + "/savegames/savegame.ssf/" + sub; }

    Names List(const char* sub) const
    {
        Names names;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(Folder(sub), ignored))
            names.insert(entry.path().filename().string());
        return names;
    }

    // A new game, changed by `change`, written as the next generation as it
    // stands (the save game's own steps before writing are left out).
    static void WriteGeneration(const std::function<void(SaveGame&)>& change)
    {
        SaveGame game;
        ASSERT_TRUE(game.IsLoaded());
        change(game);
        std::unique_ptr<generic::SafeSaveFile::OutputStream> writer = SaveGame::GetSafeSaveFile().StartWrite();
        ASSERT_NE(writer, nullptr);
        ASSERT_TRUE(game.GetDatabase().Save(*writer));
        writer->Close();
        ASSERT_FALSE(writer->HadError());
    }

    static std::shared_ptr<SaveGame> LoadOne()
    {
        SaveGame::SaveGameList list = SaveGame::LoadSaveGames();
        EXPECT_LE(list.size(), 1u);
        return list.empty() ? nullptr : list.front();
    }

    static int Counter(SaveGame& game) { return game.GetPlayerData().Get<int32_t>("test_counter", -1); }

    std::string m_Root;
    std::shared_ptr<zt::FailingFileSystem> m_SaveFiles;
};

} // namespace qf::app::test
