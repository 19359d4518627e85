// Tests of submeshes: levels of detail, animated visibility and morph
// weights, references and duplication.
#include "microedition/m3g/Submesh.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationProperty.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/KeyframeSequence.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using m3g::IndexBuffer;
using m3g::Submesh;
template <class T>
using Ptr = midp::ReferenceCountedPointer<T>;

// A track that samples `values` at every time, at full weight.
m3g::AnimationTrack* SubmeshConstantTrack(int property, const std::vector<float>& values)
{
    // One STEP keyframe holds its value at all times, and the number of components follows from
    // the length of `values`.
    auto* sequence = new m3g::KeyframeSequence(1, static_cast<int>(values.size()), m3g::KeyframeSequence::STEP);
    sequence->SetKeyframe(0, 0, values.data());
    auto* track = new m3g::AnimationTrack();
    track->SetKeyframeSequence(sequence);
    // A track has no effect without a controller; a default one is enough here.
    track->SetController(new m3g::AnimationController());
    track->SetProperty(property);
    return track;
}

TEST(Submesh, LevelsOfDetailPickTheirBuffer)
{
    Ptr<IndexBuffer> full(new IndexBuffer());
    Ptr<IndexBuffer> coarse(new IndexBuffer());
    Ptr<IndexBuffer> coarsest(new IndexBuffer());
    Ptr<Submesh> submesh(new Submesh(full, nullptr));
    struct Case {
        int level;
        IndexBuffer* expected;
        int selected;
    };
    // With no level buffers, any requested level falls back to the full-detail buffer and reports
    // level 0.
    for (const Case& c : {Case{0, full, 0}, Case{3, full, 0}}) {
        EXPECT_EQ(submesh->GetIndexBuffer(c.level), c.expected) << "no levels: " << c.level;
        EXPECT_EQ(submesh->SelectLOD(c.level), c.selected);
    }
    submesh->SetLODCount(2);
    submesh->SetLOD(0, coarse);
    submesh->SetLOD(1, coarsest);
    // Entry 2 is outside a list of two and is ignored. Had it been stored, level 7 below would
    // give `full` instead of `coarsest`.
    submesh->SetLOD(2, full);
    // Level 7 is cut to min(7, 2) = 2, which is entry 1, the coarsest buffer.
    for (const Case& c : {Case{0, full, 0}, Case{1, coarse, 1}, Case{2, coarsest, 2}, Case{7, coarsest, 2}}) {
        EXPECT_EQ(submesh->GetIndexBuffer(c.level), c.expected) << c.level;
        EXPECT_EQ(submesh->SelectLOD(c.level), c.selected) << c.level;
    }
    submesh->SetLODCount(1);
    EXPECT_EQ(coarsest->GetReferenceCount(), 1) << "a removed level is released";
    // Only entry 0 is left, so level 5 is cut to 1 and lands on the coarse buffer.
    EXPECT_EQ(submesh->GetIndexBuffer(5), coarse.get());
}

TEST(Submesh, AnimatedVisibilityShowsAboveOneHalf)
{
    struct Case {
        float sample;
        bool visible;
    };
    // The comparison is strict, so exactly 0.5 hides. A new submesh starts out visible, which
    // means the two false cases show that the sample really was applied.
    for (const Case& c : {Case{0.5f, false}, Case{0.51f, true}, Case{0.0f, false}}) {
        Ptr<Submesh> submesh(new Submesh());
        submesh->AddAnimationTrack(SubmeshConstantTrack(m3g::VISIBILITY, {c.sample}));
        submesh->Animate(0);
        EXPECT_EQ(submesh->IsVisible(), c.visible) << c.sample;
    }
}

TEST(Submesh, MorphWeightTracksAddUpAndSurviveASecondCommit)
{
    Ptr<Submesh> submesh(new Submesh());
    submesh->SetMorphTargetCount(2);
    Ptr<m3g::VertexBuffer> target(new m3g::VertexBuffer());
    submesh->SetMorphTarget(1, target);
    // Index 2 is past the last target, so nothing is stored and the getter below returns null.
    submesh->SetMorphTarget(2, target);
    EXPECT_EQ(submesh->GetMorphTarget(1), target.get());
    EXPECT_EQ(submesh->GetMorphTarget(2), nullptr);
    EXPECT_EQ(submesh->GetMorphWeights()[0], 0.0f);

    submesh->AddAnimationTrack(SubmeshConstantTrack(m3g::MORPH_WEIGHTS, {0.25f, 1.0f}));
    submesh->AddAnimationTrack(SubmeshConstantTrack(m3g::MORPH_WEIGHTS, {0.5f, -0.5f}));
    // Animate both samples the tracks and commits the result, so the weights can be read straight
    // afterwards.
    submesh->Animate(0);
    // The two tracks add up: 0.25 + 0.5 = 0.75 for the first target and 1.0 - 0.5 = 0.5 for the
    // second. These values are exact in binary, so comparing for equality is sound.
    EXPECT_EQ(submesh->GetMorphWeights()[0], 0.75f);
    EXPECT_EQ(submesh->GetMorphWeights()[1], 0.5f);
    // The sums are back at zero after the commit, so the next animation step starts afresh instead
    // of adding to this one.
    EXPECT_EQ(submesh->GetAccumulatedMorphWeights()[0], 0.0f);

    // The owning mesh commits its submeshes too: a commit with nothing
    // accumulated keeps the weights.
    submesh->PostAnimate(0);
    // The first commit reset the count of animated weights to zero, so the second returns before
    // it copies the emptied sums over 0.75.
    EXPECT_EQ(submesh->GetMorphWeights()[0], 0.75f);

    // Without targets, morph samples are ignored.
    Ptr<Submesh> plain(new Submesh());
    const float weights[2] = {1.0f, 1.0f};
    // The sample has two components but there are no targets, so min(2, 0) = 0 weights are touched
    // and the empty arrays are never indexed.
    plain->UpdateAnimationProperty(m3g::MORPH_WEIGHTS, weights, 2);
    plain->PostAnimate(0);
    EXPECT_EQ(plain->GetMorphTargetCount(), 0);
}

TEST(Submesh, ReferencesListIndexBufferAppearanceAndEveryMorphSlot)
{
    Ptr<IndexBuffer> indices(new IndexBuffer());
    Ptr<m3g::Appearance> appearance(new m3g::Appearance());
    Ptr<Submesh> submesh(new Submesh(indices, appearance));
    submesh->AddAnimationTrack(SubmeshConstantTrack(m3g::VISIBILITY, {1.0f}));
    submesh->SetMorphTargetCount(2);
    Ptr<m3g::VertexBuffer> target(new m3g::VertexBuffer());
    submesh->SetMorphTarget(0, target);

    midp::array<m3g::Object3D*> none;
    // The five are the track, the index buffer, the appearance and two morph slots, of which the
    // second is empty. The empty array passed here only asks for the count.
    ASSERT_EQ(submesh->GetReferences(none), 5);
    midp::array<m3g::Object3D*> all(5);
    submesh->GetReferences(all);
    EXPECT_EQ(all[0], submesh->GetAnimationTrack(0));
    EXPECT_EQ(all[1], indices.get());
    EXPECT_EQ(all[2], appearance.get());
    EXPECT_EQ(all[3], target.get());
    // An unfilled morph slot is listed as null, so code that walks the references has to expect
    // null entries.
    EXPECT_EQ(all[4], nullptr);

    target->SetUserID(9);
    appearance->SetUserID(9);
    EXPECT_EQ(submesh->Find(9), appearance.get()) << "the appearance is searched before the targets";
    // Now three objects share the ID 9, and the index buffer is found because it is searched
    // before the appearance and the targets.
    indices->SetUserID(9);
    EXPECT_EQ(submesh->Find(9), indices.get());
}

TEST(Submesh, DuplicateSharesBuffersAndDuplicatesTheAppearance)
{
    Ptr<IndexBuffer> indices(new IndexBuffer());
    Ptr<IndexBuffer> level(new IndexBuffer());
    Ptr<m3g::Appearance> appearance(new m3g::Appearance());
    Ptr<Submesh> source(new Submesh(indices, appearance));
    source->SetLODCount(1);
    source->SetLOD(0, level);
    // Hidden is not the default, so the check on the copy can only pass if the flag was carried
    // over.
    source->SetVisible(false);
    source->SetMorphTargetCount(1);
    Ptr<m3g::VertexBuffer> target(new m3g::VertexBuffer());
    source->SetMorphTarget(0, target);
    source->AddAnimationTrack(SubmeshConstantTrack(m3g::MORPH_WEIGHTS, {0.5f}));
    // Commits 0.5 as the weight before the duplicate is made.
    source->Animate(0);

    Ptr<Submesh> copy(static_cast<Submesh*>(source->Duplicate()));
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_EQ(copy->GetIndexBuffer(0), indices.get());
    EXPECT_EQ(copy->GetIndexBuffer(1), level.get());
    EXPECT_EQ(copy->GetMorphTarget(0), target.get());
    // The copy has not been animated itself, so this weight was copied as a value and not sampled
    // again.
    EXPECT_EQ(copy->GetMorphWeights()[0], 0.5f);
    EXPECT_FALSE(copy->IsVisible());
    ASSERT_NE(copy->GetAppearance(), nullptr);
    // Index buffers and morph targets above are the same objects in both submeshes, whereas
    // changing the copy's appearance object leaves the source's own object alone.
    EXPECT_NE(copy->GetAppearance(), appearance.get()) << "the appearance is duplicated";
    EXPECT_EQ(copy->GetAppearance()->GetM3GUniqueClassID(), 3);
    EXPECT_EQ(copy->GetParentMesh(), nullptr);
}

} // namespace
