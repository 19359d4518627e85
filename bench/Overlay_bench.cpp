// The social overlay: 1,000 texts looked up by string key in the English
// table against the same texts found by their key names in a plain hash map.
#include "BenchSupport.h"

#include "zorb/core/KOTAN_StringManager.h"

#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace {

constexpr int kLookups = 1000;

zorb::KOTAN_StringManager& EnglishStrings()
{
    static zorb::KOTAN_StringManager* strings = [] {
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        auto* made = new zorb::KOTAN_StringManager();
        made->setLanguage(2);
        return made;
    }();
    return *strings;
}

void BM_OverlayStringLookups(benchmark::State& state)
{
    zorb::KOTAN_StringManager& strings = EnglishStrings();
    for (auto _ : state) {
        size_t length = 0;
        for (int i = 0; i < kLookups; ++i)
            length += strings.getStringWithKey(i % zorb::KOTAN_StringManager::kKeyCount).size();
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_OverlayStringLookups);

void BM_PlainMapStringLookups(benchmark::State& state)
{
    zorb::KOTAN_StringManager& strings = EnglishStrings();
    std::unordered_map<std::string, std::string> texts;
    for (int key = 0; key < zorb::KOTAN_StringManager::kKeyCount; ++key)
        texts.emplace(zorb::KOTAN_StringManager::keyName(key), strings.getStringWithKey(key));
    for (auto _ : state) {
        size_t length = 0;
        for (int i = 0; i < kLookups; ++i) {
            const auto found = texts.find(zorb::KOTAN_StringManager::keyName(i % zorb::KOTAN_StringManager::kKeyCount));
            length += found == texts.end() ? 0 : std::string(found->second).size();
        }
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_PlainMapStringLookups);

const zt::bench::RegisterRatio kLookupRatio("1,000 string lookups by key / the same names in an unordered_map",
                                            "BM_OverlayStringLookups", "BM_PlainMapStringLookups",
                                            zt::bench::AtMost(1.5));

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv, [](const std::string&) { return true; }, "", zt::bench::GetRegisteredRatios(), [] {});
}
