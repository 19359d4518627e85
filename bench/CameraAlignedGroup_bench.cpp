// The render pass's turn of 100 camera-aligned groups towards the camera,
// through the register and PreRender, against the same matrix work done in a
// plain loop over the parents' matrices; the program's main prints the ratio.
#include "game/CameraAlignedGroup.h"

#include "BenchSupport.h"

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Transform.h"
#include "vectormath/Vector4.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using qf::app::CameraAlignedGroup;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

constexpr int kAlignedGroupCount = 100;

// 100 models in a ring before the camera, each a group holding one
// camera-aligned group, and a camera a little above the ring's centre.
struct AlignedScene {
    AlignedScene()
    {
        for (int i = 0; i < kAlignedGroupCount; ++i) {
            midp::ReferenceCountedPointer<m3g::Group> model(new m3g::Group());
            const float angle = float(i) * 0.0628f;
            model->SetTranslation(300.0f * std::cos(angle), 10.0f * float(i % 5), -300.0f * std::sin(angle) - 400.0f);
            model->SetOrientation(float(i), 0.0f, 1.0f, 0.0f);
            model->AddChild(new CameraAlignedGroup());
            m_Models.push_back(model);
        }
        m_Camera.SetMatrix(Matrix4::translation(Vector3(0.0f, 120.0f, 0.0f)));
        m_View = m_Camera;
        m_View.Invert();
    }

    std::vector<midp::ReferenceCountedPointer<m3g::Group>> m_Models;
    m3g::Transform m_Camera;
    m3g::Transform m_View;
};

void RegisterPass(const AlignedScene& scene)
{
    CameraAlignedGroup::PreRenderAll(&scene.m_Camera, &scene.m_View);
}

// The same matrix work without the scene graph and the register: the facing
// matrix from each parent's world matrix and the product with its inverse.
void PlainPass(const std::vector<Matrix4>& parents, const Matrix4& camera, std::vector<Matrix4>& out)
{
    Matrix4 facing;
    for (size_t i = 0; i < parents.size(); ++i) {
        if (CameraAlignedGroup::ComputeFacing(camera, parents[i].getCol3().getXYZ(), facing))
            out[i] = inverse(parents[i]) * facing;
    }
}

std::vector<Matrix4> ParentMatrices(const AlignedScene& scene)
{
    std::vector<Matrix4> parents;
    for (const auto& model : scene.m_Models)
        parents.push_back(model->CalculateWorldTransform()->GetMatrix());
    return parents;
}

void BM_CameraAlignedGroupPreRender(benchmark::State& state)
{
    AlignedScene scene;
    for (auto _ : state) {
        RegisterPass(scene);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kAlignedGroupCount);
}
BENCHMARK(BM_CameraAlignedGroupPreRender);

void BM_CameraAlignedGroupPlainLoop(benchmark::State& state)
{
    AlignedScene scene;
    const std::vector<Matrix4> parents = ParentMatrices(scene);
    std::vector<Matrix4> out(parents.size());
    for (auto _ : state) {
        PlainPass(parents, scene.m_Camera.GetMatrix(), out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kAlignedGroupCount);
}
BENCHMARK(BM_CameraAlignedGroupPlainLoop);

const zt::bench::RegisterRatio s_AlignedGroupRatio(
    "PreRender of 100 camera-aligned groups / the same matrix work in a loop", "BM_CameraAlignedGroupPreRender",
    "BM_CameraAlignedGroupPlainLoop", zt::bench::AtMost(3));


} // namespace
