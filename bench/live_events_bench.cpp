// The live events: processing a new data version of 50 events with 5
// triggers each into a new save, against adding the same 250 trigger records
// to such a save directly.
#include "BenchSupport.h"

#include "data/DataTableTestSupport.h"
#include "data/Triggers.h"
#include "game/Time.h"
#include "goals/live/TimedEventData.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "savegame/SaveGame.h"

#include "TestAppEngine.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using qf::app::ISaveGame;
using qf::app::SaveGame;
using qf::app::Symbol;
using qf::app::TimedEventData;
namespace serialization = qf::serialization;

constexpr int kEvents = 50;
constexpr int kTriggersPerEvent = 5;
// 2027-12-10 12:00 UTC: every event runs.
constexpr int64_t kNowUTC = 1828440000;

struct BenchEvents final : TimedEventData {};

std::string g_Folder;
std::unique_ptr<BenchEvents> g_Events;
std::unique_ptr<qf::app::TestAppEngine> g_Engine;
ISaveGame::TriggerList g_Records;

serialization::Array ObjectArray(serialization::Object parent, const char* name, int count)
{
    return parent.GetOrCreateArray(name, serialization::FieldType(serialization::TYPE_OBJECT, 0), count);
}

void SetDate(serialization::Object date, int year, int month, int day)
{
    date.Set<int32_t>("year", year);
    date.Set<int32_t>("month", month);
    date.Set<int32_t>("day", day);
}

// The events' database: the reference dates stored in the program's order.
std::string EventsImage()
{
    serialization::Database database;
    serialization::Object root = database.GetRoot();
    root.Set<int32_t>("version", 2);
    root.Set<int32_t>("stream_version", 1);
    serialization::Array names = database.CreateArray(serialization::FieldType(serialization::TYPE_STRING, 0), 4);
    const char* dates[] = {"StartDate", "FloatingStartDate", "BeforeEndDate", "EndDate"};
    for (int index = 0; index < 4; ++index)
        names.Set(index, dates[index]);
    database.CreateEnumWithArray("EventReferenceDate", names.GetObjectIndex());
    serialization::Array events = ObjectArray(root, "events", kEvents);
    for (int e = 0; e < kEvents; ++e) {
        serialization::Object event = events.GetOrCreateObject(e);
        event.Set("eventid", Symbol(("EVENT_BENCH_" + std::to_string(e)).c_str()));
        SetDate(event.GetOrCreateObject("starts"), 2027, 12, 1);
        SetDate(event.GetOrCreateObject("ends"), 2028, 1, 1 + e % 28);
        serialization::Array triggers = ObjectArray(event, "triggers", kTriggersPerEvent - 1);
        for (int t = 0; t < kTriggersPerEvent - 1; ++t) {
            serialization::Object trigger = triggers.GetOrCreateObject(t);
            trigger.Set("triggerid", Symbol(("EVENT_BENCH_" + std::to_string(e) + "_" + std::to_string(t)).c_str()));
            trigger.Set<int32_t>("reference_date", t % 4);
            trigger.Set<int32_t>("begins_on_day", t);
            trigger.Set<int32_t>("days", t == 3 ? -1 : 2);
        }
    }
    return qf::app::test::DatabaseImage(database);
}

std::shared_ptr<SaveGame> NewSave()
{
    auto database = std::make_shared<serialization::Database>();
    database->CreateObject();
    auto save = std::make_shared<SaveGame>(database, SaveGame::WithoutInit());
    g_Engine->SetSaveGame(save);
    qf::app::Triggers::Get().ReloadTriggers();
    return save;
}

void BM_ProcessEventTriggers(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const std::shared_ptr<SaveGame> save = NewSave();
        state.ResumeTiming();
        g_Events->ProcessEventTriggers();
    }
}

void BM_AddTriggersDirectly(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const std::shared_ptr<SaveGame> save = NewSave();
        state.ResumeTiming();
        for (const ISaveGame::TriggerData& record : g_Records)
            save->AddTrigger(record);
        qf::app::Triggers::Get().ReloadTriggers();
    }
}

BENCHMARK(BM_ProcessEventTriggers);
BENCHMARK(BM_AddTriggersDirectly);

bool PrepareLiveEventsBench()
{
    auto posix = std::make_shared<qf::PosixFileSystem>();
    qf::VFS::GetVFS()->Mount(posix, qf::CString(g_Folder.c_str()), "/bench");
    const std::string image = EventsImage();
    std::ofstream(g_Folder + "/timed_events.sb", std::ios::binary).write(image.data(), std::streamsize(image.size()));
    qf::app::Time::Get().SetFixedNowUTC(kNowUTC);
    g_Engine = std::make_unique<qf::app::TestAppEngine>();
    g_Events = std::make_unique<BenchEvents>();
    TimedEventData::Install(g_Events.get());
    // Loading processes once: the records it writes are the baseline's.
    const std::shared_ptr<SaveGame> save = NewSave();
    if (image.empty() || !g_Events->GetDatabase().Reload("/bench/timed_events.sb"))
        return false;
    g_Records = save->GetAllTriggers();
    return g_Records.size() == size_t(kEvents * kTriggersPerEvent);
}

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv,
        [](const std::string& folder) {
            g_Folder = folder;
            return PrepareLiveEventsBench();
        },
        "the live events' database could not be prepared",
        {{"ProcessEventTriggers / adding the same triggers directly (goal 2x)", "BM_ProcessEventTriggers",
          "BM_AddTriggersDirectly"}},
        [] {
            TimedEventData::Install(nullptr);
            g_Events.reset();
            g_Engine.reset();
            qf::VFS::GetVFS()->Clear();
        });
}
