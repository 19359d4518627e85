// One frame of the town's traffic: 20 cars driving a grid of two-lane roads
// (their routes, speed rules and position values) and the lights of its
// crossings, against the same number of position-value reads and writes
// alone.
#include "BenchSupport.h"

#include "game/Random.h"
#include "qf/RefCounted.h"
#include "symbols/Tweaks.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/TownCarObject.h"
#include "world/live/TownmapRoadHelper.h"
#include "world/live/TrafficLightObject.h"
#include "worldgrid/AttributeLayer.h"
#include "world/live/ZebWorld.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using qf::app::TownCarObject;
using qf::app::TownmapRoadHelper;
using qf::app::ZebWorld;

// Builds one small town on first use and times two benchmarks on it. The frame benchmark steps
// every car and then the crossing lights; the other makes a fixed number of position-value calls
// at the tiles where the cars stand. Both use the same static town, so cars stay where the
// previous run left them. The scene owns the cars through references, while the town's car list
// only borrows them. Roads must be painted and calculated before a car can be placed.
constexpr int kTrafficBenchCars = 20;
constexpr int kTrafficBenchFrameMs = 16;
// Per car and frame: its own tile, the eight tiles ahead, the lift of its
// mark and the new mark.
constexpr int kTrafficBenchReads = 9;
constexpr int kTrafficBenchWrites = 2;

// The town map with its cars and lights.
class TrafficBenchScene final : public qf::app::IPlacedObjectScene {
public:
    bool IsTownMapView() const override { return true; }
    qf::app::MapObject* FindZebToLoad(const qf::app::Symbol&) override { return nullptr; }
    void BuildZebModels(qf::app::MapObject&) override {}
    void PlaceLoadedZeb(qf::app::MapObject&, const Vectormath::Aos::Point3&, int, qf::app::MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    ZebWorld* GetZebWorld() const override { return m_World; }
    // Anything that is not a traffic light becomes a car, and the town's static_cast to
    // TownCarObject relies on this. The record and the last flag are ignored.
    qf::app::MapObject* CreateObject(const qf::app::Symbol& type, const Vectormath::Aos::Point3& position,
                                     int32_t facing, qf::app::Symbol id, qf::app::ObjectRecord, bool) override
    {
        qf::Ref<qf::app::MapObject> object;
        if (std::string(type.c_str()) == "OBJECT_TRAFFICLIGHT")
            object = qf::Ref<qf::app::MapObject>(new qf::app::TrafficLightObject(nullptr, type));
        else
            object = qf::Ref<qf::app::MapObject>(new TownCarObject(nullptr, type));
        object->Init(type, position, facing, id);
        // This reference keeps the object alive after the local one goes, so the raw pointer
        // returned stays valid as long as the scene does.
        m_Objects.push_back(object);
        return object.get();
    }

    ZebWorld* m_World = nullptr;
    std::vector<qf::Ref<qf::app::MapObject>> m_Objects;
};

// Member order matters: members are destroyed from last to first, so the scene releases its
// objects while the world still exists. The scene also points at this object's own m_World, so a
// town must stay at one address.
struct TrafficBenchTown {
    ZebWorld m_World;
    TrafficBenchScene m_Scene;
    std::vector<TownCarObject*> m_Cars;

    TrafficBenchTown()
    {
        // A fixed seed, set before anything random is drawn, so that placement can repeat from run
        // to run.
        qf::app::Random::Seed(47);
        // The shipped tuning value.
        qf::app::Tweaks::MOVE_SPEED_CAR = 6.0f;
        m_World.SetAttributeLayer(0, 512, 512);
        m_Scene.m_World = &m_World;
        qf::app::IPlacedObjectScene::SetCurrent(&m_Scene);
        qf::app::AttributeLayer& layer = *m_World.GetAttributeLayer(0);
        // Five roads each way, on the lattice, crossing 25 times.
        for (int k = 0; k < 5; ++k) {
            // Each strip is 6 wide and 120 long. For k = 4 the roads start at z = 30 and x = 32,
            // and the strips reach past x = 55 - 1 and z = 53 - 1, so even the last pair crosses
            // fully.
            layer.PaintAttributes(-64, -66 + 24 * k, 120, 6, qf::app::ATTRIB_KEEP_ALL, qf::app::ATTRIB_ROAD);
            layer.PaintAttributes(-64 + 24 * k, -66, 6, 120, qf::app::ATTRIB_KEEP_ALL, qf::app::ATTRIB_ROAD);
        }
        TownmapRoadHelper& roads = m_World.GetRoadHelper();
        roads.CalculateRoad(&layer);
        roads.InitTownCars();
        // Placed as spawning places them (the traffic database is not
        // mounted here).
        while (int(m_Cars.size()) < kTrafficBenchCars) {
            int facing = 0;
            Vectormath::Aos::Point3 position(0.0f, 0.0f, 0.0f);
            // With no lane left the loop ends early with fewer cars, and the frame benchmark then
            // reports an error instead of timing a lighter load.
            if (!roads.FindRandomRoadPositionOnMap(facing, position))
                break;
            auto* car = static_cast<TownCarObject*>(m_Scene.CreateObject(
                qf::app::Symbol("OBJECT_TOWNMAP_CAR_RED"), position, facing, qf::app::Symbol(), {}, false));
            car->CreateCarFootprint();
            car->GetNewDest(true);
            roads.AddCar(car);
            m_Cars.push_back(car);
        }
    }
    // Clears the global scene pointer before the members it refers to are destroyed.
    ~TrafficBenchTown() { qf::app::IPlacedObjectScene::SetCurrent(nullptr); }
};

TrafficBenchTown& Town()
{
    static TrafficBenchTown s_Town;
    return s_Town;
}

void BM_TownTrafficFrame(benchmark::State& state)
{
    TrafficBenchTown& town = Town();
    if (town.m_Cars.size() != size_t(kTrafficBenchCars)) {
        state.SkipWithError("the town has too few lanes for its cars");
        return;
    }
    for (auto _ : state) {
        for (TownCarObject* car : town.m_Cars)
            car->Update(kTrafficBenchFrameMs);
        town.m_World.GetRoadHelper().UpdateTrafficLights(kTrafficBenchFrameMs);
    }
    state.counters["cars"] = double(town.m_Cars.size());
}
BENCHMARK(BM_TownTrafficFrame);

void BM_TownTrafficValuesAlone(benchmark::State& state)
{
    TrafficBenchTown& town = Town();
    TownmapRoadHelper& roads = town.m_World.GetRoadHelper();
    // An empty list would make the modulo below divide by zero.
    if (town.m_Cars.empty()) {
        state.SkipWithError("no cars");
        return;
    }
    for (auto _ : state) {
        int sum = 0;
        for (int c = 0; c < kTrafficBenchCars; ++c) {
            // The modulo keeps the work at 20 cars' worth even for a short list: with 15 cars, c =
            // 15 to 19 use cars 0 to 4 again.
            const qf::app::Tile tile = town.m_Cars[size_t(c) % town.m_Cars.size()]->GetTilePosition();
            for (int k = 0; k < kTrafficBenchReads; ++k)
                sum += roads.GetTownCarPositionValue(tile.m_X + k, tile.m_Z);
            roads.DecrementTownCarPositionValue(tile.m_X, tile.m_Z, 1);
            // Adds 2 - 1 = 1, the amount just taken off. One pass over the cars makes 20 * 9 = 180
            // reads and 20 * 2 = 40 writes.
            roads.IncrementTownCarPositionValue(tile.m_X, tile.m_Z, kTrafficBenchWrites - 1);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_TownTrafficValuesAlone);

// BENCHMARK names a benchmark after its function, so renaming either function means changing its
// string here too.
const zt::bench::RegisterRatio kTrafficRatio("town traffic frame / position values alone (goal 2)",
                                             "BM_TownTrafficFrame", "BM_TownTrafficValuesAlone");

} // namespace
