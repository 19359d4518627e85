// A day of catch-up against a minute of play: the dev save "away-24h"
// (eight people, each last brought up to date a day ago) loaded afresh for
// every iteration, then timed either the scene's catch-up of all eight with
// their finishing step, or one simulated minute of the same eight ticking
// live (1,500 frames of 40 ms). Prints the catch-up's time and the ratio.
#include "AwaySave.h"
#include "LotSimulation.h"

#include "BenchSupport.h"

#include "app/SceneGame.h"
#include "game/Time.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace zt {
// The test support's folder for MakeTempDir, which the lot simulation uses.
void SetTempRoot(const std::string& root);
} // namespace zt

namespace {

constexpr int64_t kCatchUpBenchFrameMs = 40;
constexpr int64_t kCatchUpBenchLiveMs = 1500 * kCatchUpBenchFrameMs;

// The save opened at the time its people were last brought up to date, so
// that its load catches up nothing.
std::unique_ptr<zt::LotSimulation> CatchUpBenchOpen()
{
    zt::LotSimulationOptions options;
    options.m_SaveFile = ZT_AWAY_SAVE_FILE;
    options.m_Location = zt::kAwaySaveLot;
    options.m_StartUTC = zt::kAwaySaveNowUTC - zt::kAwaySaveAwaySeconds;
    options.m_FrameMs = int32_t(kCatchUpBenchFrameMs);
    auto simulation = std::make_unique<zt::LotSimulation>(options);
    if (!simulation->IsReady())
        return nullptr;
    return simulation;
}

// Times `timed` on a freshly opened away save for each iteration; opening
// the lot, `prepare` and closing the lot are not timed.
template <class Prepare, class Timed>
void CatchUpBenchEach(benchmark::State& state, Prepare prepare, Timed timed)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<zt::LotSimulation> simulation = CatchUpBenchOpen();
        if (!simulation) {
            state.SkipWithError("the dev save away-24h did not load");
            break;
        }
        prepare();
        state.ResumeTiming();
        timed(*simulation);
        state.PauseTiming();
        simulation.reset();
        state.ResumeTiming();
    }
}

void BM_CatchUpADayOfEight(benchmark::State& state)
{
    CatchUpBenchEach(
        state,
        // A day has passed when the scene comes back.
        [] { qf::app::Time::m_Time.SetFixedNowUTC(zt::kAwaySaveNowUTC); },
        [](zt::LotSimulation& simulation) { simulation.GetScene().RestoreRealTimeActionStateOnAllActiveZebs(); });
}

void BM_LiveMinuteOfEight(benchmark::State& state)
{
    CatchUpBenchEach(state, [] {}, [](zt::LotSimulation& simulation) { simulation.Run(kCatchUpBenchLiveMs); });
}

BENCHMARK(BM_CatchUpADayOfEight)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LiveMinuteOfEight)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv,
        [](const std::string& folder) {
            zt::SetTempRoot(folder);
            return CatchUpBenchOpen() != nullptr;
        },
        "the dev save away-24h could not be opened on the lot",
        {{"a day caught up / a minute played", "BM_CatchUpADayOfEight", "BM_LiveMinuteOfEight",
          zt::bench::AtMost(1)}},
        [] {},
        {{"a day caught up, eight people", "BM_CatchUpADayOfEight", "ms", zt::bench::AtMost(50)}});
}
