// How fast the game's symbols resolve, against standard hash maps doing the
// same job over the same keys: every predefined constant turned into its
// symbol (against a map from int to text), and every predefined text interned
// and turned into its number (against a map from text to int). Prints each
// symbol-over-map time ratio; the goal for the constants is at most 1.25. On
// a busy machine, run it with --benchmark_repetitions=10 and
// --benchmark_enable_random_interleaving=true.
#include "symbols/SymbolConstants.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

const char* const kSymbolBenchNames[] = {
#define ZT_SYMBOL(name) #name,
#include "symbols/SymbolConstants.def"
#undef ZT_SYMBOL
};

const qf::app::SymbolConstant kSymbolBenchConstants[] = {
#define ZT_SYMBOL(name) qf::app::name,
#include "symbols/SymbolConstants.def"
#undef ZT_SYMBOL
};

constexpr int64_t kSymbolBenchCount = qf::app::kSymbolConstantCount;

// The texts as the map's key type, so that the map's side builds no keys.
std::vector<std::string> MakeTexts()
{
    return std::vector<std::string>(std::begin(kSymbolBenchNames), std::end(kSymbolBenchNames));
}

void BM_SymbolFromConstant(benchmark::State& state)
{
    for (auto _ : state) {
        for (qf::app::SymbolConstant constant : kSymbolBenchConstants)
            benchmark::DoNotOptimize(qf::app::Symbol(constant).c_str());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSymbolBenchCount);
}

void BM_MapFindConstant(benchmark::State& state)
{
    std::unordered_map<int, const char*> map;
    for (int i = 0; i < kSymbolBenchCount; ++i)
        map.emplace(int(kSymbolBenchConstants[i]), kSymbolBenchNames[i]);
    for (auto _ : state) {
        for (qf::app::SymbolConstant constant : kSymbolBenchConstants)
            benchmark::DoNotOptimize(map.find(constant)->second);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSymbolBenchCount);
}

void BM_SymbolFromText(benchmark::State& state)
{
    const std::vector<std::string> texts = MakeTexts();
    for (auto _ : state) {
        for (const std::string& text : texts)
            benchmark::DoNotOptimize(int(qf::app::Symbol(text.c_str())));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSymbolBenchCount);
}

void BM_MapFindText(benchmark::State& state)
{
    const std::vector<std::string> texts = MakeTexts();
    std::unordered_map<std::string, int> map;
    for (int i = 0; i < kSymbolBenchCount; ++i)
        map.emplace(texts[size_t(i)], int(kSymbolBenchConstants[i]));
    for (auto _ : state) {
        for (const std::string& text : texts)
            benchmark::DoNotOptimize(map.find(text)->second);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSymbolBenchCount);
}

BENCHMARK(BM_SymbolFromConstant)->UseRealTime();
BENCHMARK(BM_MapFindConstant)->UseRealTime();
BENCHMARK(BM_SymbolFromText)->UseRealTime();
BENCHMARK(BM_MapFindText)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(
        argc, argv,
        {{"symbol / map time, constant to symbol", "BM_SymbolFromConstant", "BM_MapFindConstant",
          zt::bench::AtMost(1.25)},
         {"symbol / map time, text to number", "BM_SymbolFromText", "BM_MapFindText",
          zt::bench::ReportedOnly("texts become numbers as content loads, not every frame or tick")}});
}
