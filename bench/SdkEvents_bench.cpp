// The SDK's event switchboard against the plain form of its job: 10,000
// events, each of a request with a recorded owner (a tenth of them begin
// events, which keep it), delivered through `MTX_Events_Send` to the
// owner's callback, against looking the owner up in a table and calling its
// callback from a `switch`.
#include "BenchSupport.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/EventSwitchboard.h"
#include "zorb/core/ZorbEvents.h"

#include "qf/MainThreadQueue.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

// Both benchmarks replay one fixed list of events and end in the same callback work, so their
// times differ only by how an event finds its owner. Each iteration first records the owner of
// every request with the clock paused, then times the delivery of the whole list. The static
// objects at file scope register the benchmarks and the ratio before main runs them.
constexpr int kEvents = 10000;
constexpr int kOwners = 6;

struct Delivery {
    int m_Event;
    int m_RequestId;
    int m_Owner;
};

// The list is built once, on the first call, which both benchmarks make while timing is paused.
// Request ids run from 1000 to 10999 without gaps or repeats: i = 20 gives a begin event for
// request 1020 with owner 20 % 6 = 2.
const std::vector<Delivery>& Deliveries()
{
    static const std::vector<Delivery> deliveries = [] {
        std::vector<Delivery> list;
        for (int i = 0; i < kEvents; ++i) {
            const bool begin = i % 10 == 0;
            list.push_back({begin ? zorb::Event_DownloadItemBegin : zorb::Event_GetTickerDone, 1000 + i, i % kOwners});
        }
        return list;
    }();
    return deliveries;
}

// What each owner's callback does with an event.
std::array<uint64_t, kOwners> s_Heard {};

// Kept out of line so that both benchmarks pay for a real call; the sums only give the work a
// visible result.
[[gnu::noinline]] void Hear(int owner, int event, int requestId)
{
    s_Heard[static_cast<size_t>(owner)] += static_cast<uint64_t>(event + requestId);
}

void BM_SwitchboardDispatch(benchmark::State& state)
{
    qf::MainThreadQueue::Get().SetMainThreadIfUnset();
    zorb::SetZorbEventSink(nullptr);
    zorb::SBResetSwitchboard();
    for (int owner = 0; owner < kOwners; ++owner)
        zorb::SBRegisterHandler([owner](int event, int requestId, const zorb::Value&) { Hear(owner, event, requestId); },
                                owner);
    const zorb::Value data;
    for (auto _ : state) {
        // Owners are recorded anew in each iteration because only begin events keep theirs through
        // delivery.
        state.PauseTiming();
        for (const Delivery& delivery : Deliveries())
            zorb::SBSetOwnerRequestId(delivery.m_Owner, delivery.m_RequestId);
        state.ResumeTiming();
        for (const Delivery& delivery : Deliveries())
            zorb::MTX_Events_Send(delivery.m_Event, delivery.m_RequestId, data);
    }
    benchmark::DoNotOptimize(s_Heard);
    zorb::SBResetSwitchboard();
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_SwitchboardDispatch);

void BM_PlainSwitchDispatch(benchmark::State& state)
{
    std::array<std::function<void(int, int, const zorb::Value&)>, kOwners> callbacks;
    for (int owner = 0; owner < kOwners; ++owner)
        callbacks[static_cast<size_t>(owner)] = [owner](int event, int requestId, const zorb::Value&) {
            Hear(owner, event, requestId);
        };
    std::vector<int> owners(static_cast<size_t>(kEvents));
    const zorb::Value data;
    for (auto _ : state) {
        state.PauseTiming();
        // The ids are dense, so id minus 1000 is a direct index from 0 to 9999; the 1000 must
        // match the first id in Deliveries.
        for (const Delivery& delivery : Deliveries())
            owners[static_cast<size_t>(delivery.m_RequestId - 1000)] = delivery.m_Owner;
        state.ResumeTiming();
        for (const Delivery& delivery : Deliveries()) {
            const int owner = owners[static_cast<size_t>(delivery.m_RequestId - 1000)];
            // The cases must cover every owner below kOwners, since an owner without one would
            // fall to the default and its events would go uncounted.
            switch (owner) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
                callbacks[static_cast<size_t>(owner)](delivery.m_Event, delivery.m_RequestId, data);
                break;
            default:
                break;
            }
        }
    }
    benchmark::DoNotOptimize(s_Heard);
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_PlainSwitchDispatch);

// The two names must match the registered benchmark functions, the switchboard's time being
// divided by the plain switch's.
const zt::bench::RegisterRatio s_DispatchRatio("10,000 events through the switchboard / a plain switch",
                                               "BM_SwitchboardDispatch", "BM_PlainSwitchDispatch",
                                               zt::bench::AtMost(2.0));

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(argc, argv, zt::bench::GetRegisteredRatios());
}
