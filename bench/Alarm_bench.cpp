// The alarms' limits over 500 saved alarms of one type (read from the save,
// sorted by date, the earliest scheduled) against sorting the same dates in
// a plain vector.
#include "BenchSupport.h"

#include "savegame/SaveGame.h"
#include "app/AppEngine.h"
#include "game/Alarm.h"
#include "qf/LocalNotification.h"
#include "qf/serialization/Database.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using qf::app::Alarm;
using qf::app::Symbol;

constexpr int kAlarmBenchCount = 500;
constexpr int64_t kAlarmBenchBase = 1800000000;

// A date for the i-th alarm, out of order.
int64_t AlarmBenchDate(int i)
{
    // The step wraps at 100000: i = 12 gives an offset of 95028, i = 13 gives 102947, which
    // becomes 2947. As 7919 shares no factor with 100000, the 500 dates are all different.
    return kAlarmBenchBase + (int64_t(i) * 7919) % 100000;
}

// The engine is declared after the save it uses, so it is destroyed before it.
struct AlarmBenchGame {
    std::shared_ptr<qf::app::SaveGame> m_Save;
    std::unique_ptr<qf::app::AppEngine> m_Engine;
};

AlarmBenchGame& AlarmBench()
{
    static AlarmBenchGame s_Game;
    return s_Game;
}

// Fills an in-memory save before the engine receives it. The 500 alarms have names of their own,
// ALARM0 to ALARM499, but share one type, so one call for that type covers them all. Returns false
// if the save does not count as loaded.
bool PrepareAlarmBench(const std::string& /*folder*/)
{
    auto database = std::make_shared<qf::serialization::Database>();
    database->CreateObject();
    AlarmBenchGame& game = AlarmBench();
    game.m_Save = std::make_shared<qf::app::SaveGame>(database, qf::app::SaveGame::WithoutInit());
    if (!game.m_Save->IsLoaded())
        return false;
    for (int i = 0; i < kAlarmBenchCount; ++i) {
        game.m_Save->AddAlarm(qf::CString(("ALARM" + std::to_string(i)).c_str()), Symbol("ALARM_EVENT"),
                              Symbol("TOWN"), Symbol(), VN::StdC::DateTime(AlarmBenchDate(i)), L"Event");
    }
    game.m_Engine = std::make_unique<qf::app::AppEngine>();
    game.m_Engine->SetSaveGame(game.m_Save);
    // Clears the scheduled notifications before timing, so that the runs do not start with any
    // left from the preparation.
    qf::LocalNotification::CancelAllScheduledNotifications();
    qf::LocalNotification::Flush();
    return true;
}

void BM_ApplyAlarmTimeout500(benchmark::State& state)
{
    // Read once outside the loop, so that looking up the type's limits is not timed.
    const Alarm::Limits limits = Alarm::GetLimits(Symbol("ALARM_EVENT"));
    for (auto _ : state)
        Alarm::ApplyAlarmTimeout(Symbol("ALARM_EVENT"), limits.m_LeastGap, limits.m_Most);
    state.SetItemsProcessed(state.iterations() * kAlarmBenchCount);
}
BENCHMARK(BM_ApplyAlarmTimeout500);

// The dates are written afresh on each pass because the sort leaves them in order; without that,
// later passes would sort sorted data. The refill is therefore part of the baseline's time.
void BM_SortDates500(benchmark::State& state)
{
    std::vector<int64_t> dates(kAlarmBenchCount);
    for (auto _ : state) {
        for (int i = 0; i < kAlarmBenchCount; ++i)
            dates[i] = AlarmBenchDate(i);
        std::sort(dates.begin(), dates.end());
        benchmark::DoNotOptimize(dates.data());
    }
    state.SetItemsProcessed(state.iterations() * kAlarmBenchCount);
}
BENCHMARK(BM_SortDates500);

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv, &PrepareAlarmBench, "the alarms' save could not be made",
        { { "ApplyAlarmTimeout/sort (500 alarms)", "BM_ApplyAlarmTimeout500", "BM_SortDates500",
            zt::bench::ReportedOnly("the limits apply when a save loads or alarms are set, not every frame or tick") } }, [] {
            // The engine is released before this reference to the save is dropped, the same order
            // as the struct's own destruction.
            AlarmBench().m_Engine.reset();
            AlarmBench().m_Save.reset();
        });
}
