// Tests of named clip playback on nodes: the clip window and its wrap,
// weights and blending, skipping the subtree of a hidden node, search
// hints, target removal and duplication with a shared clip table.
#include "microedition/m3g/AnimationGroup.h"
#include "microedition/m3g/AnimationProperty.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/KeyframeSequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using m3g::AnimationGroup;
using m3g::KeyframeSequence;
using m3g::Object3D;
using midp::ReferenceCountedPointer;

// Records the first component of every animated value and every commit.
class Recorder : public Object3D {
public:
    Object3D* NewInstance() const override { return new Recorder(); }
    int GetM3GUniqueClassID() const override { return 252; }
    // Keeps one entry per call whatever the property or component count, so the size of `m_Values`
    // tells how often the target was sampled.
    void UpdateAnimationProperty(int, const float* values, int) override { m_Values.push_back(values[0]); }
    void PostAnimate(int time) override
    {
        ++m_Commits;
        m_LastCommitTime = time;
    }

    std::vector<float> m_Values;
    int m_Commits = 0;
    // Starts at -1 so that a commit at time 0 can be told from no commit.
    int m_LastCommitTime = -1;
};

// Value = time on 0..1000 in every component.
KeyframeSequence* Timeline(int components)
{
    // Because value equals time, a recorded value shows directly which sequence time was sampled.
    // The caller gets an uncounted pointer and must hand it to a counted one. The arrays below
    // hold four values, so `components` may not exceed 4.
    KeyframeSequence* sequence = new KeyframeSequence(2, components, KeyframeSequence::LINEAR);
    const float zero[4] = {0, 0, 0, 0};
    const float thousand[4] = {1000, 1000, 1000, 1000};
    sequence->SetKeyframe(0, 0, zero);
    sequence->SetKeyframe(1, 1000, thousand);
    return sequence;
}

// A constant value in one component.
KeyframeSequence* Constant(float value)
{
    // A single keyframe makes the value independent of the clip and time being played.
    KeyframeSequence* sequence = new KeyframeSequence(1, 1, KeyframeSequence::LINEAR);
    sequence->SetKeyframe(0, 0, &value);
    return sequence;
}

// Walk covers 100 to 149 with a period of 50, and run covers 500 to 599 with a period of 100. The
// duration of -1 gives the third clip a period of 0, the edge case of the wrap. Every field is set
// because the constructor of `Animation` leaves them uninitialised.
std::shared_ptr<AnimationGroup::AnimationMap> MakeClips()
{
    auto clips = std::make_shared<AnimationGroup::AnimationMap>();
    m3g::Animation walk;
    walk.m_Flags = -1;
    walk.m_Start = 100;
    walk.m_Duration = 49;
    (*clips)[qf::Symbol("walk")] = walk;
    m3g::Animation run;
    run.m_Flags = 0;
    run.m_Start = 500;
    run.m_Duration = 99;
    (*clips)[qf::Symbol("run")] = run;
    m3g::Animation broken;
    broken.m_Flags = 0;
    broken.m_Start = 7;
    broken.m_Duration = -1;
    (*clips)[qf::Symbol("broken")] = broken;
    return clips;
}

// Gives each test a root that shares the clip table and a timeline that nothing targets yet. The
// fixture keeps its own hold on both, so tests can read their counts after the root has let go.
class Clips : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Root = new m3g::Group();
        m_Timeline = Timeline(3);
        m_Root->SetAnimationMap(m_Clips);
    }

    std::shared_ptr<AnimationGroup::AnimationMap> m_Clips = MakeClips();
    ReferenceCountedPointer<m3g::Group> m_Root;
    ReferenceCountedPointer<KeyframeSequence> m_Timeline;
    const qf::Symbol m_Walk{"walk"};
    const qf::Symbol m_Run{"run"};
};

TEST_F(Clips, MissingClipOrGroupAnimatesNothing)
{
    // This group has no table, so queries must answer false or zero, and trying to play a clip
    // must not create an animation group as a side effect.
    ReferenceCountedPointer<m3g::Group> bare(new m3g::Group());
    EXPECT_FALSE(bare->ApplyAnimation(m_Walk, 0.0f, 1.0f));
    EXPECT_FALSE(bare->HasAnimationGroup());
    EXPECT_EQ(bare->GetAnimationCount(), 0);
    EXPECT_EQ(bare->GetAnimationDuration(m_Walk), 0.0f);
    bare->CommitAnimation();

    // Targets do not count their object, so a group never deletes a recorder on the stack.
    Recorder recorder;
    m_Root->AddAnimationTarget(&recorder, m3g::ALPHA, m_Timeline, 0);
    EXPECT_FALSE(m_Root->ApplyAnimation(qf::Symbol("swim"), 0.0f, 1.0f));
    EXPECT_TRUE(recorder.m_Values.empty());
    EXPECT_FALSE(m_Root->HasAnimation(qf::Symbol("swim")));
    EXPECT_TRUE(m_Root->HasAnimation(m_Walk));
    // Counts the clips in the table; the root has only one target.
    EXPECT_EQ(m_Root->GetAnimationCount(), 3);
    EXPECT_EQ(m_Root->GetAnimationDuration(m_Walk), 49.0f);
    EXPECT_EQ(m_Root->GetAnimationDuration(qf::Symbol("swim")), 0.0f);
}

TEST_F(Clips, ClipWindowWrapsWithAPeriodOfDurationPlusOne)
{
    Recorder recorder;
    m_Root->AddAnimationTarget(&recorder, m3g::ALPHA, m_Timeline, 0);
    EXPECT_EQ(recorder.GetFlags() & Object3D::FLAG_ANIMATION_TARGET, Object3D::FLAG_ANIMATION_TARGET);
    struct Case {
        const char* clip;
        float time;
        float weight;
        float expected;
    };
    // The sampled time is the start plus the time modulo the period, and the weight scales the
    // value. Walk at 151 leaves 1 and samples 101; run at 250 leaves 50 and samples 550; walk at
    // 10 with weight 0.5 gives 110 * 0.5 = 55. Time 49 is still inside walk, while 50 is back at
    // its start.
    const Case cases[] = {
        {"walk", 0.0f, 1.0f, 100.0f},  {"walk", 49.0f, 1.0f, 149.0f}, {"walk", 50.0f, 1.0f, 100.0f},
        {"walk", 24.5f, 1.0f, 124.5f}, {"walk", 151.0f, 1.0f, 101.0f}, {"walk", 10.0f, 0.5f, 55.0f},
        {"run", 250.0f, 1.0f, 550.0f}, {"broken", 3.0f, 1.0f, 7.0f}, // a period of 0 plays the start
    };
    for (const Case& c : cases) {
        // Left in place, earlier samples would break the check for exactly one value per call.
        recorder.m_Values.clear();
        EXPECT_TRUE(m_Root->ApplyAnimation(qf::Symbol(c.clip), c.time, c.weight));
        ASSERT_EQ(recorder.m_Values.size(), 1u);
        EXPECT_FLOAT_EQ(recorder.m_Values[0], c.expected) << c.clip << " at " << c.time;
    }
}

TEST_F(Clips, WeightedClipsBlendAndCommitTakesEffect)
{
    m3g::Group* arm = new m3g::Group();
    m_Root->AddChild(arm);
    // The node's own weight multiplies on top of the weight given to each `ApplyAnimation` call.
    arm->SetAnimationWeight(0.5f);
    m_Root->AddAnimationTarget(arm, m3g::TRANSLATION, m_Timeline, 0);
    Recorder recorder;
    m_Root->AddAnimationTarget(&recorder, m3g::ALPHA, m_Timeline, 0);

    // walk at 0 samples 100, run at 0 samples 500; the arm's own weight halves both.
    EXPECT_TRUE(m_Root->ApplyAnimation(m_Walk, 0.0f, 0.75f));
    // Adds to what walk left pending instead of replacing it; the blend takes effect at the
    // commit.
    EXPECT_TRUE(m_Root->ApplyAnimation(m_Run, 0.0f, 0.25f));
    float xyz[3];
    arm->GetTranslation(xyz);
    EXPECT_EQ(xyz[0], 0.0f); // nothing moves before the commit
    m_Root->CommitAnimation();
    arm->GetTranslation(xyz);
    // 0.5 * (75 + 125) = 100.
    EXPECT_FLOAT_EQ(xyz[0], 0.5f * (0.75f * 100.0f + 0.25f * 500.0f));
    // Two clips were applied but the target is committed once: commits go by target, not by clip.
    EXPECT_EQ(recorder.m_Commits, 1);
    EXPECT_EQ(recorder.m_LastCommitTime, 0);

    // Only the given target, and never one switched off.
    recorder.m_Values.clear();
    EXPECT_TRUE(m_Root->ApplyAnimation(m_Walk, 0.0f, 1.0f, nullptr, &recorder));
    EXPECT_EQ(recorder.m_Values.size(), 1u);
    recorder.SetFlags(recorder.GetFlags() & ~Object3D::FLAG_ANIMATION_ENABLED);
    // The call still returns true, so the result tells that the clip was found, not that anything
    // was sampled. The size stays 1 from the call before.
    EXPECT_TRUE(m_Root->ApplyAnimation(m_Walk, 0.0f, 1.0f, nullptr, &recorder));
    EXPECT_EQ(recorder.m_Values.size(), 1u);
}

TEST_F(Clips, HiddenNodeSkipsItsSubtreeTargets)
{
    // `skipCount` is the number of targets right after the visibility target that drop out while
    // it hides its node.
    struct Case {
        float visibility;
        int skipCount;
        std::vector<size_t> expectedSamples; // per recorder
    };
    // In the first row visibility 0.2 hides the node and its span of 3 drops recorders 0 to 2,
    // leaving the last one sampled. In the second, 0.6 keeps the node visible, so the same span
    // has no effect. In the third the node is hidden but spans nothing.
    const Case cases[] = {
        {0.2f, 3, {0, 0, 0, 1}},
        {0.6f, 3, {1, 1, 1, 1}},
        {0.2f, 0, {1, 1, 1, 1}},
        {0.2f, 10, {0, 0, 0, 0}}, // a span past the end stops at the end
    };
    for (const Case& c : cases) {
        // A new root for each case, since targets would otherwise add up and shift the spans.
        ReferenceCountedPointer<m3g::Group> root(new m3g::Group());
        root->SetAnimationMap(m_Clips);
        m3g::Group* hidden = new m3g::Group();
        root->AddChild(hidden);
        ReferenceCountedPointer<KeyframeSequence> visibility(Constant(c.visibility));
        root->AddAnimationTarget(hidden, m3g::VISIBILITY, visibility, c.skipCount);
        Recorder recorders[4];
        for (Recorder& recorder : recorders)
            root->AddAnimationTarget(&recorder, m3g::ALPHA, m_Timeline, 0);
        EXPECT_TRUE(root->ApplyAnimation(m_Walk, 0.0f, 1.0f));
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(recorders[i].m_Values.size(), c.expectedSamples[i]) << c.visibility << " recorder " << i;
        root->CommitAnimation();
        // The visibility target itself is still applied when it hides its node; only the targets
        // in its span are passed over.
        EXPECT_EQ(hidden->GetRenderingEnable(), c.visibility > 0.5f);
    }
}

TEST_F(Clips, HintsAreResizedAndFollowPlayback)
{
    Recorder first;
    Recorder second;
    m_Root->AddAnimationTarget(&first, m3g::ALPHA, m_Timeline, 0);
    m_Root->AddAnimationTarget(&second, m3g::ALPHA, nullptr, 0); // no sequence: skipped
    // One vector is empty, one too short and one too long; with two targets each must come back
    // with 4 entries. Time 10 of walk samples 110, between keyframes 0 and 1, and leaves 1 in the
    // first entry. The target without a sequence leaves the rest at 0.
    for (size_t size : {0u, 3u, 9u}) {
        vnstl::vector<int> hints(size, 0);
        EXPECT_TRUE(m_Root->ApplyAnimation(m_Walk, 10.0f, 1.0f, &hints));
        // Stops the test before the indexing below could run past a shorter vector.
        ASSERT_EQ(hints.size(), 4u) << size;
        EXPECT_EQ(hints[0], 1);
        EXPECT_EQ(hints[1], 0);
        EXPECT_EQ(hints[2], 0);
        EXPECT_EQ(hints[3], 0);
    }
    EXPECT_TRUE(second.m_Values.empty());
}

TEST(AnimationGroup, RemovingATargetShortensTheSpansOverIt)
{
    struct Case {
        std::vector<int> objects; // indices into the recorders
        std::vector<int> skips;
        int removed;
        std::vector<int> expectedSkips;
    };
    // An earlier target loses one when its span reaches the removed position. In the first row
    // position 2 goes: the span of 2 at position 0 and the span of 1 at position 1 both reach it
    // and become 1 and 0. In the third row the object sits at positions 1 and 2; after the first
    // erase the next target moves into position 1, so the span falls from 3 to 2 and then to 1.
    const Case cases[] = {
        {{0, 1, 2, 3}, {2, 1, 0, 0}, 2, {1, 0, 0}},
        {{0, 1, 2, 3}, {3, 0, 0, 0}, 1, {2, 0, 0}},
        {{0, 1, 1, 3}, {3, 0, 0, 0}, 1, {1, 0}},     // both targets of one object go
        {{0, 1, 2, 3}, {1, 0, 2, 0}, 0, {0, 2, 0}}, // removing the first touches no span
        {{0, 1, 2, 3}, {1, 0, 0, 0}, 3, {1, 0, 0}}, // span ends before the removed one
    };
    Recorder recorders[4];
    for (const Case& c : cases) {
        AnimationGroup group;
        for (size_t i = 0; i < c.objects.size(); ++i)
            group.AddTarget(AnimationGroup::Target(&recorders[c.objects[i]], m3g::ALPHA, nullptr, c.skips[i]));
        group.RemoveTarget(&recorders[c.removed]);
        ASSERT_EQ(group.GetTargetCount(), static_cast<int>(c.expectedSkips.size()));
        for (int i = 0; i < group.GetTargetCount(); ++i) {
            EXPECT_NE(group.GetTarget(i).m_Object, &recorders[c.removed]);
            EXPECT_EQ(group.GetTarget(i).m_SkipCount, c.expectedSkips[static_cast<size_t>(i)]) << i;
        }
    }
}

TEST_F(Clips, GroupsReleaseTheirSequencesAndTableShares)
{
    m3g::Group* arm = new m3g::Group();
    m_Root->AddChild(arm);
    // Only sets capacity aside, so the target added next is still number 0.
    m_Root->ReserveAnimationTargets(8);
    m_Root->AddAnimationTarget(arm, m3g::TRANSLATION, m_Timeline, 0);
    ASSERT_TRUE(m_Root->HasAnimationGroup());
    EXPECT_EQ(m_Root->GetAnimationGroup()->GetTarget(0).m_Node, arm);
    // One count is the fixture's and one the target's; the temporary used to add the target has
    // released its own. The table's two shares are likewise the fixture's and the group's.
    EXPECT_EQ(m_Timeline->GetReferenceCount(), 2);
    EXPECT_EQ(m_Clips.use_count(), 2);
    m_Root->RemoveAnimationGroup();
    EXPECT_FALSE(m_Root->HasAnimationGroup());
    EXPECT_EQ(m_Timeline->GetReferenceCount(), 1);
    EXPECT_EQ(m_Clips.use_count(), 1);
}

TEST_F(Clips, DuplicatesRepointTargetsAtCopiesAndShareTheTable)
{
    m3g::Group* arm = new m3g::Group();
    m_Root->AddChild(arm);
    // Not a child of the root, so duplicating the root does not copy it; it needs its own
    // `Duplicate` call below.
    ReferenceCountedPointer<Recorder> outside(new Recorder());
    m_Root->AddAnimationTarget(m_Root, m3g::ALPHA, m_Timeline, 1);
    m_Root->AddAnimationTarget(arm, m3g::TRANSLATION, m_Timeline, 0);
    m_Root->AddAnimationTarget(outside, m3g::ALPHA, m_Timeline, 0);

    // Both duplications must use this one context. It keeps the addresses of the target slots in
    // the copied group, and each slot is repointed when its object is duplicated. The copied group
    // must therefore stay alive, with its targets unmoved, until the last duplication is done.
    Object3D::DuplicateContext context;
    ReferenceCountedPointer<m3g::Group> copy(static_cast<m3g::Group*>(m_Root->Duplicate(&context)));
    // Repoints the third target of the copy, which until now still named the source's recorder.
    ReferenceCountedPointer<Object3D> outsideCopy(outside->Duplicate(&context));
    ASSERT_TRUE(copy->HasAnimationGroup());
    const AnimationGroup& group = *copy->GetAnimationGroup();
    ASSERT_EQ(group.GetTargetCount(), 3);
    m3g::Node* armCopy = copy->GetChild(0);
    EXPECT_EQ(group.GetTarget(0).m_Object, copy.get());
    EXPECT_EQ(group.GetTarget(0).m_Node, copy.get());
    EXPECT_EQ(group.GetTarget(1).m_Object, armCopy);
    EXPECT_EQ(group.GetTarget(1).m_Node, armCopy);
    EXPECT_EQ(group.GetTarget(2).m_Object, outsideCopy.get());
    // A recorder is not a node, so the cast in the `Target` constructor gave null and no node slot
    // was registered.
    EXPECT_EQ(group.GetTarget(2).m_Node, nullptr);
    EXPECT_EQ(group.GetTarget(0).m_SkipCount, 1);
    // Keyframe data is shared, not duplicated: copying a target only adds a count to its sequence.
    EXPECT_EQ(group.GetTarget(1).m_Sequence.get(), m_Timeline.get());
    EXPECT_EQ(group.GetAnimationMap().get(), m_Clips.get());
    // The source keeps its own targets.
    EXPECT_EQ(m_Root->GetAnimationGroup()->GetTarget(1).m_Object, arm);

    // The copy plays on its own objects.
    EXPECT_TRUE(copy->ApplyAnimation(m_Walk, 0.0f, 1.0f));
    copy->CommitAnimation();
    float xyz[3];
    armCopy->GetTranslation(xyz);
    // Walk at time 0 samples 100 at full weight. The span of 1 on the root does not hold the arm
    // back, because that target animates alpha and hides nothing.
    EXPECT_FLOAT_EQ(xyz[0], 100.0f);
    arm->GetTranslation(xyz);
    EXPECT_EQ(xyz[0], 0.0f);
    // One sample in the copy and none in the source shows that the target was moved to the copy,
    // not played on both.
    EXPECT_EQ(static_cast<Recorder*>(outsideCopy.get())->m_Values.size(), 1u);
    EXPECT_TRUE(outside->m_Values.empty());
}

} // namespace
