// What the people's saved state adds to a save: eight people each writing
// their live state (a queue of three actions with their arguments and
// events) and the save game writing the file, against the save game writing
// the same save without them. Prints the ratio with its goal.
#include "definitions/ActionFactory.h"
#include "definitions/StoredEnumTestSupport.h"
#include "people/live/ZebObject.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"

#include "qf/serialization/Database.h"

#include "BenchSupport.h"
#include "RunFolderSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using qf::app::Symbol;

// Times two loops over one prepared save, so that their ratio shows the cost of the people's
// Serialize calls. The preparation registers a small action set, makes the people with full queues
// and writes everything once; the benchmarks then reuse that state through the globals below. Both
// loops save a database that already holds the eight records, so they differ only in the Serialize
// pass. The action factory must be in place before the people are made.
constexpr int kZebSaveBenchPeople = 8;

std::shared_ptr<qf::app::SaveGame> g_ZebSaveGame;
qf::app::ActionFactory g_ZebSaveActions;
std::vector<qf::Ref<qf::app::ZebObject>> g_ZebSavePeople;

// Builds the definitions in memory: three actions, each with the same three phases and an empty
// set of flags.
bool ZebSaveBenchActions()
{
    auto database = std::make_shared<qf::serialization::Database>();
    const qf::serialization::Enum flags = qf::app::test::AddStoredEnum(*database, "ActionFlag", {"Idle"});
    qf::serialization::Array entries = qf::app::test::ObjectArray(database->GetRoot(), "actions");
    for (const char* id : {"ACTION_IDLE", "ACTION_BENCH_WATCH", "ACTION_BENCH_EAT"}) {
        qf::serialization::Object entry = qf::app::test::AppendObject(entries);
        entry.Set("actionid", id);
        entry.Set("flags", qf::app::test::StoredBits(flags, {}));
        qf::serialization::Array phases = qf::app::test::ObjectArray(entry, "phases");
        for (const char* phase : {"PHASE_BENCH_A", "PHASE_BENCH_B", "PHASE_BENCH_C"})
            qf::app::test::AppendObject(phases).Set("phaseid", Symbol(phase));
    }
    if (!g_ZebSaveActions.ApplyDatabase(database))
        return false;
    // The instance points at a global object, not a heap one, so the cleanup in main sets it to
    // null and deletes nothing.
    qf::app::ActionFactory::m_Instance = &g_ZebSaveActions;
    return true;
}

// Eight people of the starter save, each in the middle of three actions.
bool PrepareZebSaveBench(const std::string& folder)
{
    if (!zt::bench::MountRunFolder(folder) || !ZebSaveBenchActions())
        return false;
    // An empty setup, installed before the first person exists, keeps phase setup from adding work
    // of its own.
    qf::app::ZebObject::InstallPhaseSetup([](qf::app::ZebObject&, const qf::app::Phase&) {});
    g_ZebSaveGame = std::make_shared<qf::app::SaveGame>();
    if (!g_ZebSaveGame->IsLoaded())
        return false;
    const qf::app::ActionFactory& actions = g_ZebSaveActions;
    for (int i = 0; i < kZebSaveBenchPeople; ++i) {
        // The index makes each id distinct, from ZEB_BENCH_0 to ZEB_BENCH_7, so that each person
        // gets a record of their own.
        const Symbol id(("ZEB_BENCH_" + std::to_string(i)).c_str());
        std::shared_ptr<qf::app::ZebRecord> record = g_ZebSaveGame->CreateZebRecord(id, Symbol("OBJECT_ADULT"));
        if (!record)
            return false;
        qf::Ref<qf::app::ZebObject> person = new qf::app::ZebObject(nullptr, record);
        person->Init(id, Symbol("OBJECT_ADULT"));
        // Drops whatever Init may have queued, so that exactly the three entries below are
        // written.
        person->m_ActionQueue.clear();
        for (const char* action : {"ACTION_BENCH_WATCH", "ACTION_BENCH_EAT", "ACTION_BENCH_WATCH"}) {
            // A new entry on each pass: the watch action is queued twice, but as two separate
            // objects.
            auto entry = std::make_shared<qf::app::ActionData>(actions.GetAction(Symbol(action)));
            // Counted from zero, 1 is the middle one of the three phases.
            entry->m_PhaseIndex = 1;
            entry->m_ArgTile = qf::app::Tile(i, 3, 0);
            entry->m_Arg4 = Symbol("MEAL_BENCH");
            entry->m_Events = {Symbol("EVENT_BENCH_ONE"), Symbol("EVENT_BENCH_TWO")};
            person->m_ActionQueue.push_back(entry);
        }
        person->m_ShellAction = person->m_ActionQueue.front();
        g_ZebSavePeople.push_back(person);
    }
    // The first writes create the saved arrays; later ones resize them.
    for (const qf::Ref<qf::app::ZebObject>& person : g_ZebSavePeople)
        person->Serialize(true);
    // A trial save, so that a failure stops the run before anything is timed.
    return g_ZebSaveGame->Save();
}

void BM_SerializeEightAndSave(benchmark::State& state)
{
    for (auto _ : state) {
        for (const qf::Ref<qf::app::ZebObject>& person : g_ZebSavePeople)
            person->Serialize(true);
        if (!g_ZebSaveGame->Save())
            state.SkipWithError("the save failed");
    }
}

void BM_SaveAlone(benchmark::State& state)
{
    for (auto _ : state) {
        if (!g_ZebSaveGame->Save())
            state.SkipWithError("the save failed");
    }
}

// Wall time, because a save may wait on the file system, which CPU time would leave out.
BENCHMARK(BM_SerializeEightAndSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The ratio finds its two benchmarks by name, so renaming a function means changing its string
    // here. With the limit of 1.5, a save that takes 10 ms alone may take up to 15 ms with the
    // eight people written first.
    return zt::bench::RunPreparedBenchmarks(
        argc, argv, [](const std::string& folder) { return PrepareZebSaveBench(folder); },
        "the starter save with eight people could not be made and saved",
        {{"eight people written and saved / the save alone", "BM_SerializeEightAndSave", "BM_SaveAlone",
          zt::bench::AtMost(1.5)}},
        [] {
            // The people go before the save game that made their records, and the globals are
            // emptied here rather than during static destruction.
            g_ZebSavePeople.clear();
            g_ZebSaveGame.reset();
            qf::app::ZebObject::InstallPhaseSetup(nullptr);
            qf::app::ActionFactory::m_Instance = nullptr;
        });
}
