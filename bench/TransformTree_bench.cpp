// How long the transform update of a 1,000-node scene tree takes per node:
// every node moves and turns each frame, by keyframe tracks sampled through
// Animate, by named clips, or by values set or fed by hand, and world
// transforms are computed from the root down. The per-node cost is printed
// as the "per_node" counter (time per node). The set-and-world-pass case is
// also timed against a plain version of the same work on flat arrays, and
// the ratio printed at the end.
#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationProperty.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "qf/Symbol.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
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

// The least the set-and-world-pass case must do, on flat arrays: the same
// tree shape (each node's parent before it), the same per-node sine and
// cosine for the translation and for the orientation's quaternion, the
// quaternion turned into a rotation matrix, the composite as the product of
// the translation and rotation matrices, and the world matrix as the product
// of the parent's world and the composite. Matrices are column-major.
struct PlainTree {
    PlainTree()
    {
        m_Parent.push_back(-1);
        for (int i = 0; i < 9; ++i) {
            const int branch = Add(0);
            for (int j = 0; j < 10; ++j) {
                const int twig = Add(branch);
                for (int k = 0; k < 10; ++k)
                    Add(twig);
            }
        }
        const size_t count = m_Parent.size();
        m_Translation.resize(count * 3);
        m_Orientation.resize(count * 4);
        m_World.resize(count * 16);
    }

    int Add(int parent)
    {
        m_Parent.push_back(parent);
        return static_cast<int>(m_Parent.size()) - 1;
    }

    std::vector<int> m_Parent;
    std::vector<float> m_Translation;
    std::vector<float> m_Orientation;
    std::vector<float> m_World;
};

// out = a * b for column-major 4x4 matrices; out is neither a nor b.
void PlainMultiply(const float* __restrict a, const float* __restrict b, float* __restrict out)
{
    // Each column of the product combines a's columns, as the engine's does.
    for (int column = 0; column < 4; ++column) {
        const float* weights = b + column * 4;
        for (int row = 0; row < 4; ++row)
            out[column * 4 + row] = a[row] * weights[0] + a[4 + row] * weights[1] + a[8 + row] * weights[2] +
                                    a[12 + row] * weights[3];
    }
}

void BM_PlainTransformUpdate(benchmark::State& state)
{
    PlainTree tree;
    const size_t count = tree.m_Parent.size();
    if (count != kNodeCount)
        state.SkipWithError("the plain tree has the wrong size");
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int frame = 0;
    for (auto _ : state) {
        const float phase = static_cast<float>(frame++) * 0.01f;
        for (size_t i = 0; i < count; ++i) {
            const float a = phase + static_cast<float>(i) * 0.001f;
            float* t = &tree.m_Translation[i * 3];
            t[0] = std::sin(a);
            t[1] = 0.0f;
            t[2] = std::cos(a);
            // a * 57 degrees about the y axis.
            const float half = a * 57.0f * (std::numbers::pi_v<float> / 360.0f);
            const float s = std::sin(half);
            float* q = &tree.m_Orientation[i * 4];
            q[0] = 0.0f * s;
            q[1] = 1.0f * s;
            q[2] = 0.0f * s;
            q[3] = std::cos(half);
        }
        for (size_t i = 0; i < count; ++i) {
            const float* t = &tree.m_Translation[i * 3];
            const float* q = &tree.m_Orientation[i * 4];
            const float translation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, t[0], t[1], t[2], 1};
            const float x = q[0], y = q[1], z = q[2], w = q[3];
            const float x2 = x + x, y2 = y + y, z2 = z + z;
            const float xx = x * x2, yy = y * y2, zz = z * z2;
            const float xy = x * y2, xz = x * z2, yz = y * z2;
            const float wx = w * x2, wy = w * y2, wz = w * z2;
            const float rotation[16] = {1.0f - yy - zz, xy + wz, xz - wy, 0.0f,
                                        xy - wz, 1.0f - xx - zz, yz + wx, 0.0f,
                                        xz + wy, yz - wx, 1.0f - xx - yy, 0.0f,
                                        0.0f, 0.0f, 0.0f, 1.0f};
            float composite[16];
            PlainMultiply(translation, rotation, composite);
            const int parent = tree.m_Parent[i];
            PlainMultiply(parent < 0 ? identity : &tree.m_World[static_cast<size_t>(parent) * 16], composite,
                          &tree.m_World[i * 16]);
        }
        benchmark::DoNotOptimize(tree.m_World.data());
        benchmark::ClobberMemory();
    }
    SetPerNodeCounter(state);
}
BENCHMARK(BM_PlainTransformUpdate);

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

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(
        argc, argv, {{"tree / plain", "BM_TransformUpdate", "BM_PlainTransformUpdate", zt::bench::AtMost(1.5)}});
}
