// The currency store's pack building: 60 store items whose pack archives are
// opened, their "item.sb" read and their kinds and bonuses bound by name,
// against reading the same 60 item databases from memory. The archives are
// the local store's shipped packs, taken in turn (StoreBenchMain.cpp prints
// the ratio; the goal is at most 2). On a busy machine, run it with --benchmark_repetitions=10 and
// --benchmark_enable_random_interleaving=true.
#include "qf/IInputStream.h"
#include "qf/MemoryInputStream.h"
#include "qf/ZipFileSystem.h"
#include "qf/serialization/Database.h"
#include "store/ui/MTXPacks.h"
#include "zorb/StoreFutures.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kStoreBenchItemCount = 60;

// The archives' bytes and, for the baseline, each one's item database.
std::vector<std::shared_ptr<std::vector<uint8_t>>> g_StoreBenchArchives;
std::vector<std::vector<uint8_t>> g_StoreBenchDatabases;

qf::zorb::StoreItem MakeBenchItem(int sellId, const std::shared_ptr<std::vector<uint8_t>>& bytes)
{
    qf::zorb::StoreItem item;
    item.m_SellId = sellId;
    item.m_PackBytes = bytes;
    item.m_PackFileSystem = std::shared_ptr<qf::ZipFileSystem>(
        new qf::ZipFileSystem(std::make_unique<qf::MemoryInputStream>(bytes->data(), uint32_t(bytes->size()))),
        [bytes](qf::ZipFileSystem* fileSystem) { delete fileSystem; });
    return item;
}

void BM_BuildPacksFromStoreItems(benchmark::State& state)
{
    for (auto _ : state) {
        int kinds = 0;
        for (int index = 0; index < kStoreBenchItemCount; ++index) {
            const qf::zorb::StoreItem item = MakeBenchItem(index, g_StoreBenchArchives[size_t(index)]);
            const qf::app::MTXPacks::PackData data(item);
            if (data.IsValid())
                kinds += int(data.CreatePack(item).m_BuyStyle);
        }
        benchmark::DoNotOptimize(kinds);
    }
}
BENCHMARK(BM_BuildPacksFromStoreItems);

void BM_ReadItemDatabasesFromMemory(benchmark::State& state)
{
    for (auto _ : state) {
        int valid = 0;
        for (const std::vector<uint8_t>& bytes : g_StoreBenchDatabases) {
            qf::MemoryInputStream stream(bytes.data(), uint32_t(bytes.size()));
            const qf::serialization::Database database(stream);
            valid += database.IsValid() ? 1 : 0;
        }
        benchmark::DoNotOptimize(valid);
    }
}
BENCHMARK(BM_ReadItemDatabasesFromMemory);

} // namespace

bool PrepareStorePacksBench()
{
    std::vector<std::shared_ptr<std::vector<uint8_t>>> shipped;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(ZT_PUBLISHED_CONTENT_DIR) + "/server/store")) {
        if (entry.path().extension() != ".zip")
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        auto bytes = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(file),
                                                             std::istreambuf_iterator<char>());
        // Only the packs with a description take part: both sides read one.
        const qf::zorb::StoreItem item = MakeBenchItem(0, bytes);
        if (item.m_PackFileSystem->FileExists(qf::CString("/item.sb")))
            shipped.push_back(bytes);
    }
    if (shipped.empty())
        return false;
    for (int index = 0; index < kStoreBenchItemCount; ++index) {
        const std::shared_ptr<std::vector<uint8_t>>& bytes = shipped[size_t(index) % shipped.size()];
        g_StoreBenchArchives.push_back(bytes);
        const qf::zorb::StoreItem item = MakeBenchItem(index, bytes);
        std::unique_ptr<qf::IInputStream> stream = item.m_PackFileSystem->OpenInputStream(qf::CString("/item.sb"));
        if (!stream)
            return false;
        std::vector<uint8_t> database(size_t(stream->GetSize()));
        if (stream->Read(database.data(), int(database.size())) != int(database.size()))
            return false;
        g_StoreBenchDatabases.push_back(std::move(database));
    }
    return true;
}

void ReleaseStorePacksBench()
{
    g_StoreBenchArchives.clear();
    g_StoreBenchDatabases.clear();
}
