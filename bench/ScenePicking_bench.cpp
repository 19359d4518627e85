// Picking on a lot of 200 placed objects: the scene's FindObjectAtScreen
// (people pass, objects pass, floor clip and walls, each object's own box
// test over its model's box) against a plain loop of the same ray-box tests
// over the same world boxes.
#include "BenchSupport.h"
#include "ScenePickingBench.h"

#include "app/SceneGame.h"
#include "house/CameraRay.h"
#include "vectormath/Matrix4.h"
#include "world/live/MapObject.h"
#include "world/live/WorldCameraTestSupport.h"
#include "world/model/Model.h"
#include "world/model/ModelTestSupport.h"
#include "world/live/ZebWorld.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using qf::app::CameraRay;
using qf::app::MapObject;
using qf::app::SceneGame;
using qf::app::Symbol;
using qf::app::Tile;
using qf::app::TileToWorld;
using qf::app::AimedCameraWorld;
using qf::app::ZebWorld;
using PickingPoint = Vectormath::Aos::Point3;

constexpr int kPickingBenchObjects = 200;
constexpr int32_t kPickingBenchWidth = 1024;
constexpr int32_t kPickingBenchHeight = 768;
// Objects stand on a 20 x 10 grid of tiles, every other tile.
constexpr int kPickingBenchColumns = 20;

// The model every box shows: 24 x 40 x 24 about its tile's centre.
class PickingBenchModel {
public:
    PickingBenchModel()
    {
        midp::ReferenceCountedPointer<::m3g::Group> node(qf::app::test::AddGroup(nullptr, "bench_box"));
        qf::app::test::AddMesh(node.get(), "box", { -12.0f, 0.0f, -12.0f, 12.0f, 40.0f, 12.0f },
                               { qf::app::test::MakeAppearance() });
        m_Model.AssembleObject(node.get(), false, false);
        m_Model.CalculateBoundingBox(Vectormath::Aos::Matrix4::identity());
    }
    qf::app::Model m_Model;
};

// A placed object as the game makes one (of the placed object's own class,
// whose box picking tests), and that box in world units for the plain loop,
// allocated beside the object, as the object's own box is, so that the loop
// reaches each box through a pointer as picking does.
struct PickingBenchBox {
    struct Box {
        PickingPoint m_Min;
        PickingPoint m_Max;
    };

    PickingBenchBox(const PickingPoint& position, qf::app::Model& model)
        : m_Object(new MapObject(Symbol("OBJECT_BENCH_LAMP"), Symbol())), m_Box(std::make_unique<Box>())
    {
        m_Object->SetObjectFlags(SceneGame::kSelectSelectable);
        m_Object->SetInView(true);
        m_Object->SetModel(&model);
        m_Object->SetPos(position);
        m_Object->GetWorldBoundingBox(m_Box->m_Min, m_Box->m_Max);
    }

    qf::Ref<MapObject> m_Object;
    std::unique_ptr<Box> m_Box;
};

// A scene in play on a lot with the boxes placed, and the same boxes for the
// plain loop.
struct PickingBenchLot {
    PickingBenchLot() : m_Scene(zt::bench::GetScenePlayBenchEngine())
    {
        m_World = std::make_shared<AimedCameraWorld>();
        m_World->SetViewport(0, 0, kPickingBenchWidth, kPickingBenchHeight);
        m_World->SetAttributeLayer(0, 4 * kPickingBenchColumns, 4 * kPickingBenchColumns);
        m_World->PrepareWorldHouse(Symbol("HOUSE_BENCH"));
        m_Scene.SetZebWorld(m_World);
        m_Scene.Start(97, SceneGame::kStateLoadingFirst);
        m_Scene.StateTransition(SceneGame::kStatePlaying);
        // Taps look from (0, 640, 640) down at the lot's corner.
        m_World->AimCamera(PickingPoint(0.0f, 640.0f, 640.0f), PickingPoint(0.0f, 0.0f, 0.0f));
        for (int i = 0; i < kPickingBenchObjects; ++i) {
            const Tile tile(2 * (i % kPickingBenchColumns) - 10, 2 * (i / kPickingBenchColumns), 0);
            m_Boxes.emplace_back(TileToWorld(tile), m_Model.m_Model);
            m_Scene.AddObject(m_Boxes.back().m_Object.get(), false);
        }
    }
    ~PickingBenchLot()
    {
        m_Scene.RemoveObjectAll();
        // The model is the lot's own, not the objects'.
        for (PickingBenchBox& box : m_Boxes)
            box.m_Object->SetModel(nullptr);
    }

    PickingBenchModel m_Model;
    std::shared_ptr<AimedCameraWorld> m_World;
    SceneGame m_Scene;
    std::vector<PickingBenchBox> m_Boxes;
};

// Screen points the taps cycle through: on objects, between them and off
// the lot.
const std::pair<int32_t, int32_t> kPickingBenchTaps[] = { { 512, 384 }, { 300, 500 }, { 700, 200 }, { 100, 700 } };

void BM_FindObjectAtScreen(benchmark::State& state)
{
    PickingBenchLot lot;
    size_t tap = 0;
    int hits = 0;
    for (auto _ : state) {
        const auto& at = kPickingBenchTaps[tap++ % std::size(kPickingBenchTaps)];
        Tile tile = Tile::NotSet;
        hits += lot.m_Scene.FindObjectAtScreen(at.first, at.second, tile) != nullptr;
        benchmark::DoNotOptimize(tile);
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kPickingBenchObjects);
}
BENCHMARK(BM_FindObjectAtScreen);

// The same boxes tested against the same rays in a loop, the nearest kept.
void BM_PlainRayBoxLoop(benchmark::State& state)
{
    PickingBenchLot lot;
    size_t tap = 0;
    int hits = 0;
    for (auto _ : state) {
        const auto& at = kPickingBenchTaps[tap++ % std::size(kPickingBenchTaps)];
        CameraRay ray = lot.m_World->GetCameraPickingRay(at.first, at.second);
        const MapObject* nearest = nullptr;
        for (const PickingBenchBox& box : lot.m_Boxes) {
            float distance = 0.0f;
            if (ray.HitsBox(box.m_Box->m_Min, box.m_Box->m_Max, distance)) {
                nearest = box.m_Object.get();
                ray.m_Far = distance;
            }
        }
        hits += nearest != nullptr;
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kPickingBenchObjects);
}
BENCHMARK(BM_PlainRayBoxLoop);

const zt::bench::RegisterRatio s_PickingRatio("FindObjectAtScreen over 200 objects / plain ray-box loop (goal 1.5)",
                                              "BM_FindObjectAtScreen", "BM_PlainRayBoxLoop");

} // namespace
