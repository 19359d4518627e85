// The game bridge's event dispatch against a plain loop over the same data:
// 1,000 events walked over a registry of 50 records (listeners of one event
// of every request, and request records the events do not end).
#include "BenchSupport.h"

#include "zorb/EventDispatcher.h"

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

namespace {

constexpr int kRecords = 50;
constexpr int kEvents = 1000;

struct Record {
    int m_Event;
    int m_Request;
};

// Half listen to an event of every request; half wait for requests the
// events never carry, so the registry keeps its size.
std::vector<Record> Records()
{
    std::vector<Record> records;
    for (int i = 0; i < kRecords; ++i)
        records.push_back(i % 2 ? Record {i % 20, -1} : Record {i % 20, 5000 + i});
    return records;
}

std::pair<int, int> EventOf(int index)
{
    return {index % 20, index % 100};
}

[[gnu::noinline]] void DispatchStep(qf::zorb::EventDispatcher& dispatcher)
{
    for (int i = 0; i < kEvents; ++i) {
        const std::pair<int, int> event = EventOf(i);
        dispatcher.OnEvent(event.first, event.second, nullptr);
    }
}

void BM_DispatchEvents(benchmark::State& state)
{
    qf::zorb::EventDispatcher dispatcher;
    int calls = 0;
    for (const Record& record : Records())
        dispatcher.AddEventHandler(record.m_Event, record.m_Request,
                                   [&calls](int, int, qf::FutureBase*, void*) { ++calls; }, nullptr);
    for (auto _ : state)
        DispatchStep(dispatcher);
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_DispatchEvents);

[[gnu::noinline]] int PlainMatchStep(const std::vector<Record>& records)
{
    int calls = 0;
    for (int i = 0; i < kEvents; ++i) {
        const std::pair<int, int> event = EventOf(i);
        for (const Record& record : records)
            if (record.m_Event == event.first && (record.m_Request == event.second || record.m_Request == -1))
                ++calls;
    }
    return calls;
}

void BM_PlainEventMatch(benchmark::State& state)
{
    const std::vector<Record> records = Records();
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainMatchStep(records));
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_PlainEventMatch);

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(
        argc, argv,
        {{"dispatching 1,000 events over 50 records / a plain loop matching (event, id) pairs",
          "BM_DispatchEvents", "BM_PlainEventMatch", zt::bench::AtMost(2)}});
}
