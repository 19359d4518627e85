// A telemetry flush of 200 cached events into the SQLite event store, and
// the recording of 1,000 events with their overflows into the store, each
// against the same inserts through the bare SQLite API in one transaction.
#include "BenchSupport.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/TelemetryEventStore.h"
#include "zorb/core/TelemetryEvents.h"
#include "zorb/core/TelemetryRecording.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace zt::bench {
// Times the telemetry store against plain SQLite inserts of the same number of rows, once for
// flushing records that are already cached and once for recording events from scratch. Each
// iteration empties the target table with the clock stopped, then times the writes. The store, its
// controller, the preference folders and the user info are reached through global accessors, so
// each store benchmark sets what it needs before its loop: the folders first, then Reset and
// CreateDB. The two ratios at the end pair each store benchmark with the baseline of equal size.
std::string& ZorbBridgeRunFolder();
}

namespace {

constexpr int kEvents = 200;

// Numbers are held as text, as the baseline's IntOf calls expect. Index 0 gives type 10000 and
// step 1, index 1 gives type 60002 and step 2; the second key and value stay empty.
zorb::Value Event(int index)
{
    zorb::Value record = zorb::Value::MakeDictionary();
    record.SetText("session", "session-1");
    record.SetText("eventType", index % 3 == 0 ? "10000" : "60002");
    record.SetText("step", std::to_string(index + 1));
    record.SetText("eventKeyType01", "3");
    record.SetText("eventValue01", "value " + std::to_string(index));
    record.SetText("eventKeyType02", "");
    record.SetText("eventValue02", "");
    record.SetText("timestamp", "20130615_123456");
    return record;
}

// Deletes the rows but keeps the table, which must already exist. It uses a connection of its own
// and closes it before returning, so none is left open when the timed part starts.
void ClearTable(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "delete from trackingdb", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void BM_TelemetryFlush200(benchmark::State& state)
{
    const std::string folder = zt::bench::ZorbBridgeRunFolder() + "/store";
    zorb::SetPreferenceFolders(folder + "/documents", folder + "/caches");
    zorb::mtxUserInfo().m_iAppSellId = 1234;
    zorb::TelemetryEventStore& store = zorb::TelemetryEventStore::Get();
    store.Reset();
    if (!store.CreateDB()) {
        state.SkipWithError("the event store could not be made");
        return;
    }
    // 2 * 200 = 400, so the 200 events added per iteration stay below the limit and the timed
    // flush has all of them to write.
    zorb::CoreController::Get().dMaxEventsCache = 2 * kEvents;
    // Built once before the loop, so making the records is never timed.
    std::vector<zorb::Value> events;
    for (int i = 0; i < kEvents; ++i)
        events.push_back(Event(i));
    for (auto _ : state) {
        state.PauseTiming();
        ClearTable(store.dbPath());
        for (const zorb::Value& event : events)
            zorb::addEventToArray(zorb::IntOf(event.Find("eventType")), event);
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.FlushCachedEvents());
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_TelemetryFlush200)->Unit(benchmark::kMicrosecond);

// The baseline for both sizes: count rows in one transaction through one prepared statement.
// Opening the file, preparing the statement and committing all fall inside the timed part.
void BareSqliteInsert(benchmark::State& state, int count)
{
    const std::string path = zt::bench::ZorbBridgeRunFolder() + "/bare.sqlite";
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // Both sizes use the same file, so the table may already be there from the other run.
    sqlite3_exec(db,
                 "create table if not exists trackingdb (session text, eventType integer, step integer, "
                 "priority integer, eventKeyType01 integer, eventValue01 text, eventKeyType02 integer, "
                 "eventValue02 text, timestamp text)",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::vector<zorb::Value> events;
    for (int i = 0; i < count; ++i)
        events.push_back(Event(i));
    for (auto _ : state) {
        state.PauseTiming();
        ClearTable(path);
        state.ResumeTiming();
        // Without SQLITE_OPEN_CREATE the file must exist; the set-up above has made it.
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // One transaction around the loop means one commit for all rows; without it SQLite would
        // commit after each insert.
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "insert into trackingdb (session, eventType, step, priority, eventKeyType01, "
                           "eventValue01, eventKeyType02, eventValue02, timestamp) values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &insert, nullptr);
        for (const zorb::Value& event : events) {
            // A statement that has been stepped must be reset before it is bound again; on the
            // first pass this changes nothing.
            sqlite3_reset(insert);
            const std::string& session = event.TextOf("session");
            // SQLITE_STATIC means SQLite makes no copy, so the bytes must stay in place until
            // sqlite3_step has run.
            sqlite3_bind_text(insert, 1, session.data(), int(session.size()), SQLITE_STATIC);
            sqlite3_bind_int(insert, 2, zorb::IntOf(event.Find("eventType")));
            sqlite3_bind_int(insert, 3, zorb::IntOf(event.Find("step")));
            // The records carry no priority, so a constant fills the column.
            sqlite3_bind_int(insert, 4, 0);
            // Parameters 1 to 4 are bound above; the five keys below take 5 to 9, in the column
            // order of the insert.
            int column = 5;
            for (const char* key : {"eventKeyType01", "eventValue01", "eventKeyType02", "eventValue02", "timestamp"}) {
                const std::string& text = event.TextOf(key);
                sqlite3_bind_text(insert, column++, text.data(), int(text.size()), SQLITE_STATIC);
            }
            sqlite3_step(insert);
        }
        // Finalized before the close, because sqlite3_close refuses a connection that still has
        // statements.
        sqlite3_finalize(insert);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_BareSqliteInsert200(benchmark::State& state)
{
    BareSqliteInsert(state, kEvents);
}
BENCHMARK(BM_BareSqliteInsert200)->Unit(benchmark::kMicrosecond);

constexpr int kRecordedEvents = 1000;

// The recorder's whole path per event (filters, session bookkeeping, the
// record, the memory cache) and a store write each time the cache of 100
// overflows; what stays in memory at the end is moved too, so all 1,000 reach
// the store as in the baseline.
void BM_TelemetryRecord1000(benchmark::State& state)
{
    const std::string folder = zt::bench::ZorbBridgeRunFolder() + "/recording";
    zorb::SetPreferenceFolders(folder + "/documents", folder + "/caches");
    zorb::mtxUserInfo().m_iAppSellId = 1234;
    zorb::mtxUserInfo().m_VNUID = "900000001";
    zorb::TelemetryEventStore& store = zorb::TelemetryEventStore::Get();
    store.Reset();
    if (!store.CreateDB()) {
        state.SkipWithError("the event store could not be made");
        return;
    }
    zorb::refreshEventFilters() = false;
    // The controller is shared and BM_TelemetryFlush200 leaves 400 here, so the value has to be
    // set again.
    zorb::CoreController::Get().dMaxEventsCache = 0;
    // The texts are made ahead, so formatting them does not count as recording time.
    std::vector<std::string> values;
    for (int i = 0; i < kRecordedEvents; ++i)
        values.push_back("value " + std::to_string(i));
    for (auto _ : state) {
        state.PauseTiming();
        ClearTable(store.dbPath());
        // The result is dropped on purpose: records still cached from earlier work must not be
        // written in this iteration.
        zorb::TakeCachedEvents();
        state.ResumeTiming();
        // Every third event, from index 0, has type 40001: 334 of the 1,000, with 60002 for the
        // other 666.
        for (int i = 0; i < kRecordedEvents; ++i)
            zorb::LogVNServer(i % 3 == 0 ? 40001 : 60002, 3, values[i], 0, std::string(), 1371299696.0);
        // Timed as well, since the baseline also pays for storing its last rows.
        benchmark::DoNotOptimize(store.FlushCachedEvents());
    }
    state.SetItemsProcessed(state.iterations() * kRecordedEvents);
}
BENCHMARK(BM_TelemetryRecord1000)->Unit(benchmark::kMicrosecond);

void BM_BareSqliteInsert1000(benchmark::State& state)
{
    BareSqliteInsert(state, kRecordedEvents);
}
BENCHMARK(BM_BareSqliteInsert1000)->Unit(benchmark::kMicrosecond);

// The names must be those of the registered benchmarks. With a baseline of 4,000 microseconds, the
// goal allows 6,000.
const zt::bench::RegisterRatio s_RecordRatio("recording 1,000 telemetry events into the store / the bare SQLite inserts",
                                             "BM_TelemetryRecord1000", "BM_BareSqliteInsert1000",
                                             zt::bench::AtMost(1.5));

const zt::bench::RegisterRatio s_FlushRatio("telemetry flush of 200 events / the bare SQLite inserts",
                                            "BM_TelemetryFlush200", "BM_BareSqliteInsert200",
                                            zt::bench::AtMost(1.3));

} // namespace
