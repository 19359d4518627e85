// Models at play on a furnished lot. UpdateAnim over 200 models that cross-
// fade between two symbol-keyed clips is timed against the scene graph's own
// animation of the same trees (both clips applied with the same weights,
// then committed): the player's bookkeeping on top of the sampling. And the
// lot's models tinted as placed objects tint them (the model's tint, through
// the model manager) is timed against a loop that sets the same colours on
// the same appearances.
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "world/model/ModelManager.h"

#include "BenchSupport.h"

#include "microedition/m3g/AnimationProperty.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "symbols/ZebSymbol.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kModelCount = 200;
constexpr int kPartsPerModel = 8;
constexpr int kFrame = 40;
// Clips switch every 10 frames, so a fade of 200 ms is always running or
// just done.
constexpr int kSwitchEvery = 10;

const qf::Symbol kClipA("ANIM_BENCH_SWAY");
const qf::Symbol kClipB("ANIM_BENCH_NOD");

// A piece of furniture: a root with parts, each a group holding a small
// mesh, moved by two clips of one keyframe timeline.
midp::ReferenceCountedPointer<m3g::Group> MakeFurniture(int seed)
{
    midp::ReferenceCountedPointer<m3g::Group> root(new m3g::Group());
    auto clips = std::make_shared<m3g::AnimationGroup::AnimationMap>();
    m3g::Animation sway;
    sway.m_Flags = -1;
    sway.m_Start = 0;
    sway.m_Duration = 1000;
    m3g::Animation nod = sway;
    nod.m_Start = 1000;
    (*clips)[kClipA] = sway;
    (*clips)[kClipB] = nod;
    root->SetAnimationMap(clips);
    for (int part = 0; part < kPartsPerModel; ++part) {
        auto* group = new m3g::Group();
        root->AddChild(group);
        auto* buffer = new m3g::VertexBuffer();
        auto* positions = new m3g::VertexArray(3, 3, m3g::VertexArray::FLOAT);
        const float points[9] = {0, 0, 0, 1, 0, 0, 0, 1, float(part)};
        positions->Set(0, 3, points);
        const float bias[3] = {0, 0, 0};
        buffer->SetPositions(positions, 1.0f, bias);
        buffer->SetDefaultColor(0x80FFFFFFu);
        auto* mesh = new m3g::Mesh();
        mesh->SetVertexBuffer(buffer);
        mesh->AddSubmesh(midp::ReferenceCountedPointer<m3g::Submesh>(new m3g::Submesh(nullptr, new m3g::Appearance())));
        group->AddChild(mesh);
        midp::ReferenceCountedPointer<m3g::KeyframeSequence> timeline(
            new m3g::KeyframeSequence(3, 3, m3g::KeyframeSequence::LINEAR));
        const float a[3] = {0, 0, 0};
        const float b[3] = {float(seed % 7), float(part), 1};
        const float c[3] = {0, float(part) * 2.0f, 0};
        timeline->SetKeyframe(0, 0, a);
        timeline->SetKeyframe(1, 1000, b);
        timeline->SetKeyframe(2, 2000, c);
        root->AddAnimationTarget(group, m3g::TRANSLATION, timeline.get(), 0);
    }
    return root;
}

struct Lot {
    Lot()
    {
        for (int i = 0; i < kModelCount; ++i) {
            midp::ReferenceCountedPointer<m3g::Group> tree = MakeFurniture(i);
            midp::ReferenceCountedPointer<qf::app::Model> model(new qf::app::Model());
            model->AssembleObject(tree.get(), false, false);
            model->GetAnimPlayer()->SetBlendInAllowed(true);
            model->GetAnimPlayer()->StartAnim(kClipA, qf::app::AnimPlayer3D::OPTION_LOOP);
            m_Models.push_back(model);
            m_Trees.push_back(tree);
            m_Hints.emplace_back(2);
        }
    }
    std::vector<midp::ReferenceCountedPointer<qf::app::Model>> m_Models;
    std::vector<midp::ReferenceCountedPointer<m3g::Group>> m_Trees;
    std::vector<std::vector<vnstl::vector<int>>> m_Hints;
};

void BM_ModelUpdateAnim(benchmark::State& state)
{
    Lot lot;
    int frame = 0;
    for (auto _ : state) {
        const bool swap = ++frame % kSwitchEvery == 0;
        const qf::Symbol next = (frame / kSwitchEvery) % 2 ? kClipB : kClipA;
        for (const auto& model : lot.m_Models) {
            if (swap)
                model->GetAnimPlayer()->StartAnim(next, qf::app::AnimPlayer3D::OPTION_LOOP);
            model->UpdateAnim(kFrame, false);
        }
        benchmark::DoNotOptimize(lot.m_Trees.back()->GetChild(0)->GetXTranslation());
    }
}
BENCHMARK(BM_ModelUpdateAnim);

// The same sampling by hand: both clips at their times, weighted by the same
// 200 ms fade, then committed.
void BM_SceneGraphAnimation(benchmark::State& state)
{
    Lot lot;
    int frame = 0;
    int fadeStart = 0;
    for (auto _ : state) {
        if (++frame % kSwitchEvery == 0)
            fadeStart = frame;
        const bool toB = (frame / kSwitchEvery) % 2 != 0;
        const float fade = std::min(1.0f, float((frame - fadeStart) * kFrame) / 200.0f);
        const float time = float((frame * kFrame) % 1001);
        for (size_t i = 0; i < lot.m_Trees.size(); ++i) {
            m3g::Group& tree = *lot.m_Trees[i];
            tree.ApplyAnimation(toB ? kClipB : kClipA, time, fade, &lot.m_Hints[i][0]);
            if (fade < 1.0f)
                tree.ApplyAnimation(toB ? kClipA : kClipB, time, 1.0f - fade, &lot.m_Hints[i][1]);
            tree.CommitAnimation();
        }
        benchmark::DoNotOptimize(lot.m_Trees.back()->GetChild(0)->GetXTranslation());
    }
}
BENCHMARK(BM_SceneGraphAnimation);

void BM_ApplyTintColor(benchmark::State& state)
{
    Lot lot;
    uint32_t colour = 0x00808080u;
    for (auto _ : state) {
        colour += 0x00010101u;
        for (const auto& model : lot.m_Models)
            model->SetTint(colour & 0x00FFFFFFu);
        benchmark::DoNotOptimize(colour);
    }
}
BENCHMARK(BM_ApplyTintColor);

// The same colours straight onto the same appearances, found once.
void BM_SetColoursLoop(benchmark::State& state)
{
    Lot lot;
    struct Target {
        m3g::Appearance* m_Appearance;
        uint32_t m_Alpha;
    };
    std::vector<Target> targets;
    for (const auto& model : lot.m_Models) {
        for (m3g::Mesh* mesh : model->GetMeshes()) {
            for (int i = 0; i < mesh->GetSubmeshCount(); ++i)
                targets.push_back({m3g::m3g_cast<m3g::Appearance>(mesh->GetSubmesh(i)->GetAppearance()),
                                   mesh->GetVertexBuffer()->GetDefaultColor() & 0xFF000000u});
        }
    }
    uint32_t colour = 0x00808080u;
    for (auto _ : state) {
        colour += 0x00010101u;
        for (const Target& target : targets)
            target.m_Appearance->SetColor((colour & 0x00FFFFFFu) | target.m_Alpha);
        benchmark::DoNotOptimize(colour);
    }
}
BENCHMARK(BM_SetColoursLoop);

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(
        argc, argv,
        {{"UpdateAnim/scene graph animation (200 models)", "BM_ModelUpdateAnim", "BM_SceneGraphAnimation",
          zt::bench::AtMost(1.25)},
         {"ApplyTintColor/set colours", "BM_ApplyTintColor", "BM_SetColoursLoop", zt::bench::AtMost(1.5)}});
}
