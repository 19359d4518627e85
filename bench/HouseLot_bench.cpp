// The town fixture's static scenery (its ground and roads, with the five
// published town-map buildings repeated over an 8 x 8 grid of plots) merged
// by the mesh compactor, culled by a camera that sees part of the town and
// collected into the render list, against the same scenery left uncompacted
// and collected through the scene graph (world transforms and the walk of
// every mesh) as the world's render pass does it.
#include "BenchSupport.h"

#include "house/live/MeshCompactor.h"
#include "platform/linux/host/GLContext.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/opengles/GLES.h"
#include "qf/m3g/Loader.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/TexturesTestSupport.h"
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

class LotBench {
public:
    bool Start()
    {
        m_Context = qf::GLContext::CreateHeadless(2, true, kLotBenchFrameSide, kLotBenchFrameSide);
        if (!m_Context || !m_Context->MakeCurrent())
            return false;
        qf::gles::Init(2);
        m_Renderer = new ::m3g::OpenGLESRenderer(&m_Binder);
        ::m3g::Renderer::SetApplicationRenderer(m_Renderer.get());
        // From above the town's south side, looking north-west into it: part
        // of the plots is out of view.
        const Matrix4 camera = Vectormath::Aos::orthoInverse(
            Matrix4::lookAt(Point3(200.0f, 500.0f, 900.0f), Point3(-100.0f, 0.0f, 100.0f), Vector3(0.0f, 1.0f, 0.0f)));
        m_Frustum.Update(camera, 0.7f, 1.5f, 10.0f, 3000.0f);
        return true;
    }
    void Release()
    {
        ::m3g::Renderer::SetApplicationRenderer(nullptr);
        m_Renderer.reset();
        qf::gles::ContextBinder::CollectGarbage();
    }

    std::unique_ptr<qf::GLContext> m_Context;
    ::m3g::textures_test::CurrentContextBinder m_Binder;
    boost::intrusive_ptr<::m3g::OpenGLESRenderer> m_Renderer;
    qf::app::gamecamera::Frustum m_Frustum;
};

LotBench& Bench()
{
    static LotBench s_Bench;
    static const bool s_Started = s_Bench.Start();
    if (!s_Started) {
        std::fprintf(stderr, "no headless GL context\n");
        std::exit(1);
    }
    return s_Bench;
}

void BM_CompactedTownCulledAndCollected(benchmark::State& state)
{
    LotBench& bench = Bench();
    const midp::ReferenceCountedPointer<::m3g::Group> town = MakeLotBenchTown();
    qf::app::MeshCompactor compactor(town.get(), false);
    compactor.FreeOriginalMeshes(true);
    ::m3g::RenderNodeList list;
    for (auto _ : state) {
        list.clear();
        compactor.PerformVisibilityCulling(bench.m_Frustum);
        compactor.OnRender(list);
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["entries"] = double(list.size());
    state.counters["sources"] = double(compactor.GetSourceCount());
}
BENCHMARK(BM_CompactedTownCulledAndCollected);

void BM_TownThroughTheSceneGraph(benchmark::State& state)
{
    LotBench& bench = Bench();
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
        {{"the compacted town culled and collected / collected through the scene graph (goal 0.5)",
          "BM_CompactedTownCulledAndCollected", "BM_TownThroughTheSceneGraph"}});
    Bench().Release();
    return result;
}
