// The game scene's object and person pass (8 people and 200 placed objects
// whose updates do trivial work) against a plain loop calling the same
// updates, and the scene's needs-check question against a bare counter.
#include "BenchSupport.h"

#include "ZebRecord.h"
#include "app/SceneGame.h"
#include "people/live/ZebObject.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "world/live/MapObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using qf::app::MapObject;
using qf::app::SceneGame;
using qf::app::Symbol;
using qf::app::ZebObject;
using qf::app::ZebRecord;

constexpr int kBenchPeople = 8;
constexpr int kBenchObjects = 200;
constexpr int32_t kBenchFrameMs = 16;

int64_t s_BenchWork = 0;

class BenchZeb final : public ZebObject {
public:
    using ZebObject::ZebObject;
    void Update(int ms) override { s_BenchWork += ms; }
};

class BenchObject final : public MapObject {
public:
    explicit BenchObject(const Symbol& id) : MapObject(Symbol("OBJECT_BENCH_LAMP"), id) {}
    void Update(int ms) override { s_BenchWork += ms; }
};

class BenchScene final : public SceneGame {
public:
    BenchScene() : SceneGame(nullptr) {}
    qf::Ref<ZebObject> NewZebObject(std::shared_ptr<ZebRecord> record) override
    {
        return qf::Ref<ZebObject>(new BenchZeb(this, std::move(record)));
    }
};

// A scene with the people in the lot and the objects placed, and the same
// people and objects for the plain loop.
struct BenchLot {
    BenchLot()
    {
        auto database = std::make_shared<qf::serialization::Database>();
        for (int i = 0; i < kBenchPeople; ++i) {
            qf::serialization::Object zeb = database->CreateObject();
            const std::string id = "BENCH_ZEB_" + std::to_string(i);
            zeb.Set("zebid", Symbol(id.c_str()));
            auto record = std::make_shared<ZebRecord>(nullptr, database, zeb);
            ZebObject* person = m_Scene.InitZeb(record);
            m_Scene.AddObject(person, false);
            m_Scene.AddToActiveZebs(person);
            m_People.push_back(person);
        }
        for (int i = 0; i < kBenchObjects; ++i) {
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

void BM_SceneUpdateObjects(benchmark::State& state)
{
    BenchLot lot;
    for (auto _ : state)
        lot.m_Scene.UpdateObjects(kBenchFrameMs);
    benchmark::DoNotOptimize(s_BenchWork);
    state.SetItemsProcessed(state.iterations() * (kBenchPeople + kBenchObjects));
}
BENCHMARK(BM_SceneUpdateObjects);

void BM_PlainUpdateLoop(benchmark::State& state)
{
    BenchLot lot;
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

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(
        argc, argv,
        {
            { "scene object and person pass / plain loop, 8 people and 200 objects", "BM_SceneUpdateObjects",
              "BM_PlainUpdateLoop" },
        });
}
