// Painting a lot's grid from the lot-scene fixture's bounds nodes
// (ZebWorld::PaintUserIDAttributes: the node look-ups, the meshes' boxes and
// transforms, the clear and the rectangles) against clearing the same layer
// and filling the same rectangles directly.
#include "BenchSupport.h"

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Group.h"
#include "qf/m3g/Loader.h"
#include "qf/m3g/ObjectCache.h"
#include "world/model/ResourceManager.h"
#include "worldgrid/AttributeLayer.h"
#include "world/live/ZebWorld.h"

#include <cstdio>
#include <cstdlib>

namespace {

using qf::app::AttributeLayer;
using qf::app::Tile;
using qf::app::ZebWorld;

// A lot's ground storey.
constexpr int32_t kPaintBenchLotTiles = 64;

midp::ReferenceCountedPointer<m3g::Group> LoadPaintBenchScene()
{
    qf::m3g::ObjectCache cache;
    qf::m3g::Loader loader(cache);
    const qf::m3g::Object3DVector roots = loader.Load("@" ZT_FIXTURES_DIR "/lot-scene/models/lot_scene.m3g", true);
    if (roots.size() == 1)
        qf::app::ResourceManager::ApplyUserIDs(roots[0].get());
    m3g::Group* scene = roots.size() == 1 ? m3g::m3g_cast<m3g::Group>(roots[0].get()) : nullptr;
    if (!scene) {
        std::fprintf(stderr, "the lot-scene fixture did not load\n");
        std::exit(1);
    }
    return scene;
}

void BM_PaintUserIDAttributes(benchmark::State& state)
{
    const midp::ReferenceCountedPointer<m3g::Group> scene = LoadPaintBenchScene();
    ZebWorld world;
    world.SetAttributeLayer(0, kPaintBenchLotTiles, kPaintBenchLotTiles);
    for (auto _ : state) {
        // The nodes stay in the scene, so that every pass paints the same.
        world.PaintUserIDAttributes(scene.get(), true, true);
        benchmark::DoNotOptimize(world.GetAttributeLayer(0)->GetCells()[0]);
    }
    if (world.GetAttribute(Tile(5, 5, 0)) != qf::app::ATTRIB_NONWALKABLE ||
        world.GetAttribute(Tile(0, 9, 0)) != qf::app::ATTRIB_DOOR) {
        state.SkipWithError("the fixture painted something else");
    }
}
BENCHMARK(BM_PaintUserIDAttributes);

// The same layer cleared and the fixture's three rectangles filled: the lot
// (tiles -10..9), the pond (5..6) and the path (row 9).
void BM_FillRectangles(benchmark::State& state)
{
    AttributeLayer layer(kPaintBenchLotTiles, kPaintBenchLotTiles, 0);
    for (auto _ : state) {
        layer.Clear(qf::app::ATTRIB_NONWALKABLE);
        layer.PaintAttributes(-10, -10, 20, 20, ~qf::app::ATTRIB_NONWALKABLE, 0);
        layer.PaintAttributes(5, 5, 2, 2, 0, qf::app::ATTRIB_NONWALKABLE);
        layer.PaintAttributes(-10, 9, 20, 1, 0, qf::app::ATTRIB_DOOR);
        benchmark::DoNotOptimize(layer.GetCells()[0]);
    }
}
BENCHMARK(BM_FillRectangles);

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(
        argc, argv,
        {{"PaintUserIDAttributes of the lot scene / filling its rectangles (goal 2)", "BM_PaintUserIDAttributes",
          "BM_FillRectangles"}});
}
