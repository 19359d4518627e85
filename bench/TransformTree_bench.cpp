// How long the transform update of a 1,000-node scene tree takes per node:
// every node moves and turns each frame, by keyframe tracks sampled through
// Animate, by named clips, or by values set or fed by hand, and world
// transforms are computed from the root down. The per-node cost is printed
// as the "per_node" counter (time per node).
#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationProperty.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "qf/Symbol.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using m3g::AnimationController;
using m3g::AnimationTrack;
using m3g::Group;
using m3g::KeyframeSequence;
using m3g::Node;
using m3g::Transform;

constexpr int kNodeCount = 1000;

// A root, 9 groups under it, 10 groups under each of those and 10 nodes
// under each of the 90: 1 + 9 + 90 + 900 = 1,000 nodes, four levels deep.
struct Tree {
    Tree()
    {
        m_Root = new Group();
        m_Nodes.push_back(m_Root);
        for (int i = 0; i < 9; ++i) {
            Group* branch = new Group();
            m_Root->AddChild(branch);
            m_Nodes.push_back(branch);
            for (int j = 0; j < 10; ++j) {
                Group* twig = new Group();
                branch->AddChild(twig);
                m_Nodes.push_back(twig);
                for (int k = 0; k < 10; ++k) {
                    Group* leaf = new Group();
                    twig->AddChild(leaf);
                    m_Nodes.push_back(leaf);
                }
            }
        }
    }

    midp::ReferenceCountedPointer<Group> m_Root;
    std::vector<Node*> m_Nodes;
};

// world(child) = world(parent) * composite(child), from the root down.
void UpdateWorldTransforms(Node& node, const Transform& parentWorld)
{
    Transform* world = node.GetWorldTransform();
    *world = parentWorld;
    node.GetCompositeTransformCumulative(world);
    if (Group* group = m3g::m3g_cast<Group>(&node)) {
        const int count = group->GetChildCount();
        for (int i = 0; i < count; ++i)
            UpdateWorldTransforms(*group->GetChild(i), *world);
    }
}

void SetPerNodeCounter(benchmark::State& state)
{
    state.counters["per_node"] =
        benchmark::Counter(kNodeCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Components set directly, then the world pass.
void BM_TransformUpdate(benchmark::State& state)
{
    Tree tree;
    const Transform identity;
    int frame = 0;
    for (auto _ : state) {
        const float phase = static_cast<float>(frame++) * 0.01f;
        for (size_t i = 0; i < tree.m_Nodes.size(); ++i) {
            Node* node = tree.m_Nodes[i];
            const float a = phase + static_cast<float>(i) * 0.001f;
            node->SetTranslation(std::sin(a), 0.0f, std::cos(a));
            node->SetOrientation(a * 57.0f, 0.0f, 1.0f, 0.0f);
        }
        UpdateWorldTransforms(*tree.m_Root, identity);
        benchmark::DoNotOptimize(tree.m_Nodes.back()->GetWorldTransform());
    }
    SetPerNodeCounter(state);
}
BENCHMARK(BM_TransformUpdate);

// A looping path of 16 keyframes over one second: positions on a circle
// (linear) and turns about the vertical axis (normalised blend).
constexpr int kKeyCount = 16;
constexpr int kLoopDuration = 1000;

KeyframeSequence* MakeTranslationKeys()
{
    KeyframeSequence* sequence = new KeyframeSequence(kKeyCount, 3, KeyframeSequence::LINEAR);
    for (int i = 0; i < kKeyCount; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kKeyCount;
        const float value[3] = {std::sin(a), 0.25f * static_cast<float>(i % 4), std::cos(a)};
        sequence->SetKeyframe(i, i * kLoopDuration / kKeyCount, value);
    }
    sequence->SetRepeatMode(KeyframeSequence::LOOP);
    sequence->SetDuration(kLoopDuration);
    return sequence;
}

KeyframeSequence* MakeOrientationKeys()
{
    KeyframeSequence* sequence = new KeyframeSequence(kKeyCount, 4, KeyframeSequence::SLERP);
    for (int i = 0; i < kKeyCount; ++i) {
        const float half = 3.1415927f * static_cast<float>(i) / kKeyCount;
        const float value[4] = {0.0f, std::sin(half), 0.0f, std::cos(half)};
        sequence->SetKeyframe(i, i * kLoopDuration / kKeyCount, value);
    }
    sequence->SetRepeatMode(KeyframeSequence::LOOP);
    sequence->SetDuration(kLoopDuration);
    return sequence;
}

// Each node gets a translation and an orientation track on two shared
// sequences, driven by a controller of its own whose phase differs, so the
// nodes sample different keyframe pairs. Animate on the root reaches every
// node; then the world pass.
void BM_AnimatedTransformUpdate(benchmark::State& state)
{
    Tree tree;
    midp::ReferenceCountedPointer<KeyframeSequence> translation(MakeTranslationKeys());
    midp::ReferenceCountedPointer<KeyframeSequence> orientation(MakeOrientationKeys());
    for (size_t i = 0; i < tree.m_Nodes.size(); ++i) {
        AnimationController* controller = new AnimationController();
        controller->SetPosition(static_cast<float>((i * 37) % kLoopDuration), 0);
        for (auto [sequence, property] : {std::pair{translation.get(), int{m3g::TRANSLATION}},
                                          std::pair{orientation.get(), int{m3g::ORIENTATION}}}) {
            AnimationTrack* track = new AnimationTrack();
            track->SetKeyframeSequence(sequence);
            track->SetController(controller);
            track->SetProperty(property);
            tree.m_Nodes[i]->AddAnimationTrack(track);
        }
    }
    const Transform identity;
    int frame = 0;
    for (auto _ : state) {
        tree.m_Root->Animate(frame++ * 16);
        UpdateWorldTransforms(*tree.m_Root, identity);
        benchmark::DoNotOptimize(tree.m_Nodes.back()->GetWorldTransform());
    }
    SetPerNodeCounter(state);
}
BENCHMARK(BM_AnimatedTransformUpdate);

// The same motion as one named clip on the root (two targets per node on
// the shared sequence pair), played with search hints and committed, then
// the world pass.
void BM_ClipAnimatedTransformUpdate(benchmark::State& state)
{
    Tree tree;
    auto clips = std::make_shared<m3g::AnimationGroup::AnimationMap>();
    m3g::Animation cycle;
    cycle.m_Flags = 0;
    cycle.m_Start = 0;
    cycle.m_Duration = kLoopDuration - 1;
    const qf::Symbol name("cycle");
    (*clips)[name] = cycle;
    tree.m_Root->SetAnimationMap(clips);
    tree.m_Root->ReserveAnimationTargets(kNodeCount * 2);
    midp::ReferenceCountedPointer<KeyframeSequence> translation(MakeTranslationKeys());
    midp::ReferenceCountedPointer<KeyframeSequence> orientation(MakeOrientationKeys());
    for (Node* node : tree.m_Nodes) {
        tree.m_Root->AddAnimationTarget(node, m3g::TRANSLATION, translation, 0);
        tree.m_Root->AddAnimationTarget(node, m3g::ORIENTATION, orientation, 0);
    }
    vnstl::vector<int> hints;
    const Transform identity;
    int frame = 0;
    for (auto _ : state) {
        tree.m_Root->ApplyAnimation(name, static_cast<float>(frame++ * 16), 1.0f, &hints);
        tree.m_Root->CommitAnimation();
        UpdateWorldTransforms(*tree.m_Root, identity);
        benchmark::DoNotOptimize(tree.m_Nodes.back()->GetWorldTransform());
    }
    SetPerNodeCounter(state);
}
BENCHMARK(BM_ClipAnimatedTransformUpdate);

// Samples fed through the animation hooks by hand and committed by Animate
// on the root, then the world pass: the cost without keyframe sampling.
void BM_HandFedAnimatedTransformUpdate(benchmark::State& state)
{
    Tree tree;
    const Transform identity;
    int frame = 0;
    for (auto _ : state) {
        const float phase = static_cast<float>(frame++) * 0.01f;
        for (size_t i = 0; i < tree.m_Nodes.size(); ++i) {
            const float a = phase + static_cast<float>(i) * 0.001f;
            const float translation[3] = {std::sin(a), 0.0f, std::cos(a)};
            const float orientation[4] = {0.0f, std::sin(a * 0.5f), 0.0f, std::cos(a * 0.5f)};
            tree.m_Nodes[i]->UpdateAnimationProperty(m3g::TRANSLATION, translation, 3);
            tree.m_Nodes[i]->UpdateAnimationProperty(m3g::ORIENTATION, orientation, 4);
        }
        tree.m_Root->Animate(frame);
        UpdateWorldTransforms(*tree.m_Root, identity);
        benchmark::DoNotOptimize(tree.m_Nodes.back()->GetWorldTransform());
    }
    SetPerNodeCounter(state);
}
BENCHMARK(BM_HandFedAnimatedTransformUpdate);

} // namespace
