// The game scene's frame over a running new game: the whole frame with 8
// people and 200 placed objects whose updates do trivial work against a
// plain loop calling the same updates, and one game tick handed to 20
// people over the frames (at most 8 a frame) against calling their ticks
// directly and against the same frames without a tick.
#include "BenchSupport.h"
#include "SceneBenchSupport.h"

#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "app/AppEngine.h"
#include "app/SceneGame.h"
#include "people/live/ZebObject.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "symbols/SymbolConstants.h"
#include "world/live/MapObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using qf::app::AppEngine;
using qf::app::MapObject;
using qf::app::SaveGame;
using qf::app::SceneGame;
using qf::app::Symbol;
using qf::app::ZebObject;
using qf::app::ZebRecord;

constexpr int kBenchPeople = 8;
constexpr int kBenchObjects = 200;
constexpr int kBenchTickPeople = 20;
constexpr int32_t kBenchFrameMs = 16;

// What the fakes' updates add to, so that their work is not optimised away;
// the counts show that the scene really ran them.
int64_t s_BenchWork = 0;
int64_t s_BenchUpdates = 0;
int64_t s_BenchTicks = 0;

// The running game the scenes play in, made once by the program's set-up.
std::shared_ptr<SaveGame> s_BenchSave;
std::unique_ptr<AppEngine> s_BenchEngine;

class BenchZeb final : public ZebObject {
public:
    using ZebObject::ZebObject;
    void Update(int ms) override
    {
        s_BenchWork += ms;
        ++s_BenchUpdates;
    }
    void UpdateGameTick(int ms) override
    {
        s_BenchWork += ms;
        ++s_BenchTicks;
    }
};

class BenchObject final : public MapObject {
public:
    explicit BenchObject(const Symbol& id) : MapObject(Symbol("OBJECT_BENCH_LAMP"), id) {}
    void Update(int ms) override
    {
        s_BenchWork += ms;
        ++s_BenchUpdates;
    }
    void UpdateGameTick(int ms) override { s_BenchWork += ms; }
};

class BenchScene final : public SceneGame {
public:
    BenchScene() : SceneGame(s_BenchEngine.get()) {}
    qf::Ref<ZebObject> NewZebObject(std::shared_ptr<ZebRecord> record) override
    {
        return qf::Ref<ZebObject>(new BenchZeb(this, std::move(record)));
    }
};

// A scene with the people in the lot and the objects placed, and the same
// people and objects for the plain loop.
struct BenchLot {
    BenchLot(int people, int objects)
    {
        auto database = std::make_shared<qf::serialization::Database>();
        for (int i = 0; i < people; ++i) {
            qf::serialization::Object zeb = database->CreateObject();
            const std::string id = "BENCH_ZEB_" + std::to_string(i);
            zeb.Set("zebid", Symbol(id.c_str()));
            zeb.Set("objectType", Symbol(qf::app::OBJECT_ABSTRACT_ZEB));
            auto record = std::make_shared<ZebRecord>(nullptr, database, zeb);
            ZebObject* person = m_Scene.InitZeb(record);
            m_Scene.AddObject(person, false);
            m_Scene.AddToActiveZebs(person);
            m_People.push_back(person);
        }
        for (int i = 0; i < objects; ++i) {
            const std::string id = "BENCH_OBJECT_" + std::to_string(i);
            qf::Ref<MapObject> object(new BenchObject(Symbol(id.c_str())));
            m_Scene.AddObject(object.get(), false);
            m_Objects.push_back(object);
        }
    }
    ~BenchLot() { m_Scene.RemoveObjectAll(); }

    BenchScene m_Scene;
    std::vector<ZebObject*> m_People;
    std::vector<qf::Ref<MapObject>> m_Objects;
};

// Marks the run failed unless every fake got `expected` calls in it.
void CheckBenchCalls(benchmark::State& state, int64_t counted, int64_t expected, const char* what)
{
    if (counted != expected)
        state.SkipWithError(what);
}

void BM_SceneFrame(benchmark::State& state)
{
    BenchLot lot(kBenchPeople, kBenchObjects);
    const int64_t before = s_BenchUpdates;
    for (auto _ : state)
        lot.m_Scene.Update(kBenchFrameMs);
    benchmark::DoNotOptimize(s_BenchWork);
    CheckBenchCalls(state, s_BenchUpdates - before, state.iterations() * (kBenchPeople + kBenchObjects),
                    "the frame did not run the object and person pass");
    state.SetItemsProcessed(state.iterations() * (kBenchPeople + kBenchObjects));
}
BENCHMARK(BM_SceneFrame);

void BM_PlainUpdateLoop(benchmark::State& state)
{
    BenchLot lot(kBenchPeople, kBenchObjects);
    for (auto _ : state) {
        for (ZebObject* person : lot.m_People)
            person->Update(kBenchFrameMs);
        for (const qf::Ref<MapObject>& object : lot.m_Objects)
            object->Update(kBenchFrameMs);
    }
    benchmark::DoNotOptimize(s_BenchWork);
    state.SetItemsProcessed(state.iterations() * (kBenchPeople + kBenchObjects));
}
BENCHMARK(BM_PlainUpdateLoop);

// The scene's object and person pass alone, without the rest of the frame.
void BM_SceneUpdateObjects(benchmark::State& state)
{
    BenchLot lot(kBenchPeople, kBenchObjects);
    for (auto _ : state)
        lot.m_Scene.UpdateObjects(kBenchFrameMs);
    benchmark::DoNotOptimize(s_BenchWork);
    state.SetItemsProcessed(state.iterations() * (kBenchPeople + kBenchObjects));
}
BENCHMARK(BM_SceneUpdateObjects);

// Three frames over a lot of 20 people, the first `firstFrameMs` long after
// one millisecond carried; `ticks` is how many person ticks each iteration
// must hand out.
void RunThreeFrames(benchmark::State& state, int32_t firstFrameMs, int64_t ticks, const char* failure)
{
    BenchLot lot(kBenchTickPeople, 0);
    lot.m_Scene.Update(1);
    const int64_t before = s_BenchTicks;
    for (auto _ : state) {
        lot.m_Scene.Update(firstFrameMs);
        lot.m_Scene.Update(0);
        lot.m_Scene.Update(0);
    }
    benchmark::DoNotOptimize(s_BenchWork);
    CheckBenchCalls(state, s_BenchTicks - before, state.iterations() * ticks, failure);
    state.SetItemsProcessed(state.iterations() * kBenchTickPeople);
}

// One iteration is one game tick: the frame that crosses the second starts
// the walk and hands out the first 8 ticks, the next two frames the other
// 8 and 4.
void BM_SceneTickOverFrames(benchmark::State& state)
{
    RunThreeFrames(state, SceneGame::kTickMs, kBenchTickPeople, "the frames did not hand every person one tick");
}
BENCHMARK(BM_SceneTickOverFrames);

// The same three frames when no second is crossed: what the frames cost
// without the tick.
void BM_SceneFramesWithoutTick(benchmark::State& state)
{
    RunThreeFrames(state, 0, 0, "a frame without a crossed second ran a tick");
}
BENCHMARK(BM_SceneFramesWithoutTick);

void BM_DirectTickCalls(benchmark::State& state)
{
    BenchLot lot(kBenchTickPeople, 0);
    for (auto _ : state) {
        for (ZebObject* person : lot.m_People)
            person->UpdateGameTick(SceneGame::kTickMs);
    }
    benchmark::DoNotOptimize(s_BenchWork);
    state.SetItemsProcessed(state.iterations() * kBenchTickPeople);
}
BENCHMARK(BM_DirectTickCalls);

// A new game from the published template, running, with the back-end's time
// known.
bool PrepareSceneBench(const std::string& folder)
{
    return zt::bench::PrepareRunningNewGame(folder, s_BenchSave, s_BenchEngine);
}

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv, PrepareSceneBench, "the running game could not be made",
        {
            { "scene frame / plain loop, 8 people and 200 objects", "BM_SceneFrame", "BM_PlainUpdateLoop",
              zt::bench::AtMost(1.25) },
            { "scene object and person pass / plain loop", "BM_SceneUpdateObjects", "BM_PlainUpdateLoop",
              zt::bench::AtMost(1.25) },
            { "one tick of 20 people over three frames / direct calls", "BM_SceneTickOverFrames",
              "BM_DirectTickCalls", zt::bench::AtMost(8) },
            { "three frames with the tick / the same frames without it", "BM_SceneTickOverFrames",
              "BM_SceneFramesWithoutTick",
              zt::bench::ReportedOnly("the tick's share of its frames; the tick's goal is against direct calls") },
        },
        [] {
            s_BenchEngine.reset();
            s_BenchSave.reset();
            qf::VFS::GetVFS()->Clear();
        });
}
