// The game definitions the loading task builds at start-up over the
// published content (the appearance databases, then both halves of the
// definitions), against plain loads of every database of "/published/data".
// The definitions are built once per process, so that benchmark runs once.
#include "GameDefinitions.h"
#include "maz/MAZModelFactory.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"
#include "symbols/DataUpdater.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<qf::CString> g_StartupDatabases;

// Mounts the published content once and lists its databases.
void MountStartupContent()
{
    static bool mounted = false;
    if (mounted)
        return;
    mounted = true;
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
    const std::filesystem::path data = std::filesystem::path(ZT_PUBLISHED_CONTENT_DIR) / "data";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(data, error)) {
        if (entry.path().extension() == ".sb")
            g_StartupDatabases.push_back(qf::CString(("/published/data/" + entry.path().filename().string()).c_str()));
    }
}

void BM_StartupDefinitions(benchmark::State& state)
{
    MountStartupContent();
    for (auto _ : state) {
        qf::app::MAZModelFactory appearance;
        for (const char* const* name = qf::app::MAZModelFactory::kDatabaseNames; *name; ++name)
            appearance.AddDatabase(qf::CString("/published/data/") + *name + ".sb");
        appearance.ApplyDatabaseUpdate(
            qf::app::DataUpdater::GetLatestFileFor(qf::app::MAZModelFactory::kModificationsName));
        qf::app::CreateGameDefinitionsFirstPart();
        qf::app::CreateGameDefinitionsSecondPart();
        benchmark::DoNotOptimize(&appearance);
    }
}

void BM_PlainStartupDatabaseLoads(benchmark::State& state)
{
    MountStartupContent();
    if (g_StartupDatabases.empty())
        state.SkipWithError("no published databases");
    for (auto _ : state) {
        for (const qf::CString& path : g_StartupDatabases) {
            qf::serialization::Database database(path);
            benchmark::DoNotOptimize(database.IsValid());
        }
    }
}

BENCHMARK(BM_StartupDefinitions)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PlainStartupDatabaseLoads)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
