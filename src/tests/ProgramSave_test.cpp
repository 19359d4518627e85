// The engine program keeps the game between runs: the first run, on a root
// holding the game the first Zeb's accept left, saves it once the back-end's
// time is known and its first goal is offered, the next run on the same root
// loads that save, with the goal the first offered.
#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "SeededSave.h"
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
    // The game saves only once the back-end's time is known: the runs get
    // their own back-end. The first run builds the running game's lot, asks for
    // the time and only then offers the first goal, which it saves: it ends
    // once a save has followed the goal. The second ends once it has found
    // the goal in the save it loaded.
    zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
    ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
    const std::string dir = zt::MakeTempDir("save-run");
    // The game the first Zeb's accept left, which opens on the lot.
    ASSERT_TRUE(zt::SeedRunningGame(ZT_PUBLISHED_CONTENT_DIR, dir + "/root")) << "no running game was written";
    const std::string firstGoal = "GOAL_TUTE_USE_TOILET";
    // A message box the lot may put up first (a Zeb's failed walk explains
    // itself once a save) holds the first goal back until it is closed: the
    // script closes it at its OK button, as a player would.
    ASSERT_TRUE(zt::WriteFile(dir + "/first-goal.txt", "tap 512 431 on log MessageBox: takes taps\n"
                                                       "wait log GoalKeeper: goal " + firstGoal + " started\n"
                                                       "wait saved\n"));
    const auto run = [&](const std::string& waits) {
        return std::string(ZT_ENGINE_PATH) + " --headless " + waits + " --root " + dir +
               "/root --property RuckusServerURL=" + services.GetBaseURL() +
               " --property ZORBDirectorDev=" + services.GetBaseURL() + " > ";
    };
    const std::string newGame = "SaveGame: the new game's main-goal order";
    ASSERT_EQ(zt::RunCommand(run("--input-script " + dir + "/first-goal.txt") + dir + "/first.txt 2>&1"), 0)
        << zt::ReadFile(dir + "/first.txt");
    const std::string first = zt::ReadFile(dir + "/first.txt");
    EXPECT_EQ(first.find(newGame), std::string::npos) << first;
    EXPECT_NE(first.find("Time: synchronised"), std::string::npos) << first;

    ASSERT_EQ(zt::RunCommand(run("--until 'log:GoalKeeper: goal " + firstGoal + " is active'") + dir +
                             "/second.txt 2>&1"),
              0)
        << zt::ReadFile(dir + "/second.txt");
    const std::string second = zt::ReadFile(dir + "/second.txt");
    EXPECT_NE(second.find("AppEngine: save game of slot 1 ready"), std::string::npos) << second;
    EXPECT_EQ(second.find(newGame), std::string::npos) << second;
    // The goals run: the first run offers the first tutorial goal, and the
    // second finds it active in the save it loads.
    EXPECT_NE(first.find("GoalKeeper: goal " + firstGoal + " started"), std::string::npos) << first;
    EXPECT_NE(second.find("GoalKeeper: goal " + firstGoal + " is active"), std::string::npos) << second;

    // One save, kept as its complete generations: every content file has its
    // marker and nothing was set aside.
    const std::string file = dir + "/root/documents/savegames/savegame.ssf";
    const std::set<std::string> markers = ProgramSaveNames(file + "/success");
    EXPECT_FALSE(markers.empty());
    EXPECT_LE(markers.size(), 2u);
    EXPECT_EQ(ProgramSaveNames(file + "/content"), markers);
}
