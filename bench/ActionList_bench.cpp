// Listing a folder of the developer menu's registry of 2,000 entries
// (GetActions, with the whitelist check and the result's names made inside
// the folder) against a plain linear scan of the same paths collecting the
// same names. Goal: at most 2 times the scan's time.
#include "qf/debug/ActionList.h"
#include "qf/debug/FunctionAction.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kFolders = 20;
constexpr int kSubfolders = 10;
constexpr int kLeaves = 10;
const char* const kListedFolder = "Folder 7/Sub 3";

std::string PathOf(int folder, int sub, int leaf)
{
    return "Folder " + std::to_string(folder) + "/Sub " + std::to_string(sub) + "/Entry " + std::to_string(leaf);
}

// The registry's entries, folders included, as their paths.
std::vector<std::string> MakeRegistry()
{
    qf::debug::ActionList::Shutdown();
    qf::debug::ActionList& list = qf::debug::ActionList::GetActionList();
    for (int folder = 0; folder < kFolders; ++folder) {
        for (int sub = 0; sub < kSubfolders; ++sub) {
            for (int leaf = 0; leaf < kLeaves; ++leaf)
                list.Add(PathOf(folder, sub, leaf).c_str(), std::make_shared<qf::debug::FunctionAction>([] {}));
        }
    }
    std::vector<std::string> paths;
    for (const qf::debug::NamedAction& entry : list.GetEntries())
        paths.emplace_back(entry.name.c_str());
    return paths;
}

void BM_GetActions(benchmark::State& state)
{
    MakeRegistry();
    qf::debug::ActionList& list = qf::debug::ActionList::GetActionList();
    const qf::CString folder = kListedFolder;
    for (auto _ : state)
        benchmark::DoNotOptimize(list.GetActions(folder).size());
}
BENCHMARK(BM_GetActions);

void BM_LinearScanOfPaths(benchmark::State& state)
{
    const std::vector<std::string> paths = MakeRegistry();
    const std::string_view folder = kListedFolder;
    std::vector<std::string> result;
    result.reserve(64);
    for (auto _ : state) {
        result.clear();
        for (const std::string& path : paths) {
            const size_t slash = path.rfind('/');
            if (slash == folder.size() && std::string_view(path).substr(0, folder.size()) == folder)
                result.push_back(path.substr(slash + 1));
        }
        benchmark::DoNotOptimize(result.size());
    }
}
BENCHMARK(BM_LinearScanOfPaths);

const zt::bench::RegisterRatio s_GetActionsRatio("GetActions on 2,000 entries / linear scan of the paths",
                                                 "BM_GetActions", "BM_LinearScanOfPaths", zt::bench::AtMost(2.0));

} // namespace
