// A shop tab's sort: SortWithSpecificOrder over 400 object types, some of
// them tagged for display and some in an explicit ordering, against
// std::stable_sort of the same types by a key tuple computed beforehand.
#include "BenchSupport.h"

#include "buildmode/ui/BuildModeData.h"
#include "buildmode/ui/BuildModeDataTestSupport.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/ObjectType.h"
#include "store/ui/ListItemSorting.h"
#include "symbols/UpdatableDatabase.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using qf::app::BuildModeData;
using qf::app::ObjectFactory;
using qf::app::ObjectType;
using qf::app::Symbol;

constexpr int kShopBenchTypeCount = 400;

std::unique_ptr<ObjectFactory> g_Factory;
std::unique_ptr<BuildModeData> g_Data;
std::vector<const ObjectType*> g_Types;
std::vector<Symbol> g_Ordering;
// The baseline's keys, one per type in g_Types' order: lock, tag rank,
// ordering position, price, data position.
std::vector<std::tuple<bool, int, int, int, int>> g_Keys;

void BM_SortWithSpecificOrder(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<const ObjectType*> types = g_Types;
        qf::app::ListItemSorting::SortWithSpecificOrder(g_Ordering, {}, types, *g_Data);
        benchmark::DoNotOptimize(types.data());
    }
}

void BM_StableSortByKeyTuple(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<int> order(g_Types.size());
        for (size_t index = 0; index < order.size(); ++index)
            order[index] = int(index);
        std::stable_sort(order.begin(), order.end(), [](int a, int b) { return g_Keys[a] < g_Keys[b]; });
        std::vector<const ObjectType*> types;
        types.reserve(order.size());
        for (int index : order)
            types.push_back(g_Types[index]);
        benchmark::DoNotOptimize(types.data());
    }
}

BENCHMARK(BM_SortWithSpecificOrder);
BENCHMARK(BM_StableSortByKeyTuple);

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

// 400 types in kinds of ten, every seventh locked, their prices spread; one
// in twenty tagged new, one in thirty on a countdown, forty in an ordering
// by their kind.
bool PrepareShopBench(const std::string& folder)
{
    qf::app::test::ObjectsDatabaseBuilder objects;
    std::vector<std::string> ids;
    std::vector<std::string> newIds;
    std::vector<std::string> countdownIds;
    for (int index = 0; index < kShopBenchTypeCount; ++index) {
        ids.push_back("OBJECT_SHOP_BENCH_" + std::to_string(index));
        const std::string kind = "OBJECT_SHOP_BENCH_" + std::to_string(index - index % 10);
        qf::serialization::Object entry = objects.AddType(ids.back().c_str(), index % 10 == 0 ? nullptr : kind.c_str());
        entry.Set<int32_t>("buy_category", objects.Bits("BuyCategory", {"Living"}));
        entry.Set<int32_t>("buy_price_zebcoins", (index * 37) % 500 + 1);
        entry.Set<int32_t>("unlocked_at_level", index % 7 == 0 ? 1 + index % 5 : 0);
        if (index % 20 == 0)
            newIds.push_back(ids.back());
        if (index % 30 == 0)
            countdownIds.push_back(ids.back());
    }
    qf::app::test::BuildModeDatabaseBuilder catalogue;
    const auto pointers = [](const std::vector<std::string>& texts) {
        std::vector<const char*> out;
        for (const std::string& text : texts)
            out.push_back(text.c_str());
        return out;
    };
    catalogue.AddDisplayType("SHOP_DISPLAY_NEW", "NEW_IDLE", "NEW_SELECTED", "STRING_NEW", pointers(newIds));
    catalogue.AddDisplayType("SHOP_DISPLAY_COUNTDOWN", "CD_IDLE", "CD_SELECTED", "STRING_CD", pointers(countdownIds));
    if (!WriteFile(folder + "/objects.sb", objects.Image()) ||
        !WriteFile(folder + "/published/data/build_mode.sb", catalogue.Image()))
        return false;
    qf::VFS* vfs = qf::VFS::GetVFS();
    vfs->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(folder.c_str()), "/bench");
    vfs->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString((folder + "/published").c_str()), "/published");
    g_Factory = std::make_unique<ObjectFactory>();
    if (!g_Factory->GetObjectsDatabase().Reload("/bench/objects.sb"))
        return false;
    g_Data = std::make_unique<BuildModeData>();
    for (int index = kShopBenchTypeCount - 1; index >= 0; --index)
        if (const ObjectType* type = g_Factory->GetObjectType(Symbol(ids[index].c_str())))
            g_Types.push_back(type);
    for (int index = 0; index < kShopBenchTypeCount; index += 10)
        g_Ordering.push_back(Symbol(ids[index].c_str()));
    for (const ObjectType* type : g_Types) {
        const int index = type->GetIndex();
        const int tag = index % 30 == 0 ? 0 : index % 20 == 0 ? 1 : 3;
        g_Keys.emplace_back(type->m_UnlockedAtLevel > 0, tag, index / 10, type->m_Price.GetCurrentPrice().m_Zebcoins,
                            index);
    }
    return g_Types.size() == std::size_t(kShopBenchTypeCount) && g_Data->GetDisplayTag(Symbol(ids[0].c_str()), false) != Symbol();
}

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv, PrepareShopBench, "the benchmark's object types and catalogue could not be made and loaded",
        {{"SortWithSpecificOrder / stable_sort by a precomputed key tuple", "BM_SortWithSpecificOrder",
          "BM_StableSortByKeyTuple", zt::bench::AtMost(1.5)}},
        [] {
            g_Data.reset();
            g_Factory.reset();
        });
}
