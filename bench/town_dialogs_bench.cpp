// Forming the households the house options dialog offers to move in, for a
// town of 40 Zebs in 12 houses (two adults and a dog in each, a tween in
// four, over a new game of the published template), against
// grouping the same records by home in a plain loop.
#include "contextmenus/ui/HouseOptionsDialog.h"
#include "contextmenus/ui/RelocationTownTestSupport.h"

#include "TestAppEngine.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "savegame/ObjectFactory.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace qf::app;

constexpr int kRelocationHouses = 12;
constexpr int kRelocationZebs = 40;

// The town, made once: the first house is the dialog's.
struct RelocationBench {
    RelocationBench()
    {
        const std::string folder =
            (std::filesystem::temp_directory_path() / ("zt-relocation-bench-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(folder + "/savegames");
        qf::VFS* vfs = qf::VFS::GetVFS();
        auto posix = std::make_shared<qf::PosixFileSystem>();
        vfs->Mount(posix, ZT_PUBLISHED_CONTENT_DIR, "/published");
        vfs->Mount(posix, qf::CString((folder + "/savegames").c_str()), "/savegames");
        vfs->Mount(posix, qf::CString(folder.c_str()), "/tmp");
        vfs->Mount(posix, qf::CString(folder.c_str()), "/relocation_bench");
        if (!SaveGame::ReopenSafeSaveFile() || !test::LoadRelocationTownTypes(folder, "/relocation_bench", m_Types))
            std::abort();
        ObjectFactory::m_Instance = &m_Types;
        m_Save = std::make_shared<SaveGame>();
        if (!m_Save->IsLoaded())
            std::abort();
        m_Engine.SetSaveGame(m_Save);
        m_Engine.SetSceneGame(&m_Scene);
        for (int house = 0; house < kRelocationHouses; ++house)
            test::AddRelocationTownHouse(*m_Save, house, true, house % 3 == 0);
        m_Save->GetRoot().GetArray("zebs").Resize(0);
        m_Save->CreateZebRecords(false);
        // Two adults and a dog in every house, a tween in the first four.
        constexpr int kRelocationFamily[] = { 0, 0, 4, 1, 2 };
        int made = 0;
        for (int round = 0; made < kRelocationZebs; ++round)
            for (int house = 0; house < kRelocationHouses && made < kRelocationZebs; ++house, ++made)
                test::AddRelocationTownZeb(*m_Save, m_Scene, "ZEB_BENCH_" + std::to_string(made),
                                           test::kRelocationTownKinds[kRelocationFamily[round % std::size(kRelocationFamily)]], house,
                                           house, true);
        m_Dialog = std::make_shared<HouseOptionsDialog>(nullptr);
        m_Dialog->Setup(&m_Building);
    }

    ObjectFactory m_Types;
    std::shared_ptr<SaveGame> m_Save;
    TestAppEngine m_Engine;
    test::RelocationTownScene m_Scene;
    test::RelocationTownBuilding m_Building;
    std::shared_ptr<HouseOptionsDialog> m_Dialog;
};

// The other benchmarks of the program have their own types.
RelocationBench& RelocationTown()
{
    static RelocationBench* s_Bench = new RelocationBench();
    ObjectFactory::m_Instance = &s_Bench->m_Types;
    return *s_Bench;
}

void BM_RelocationHouseholds(benchmark::State& state)
{
    RelocationBench& bench = RelocationTown();
    for (auto _ : state) {
        const std::vector<ZebGroup> groups = bench.m_Dialog->GetPotentiallyRelocatableZebGroups();
        benchmark::DoNotOptimize(groups.data());
    }
}
BENCHMARK(BM_RelocationHouseholds);

void BM_RelocationPlainGrouping(benchmark::State& state)
{
    RelocationBench& bench = RelocationTown();
    for (auto _ : state) {
        std::map<Symbol, ZebGroup> byHome;
        for (const Symbol& id : bench.m_Save->GetZebIds())
            if (const std::shared_ptr<ZebRecord> record = bench.m_Save->GetZebRecord(id))
                byHome[record->GetHome()].push_back(id);
        benchmark::DoNotOptimize(byHome.size());
    }
}
BENCHMARK(BM_RelocationPlainGrouping);

} // namespace
