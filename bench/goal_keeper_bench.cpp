// The goal keeper over a new game: a purchase's check over 3 main goals, 1
// parallel goal and 40 achievements with watchers against a plain loop
// applying the same per-goal test to the same definitions, and an idle tick
// against reading the same slots and timers directly.
#include "BenchSupport.h"

#include "goals/live/GoalChecksDatabaseBuilder.h"
#include "goals/live/GoalKeeper.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "savegame/GoalFactory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/SaveGame.h"
#include "symbols/UpdatableDatabase.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using qf::app::Goal;
using qf::app::GoalFactory;
using qf::app::GoalKeeper;
using qf::app::ObjectFactory;
using qf::app::ObjectType;
using qf::app::SaveGame;
using qf::app::Symbol;

// Goal names are numbered up to and including kMainGoals, one more than the main list holds:
// GOAL_BENCH_BUY_0 to _2 become the main goals and _3 the parallel goal, which is why loops below
// run to kMainGoals + 1.
constexpr int kMainGoals = 3;
constexpr int kAchievements = 40;

std::string g_Folder;
std::unique_ptr<ObjectFactory> g_Objects;
std::unique_ptr<GoalFactory> g_Goals;
std::unique_ptr<qf::app::UpdatableDatabase> g_GoalDatabase;
std::unique_ptr<qf::app::UpdatableDatabase> g_AchievementDatabase;
std::shared_ptr<SaveGame> g_Game;
std::unique_ptr<GoalKeeper> g_Keeper;
// Borrowed from g_Goals. The setup refuses null entries, so the plain loop can dereference them
// without a test.
std::vector<const Goal*> g_Definitions;
const ObjectType* g_Bought = nullptr;

void BM_CheckGoalComplete(benchmark::State& state)
{
    for (auto _ : state)
        g_Keeper->CheckGoalComplete(g_Bought, qf::app::BuyObject);
}

// Applies the test to all 44 definitions, with the same purchase and event as the keeper's call;
// the sum goes to DoNotOptimize so that the compiler can't drop the loop.
void BM_PlainCheckLoop(benchmark::State& state)
{
    int passed = 0;
    for (auto _ : state)
        for (const Goal* goal : g_Definitions)
            passed += g_Keeper->CheckGoalCompleteFocusObject(*goal, qf::app::BuyObject, g_Bought) ? 1 : 0;
    benchmark::DoNotOptimize(passed);
}

void BM_IdleUpdateGoals(benchmark::State& state)
{
    for (auto _ : state)
        g_Keeper->UpdateGoals(1000);
}

void BM_ReadSlotsAndTimers(benchmark::State& state)
{
    qf::app::GoalList& lists = g_Game->GetGoalList();
    int seen = 0;
    for (auto _ : state) {
        // Counts the slots whose symbol converts to a nonzero int, so that each slot is really
        // read.
        lists.GetMainGoalList().ForEach([&](const Symbol& goal) { seen += int(goal) != 0; });
        lists.GetParallelGoalList().ForEach([&](const Symbol& goal) { seen += int(goal) != 0; });
        seen += lists.GetMainGoalList().GetNextGoalTimer();
        seen += lists.GetParallelGoalList().GetNextGoalTimer();
    }
    benchmark::DoNotOptimize(seen);
}

BENCHMARK(BM_CheckGoalComplete);
BENCHMARK(BM_PlainCheckLoop);
BENCHMARK(BM_IdleUpdateGoals);
BENCHMARK(BM_ReadSlotsAndTimers);

// Writes one database image to the real folder, from which it is read back through the /bench
// mount. An empty image gives false even if the write went well, so a builder that produced
// nothing stops the setup. The stream closes on return, before the caller's Reload.
bool WriteImage(const std::string& name, const std::string& image)
{
    std::ofstream out(g_Folder + "/" + name, std::ios::binary);
    out.write(image.data(), std::streamsize(image.size()));
    return bool(out) && !image.empty();
}

// Furniture in a chain below an abstract seat; the main goals ask for
// other furniture, so that no purchase completes anything and every run
// visits the same goals.
bool PrepareGoalKeeperBench()
{
    for (const char* sub : { "savegames", "tmp" })
        std::filesystem::create_directories(g_Folder + "/" + sub);
    auto posix = std::make_shared<qf::PosixFileSystem>();
    qf::VFS* vfs = qf::VFS::GetVFS();
    vfs->Mount(posix, ZT_PUBLISHED_CONTENT_DIR, "/published");
    vfs->Mount(posix, qf::CString((g_Folder + "/savegames").c_str()), "/savegames");
    vfs->Mount(posix, qf::CString((g_Folder + "/tmp").c_str()), "/tmp");
    // Maps the whole folder, so objects.sb written by WriteImage is reachable as
    // /bench/objects.sb.
    vfs->Mount(posix, qf::CString(g_Folder.c_str()), "/bench");

    qf::app::test::ObjectsDatabaseBuilder types;
    types.AddType("OBJECT_BENCH_SEAT").Set("abstract", true);
    types.AddType("OBJECT_BENCH_CHAIR", "OBJECT_BENCH_SEAT").Set<int32_t>("buy_price_zebcoins", 100);
    // The purchase used in the benchmarks: its parent is the chair, whose parent is the seat that
    // the watchers name, so it lies two steps below their object.
    types.AddType("OBJECT_BENCH_ARMCHAIR", "OBJECT_BENCH_CHAIR").Set<int32_t>("buy_price_zebcoins", 300);
    // Tables get no parent, which keeps them out of the seat's chain. There are four, one for each
    // buying goal.
    for (int index = 0; index < kMainGoals + 1; ++index)
        types.AddType(("OBJECT_BENCH_TABLE_" + std::to_string(index)).c_str()).Set<int32_t>("buy_price_zebcoins", 50);
    if (!WriteImage("objects.sb", types.Image()))
        return false;
    g_Objects = std::make_unique<ObjectFactory>();
    if (!g_Objects->GetObjectsDatabase().Reload("/bench/objects.sb"))
        return false;
    g_Bought = g_Objects->GetObjectType(Symbol("OBJECT_BENCH_ARMCHAIR"));

    qf::app::test::GoalChecksDatabaseBuilder goals;
    // Goal n asks for table n, for example GOAL_BENCH_BUY_2 for OBJECT_BENCH_TABLE_2, so the
    // armchair matches none of the four.
    for (int index = 0; index < kMainGoals + 1; ++index) {
        const std::string id = "GOAL_BENCH_BUY_" + std::to_string(index);
        goals.AddGoal(id.c_str(), "BuyObject")
            .Set("focus_object_req", Symbol(("OBJECT_BENCH_TABLE_" + std::to_string(index)).c_str()));
    }
    qf::app::test::GoalChecksDatabaseBuilder achievements;
    for (int index = 0; index < kAchievements; ++index) {
        const std::string id = "GOAL_BENCH_ACHIEVEMENT_" + std::to_string(index);
        qf::serialization::Object goal = achievements.AddGoal(id.c_str(), "Watcher");
        qf::app::test::GoalChecksDatabaseBuilder::SetWatcher(goal, id.c_str(), "WATCHERTYPE_BUYOBJECT",
                                                            "OBJECT_BENCH_SEAT", 1000000);
    }
    if (!WriteImage("goals.sb", goals.Image()) || !WriteImage("achievements.sb", achievements.Image()))
        return false;
    g_Goals = std::make_unique<GoalFactory>();
    // A raw pointer that owns nothing; the teardown clears it before g_Goals is released.
    GoalFactory::m_Instance = g_Goals.get();
    g_GoalDatabase = std::make_unique<qf::app::UpdatableDatabase>(qf::CString("goals"));
    g_AchievementDatabase = std::make_unique<qf::app::UpdatableDatabase>(qf::CString("achievements"));
    if (!g_GoalDatabase->Reload("/bench/goals.sb") || !g_AchievementDatabase->Reload("/bench/achievements.sb"))
        return false;
    // Goals and achievements go into separate buckets of one factory. The databases are passed by
    // reference and stay alive in globals until the factory has been released.
    g_Goals->UpdateDatabase(Symbol(GoalFactory::kGoalBucket), *g_GoalDatabase, true);
    g_Goals->UpdateDatabase(Symbol(GoalFactory::kAchievementBucket), *g_AchievementDatabase, true);

    if (!SaveGame::ReopenSafeSaveFile())
        return false;
    g_Game = std::make_shared<SaveGame>();
    if (!g_Game->IsLoaded())
        return false;
    qf::serialization::Object root = g_Game->GetRoot();
    // Lays out the slots in the save's root before MakeGoalList gets that root: three under
    // goal_data and one under parallel_goal_data, each an object with an empty goalid. That is one
    // slot for each buying goal added below.
    for (const auto& [key, count] : { std::pair<const char*, int>("goal_data", kMainGoals),
                                      std::pair<const char*, int>("parallel_goal_data", 1) }) {
        qf::serialization::Array slots = root.GetOrCreateObject(key).GetOrCreateArray(
            "goal_list", qf::serialization::FieldType(qf::serialization::TYPE_OBJECT, 0), count);
        slots.Resize(count);
        for (int slot = 0; slot < count; ++slot)
            slots.GetOrCreateObject(slot).Set("goalid", Symbol());
    }
    g_Game->GetGoals().MakeGoalList(root);
    qf::app::GoalList& lists = g_Game->GetGoalList();
    lists.GetMainGoalList().SaveGoalOrderList({});
    for (int index = 0; index < kMainGoals; ++index)
        lists.GetMainGoalList().AddActiveGoal(Symbol(("GOAL_BENCH_BUY_" + std::to_string(index)).c_str()), 0);
    lists.GetParallelGoalList().AddActiveGoal(Symbol(("GOAL_BENCH_BUY_" + std::to_string(kMainGoals)).c_str()), 0);
    for (int index = 0; index < kAchievements; ++index) {
        const Goal* goal = g_Goals->GetGoal(Symbol(("GOAL_BENCH_ACHIEVEMENT_" + std::to_string(index)).c_str()));
        if (!goal)
            return false;
        lists.GetAchievementGoalList().StartAchievement(goal->m_ID, 0);
        // A copy, because the definition is const and has to keep its own values; the count is
        // zeroed in the copy that goes to the watcher list.
        qf::app::Watcher watcher = goal->m_Watcher;
        watcher.m_CurrentCount = 0;
        lists.GetWatcherList().AddWatcher(watcher);
    }
    // Timers that do not run out while the benchmark runs.
    lists.GetMainGoalList().SetNextGoalTimer(2000000000);
    lists.GetParallelGoalList().SetNextGoalTimer(2000000000);
    g_Keeper = std::make_unique<GoalKeeper>(g_Game);
    // Collects the definitions by name in two runs, GOAL_BENCH_BUY_0 to _3 and then
    // GOAL_BENCH_ACHIEVEMENT_0 to _39, the same goals that were put in the lists above.
    for (const auto& [prefix, count] : { std::pair<std::string, int>("GOAL_BENCH_BUY_", kMainGoals + 1),
                                         std::pair<std::string, int>("GOAL_BENCH_ACHIEVEMENT_", kAchievements) }) {
        for (int index = 0; index < count; ++index)
            g_Definitions.push_back(g_Goals->GetGoal(Symbol((prefix + std::to_string(index)).c_str())));
    }
    // The results of GetGoal were stored unchecked above; one missing definition fails the setup
    // here instead of reaching the plain loop.
    for (const Goal* goal : g_Definitions)
        if (!goal)
            return false;
    // The first tick repairs the watchers and refreshes; the benchmark
    // measures the ticks after it.
    g_Keeper->UpdateGoals(1000);
    return g_Definitions.size() == std::size_t(kMainGoals + 1 + kAchievements);
}

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv,
        [](const std::string& folder) {
            g_Folder = folder;
            return PrepareGoalKeeperBench();
        },
        "the benchmark's goals and save could not be made",
        { { "CheckGoalComplete of a purchase / plain loop of the same tests", "BM_CheckGoalComplete",
            "BM_PlainCheckLoop", zt::bench::AtMost(1.5) },
          { "idle UpdateGoals / reading the slots and timers directly", "BM_IdleUpdateGoals", "BM_ReadSlotsAndTimers",
            zt::bench::AtMost(2) } },
        [] {
            // The order follows the dependencies: the keeper was made from the game, so it goes
            // first; the factory's instance pointer is cleared before the factory is destroyed, so
            // that it doesn't dangle; the two databases go after the factory that was given them.
            g_Keeper.reset();
            g_Game.reset();
            GoalFactory::m_Instance = nullptr;
            g_Goals.reset();
            g_GoalDatabase.reset();
            g_AchievementDatabase.reset();
            g_Objects.reset();
        });
}
