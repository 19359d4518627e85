// The world's render pass over a lot of 200 placed objects (three meshes a
// model, spread over an 18 x 18 lot, a frustum that sees half of it): the
// in-view tests, the model refresh and the render-list entries of one frame,
// against a plain loop adding the same meshes (those of the objects in view)
// to a list. The
// frame is only cleared (the world has no camera), so the ratio is the
// collection's cost over the entries' own.
#include "BenchSupport.h"

#include "house/live/House.h"
#include "platform/linux/host/GLContext.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/opengles/GLES.h"
#include "qf/renderer/IFrameBuffer.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"
#include "qf/renderer/TexturesTestSupport.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/model/MeshUtil.h"
#include "world/model/Model.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/gamecamera/Frustum.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

// Builds one headless scene on first use and shares it between three benchmarks: the full render
// pass, the pass with world drawing switched off, and a bare loop filling a render list. The world
// reaches the objects and the frustum through the current scene, which Start sets. The bare loop
// takes its meshes from the in-view marks that a full pass leaves on the objects, so it runs one
// such pass before timing. The benchmarks bind the frame before a pass and release it afterwards.
constexpr int kWorldRenderObjects = 200;
constexpr int kWorldRenderMeshesPerModel = 3;
constexpr int kWorldRenderLotTiles = 18;
constexpr int kWorldRenderFrameSide = 8;

::m3g::Mesh* WorldRenderMesh(float size)
{
    // One triangle standing on its base: for size 4 the base is 8 wide and the tip is 8 high.
    const float points[9] = {-size, 0.0f, -size, size, 0.0f, -size, 0.0f, 2.0f * size, size};
    auto* positions = new ::m3g::VertexArray(3, 3, ::m3g::VertexArray::FLOAT);
    positions->Set(0, 3, points);
    auto* vertices = new ::m3g::VertexBuffer();
    const float bias[3] = {0.0f, 0.0f, 0.0f};
    // Scale 1 and a zero bias leave the points as written above.
    vertices->SetPositions(positions, 1.0f, bias);
    midp::array<unsigned short> indices(3);
    for (int i = 0; i < 3; ++i)
        indices[i] = static_cast<unsigned short>(i);
    return new ::m3g::Mesh(vertices, new ::m3g::IndexBuffer(::m3g::IndexBuffer::TRIANGLES, 1, indices, true),
                           new ::m3g::Appearance());
}

class WorldRenderScene final : public qf::app::IPlacedObjectScene {
public:
    bool IsTownMapView() const override { return false; }
    qf::app::MapObject* FindZebToLoad(const qf::app::Symbol&) override { return nullptr; }
    void BuildZebModels(qf::app::MapObject&) override {}
    void PlaceLoadedZeb(qf::app::MapObject&, const Point3&, int, qf::app::MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    qf::app::ZebWorld* GetZebWorld() const override { return m_World.get(); }
    // Start sets only the left plane; the other planes stay as the Frustum constructor leaves
    // them.
    qf::app::gamecamera::Frustum GetCameraFrustum() const override { return m_Frustum; }
    void VisitMapObjects(const std::function<void(qf::app::MapObject&)>& visit) const override
    {
        for (const qf::Ref<qf::app::MapObject>& object : m_Objects)
            visit(*object);
    }

    // Made, registered and released in this order: the world refers to the
    // scene's objects.
    bool Start()
    {
        m_Context = qf::GLContext::CreateHeadless(2, true, kWorldRenderFrameSide, kWorldRenderFrameSide);
        if (!m_Context || !m_Context->MakeCurrent())
            return false;
        // GL calls need a current context, so this and everything made by the renderer must come
        // after MakeCurrent.
        qf::gles::Init(2);
        m_Renderer = new ::m3g::OpenGLESRenderer(&m_Binder);
        m_Frame = m_Renderer->CreateFrameBuffer();
        m_Frame->SetColorBuffer(m_Renderer->CreateColorRenderBuffer(kWorldRenderFrameSide, kWorldRenderFrameSide, 0));
        m_Frame->SetDepthBuffer(
            m_Renderer->CreateDepthRenderBuffer(kWorldRenderFrameSide, kWorldRenderFrameSide, 16, 0));
        // Checked once both the colour and the depth buffer are attached, as the frame is judged
        // with them together.
        if (!m_Frame->IsValid())
            return false;
        ::m3g::Renderer::SetApplicationRenderer(m_Renderer.get());
        m_World = std::make_unique<qf::app::ZebWorld>();
        m_World->PrepareWorldHouse(qf::app::Symbol("HOUSE_PLAYER_HOME"));
        IPlacedObjectScene::SetCurrent(this);
        // The camera sees x >= 0: half of the lot.
        m_Frustum.SetPlane(qf::app::gamecamera::Frustum::kLeft, Vector4(1.0f, 0.0f, 0.0f, 0.0f));
        // Half the lot's side: 18 * 16 = 288, so the lot runs from -288 to 288.
        const float half = float(kWorldRenderLotTiles) * 16.0f;
        for (int i = 0; i < kWorldRenderObjects; ++i) {
            qf::Ref<qf::app::MapObject> object(
                new qf::app::MapObject(qf::app::Symbol("OBJECT_BENCH"), qf::app::Symbol()));
            // Places objects on a grid of 36 steps of 16 a side, from -288 to 272. Object 1 lands
            // at x = -288 + 7 * 16 = -176 and z = -288 + 13 * 16 = -80. The pattern repeats after
            // 36 objects, so object 36 shares the spot of object 0.
            const float x = -half + float((i * 7) % (kWorldRenderLotTiles * 2)) * 16.0f;
            const float z = -half + float((i * 13) % (kWorldRenderLotTiles * 2)) * 16.0f;
            object->SetPos(Point3(x, 0.0f, z));
            midp::ReferenceCountedPointer<::m3g::Group> root(new ::m3g::Group());
            for (int m = 0; m < kWorldRenderMeshesPerModel; ++m)
                root->AddChild(WorldRenderMesh(4.0f + float(m)));
            // The root carries the object's position itself, which is why the world transform and
            // the bounding box below are worked out with an identity parent.
            root->SetTranslation(x, 0.0f, z);
            // Must follow the translation, so that the meshes' world matrices include it; the
            // plain list benchmark reads those matrices directly.
            qf::app::MeshUtil::UpdateWorldTransform(root.get(), Matrix4::identity());
            midp::ReferenceCountedPointer<qf::app::Model> model(new qf::app::Model());
            model->AssembleObject(root.get(), false, false);
            model->CalculateBoundingBox(Matrix4::identity());
            object->SetModel(model.get());
            // The scene keeps its own reference to each model, beside the pointer handed to the
            // object.
            m_Models.push_back(model);
            m_Objects.push_back(object);
        }
        return true;
    }
    // Undoes Start from the users down to what they use: the world goes before the objects, and
    // the frame before the renderer that made it. The context is left in place, because freeing GL
    // resources needs it, and garbage is collected last, when their owners have let go.
    void Release()
    {
        IPlacedObjectScene::SetCurrent(nullptr);
        m_World.reset();
        m_Objects.clear();
        m_Models.clear();
        ::m3g::Renderer::SetApplicationRenderer(nullptr);
        m_Frame.reset();
        m_Renderer.reset();
        qf::gles::ContextBinder::CollectGarbage();
    }

    std::unique_ptr<qf::GLContext> m_Context;
    ::m3g::textures_test::CurrentContextBinder m_Binder;
    boost::intrusive_ptr<::m3g::OpenGLESRenderer> m_Renderer;
    std::shared_ptr<qf::m3g::IFrameBuffer> m_Frame;
    std::unique_ptr<qf::app::ZebWorld> m_World;
    qf::app::gamecamera::Frustum m_Frustum;
    std::vector<qf::Ref<qf::app::MapObject>> m_Objects;
    std::vector<midp::ReferenceCountedPointer<qf::app::Model>> m_Models;
};

// Returns null if Start failed. The result is stored either way, so a failure is not tried again
// and each benchmark skips itself.
WorldRenderScene* GetWorldRenderScene()
{
    static std::unique_ptr<WorldRenderScene> s_Scene = [] {
        auto scene = std::make_unique<WorldRenderScene>();
        if (!scene->Start())
            scene.reset();
        return scene;
    }();
    return s_Scene.get();
}

void BM_WorldRenderCollection(benchmark::State& state)
{
    WorldRenderScene* scene = GetWorldRenderScene();
    if (!scene) {
        state.SkipWithError("no headless GL context");
        return;
    }
    // Bound once outside the loop, so the timing covers the pass and not the binding.
    scene->m_Renderer->Bind(scene->m_Frame);
    for (auto _ : state) {
        scene->m_World->RenderWorld3D();
        benchmark::ClobberMemory();
    }
    scene->m_Renderer->Release();
}
BENCHMARK(BM_WorldRenderCollection);

// The frame's clear alone, as the developer switch leaves it: the part of
// the pass's time that is not collection.
void BM_WorldRenderClearOnly(benchmark::State& state)
{
    WorldRenderScene* scene = GetWorldRenderScene();
    if (!scene) {
        state.SkipWithError("no headless GL context");
        return;
    }
    // Set only after the null check, so no early return leaves the switch on. It has to be off
    // again at the end, because the plain list benchmark needs a full pass to mark the objects in
    // view.
    qf::app::ZebWorld::s_DontRenderWorld3D = true;
    scene->m_Renderer->Bind(scene->m_Frame);
    for (auto _ : state) {
        scene->m_World->RenderWorld3D();
        benchmark::ClobberMemory();
    }
    scene->m_Renderer->Release();
    qf::app::ZebWorld::s_DontRenderWorld3D = false;
}
BENCHMARK(BM_WorldRenderClearOnly);

void BM_PlainMeshList(benchmark::State& state)
{
    WorldRenderScene* scene = GetWorldRenderScene();
    if (!scene) {
        state.SkipWithError("no headless GL context");
        return;
    }
    // The meshes the pass draws: those of the objects it found in view.
    scene->m_Renderer->Bind(scene->m_Frame);
    // One untimed pass sets the in-view marks, so this benchmark also works when it is run alone
    // through a filter.
    scene->m_World->RenderWorld3D();
    scene->m_Renderer->Release();
    // Borrowed pointers: the scene's models keep the meshes alive.
    std::vector<::m3g::Mesh*> meshes;
    for (const qf::Ref<qf::app::MapObject>& object : scene->m_Objects)
        if (object->IsInView())
            meshes.insert(meshes.end(), object->GetModel()->GetMeshes().begin(), object->GetModel()->GetMeshes().end());
    // 101 of the 200 objects stand at x >= 0, so with three meshes each the expected count is 303.
    state.counters["meshes"] = double(meshes.size());
    ::m3g::RenderNodeList list;
    for (auto _ : state) {
        for (::m3g::Mesh* mesh : meshes)
            scene->m_Renderer->AddToRenderNodeList(list, *mesh, mesh->GetWorldTransform()->GetMatrix(), 0, nullptr);
        benchmark::DoNotOptimize(list.data());
        // Emptied in every iteration so that each one adds the same number of entries; the
        // clearing is part of the measured time.
        list.clear();
    }
}
BENCHMARK(BM_PlainMeshList);

const zt::bench::RegisterRatio s_WorldRenderRatio(
    "render pass collection of 200 objects / plain mesh list (goal at most 1.25)", "BM_WorldRenderCollection",
    "BM_PlainMeshList");
// Both ratios share a denominator, so they can be subtracted: with 1.5 for the pass and 0.3 for
// the clear, the collection alone costs 1.2 times the plain list.
const zt::bench::RegisterRatio s_WorldRenderClearRatio("the frame's clear alone / plain mesh list (reported only)",
                                                       "BM_WorldRenderClearOnly", "BM_PlainMeshList");

} // namespace
