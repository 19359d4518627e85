// The live events: processing a new data version of 50 events with 5
// triggers each into a new save, against adding the same 250 trigger records
// to such a save directly; and the per-tick notification check over 100
// notifications of which none fires, against asking the same triggers in a
// plain loop.
#include "BenchSupport.h"

#include "data/Triggers.h"
#include "game/Time.h"
#include "goals/live/TimedEventData.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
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

// The database below stores four triggers for an event, one less than kTriggersPerEvent; the setup
// still expects 50 * 5 = 250 records, so the fifth comes out of the processing.
constexpr int kEvents = 50;
constexpr int kTriggersPerEvent = 5;
// 2027-12-10 12:00 UTC: every event runs.
constexpr int64_t kNowUTC = 1828440000;

struct BenchEvents final : TimedEventData {};

std::string g_Folder;
std::unique_ptr<BenchEvents> g_Events;
std::unique_ptr<qf::app::TestAppEngine> g_Engine;
ISaveGame::TriggerList g_Records;

// The image of `database`; empty when it cannot be saved.
std::string DatabaseImage(serialization::Database& database)
{
    // The stream writes into this buffer, so the buffer is declared first and outlives it. The
    // string is built from pointer and size, because the image is binary and may hold zero bytes.
    qf::MemoryBuffer buffer;
    qf::MemoryBufferStream stream(buffer);
    if (!database.Save(stream))
        return std::string();
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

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
    // The enum's values are positions in this array, so its order matters: reference_date 2 in a
    // trigger below means BeforeEndDate.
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
        // The remainder keeps the day between 1 and 28: event 0 ends on 1 January, event 27 on the
        // 28th, event 28 on the 1st again and event 49 on the 22nd. All of these lie after the
        // fixed time in December 2027.
        SetDate(event.GetOrCreateObject("ends"), 2028, 1, 1 + e % 28);
        serialization::Array triggers = ObjectArray(event, "triggers", kTriggersPerEvent - 1);
        for (int t = 0; t < kTriggersPerEvent - 1; ++t) {
            serialization::Object trigger = triggers.GetOrCreateObject(t);
            trigger.Set("triggerid", Symbol(("EVENT_BENCH_" + std::to_string(e) + "_" + std::to_string(t)).c_str()));
            // t runs from 0 to 3, so each trigger of an event uses a different reference date.
            // Trigger 1 gets FloatingStartDate, day 1 and 2 days; trigger 3 gets EndDate, day 3
            // and -1.
            trigger.Set<int32_t>("reference_date", t % 4);
            trigger.Set<int32_t>("begins_on_day", t);
            trigger.Set<int32_t>("days", t == 3 ? -1 : 2);
        }
    }
    return DatabaseImage(database);
}

// Builds a new save and makes it the current one; g_Engine must exist. The database gets its first
// object before the save is built on it, and the triggers are reloaded last, once the engine has
// the new save, so that they don't carry over what the previous save held.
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
        // A fresh save in each iteration, made with the clock stopped; otherwise later iterations
        // would meet the records of the first one and measure something else.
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
        // g_Records holds what the setup's own processing wrote, so this adds the same 250 records
        // without working them out from the events. The closing ReloadTriggers is timed too.
        for (const ISaveGame::TriggerData& record : g_Records)
            save->AddTrigger(record);
        qf::app::Triggers::Get().ReloadTriggers();
    }
}

BENCHMARK(BM_ProcessEventTriggers);
BENCHMARK(BM_AddTriggersDirectly);

// ---- notification check: ShowTriggeredNotifications over 100 notifications
// whose triggers are all unset, against the same 100 trigger queries ----
constexpr int kNotifications = 100;

std::unique_ptr<BenchEvents> g_NoticeEvents;
// Entry n is the trigger of notification n. NotificationsImage fills this as a side effect, so it
// has to run once, and before the query benchmark; a second run would append the same 100 again.
std::vector<Symbol> g_NoticeTriggers;

// Every other notification is a library reference whose trigger comes from
// its overrides, as the shipped data writes them; the others name theirs and
// carry a condition.
std::string NotificationsImage()
{
    serialization::Database database;
    serialization::Object root = database.GetRoot();
    root.Set<int32_t>("version", 1);
    root.Set<int32_t>("stream_version", 1);
    serialization::Struct box = database.CreateStruct("MessageBox");
    box.AddField("title", serialization::FieldType(serialization::TYPE_SYMBOL, 0));
    serialization::Struct reference = database.CreateStruct("NotificationLibraryRef");
    reference.AddField("key", serialization::FieldType(serialization::TYPE_SYMBOL, 0));
    reference.AddField("overrides", serialization::FieldType(serialization::TYPE_OBJECT, 0));
    reference.AddField("arg0", serialization::FieldType(serialization::TYPE_STRING, 0));

    serialization::Object entry = ObjectArray(root, "notification_library", 1).GetOrCreateObject(0);
    entry.Set("key", Symbol("NOTE_BENCH"));
    serialization::Object shared = entry.GetOrCreateObject("definition");
    // The shared definition names override_trigger rather than a notification's own trigger; each
    // reference supplies that under "trigger" in its overrides.
    shared.Set("triggered_by", Symbol("override_trigger"));
    serialization::Object sharedBox = database.CreateObject(box);
    sharedBox.Set("title", Symbol("STRING_BENCH_{0}"));
    shared.Set("definition", sharedBox);

    serialization::Array notifications = ObjectArray(root, "notifications", kNotifications);
    for (int n = 0; n < kNotifications; ++n) {
        const Symbol trigger(("EVENT_BENCH_NOTE_" + std::to_string(n)).c_str());
        g_NoticeTriggers.push_back(trigger);
        // Even numbers give 50 references and odd ones 50 full notifications. Set puts the
        // reference in slot n, and continue skips the code for the odd ones.
        if (n % 2 == 0) {
            serialization::Object ref = database.CreateObject(reference);
            ref.Set("key", Symbol("NOTE_BENCH"));
            serialization::Object overrides = database.CreateObject();
            overrides.Set("trigger", trigger);
            ref.Set("overrides", overrides);
            ref.Set("arg0", qf::CString(std::to_string(n).c_str()));
            notifications.Set(n, ref);
            continue;
        }
        serialization::Object notification = notifications.GetOrCreateObject(n);
        notification.Set("triggered_by", trigger);
        serialization::Object condition = ObjectArray(notification, "conditional", 1).GetOrCreateObject(0);
        condition.Set("trigger", Symbol("EVENT_BENCH_GATE"));
        condition.Set("isset", true);
        serialization::Object own = database.CreateObject(box);
        own.Set("title", Symbol("STRING_BENCH_OWN"));
        notification.Set("definition", own);
    }
    return DatabaseImage(database);
}

void BM_ShowTriggeredNotifications(benchmark::State& state)
{
    for (auto _ : state)
        g_NoticeEvents->ShowTriggeredNotifications();
}

void BM_QueryTheSameTriggers(benchmark::State& state)
{
    for (auto _ : state) {
        // Starts at zero in each iteration and goes to DoNotOptimize there, so that the compiler
        // has to keep the result of the 100 queries.
        int active = 0;
        for (const Symbol& trigger : g_NoticeTriggers)
            active += TimedEventData::IsActive(trigger) ? 1 : 0;
        benchmark::DoNotOptimize(active);
    }
}

BENCHMARK(BM_ShowTriggeredNotifications);
BENCHMARK(BM_QueryTheSameTriggers);

// The save holds the events' 250 triggers, none of the notifications'.
bool PrepareNotificationBench()
{
    const std::string image = NotificationsImage();
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // Reload opens it.
    std::ofstream(g_Folder + "/timed_notifications.sb", std::ios::binary)
        .write(image.data(), std::streamsize(image.size()));
    g_NoticeEvents = std::make_unique<BenchEvents>();
    if (image.empty() || !g_NoticeEvents->GetDatabase().Reload("/bench/timed_notifications.sb"))
        return false;
    // Has to come before the check of notification 0: that one is a library reference, and its
    // triggered_by is expected to read EVENT_BENCH_NOTE_0 from its overrides, not
    // override_trigger.
    g_NoticeEvents->LoadLibraries();
    // Installs g_Events again after the second instance has been built and loaded, so that the
    // benchmarks start with the events' instance installed.
    TimedEventData::Install(g_Events.get());
    return g_NoticeEvents->GetNotificationCount() == kNotifications &&
           g_NoticeEvents->GetNotification(0).GetSymbol("triggered_by") == g_NoticeTriggers[0];
}
// ---- end notification check ----

bool PrepareLiveEventsBench()
{
    auto posix = std::make_shared<qf::PosixFileSystem>();
    qf::VFS::GetVFS()->Mount(posix, qf::CString(g_Folder.c_str()), "/bench");
    const std::string image = EventsImage();
    std::ofstream(g_Folder + "/timed_events.sb", std::ios::binary).write(image.data(), std::streamsize(image.size()));
    // Fixed before anything is processed, so that the events run whatever the real date is.
    qf::app::Time::Get().SetFixedNowUTC(kNowUTC);
    g_Engine = std::make_unique<qf::app::TestAppEngine>();
    g_Events = std::make_unique<BenchEvents>();
    TimedEventData::Install(g_Events.get());
    // Loading processes once: the records it writes are the baseline's.
    const std::shared_ptr<SaveGame> save = NewSave();
    if (image.empty() || !g_Events->GetDatabase().Reload("/bench/timed_events.sb"))
        return false;
    g_Records = save->GetAllTriggers();
    return g_Records.size() == size_t(kEvents * kTriggersPerEvent) && PrepareNotificationBench();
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
          "BM_AddTriggersDirectly"},
         {"ShowTriggeredNotifications, none firing / the same trigger queries (goal 1.25x)",
          "BM_ShowTriggeredNotifications", "BM_QueryTheSameTriggers"}},
        [] {
            // Uninstalls first, because the installed pointer refers to g_Events and would dangle
            // after its reset. The engine goes after both event objects, and the mounts last.
            TimedEventData::Install(nullptr);
            g_NoticeEvents.reset();
            g_Events.reset();
            g_Engine.reset();
            qf::VFS::GetVFS()->Clear();
        });
}
