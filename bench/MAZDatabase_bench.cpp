// The factory's start over the published appearance set (the databases
// added, then ApplyDatabaseUpdate: every item and outfit list built, the
// outfits shuffled, the modifications file loaded and applied) against
// loading the same databases and the modifications file without building
// anything from them: what building the lists adds to the loads. A later
// update alone, which keeps the loaded databases, is timed beside them.
#include "BenchSupport.h"

#include "maz/MAZModelFactory.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kMAZBenchModifications = "/published/data/maz_modifications.sb";

void MountPublishedAppearance()
{
    qf::VFS::GetVFS()->Clear();
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(ZT_PUBLISHED_CONTENT_DIR),
                             "/published");
}

void BM_MAZLoadAndApplyDatabaseUpdate(benchmark::State& state)
{
    MountPublishedAppearance();
    for (auto _ : state) {
        qf::app::MAZModelFactory factory;
        factory.AddDatabases();
        factory.ApplyDatabaseUpdate(kMAZBenchModifications);
        benchmark::DoNotOptimize(factory.GetOutfits(qf::app::Symbol("adult_female")));
    }
}
BENCHMARK(BM_MAZLoadAndApplyDatabaseUpdate)->Unit(benchmark::kMicrosecond);

void BM_MAZApplyDatabaseUpdate(benchmark::State& state)
{
    MountPublishedAppearance();
    qf::app::MAZModelFactory factory;
    factory.AddDatabases();
    if (!factory.HasDatabases()) {
        state.SkipWithError("the published appearance databases are missing");
        return;
    }
    for (auto _ : state) {
        factory.ApplyDatabaseUpdate(kMAZBenchModifications);
        benchmark::DoNotOptimize(factory.GetOutfits(qf::app::Symbol("adult_female")));
    }
}
BENCHMARK(BM_MAZApplyDatabaseUpdate)->Unit(benchmark::kMicrosecond);

void BM_MAZLoadDatabasesOnly(benchmark::State& state)
{
    MountPublishedAppearance();
    // Plain strings: g++ 12 warns wrongly about joining the game's strings here.
    std::vector<std::string> paths;
    for (const char* const* name = qf::app::MAZModelFactory::kDatabaseNames; *name; ++name)
        paths.push_back(std::string("/published/data/") + *name + ".sb");
    paths.push_back(kMAZBenchModifications);
    for (auto _ : state) {
        for (const std::string& path : paths) {
            qf::serialization::Database database(qf::CString(path.c_str()));
            benchmark::DoNotOptimize(database.IsValid());
        }
    }
}
BENCHMARK(BM_MAZLoadDatabasesOnly)->Unit(benchmark::kMicrosecond);

const zt::bench::RegisterRatio s_MAZApplyDatabaseUpdateRatio(
    "adding the published set and ApplyDatabaseUpdate over loading the same databases without building items",
    "BM_MAZLoadAndApplyDatabaseUpdate", "BM_MAZLoadDatabasesOnly", zt::bench::AtMost(2.0));
const zt::bench::RegisterRatio s_MAZUpdateOnlyRatio(
    "a later ApplyDatabaseUpdate (databases kept) over loading the same databases",
    "BM_MAZApplyDatabaseUpdate", "BM_MAZLoadDatabasesOnly",
    zt::bench::ReportedOnly("the content updater's rebuild, beside the start-up figure"));

} // namespace
