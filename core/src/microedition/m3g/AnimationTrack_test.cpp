// Tests of keyframe animation through tracks: controller timing, weighted
// track samples, the animate step of objects and groups, and tracks in
// find, reference listing and duplication.
#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationProperty.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/KeyframeSequence.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using m3g::AnimationController;
using m3g::AnimationTrack;
using m3g::KeyframeSequence;
using m3g::Object3D;
using midp::ReferenceCountedPointer;

// Records every animated value it receives and every commit.
class TrackRecorder : public Object3D {
public:
    // Hands out the same recording type, as the base class requires of an object that can be
    // instantiated.
    Object3D* NewInstance() const override { return new TrackRecorder(); }
    int GetM3GUniqueClassID() const override { return 251; }
    void UpdateAnimationProperty(int property, const float* values, int) override
    {
        // Properties and values are pushed together, so equal indices in the two vectors belong to
        // the same call.
        m_Properties.push_back(property);
        // Only the first component is kept; -999 marks a call without values, a number no sequence
        // in these tests produces.
        m_Values.push_back(values ? values[0] : -999.0f);
    }
    // Counted apart from the updates, to show that one Animate call commits once however many
    // tracks it applied.
    void PostAnimate(int) override { ++m_Commits; }

    std::vector<int> m_Properties;
    std::vector<float> m_Values;
    int m_Commits = 0;
};

// A linear, constant sequence from `from` at 0 to `to` at 100 in every component.
KeyframeSequence* Ramp(int components, float from, float to)
{
    // Ramp(3, 0, 10) sampled at 50 gives 5 in all three components.
    KeyframeSequence* sequence = new KeyframeSequence(2, components, KeyframeSequence::LINEAR);
    std::vector<float> a(static_cast<size_t>(components), from);
    std::vector<float> b(static_cast<size_t>(components), to);
    sequence->SetKeyframe(0, 0, a.data());
    sequence->SetKeyframe(1, 100, b.data());
    return sequence;
}

// Returns an uncounted track that the caller must hand to an object or a counted pointer. Either
// part may be null, which gives a track that does not animate.
AnimationTrack* MakeTrack(KeyframeSequence* sequence, AnimationController* controller, int property)
{
    AnimationTrack* track = new AnimationTrack();
    track->SetKeyframeSequence(sequence);
    track->SetController(controller);
    track->SetProperty(property);
    return track;
}

TEST(AnimationController, MapsWorldTimeToSequenceTime)
{
    // Lives on the stack, so it must not be given to a counted pointer or a track.
    AnimationController controller;
    EXPECT_EQ(controller.m_Weight, 1.0f);
    // By default sequence time equals world time.
    EXPECT_EQ(controller.GetPosition(250), 250.0f);

    // Changing speed keeps the position continuous.
    controller.SetSpeed(2.0f, 1000);
    // Under the old speed of 1, world time 1000 stood at position 1000. That point becomes the new
    // reference, so the speed change causes no jump.
    EXPECT_EQ(controller.GetRefSequenceTime(), 1000.0f);
    EXPECT_EQ(controller.GetRefWorldTime(), 1000);
    struct Case {
        int worldTime;
        float expected;
    };
    // Position is the reference plus speed times the world time passed: 1000 + 2 * 10 = 1020, and
    // 1000 - 2 * 10 = 980 for a time before the reference.
    for (const Case& c : {Case{1000, 1000.0f}, Case{1010, 1020.0f}, Case{990, 980.0f}})
        EXPECT_EQ(controller.GetPosition(c.worldTime), c.expected) << c.worldTime;

    controller.SetPosition(5.0f, 100);
    // The speed of 2 survives SetPosition: 5 + 2 * (110 - 100) = 25.
    EXPECT_EQ(controller.GetPosition(110), 25.0f);
    // The difference of far-apart times does not overflow.
    controller.SetPosition(0.0f, -2000000000);
    // The speed changes at the reference time itself, so the position there stays 0.
    controller.SetSpeed(1.0f, -2000000000);
    // The times are 4000000000 apart, more than a 32-bit int can hold.
    EXPECT_FLOAT_EQ(controller.GetPosition(2000000000), 4.0e9f);
}

TEST(AnimationController, DuplicateCopiesEveryField)
{
    ReferenceCountedPointer<AnimationController> controller(new AnimationController());
    // The values set here differ from the defaults, so a field left out of the copy would be
    // noticed.
    controller->SetActiveInterval(10, 20);
    controller->SetPosition(3.0f, 7);
    controller->SetSpeed(0.5f, 7);
    controller->m_Weight = 0.25f;
    controller->SetUserID(42);
    // Duplicates once through the controller type and once through Object3D; both ways must give a
    // complete controller.
    for (Object3D* made : {static_cast<Object3D*>(controller->Duplicate()),
                           static_cast<Object3D*>(controller.get())->Duplicate()}) {
        ReferenceCountedPointer<AnimationController> copy(m3g::m3g_cast<AnimationController>(made));
        ASSERT_TRUE(copy);
        // A new duplicate arrives with no reference counted, so this pointer holds the only one.
        EXPECT_EQ(copy->GetReferenceCount(), 1);
        EXPECT_EQ(copy->GetActiveIntervalStart(), 10);
        EXPECT_EQ(copy->GetActiveIntervalEnd(), 20);
        EXPECT_EQ(copy->GetRefSequenceTime(), 3.0f);
        EXPECT_EQ(copy->GetRefWorldTime(), 7);
        EXPECT_EQ(copy->GetSpeed(), 0.5f);
        EXPECT_EQ(copy->m_Weight, 0.25f);
        EXPECT_EQ(copy->GetUserID(), 42);
    }
}

TEST(AnimationTrack, SampleIsWeightedAndNeedsAController)
{
    ReferenceCountedPointer<KeyframeSequence> sequence(Ramp(3, 0.0f, 10.0f));
    ReferenceCountedPointer<AnimationTrack> track(MakeTrack(sequence, nullptr, m3g::TRANSLATION));
    // The track has a sequence but no controller yet, so there is no time to sample at.
    EXPECT_TRUE(track->GetSampleValue(50).IsEmpty());

    ReferenceCountedPointer<AnimationController> controller(new AnimationController());
    // An active interval that excludes the time changes nothing.
    controller->SetActiveInterval(1000, 2000);
    controller->m_Weight = 0.5f;
    controller->SetPosition(0.0f, 100); // sequence time = world time - 100
    track->SetController(controller);
    // Time 150 is position 50, where the ramp stands at 5; the weight of 0.5 makes it 2.5.
    // `sample` is a reference to the track's own array, not a copy.
    const midp::array<float>& sample = track->GetSampleValue(150);
    ASSERT_EQ(sample.Length(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(sample[i], 2.5f);
    // The same array is reused.
    EXPECT_EQ(track->GetSampleValue(200).GetBlock(), sample.GetBlock());
    // Read through the old reference, which now shows the sample for time 200: position 100, value
    // 10, weighted 5.
    EXPECT_FLOAT_EQ(sample[0], 5.0f);

    // A resized sequence gets a sample array of its new size.
    sequence->SetKeyframeSize(1, 4);
    const float key[4] = {1, 2, 3, 4};
    sequence->SetKeyframe(0, 0, key);
    // Limits the sequence to keyframe 0, the only one that was set after the resize.
    sequence->SetValidRange(0, 0);
    // The track was not told of the resize; it compares the lengths when it samples next.
    EXPECT_EQ(track->GetSampleValue(150).Length(), 4);
    // The last value of the key is 4, and half of it is 2.
    EXPECT_FLOAT_EQ(track->GetSampleValue(150)[3], 2.0f);
}

TEST(AnimationTrack, ObjectsAnimateTheirTracksLastToFirst)
{
    ReferenceCountedPointer<AnimationController> full(new AnimationController());
    ReferenceCountedPointer<AnimationController> tiny(new AnimationController());
    tiny->m_Weight = 1e-18f; // above 2^-63 (about 1.08e-19): still animates
    ReferenceCountedPointer<AnimationController> silent(new AnimationController());
    silent->m_Weight = -1e-20f; // below 2^-63 in magnitude: counts as zero
    ReferenceCountedPointer<AnimationController> zero(new AnimationController());
    zero->m_Weight = 0.0f;
    // Runs from 0 to 100 over 100 time units, so the unweighted value equals the time. All the
    // tracks here share it.
    ReferenceCountedPointer<KeyframeSequence> ramp(Ramp(1, 0.0f, 100.0f));

    TrackRecorder recorder;
    recorder.AddAnimationTrack(MakeTrack(ramp, full, m3g::ALPHA));
    recorder.AddAnimationTrack(MakeTrack(ramp, nullptr, m3g::SCALE)); // no controller: skipped
    recorder.AddAnimationTrack(MakeTrack(ramp, zero, m3g::COLOR));    // weight 0: skipped
    recorder.AddAnimationTrack(nullptr);                              // stored, skipped
    recorder.AddAnimationTrack(MakeTrack(ramp, silent, m3g::CROP));
    recorder.AddAnimationTrack(MakeTrack(ramp, tiny, m3g::DENSITY));
    // The null entry counts as a track too.
    EXPECT_EQ(recorder.GetAnimationTrackCount(), 6);

    EXPECT_EQ(recorder.Animate(30), 30);
    // Only two of the six tracks get through, and DENSITY, added last, is applied first.
    EXPECT_EQ(recorder.m_Properties, (std::vector<int>{m3g::DENSITY, m3g::ALPHA}));
    // Index 1 is the ALPHA track with its full weight; index 0 holds the tiny one.
    EXPECT_FLOAT_EQ(recorder.m_Values[1], 30.0f);
    EXPECT_EQ(recorder.m_Commits, 1);

    // Switched off: nothing is sampled or committed.
    recorder.SetFlags(0);
    // A disabled object returns 0, not the time passed in, and the recorder's counts below stay as
    // they were.
    EXPECT_EQ(recorder.Animate(40), 0);
    EXPECT_EQ(recorder.m_Properties.size(), 2u);
    EXPECT_EQ(recorder.m_Commits, 1);
}

TEST(AnimationTrack, TracksBlendIntoANodeAndGroupsAnimateTheirSubtree)
{
    ReferenceCountedPointer<AnimationController> half(new AnimationController());
    half->m_Weight = 0.5f;
    ReferenceCountedPointer<KeyframeSequence> up(Ramp(3, 0.0f, 10.0f));
    // Falls while `up` rises, so equal weights of both always add up to 5.
    ReferenceCountedPointer<KeyframeSequence> down(Ramp(3, 10.0f, 0.0f));

    ReferenceCountedPointer<m3g::Group> root(new m3g::Group());
    // Kept alive by `root` after AddChild, so the bare pointer is good only while `root` lives.
    m3g::Group* child = new m3g::Group();
    root->AddChild(child);
    root->AddAnimationTrack(MakeTrack(up, half, m3g::TRANSLATION));
    root->AddAnimationTrack(MakeTrack(up, half, m3g::TRANSLATION));
    child->AddAnimationTrack(MakeTrack(up, half, m3g::TRANSLATION));
    child->AddAnimationTrack(MakeTrack(down, half, m3g::TRANSLATION));

    // Only the root is animated by hand; the child's tracks are reached through it.
    EXPECT_EQ(root->Animate(20), 20);
    float xyz[3];
    root->GetTranslation(xyz);
    // At time 20 `up` gives 2. Two tracks of weight 0.5 add 1 each, so samples of one property are
    // summed and do not replace each other.
    EXPECT_FLOAT_EQ(xyz[0], 2.0f);
    child->GetTranslation(xyz);
    // Half of `up` is 1 and half of `down` is 4, together 5.
    EXPECT_FLOAT_EQ(xyz[2], 5.0f);

    // A switched-off group animates nothing below it.
    child->SetTranslation(0, 0, 0);
    root->SetFlags(0);
    EXPECT_EQ(root->Animate(80), 0);
    child->GetTranslation(xyz);
    // Had the child been animated at 80, it would stand at 4 + 1 = 5, so 0 shows that the walk
    // stopped at the root.
    EXPECT_EQ(xyz[2], 0.0f);
}

TEST(AnimationTrack, SetAnimationTrackReplacesAndCounts)
{
    ReferenceCountedPointer<AnimationTrack> first(new AnimationTrack());
    ReferenceCountedPointer<AnimationTrack> second(new AnimationTrack());
    TrackRecorder recorder;
    EXPECT_EQ(recorder.GetAnimationTrackCount(), 0);
    ASSERT_NE(recorder.CreateAnimationTracks(), nullptr);
    // Asking again still gives an empty list; creating the list adds no track.
    EXPECT_EQ(recorder.CreateAnimationTracks()->size(), 0u);
    recorder.AddAnimationTrack(first);
    // One reference is held by the local pointer and one by the recorder.
    EXPECT_EQ(first->GetReferenceCount(), 2);
    recorder.SetAnimationTrack(0, second);
    // Replacing a track releases the old one, which leaves just the local reference.
    EXPECT_EQ(first->GetReferenceCount(), 1);
    EXPECT_EQ(second->GetReferenceCount(), 2);
    EXPECT_EQ(recorder.GetAnimationTrack(0), second.get());
}

TEST(AnimationTrack, FindAndReferencesReachTracksSequencesAndControllers)
{
    ReferenceCountedPointer<KeyframeSequence> sequence(Ramp(1, 0, 1));
    ReferenceCountedPointer<AnimationController> controller(new AnimationController());
    sequence->SetUserID(11);
    controller->SetUserID(12);
    controller->SetName("clock");
    AnimationTrack* withBoth = MakeTrack(sequence, controller, m3g::ALPHA);
    withBoth->SetUserID(13);
    AnimationTrack* bare = new AnimationTrack();
    // Shares ID 13 with the other track, so a search for 13 shows which track is visited first.
    bare->SetUserID(13);

    ReferenceCountedPointer<m3g::Group> group(new m3g::Group());
    m3g::Group* child = new m3g::Group();
    // Shares ID 12 with the controller, so a search for 12 shows whether tracks or children come
    // first.
    child->SetUserID(12);
    group->AddChild(child);
    group->AddAnimationTrack(withBoth);
    group->AddAnimationTrack(bare);

    struct Case {
        int32_t userID;
        const char* name;
        Object3D* expected;
    };
    const Case cases[] = {
        {13, nullptr, bare},        // tracks from the last
        {11, nullptr, sequence.get()},
        {12, nullptr, controller.get()}, // tracks before children
        {0, "clock", controller.get()},
    };
    for (const Case& c : cases) {
        // The row with a name searches by name; its ID of 0 is then only printed.
        Object3D* found = c.name ? group->Find(qf::CString(c.name)) : group->Find(c.userID);
        EXPECT_EQ(found, c.expected) << c.userID;
    }

    midp::array<Object3D*> none;
    // An empty array takes no entries, but the count is still returned.
    EXPECT_EQ(withBoth->GetReferences(none), 2);
    EXPECT_EQ(bare->GetReferences(none), 0);
    // Two tracks and one child. The sequence and controller are not included, as they are
    // references of the track.
    ASSERT_EQ(group->GetReferences(none), 3);
    midp::array<Object3D*> all(3);
    group->GetReferences(all);
    // Tracks are listed in the order they were added, the reverse of the order in which Find
    // visits them, and come before children.
    EXPECT_EQ(all[0], withBoth);
    EXPECT_EQ(all[1], bare);
    EXPECT_EQ(all[2], child);
    midp::array<Object3D*> pair(2);
    withBoth->GetReferences(pair);
    // A track lists its sequence before its controller.
    EXPECT_EQ(pair[0], sequence.get());
    EXPECT_EQ(pair[1], controller.get());
}

TEST(AnimationTrack, DuplicatesShareTracksAndTracksShareTheirParts)
{
    ReferenceCountedPointer<KeyframeSequence> sequence(Ramp(2, 0, 1));
    ReferenceCountedPointer<AnimationController> controller(new AnimationController());
    ReferenceCountedPointer<AnimationTrack> track(MakeTrack(sequence, controller, m3g::SCALE));
    ReferenceCountedPointer<m3g::Group> group(new m3g::Group());
    group->AddAnimationTrack(track);

    ReferenceCountedPointer<m3g::Group> copy(static_cast<m3g::Group*>(group->Duplicate()));
    ASSERT_EQ(copy->GetAnimationTrackCount(), 1);
    EXPECT_EQ(copy->GetAnimationTrack(0), track.get());
    // Held by the local pointer, the group and its copy: duplicating the group added a reference,
    // not a new track.
    EXPECT_EQ(track->GetReferenceCount(), 3);

    ReferenceCountedPointer<AnimationTrack> trackCopy(static_cast<AnimationTrack*>(track->Duplicate()));
    // Duplicating the track directly does make a new one, which then shares its sequence and
    // controller with the first.
    EXPECT_NE(trackCopy.get(), track.get());
    EXPECT_EQ(trackCopy->GetKeyframeSequence(), sequence.get());
    EXPECT_EQ(trackCopy->GetController(), controller.get());
    EXPECT_EQ(trackCopy->GetTargetProperty(), m3g::SCALE);
    // Each samples into its own array.
    EXPECT_NE(trackCopy->GetSampleValue(50).GetBlock(), track->GetSampleValue(50).GetBlock());
    EXPECT_EQ(trackCopy->GetM3GUniqueClassID(), 2);
}

} // namespace
