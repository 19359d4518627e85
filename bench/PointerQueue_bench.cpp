// The game layer host's pointer queue per event, against pushing the same
// events onto a plain vector and walking it: a frame of a press, moves and a
// release, and a burst of moves past the buffer's size, where moves merge.
#include "app/PointerQueue.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using qf::app::PointerQueue;
using qf::app::QueuedPointerEvent;

// Type of the i-th event of a frame of `count` events: press, moves, release.
int32_t PointerBenchType(int i, int count)
{
    return i == 0 ? PointerQueue::kPress : i == count - 1 ? PointerQueue::kRelease : PointerQueue::kMove;
}

void PointerQueueFrames(benchmark::State& state, int count)
{
    PointerQueue queue;
    int64_t sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            queue.Add(PointerBenchType(i, count), i, i, 0);
        queue.Drain([&sum](const QueuedPointerEvent& event) { sum += event.m_X; });
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * count);
}
void BM_PointerQueue20(benchmark::State& state) { PointerQueueFrames(state, 20); }
void BM_PointerQueue120(benchmark::State& state) { PointerQueueFrames(state, 120); }
BENCHMARK(BM_PointerQueue20);
BENCHMARK(BM_PointerQueue120);

void VectorPushFrames(benchmark::State& state, int count)
{
    std::vector<QueuedPointerEvent> events;
    events.reserve(PointerQueue::kBufferEvents);
    int64_t sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            events.push_back(QueuedPointerEvent { PointerBenchType(i, count), i, i, 0 });
        for (const QueuedPointerEvent& event : events)
            sum += event.m_X;
        events.clear();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * count);
}
void BM_VectorPush20(benchmark::State& state) { VectorPushFrames(state, 20); }
void BM_VectorPush120(benchmark::State& state) { VectorPushFrames(state, 120); }
BENCHMARK(BM_VectorPush20);
BENCHMARK(BM_VectorPush120);

} // namespace
