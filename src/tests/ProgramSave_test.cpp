// The engine program keeps the game between runs: the first run on a fresh
// root makes a new game and saves it, the next run on the same root loads
// that save.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <filesystem>
#include <set>
#include <string>

namespace {

std::set<std::string> ProgramSaveNames(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        names.insert(entry.path().filename().string());
    return names;
}

} // namespace

TEST(ProgramRun, SecondRunOnOneRootLoadsTheSaveTheFirstLeft)
{
    const std::string dir = zt::MakeTempDir("save-run");
    const std::string run = std::string(ZT_ENGINE_PATH) + " --headless --frames 30 --root " + dir + "/root > ";
    ASSERT_EQ(zt::RunCommand(run + dir + "/first.txt 2>&1"), 0) << zt::ReadFile(dir + "/first.txt");
    const std::string first = zt::ReadFile(dir + "/first.txt");
    EXPECT_NE(first.find("New game created in slot 1"), std::string::npos) << first;
    EXPECT_EQ(first.find("Save game loaded"), std::string::npos) << first;

    ASSERT_EQ(zt::RunCommand(run + dir + "/second.txt 2>&1"), 0) << zt::ReadFile(dir + "/second.txt");
    const std::string second = zt::ReadFile(dir + "/second.txt");
    EXPECT_NE(second.find("Save game loaded: slot 1, version 13"), std::string::npos) << second;
    EXPECT_EQ(second.find("New game created"), std::string::npos) << second;

    // One save, kept as its complete generations: every content file has its
    // marker and nothing was set aside.
    const std::string file = dir + "/root/documents/savegames/savegame.ssf";
    const std::set<std::string> markers = ProgramSaveNames(file + "/success");
    EXPECT_FALSE(markers.empty());
    EXPECT_LE(markers.size(), 2u);
    EXPECT_EQ(ProgramSaveNames(file + "/content"), markers);
}
