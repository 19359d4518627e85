// The tutorial help's completion events over a help database of 200 entries:
// 50 events, each the first of its event among two hundred and already run
// (so "Never", as most entries are once played), through
// HelpManager::NotifyCompleteEvent against a plain map from event to entry
// that makes the same occurrence test.
#include "BenchSupport.h"

#include "DatabaseBuilder.h"
#include "notifications/ui/HelpManager.h"
#include "qf/serialization/Database.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using qf::app::HelpManager;
using qf::app::Symbol;

constexpr int kEntries = 200;
constexpr int kEvents = 50;
// The enumeration's integers as the help database states them.
constexpr int kNever = 0;

std::string EventName(int index)
{
    return "HELP_BENCH_EVENT_" + std::to_string(index);
}

// The help data: the enumeration, the arrays, one empty effects array that
// every entry shares, then the entries.
std::shared_ptr<qf::serialization::Database> BuildHelpData()
{
    std::string json = R"({"structs": [], "enums": [{"name": "TutorialOccurrence", "values": 1}], "objects": [
      {"kind": "object", "fields": [{"name": "tutorials", "type": "TYPE_OBJECT", "value": 2},
                                    {"name": "dialogs", "type": "TYPE_OBJECT", "value": 3}]},
      {"kind": "array", "type": "TYPE_STRING", "elements": ["Never", "NeverButEnabledByEvent", "Always"]},
      {"kind": "array", "type": "TYPE_OBJECT", "elements": [)";
    for (int index = 0; index < kEntries; ++index)
        json += (index ? ", " : "") + std::to_string(5 + index);
    json += R"(]},
      {"kind": "array", "type": "TYPE_OBJECT", "elements": []},
      {"kind": "array", "type": "TYPE_OBJECT", "elements": []})";
    for (int index = 0; index < kEntries; ++index)
        json += R"(,
      {"kind": "object", "fields": [{"name": "triggerEvent", "type": "TYPE_SYMBOL", "value": ")" +
                EventName(index) + R"("}, {"name": "occurrence", "type": "TYPE_INT32", "value": 0},
        {"name": "effects", "type": "TYPE_OBJECT", "value": 4}]})";
    json += "]}";
    auto database = std::make_shared<qf::serialization::Database>();
    std::string error;
    if (!zdb::DatabaseBuilder::Build(json.data(), json.size(), *database, error))
        return nullptr;
    return database;
}

// Every fourth entry's event, spread over the whole table.
std::vector<Symbol> BenchEvents()
{
    std::vector<Symbol> events;
    for (int index = 0; index < kEvents; ++index)
        events.emplace_back(EventName(index * (kEntries / kEvents) + 3).c_str());
    return events;
}

std::unique_ptr<HelpManager> g_Help;

void BM_HelpNotifyCompleteEvent(benchmark::State& state)
{
    const std::vector<Symbol> events = BenchEvents();
    for (auto _ : state)
        for (const Symbol& event : events)
            g_Help->NotifyCompleteEvent(event);
}
BENCHMARK(BM_HelpNotifyCompleteEvent);

// The same events through a map made once from the same entries.
void BM_PlainEventMap(benchmark::State& state)
{
    struct PlainEntry {
        int m_Occurrence;
    };
    std::vector<PlainEntry> entries(kEntries, PlainEntry {kNever});
    std::unordered_map<int32_t, PlainEntry*> byEvent;
    for (int index = 0; index < kEntries; ++index)
        byEvent.emplace(int32_t(Symbol(EventName(index).c_str())), &entries[size_t(index)]);
    const std::vector<Symbol> events = BenchEvents();
    int ran = 0;
    for (auto _ : state) {
        for (const Symbol& event : events) {
            const auto found = byEvent.find(int32_t(event));
            if (found != byEvent.end() && found->second->m_Occurrence != kNever)
                ++ran;
        }
        benchmark::DoNotOptimize(ran);
    }
}
BENCHMARK(BM_PlainEventMap);

} // namespace

// Builds the help database the completion rows read (help_bench's main calls it).
bool PrepareHelpBench()
{
    const std::shared_ptr<qf::serialization::Database> database = BuildHelpData();
    if (!database)
        return false;
    g_Help = std::make_unique<HelpManager>(database);
    return g_Help->GetTutorialCount() == kEntries && g_Help->GetOccurrence(BenchEvents().back()) == kNever;
}

void ReleaseHelpBench()
{
    g_Help.reset();
}
