// Draw-call merging on Mesa: a frame of 1,000 small meshes sharing one
// textured appearance, drawn through the renderer's list walk with merging
// on and off. Reports the merged frame time over the separate one (lower is
// better: below 1 merging wins); each row shows its frame's draw calls
// (fewer is better).
#include "BenchSupport.h"
#include "platform/linux/host/GLContext.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/opengles/GLES.h"
#include "qf/renderer/IFrameBuffer.h"
#include "qf/renderer/MergeTestSupport.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"
#include "qf/renderer/TexturesTestSupport.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <vector>

namespace {

constexpr int kMergeBenchMeshes = 1000;
constexpr int kMergeBenchSide = 256;

uint64_t g_MergeBenchDrawCalls = 0;

// The driver's draw, counted on the way.
void GL_APIENTRY MergeBenchDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    ++g_MergeBenchDrawCalls;
    qf::gles::GetDriverTable().DrawElements(mode, count, type, indices);
}

// A headless Mesa context with a renderer, a frame buffer of its own and
// the scene's list: 1,000 squares of two triangles on a 40 × 25 grid.
class MergeBenchScene {
public:
    static MergeBenchScene* Get()
    {
        static std::unique_ptr<MergeBenchScene> s_Scene = [] {
            auto scene = std::make_unique<MergeBenchScene>();
            return scene->Start() ? std::move(scene) : nullptr;
        }();
        return s_Scene.get();
    }

    ~MergeBenchScene()
    {
        if (m_CountingTable)
            qf::gles::SetOverrideTable(nullptr);
        m_List.clear();
        m_Meshes.clear();
        m_Renderer.reset();
        m_Frame.reset();
        qf::gles::ContextBinder::CollectGarbage();
    }

    // One frame: clear, the list, read back a pixel (the drawing finished).
    // Returns the frame's draw calls.
    uint64_t DrawFrame(bool merge)
    {
        m_Renderer->SetMergeDrawCalls(merge);
        m_Renderer->Bind(m_Frame);
        m_Renderer->Clear(true, true, false);
        m_Renderer->SetProjectionAndViewTransform(Vectormath::Aos::Matrix4::identity(),
                                                  Vectormath::Aos::Matrix4::identity());
        const uint64_t before = g_MergeBenchDrawCalls;
        m_Renderer->RenderRenderNodeList(m_List);
        const uint64_t calls = g_MergeBenchDrawCalls - before;
        unsigned char pixel[4];
        qf::gles::ReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        m_Renderer->Release();
        return calls;
    }

private:
    bool Start()
    {
        m_Context = qf::GLContext::CreateHeadless(2, true, kMergeBenchSide, kMergeBenchSide);
        if (!m_Context || !m_Context->MakeCurrent())
            return false;
        qf::gles::Init(2);
        m_Renderer = new m3g::OpenGLESRenderer(&m_Binder);
        m_Frame = m_Renderer->CreateFrameBuffer();
        m_Frame->SetColorBuffer(m_Renderer->CreateColorRenderBuffer(kMergeBenchSide, kMergeBenchSide, 0));
        m_Frame->SetDepthBuffer(m_Renderer->CreateDepthRenderBuffer(kMergeBenchSide, kMergeBenchSide, 16, 0));
        if (!m_Frame->IsValid())
            return false;
        m_Image = m3g::textures_test::MakeImage(m3g::Image2D::RGBA, 2, 2, std::vector<unsigned char>(16, 200));
        m_Appearance = m3g::merge_test::MakeMergeAppearance(m_Image.get());
        for (int i = 0; i < kMergeBenchMeshes; ++i) {
            m3g::merge_test::MergeMeshShape shape = m3g::merge_test::MergeSquare(0, 0, 1024);
            shape.m_PositionScale = 0.04f / 1024.0f;
            shape.m_PositionBias[0] = -1.0f + 0.05f * static_cast<float>(i % 40);
            shape.m_PositionBias[1] = -1.0f + 0.08f * static_cast<float>(i / 40);
            m_Meshes.emplace_back(m3g::merge_test::MakeMergeMesh(shape, m_Appearance.get()));
            m_Models.push_back(Vectormath::Aos::Matrix4::identity());
            m3g::SortedRenderNode record = m3g::merge_test::MakeMergeRecord(*m_Meshes.back(), m_Models.back());
            record.order = i + 1;
            m_List.push_back(record);
        }
        static qf::gles::DispatchTable s_Counting;
        s_Counting = qf::gles::GetDriverTable();
        s_Counting.DrawElements = &MergeBenchDrawElements;
        qf::gles::SetOverrideTable(&s_Counting);
        m_CountingTable = true;
        return true;
    }

    std::unique_ptr<qf::GLContext> m_Context;
    m3g::textures_test::CurrentContextBinder m_Binder;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> m_Renderer;
    std::shared_ptr<qf::m3g::IFrameBuffer> m_Frame;
    midp::ReferenceCountedPointer<m3g::Image2D> m_Image;
    midp::ReferenceCountedPointer<m3g::Appearance> m_Appearance;
    std::vector<midp::ReferenceCountedPointer<m3g::Mesh>> m_Meshes;
    std::deque<Vectormath::Aos::Matrix4> m_Models;
    m3g::RenderNodeList m_List;
    bool m_CountingTable = false;
};

void BenchMergeFrame(benchmark::State& state, bool merge)
{
    MergeBenchScene* scene = MergeBenchScene::Get();
    if (scene == nullptr) {
        state.SkipWithError("no OpenGL ES 2 context on Mesa");
        return;
    }
    // The first frame uploads the texture and builds the program.
    scene->DrawFrame(merge);
    uint64_t calls = 0;
    for (auto _ : state)
        calls = scene->DrawFrame(merge);
    // Shown in the benchmark's row.
    state.counters["draw_calls_fewer_is_better"] = static_cast<double>(calls);
}

void BM_MergeFrameMerged(benchmark::State& state)
{
    BenchMergeFrame(state, true);
}

void BM_MergeFrameSeparate(benchmark::State& state)
{
    BenchMergeFrame(state, false);
}

BENCHMARK(BM_MergeFrameMerged)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MergeFrameSeparate)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(
        argc, argv,
        {{"merging on Mesa, 1,000 small meshes: merged / separate frame time", "BM_MergeFrameMerged",
          "BM_MergeFrameSeparate", zt::bench::AtMost(1)}});
}
