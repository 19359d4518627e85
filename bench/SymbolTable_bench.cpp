// How fast the symbol table interns and finds texts, against a standard
// hash map from text to int doing the same: 200,000 distinct short texts are
// entered, then each is looked up 10 times in a scattered order. Prints the
// symbol table's throughput over the map's, for the whole workload and for
// the lookups alone; the goal is at least 0.8 for the whole workload. On a
// busy machine, run it with --benchmark_repetitions=10 and
// --benchmark_enable_random_interleaving=true, so that both sides meet the
// same moments of load.
#include "qf/Symbol.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kTextCount = 200000;
constexpr int kLookupsPerText = 10;

struct Workload {
    std::vector<std::string> m_Texts;
    // Indices into m_Texts: every text kLookupsPerText times, shuffled, so
    // that lookups do not walk memory in the order the texts were entered.
    std::vector<uint32_t> m_LookupOrder;
};

Workload g_Workload;

// Short texts of the shapes game symbols take: upper-case words joined by
// underscores, with a number.
void MakeWorkload()
{
    static const char* const kWords[] = {"ZEB",   "OBJECT", "ROOM",  "WALL", "FLOOR", "MOOD", "ACTION",
                                         "SLEEP", "EAT",    "CHAIR", "BED",  "LAMP",  "DOOR", "PLANT"};
    constexpr int kWordCount = static_cast<int>(sizeof(kWords) / sizeof(kWords[0]));
    std::mt19937 random(12345);
    g_Workload.m_Texts.reserve(kTextCount);
    for (int i = 0; i < kTextCount; ++i) {
        std::string text = kWords[random() % kWordCount];
        text += '_';
        text += kWords[random() % kWordCount];
        text += '_';
        text += std::to_string(i);
        g_Workload.m_Texts.push_back(std::move(text));
    }
    g_Workload.m_LookupOrder.reserve(size_t(kTextCount) * kLookupsPerText);
    for (int pass = 0; pass < kLookupsPerText; ++pass) {
        for (uint32_t i = 0; i < kTextCount; ++i)
            g_Workload.m_LookupOrder.push_back(i);
    }
    std::shuffle(g_Workload.m_LookupOrder.begin(), g_Workload.m_LookupOrder.end(), random);
}

void InternAll()
{
    for (const std::string& text : g_Workload.m_Texts)
        benchmark::DoNotOptimize(qf::Symbol::Lookup(text.c_str()));
}

void LookUpAll()
{
    const std::vector<std::string>& texts = g_Workload.m_Texts;
    for (uint32_t index : g_Workload.m_LookupOrder)
        benchmark::DoNotOptimize(qf::Symbol::Lookup(texts[index].c_str()));
}

using TextMap = std::unordered_map<std::string, int>;

void InsertAll(TextMap& map)
{
    for (const std::string& text : g_Workload.m_Texts)
        benchmark::DoNotOptimize(map.try_emplace(text, -1).first->first.c_str());
}

void FindAll(const TextMap& map)
{
    const std::vector<std::string>& texts = g_Workload.m_Texts;
    for (uint32_t index : g_Workload.m_LookupOrder)
        benchmark::DoNotOptimize(map.find(texts[index])->first.c_str());
}

void SetCounts(benchmark::State& state, int64_t operations)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * operations);
}

constexpr int64_t kAllOperations = int64_t(kTextCount) * (1 + kLookupsPerText);
constexpr int64_t kLookupOperations = int64_t(kTextCount) * kLookupsPerText;

// Each run starts from an empty table and ends by emptying it, as the map
// is built and destroyed.
void BM_SymbolInternAndLookUp(benchmark::State& state)
{
    for (auto _ : state) {
        InternAll();
        LookUpAll();
        qf::Symbol::Shutdown();
    }
    SetCounts(state, kAllOperations);
}

void BM_MapInsertAndFind(benchmark::State& state)
{
    for (auto _ : state) {
        TextMap map;
        InsertAll(map);
        FindAll(map);
    }
    SetCounts(state, kAllOperations);
}

void BM_SymbolLookUp(benchmark::State& state)
{
    InternAll();
    for (auto _ : state)
        LookUpAll();
    qf::Symbol::Shutdown();
    SetCounts(state, kLookupOperations);
}

void BM_MapFind(benchmark::State& state)
{
    TextMap map;
    InsertAll(map);
    for (auto _ : state)
        FindAll(map);
    SetCounts(state, kLookupOperations);
}

BENCHMARK(BM_SymbolInternAndLookUp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MapInsertAndFind)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SymbolLookUp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MapFind)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MakeWorkload();
    qf::Symbol::Init();

    zt::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Throughput of the table over the map's: the map's time over the table's.
    reporter.PrintRatio({"symbol / map throughput, intern and look up", "BM_MapInsertAndFind",
                         "BM_SymbolInternAndLookUp", zt::bench::AtLeast(0.8)});
    reporter.PrintRatio({"symbol / map throughput, lookups alone", "BM_MapFind", "BM_SymbolLookUp",
                         zt::bench::ReportedOnly("a part of the whole workload, which the goal is for")});
    benchmark::Shutdown();
    return 0;
}
