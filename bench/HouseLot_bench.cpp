// One frame of a furnished two-storey lot (every wall, corner and room
// following the camera, the furniture merged by the mesh compactor and
// culled, the house's batches and the merged furniture collected) against
// adding the same batch meshes to the render list directly; and the town
// fixture's static scenery (its ground and roads, with the five published
// town-map buildings repeated over an 8 x 8 grid of plots) merged by the
// compactor, culled by a camera that sees part of the town and collected,
// against the same scenery left uncompacted and collected through the scene
// graph (world transforms and the walk of every mesh) as the world's render
// pass does it.
#include "BenchSupport.h"
#include "HouseBenchSupport.h"

#include "house/live/MeshCompactor.h"
#include "platform/opengles/ContextBinder.h"
#include "qf/m3g/Loader.h"
#include "qf/m3g/ObjectCache.h"
#include "world/model/MeshUtil.h"
#include "worldview/ui/gamecamera/Frustum.h"

#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "vectormath/Matrix4.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace {

using zt::bench::HouseBench;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

constexpr int kLotBenchPlots = 8;
constexpr float kLotBenchPlotSpacing = 128.0f;
constexpr int kLotBenchFrameSide = 8;
const char* const kLotBenchBuildings[] = {"mm_house_1", "mm_player_home", "mm_school", "mm_salon",
                                          "mm_communitycenter"};

midp::ReferenceCountedPointer<::m3g::Node> LoadLotBenchNode(const std::string& path)
{
    qf::m3g::ObjectCache cache;
    qf::m3g::Loader loader(cache);
    const qf::m3g::Object3DVector roots = loader.Load(("@" + path).c_str(), true);
    ::m3g::Node* node = roots.size() == 1 ? ::m3g::m3g_cast<::m3g::Node>(roots[0].get()) : nullptr;
    if (!node) {
        std::fprintf(stderr, "%s did not load\n", path.c_str());
        std::exit(1);
    }
    return node;
}

// A new copy of the town's scenery, every time the same.
midp::ReferenceCountedPointer<::m3g::Group> MakeLotBenchTown()
{
    midp::ReferenceCountedPointer<::m3g::Group> root(new ::m3g::Group());
    root->AddChild(LoadLotBenchNode(ZT_FIXTURES_DIR "/town-small/models/town_small.m3g").get());
    int next = 0;
    for (int row = 0; row < kLotBenchPlots; ++row) {
        for (int column = 0; column < kLotBenchPlots; ++column) {
            const std::string path = std::string(ZT_PUBLISHED_CONTENT_DIR "/models/") +
                                     kLotBenchBuildings[next++ % 5] + ".m3g";
            midp::ReferenceCountedPointer<::m3g::Node> building = LoadLotBenchNode(path);
            building->SetTranslation(-448.0f + float(column) * kLotBenchPlotSpacing, 0.0f,
                                     -256.0f + float(row) * kLotBenchPlotSpacing);
            root->AddChild(building.get());
        }
    }
    return root;
}

// The world's scene-graph collection: every plain mesh of the shown subtree.
void CollectLotBenchNode(::m3g::Renderer& renderer, ::m3g::Node* node, ::m3g::RenderNodeList& list)
{
    if (!node || !node->GetRenderingEnable() || !node->GetParentVisibility())
        return;
    if (::m3g::Group* group = node->AsGroup()) {
        for (int i = 0; i < group->GetChildCount(); ++i)
            CollectLotBenchNode(renderer, group->GetChild(i), list);
        return;
    }
    if (typeid(*node) == typeid(::m3g::Mesh))
        renderer.AddToRenderNodeList(list, *node->AsMesh(), node->GetWorldTransform()->GetMatrix(), 0, nullptr);
}

// From above the town's south side, looking north-west into it: part of the
// plots is out of view.
const qf::app::gamecamera::Frustum& TownFrustum()
{
    static const qf::app::gamecamera::Frustum s_Frustum = [] {
        qf::app::gamecamera::Frustum frustum;
        frustum.Update(Vectormath::Aos::orthoInverse(Matrix4::lookAt(Point3(200.0f, 500.0f, 900.0f),
                                                                     Point3(-100.0f, 0.0f, 100.0f),
                                                                     Vector3(0.0f, 1.0f, 0.0f))),
                       0.7f, 1.5f, 10.0f, 3000.0f);
        return frustum;
    }();
    return s_Frustum;
}

// The furniture of the ten-room house: four published models in each room,
// at the room's corners, on both storeys.
const char* const kLotBenchFurniture[] = {"bed_double", "chair_wood", "couch_basic", "fridge_basic",
                                          "lamp_floor", "stove_basic", "table_dining", "toilet_basic",
                                          "tv_basic", "shower_basic", "chair_armchair", "trashcan_basic"};

midp::ReferenceCountedPointer<::m3g::Group> MakeLotBenchFurniture()
{
    midp::ReferenceCountedPointer<::m3g::Group> root(new ::m3g::Group());
    int next = 0;
    for (int32_t storey = 0; storey < 2; ++storey) {
        for (int32_t room = 0; room < zt::bench::kHouseBenchRoomsPerStorey; ++room) {
            const qf::app::Footprint area = HouseBench::RoomAt(storey, room);
            for (int corner = 0; corner < 4; ++corner) {
                const std::string path = std::string(ZT_PUBLISHED_CONTENT_DIR "/models/") +
                                         kLotBenchFurniture[next++ % 12] + ".m3g";
                midp::ReferenceCountedPointer<::m3g::Node> item = LoadLotBenchNode(path);
                const float x = float(area.m_X + (corner & 1) * (area.m_Width - 1)) + 0.5f;
                const float z = float(area.m_Z + (corner >> 1) * (area.m_Depth - 1)) + 0.5f;
                item->SetTranslation(x * qf::app::kTileSize, 96.0f * float(storey),
                                     z * qf::app::kTileSize);
                root->AddChild(item.get());
            }
        }
    }
    qf::app::MeshUtil::UpdateWorldTransform(root.get(), Matrix4::identity());
    return root;
}

// The house profile's view of the lot, as the game camera frames it.
qf::app::gamecamera::Frustum LotFrustum(HouseBench& bench)
{
    qf::app::gamecamera::Frustum frustum;
    frustum.Update(bench.m_World.GetGameCamera()->GetWorldTransform()->GetMatrix(), 0.7f, 1.5f, 10.0f, 3000.0f);
    return frustum;
}

void BM_LotFrame(benchmark::State& state)
{
    HouseBench& bench = zt::bench::TheHouseBench();
    const std::shared_ptr<qf::app::House> house = bench.Build(bench.TenRoomRecord());
    const midp::ReferenceCountedPointer<::m3g::Group> furniture = MakeLotBenchFurniture();
    qf::app::MeshCompactor compactor(furniture.get(), true);
    compactor.FreeOriginalMeshes(true);
    const qf::app::gamecamera::Frustum frustum = LotFrustum(bench);
    ::m3g::RenderNodeList list;
    for (auto _ : state) {
        list.clear();
        house->UpdateCameraPos(0.0f, 0.0f, 0.0f, 0.0f, 16);
        compactor.PerformVisibilityCulling(frustum);
        house->OnRender(list);
        compactor.OnRender(list);
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["entries"] = double(list.size());
    state.counters["walls"] = double(house->GetWalls().size());
    state.counters["furniture sources"] = double(compactor.GetSourceCount());
    bench.m_World.SetHouse(nullptr);
}
BENCHMARK(BM_LotFrame);

// The same house's batches and merged furniture put into the list as they are.
void BM_LotBatchesDirect(benchmark::State& state)
{
    HouseBench& bench = zt::bench::TheHouseBench();
    const std::shared_ptr<qf::app::House> house = bench.Build(bench.TenRoomRecord());
    const midp::ReferenceCountedPointer<::m3g::Group> furniture = MakeLotBenchFurniture();
    qf::app::MeshCompactor compactor(furniture.get(), true);
    compactor.FreeOriginalMeshes(true);
    ::m3g::RenderNodeList list;
    for (auto _ : state) {
        list.clear();
        house->GetBatcher().OnRender(list);
        compactor.OnRender(list);
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["entries"] = double(list.size());
    bench.m_World.SetHouse(nullptr);
}
BENCHMARK(BM_LotBatchesDirect);

void BM_CompactedTownCulledAndCollected(benchmark::State& state)
{
    zt::bench::TheHouseBench();
    const midp::ReferenceCountedPointer<::m3g::Group> town = MakeLotBenchTown();
    // With normals, as the world compacts its scenery.
    qf::app::MeshCompactor compactor(town.get(), true);
    compactor.FreeOriginalMeshes(true);
    ::m3g::RenderNodeList list;
    for (auto _ : state) {
        list.clear();
        compactor.PerformVisibilityCulling(TownFrustum());
        compactor.OnRender(list);
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["entries"] = double(list.size());
    state.counters["sources"] = double(compactor.GetSourceCount());
}
BENCHMARK(BM_CompactedTownCulledAndCollected);

void BM_TownThroughTheSceneGraph(benchmark::State& state)
{
    HouseBench& bench = zt::bench::TheHouseBench();
    const midp::ReferenceCountedPointer<::m3g::Group> town = MakeLotBenchTown();
    ::m3g::RenderNodeList list;
    for (auto _ : state) {
        list.clear();
        qf::app::MeshUtil::UpdateWorldTransform(town.get(), Matrix4::identity());
        CollectLotBenchNode(*bench.m_Renderer, town.get(), list);
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["entries"] = double(list.size());
}
BENCHMARK(BM_TownThroughTheSceneGraph);

} // namespace

int main(int argc, char** argv)
{
    const int result = zt::bench::RunBenchmarksAndPrintRatios(
        argc, argv,
        {{"a furnished lot's frame / its batch meshes added directly (goal 1.5)", "BM_LotFrame",
          "BM_LotBatchesDirect"},
         {"the compacted town culled and collected / collected through the scene graph (goal 0.5)",
          "BM_CompactedTownCulledAndCollected", "BM_TownThroughTheSceneGraph"}});
    zt::bench::TheHouseBench().Release();
    return result;
}
