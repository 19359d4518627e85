// Layout clips: which keyframes and events a clip keeps of its entity's
// timeline, how tracks sample, and which timed events a step fires.
#include "qf/scene2dnew/AnimationClip.h"

#include "qf/scene2dnew/Group.h"
#include "qf/scene2dnew/LayoutEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qf::scene2d_new::layouts::AnimationClip;
using qf::scene2d_new::layouts::AnimationTrack;
using Stored = AnimationTrack::StoredKeyframe;

TEST(AnimationTrack, KeepsTheClipsPartOfTheTimeline)
{
    // Keyframes at frames 0 and 10, a clip of frames 5 to 10 at 10 per second.
    AnimationTrack carried(AnimationTrack::TargetLeft, {{0, 0.0f, 1}, {10, 1.0f, 1}}, 5, 10, 0.1f);
    ASSERT_EQ(carried.GetKeyframes().size(), 2u);
    EXPECT_FLOAT_EQ(carried.GetKeyframes()[0].m_Time, -0.5f);
    EXPECT_FLOAT_EQ(carried.GetKeyframes()[0].m_Value, 0.0f);
    EXPECT_FLOAT_EQ(carried.GetKeyframes()[0].m_InverseGap, 0.0f);
    EXPECT_FLOAT_EQ(carried.GetKeyframes()[1].m_Time, 0.5f);
    EXPECT_FLOAT_EQ(carried.GetKeyframes()[1].m_InverseGap, 1.0f);
    EXPECT_FLOAT_EQ(carried.Sample(0.0f), 0.5f);

    // A keyframe on the start frame needs nothing carried; one beyond the
    // first at or after the end is dropped.
    AnimationTrack exact(AnimationTrack::TargetLeft, {{0, 1.0f, 0}, {10, 2.0f, 0}, {20, 3.0f, 0}}, 0, 10, 0.1f);
    ASSERT_EQ(exact.GetKeyframes().size(), 2u);
    EXPECT_FLOAT_EQ(exact.GetKeyframes()[0].m_Time, 0.0f);
    EXPECT_FLOAT_EQ(exact.GetKeyframes()[1].m_Value, 2.0f);

    // Everything before the start: no records, and 0 throughout.
    AnimationTrack before(AnimationTrack::TargetLeft, {{0, 5.0f, 1}, {2, 6.0f, 1}}, 5, 10, 0.1f);
    EXPECT_TRUE(before.GetKeyframes().empty());
    EXPECT_FLOAT_EQ(before.Sample(0.2f), 0.0f);

    // A carried interactable switch holds until the next keyframe.
    AnimationTrack interactable(AnimationTrack::TargetInteractable, {{0, 0.0f, 1}, {10, 1.0f, 1}}, 5, 10, 0.1f);
    EXPECT_EQ(interactable.GetKeyframes()[0].m_Interpolation, AnimationTrack::InterpolationHold);
    EXPECT_FLOAT_EQ(interactable.Sample(0.4f), 0.0f);
}

TEST(AnimationTrack, SamplesByTheInterpolationOfTheEarlierKeyframe)
{
    struct Case {
        int m_Interpolation;
        float m_Time;
        float m_Expected;
    };
    const Case cases[] = {
        {AnimationTrack::InterpolationHold, 0.5f, 2.0f},  {AnimationTrack::InterpolationHold, 1.0f, 4.0f},
        {AnimationTrack::InterpolationLinear, 0.25f, 2.5f}, {AnimationTrack::InterpolationSmooth, 0.5f, 3.0f},
        {AnimationTrack::InterpolationSmooth, 0.25f, 2.3125f}, {AnimationTrack::InterpolationLinear, -1.0f, 2.0f},
        {AnimationTrack::InterpolationLinear, 7.0f, 4.0f},  {9, 0.5f, 2.0f}, // an unknown code holds
    };
    for (const Case& c : cases) {
        AnimationTrack track(AnimationTrack::TargetTop, {{0, 2.0f, c.m_Interpolation}, {10, 4.0f, 0}}, 0, 10, 0.1f);
        EXPECT_FLOAT_EQ(track.Sample(c.m_Time), c.m_Expected) << c.m_Interpolation << " at " << c.m_Time;
    }
}

// A clip that plays to its end stops at exactly its length: a held keyframe
// on the end frame is reached there, wherever the clip starts, as is one
// carried from before the start at the start.
TEST(AnimationClip, AHeldKeyframeOnTheEndFrameIsReachedAtTheClipsLength)
{
    struct Case {
        int m_Start;
        int m_End;
        float m_Fps;
    };
    const Case cases[] = {{0, 10, 30.0f}, {1, 3, 30.0f}, {2, 7, 30.0f}, {1, 12, 30.0f}, {2, 17, 24.0f}, {1, 25, 24.0f}};
    for (const Case& c : cases) {
        const std::vector<Stored> keys = {{c.m_Start - 1, 5.0f, AnimationTrack::InterpolationHold},
                                          {c.m_End, -3.0f, AnimationTrack::InterpolationHold}};
        AnimationClip clip(qf::Symbol("slide"), c.m_Start, c.m_End, c.m_Fps, AnimationClip::RepeatOnce,
                           {{"left", keys}}, {});
        ASSERT_EQ(clip.GetTracks().size(), 1u);
        const AnimationTrack& track = *clip.GetTracks()[0];
        EXPECT_EQ(track.Sample(clip.GetLength()), -3.0f) << c.m_Start << " to " << c.m_End << " at " << c.m_Fps;
        EXPECT_EQ(track.Sample(0.0f), 5.0f) << c.m_Start << " to " << c.m_End << " at " << c.m_Fps;
    }
}

TEST(AnimationTrack, NamesTargetsByTheLayoutTexts)
{
    EXPECT_EQ(AnimationTrack::TargetFromText("anchor_bottom"), AnimationTrack::TargetAnchorBottom);
    EXPECT_EQ(AnimationTrack::TargetFromText("interactable"), AnimationTrack::TargetInteractable);
    EXPECT_EQ(AnimationTrack::TargetFromText("color2_blue"), AnimationTrack::TargetColor2Blue);
    EXPECT_EQ(AnimationTrack::TargetFromText("translation_x"), AnimationTrack::TargetNone);
    EXPECT_EQ(AnimationTrack::TargetFromText(nullptr), AnimationTrack::TargetNone);
}

// A group that records the clip events bubbling up to it.
class ClipEventRecorder : public qf::scene2d_new::Group {
public:
    bool OnEvent(const qf::Event& event) override
    {
        if (event.m_Type == qf::EventClipEventLayout)
            m_Fired.push_back(static_cast<const qf::scene2d_new::layouts::ClipEventLayoutEvent&>(event).m_Value);
        return Group::OnEvent(event);
    }
    std::vector<std::string> m_Fired;
};

TEST(AnimationClip, KeepsEventsFromTheStartFrameAndFiresThoseAStepPasses)
{
    // 10 frames per second over frames 10 to 20: a clip of 1 s.
    std::vector<AnimationClip::StoredEvent> events = {
        {10, "PLAY_SOUND", "start"}, {11, "T", "0.1"}, {15, "T", "0.5"}, {19, "T", "0.9"},
        {20, "T", "end"},            {5, "T", "before"}};
    AnimationClip clip(qf::Symbol("show"), 10, 20, 10.0f, AnimationClip::RepeatLoop, {}, events);
    EXPECT_FLOAT_EQ(clip.GetLength(), 1.0f);
    ASSERT_EQ(clip.GetEvents().size(), 4u);
    EXPECT_EQ(std::string(clip.GetEvents()[0].m_Value.c_str()), "start");
    EXPECT_FLOAT_EQ(clip.GetEvents()[2].m_Time, 0.5f);

    struct Case {
        float m_From;
        float m_To;
        bool m_Reversed;
        std::vector<std::string> m_Expected;
    };
    const Case cases[] = {
        {0.4f, 0.5f, false, {"0.5"}},
        {0.5f, 0.6f, false, {"0.5"}},
        {0.95f, 0.05f, false, {"start"}},
        {0.85f, 0.2f, false, {"start", "0.1", "0.9"}}, // wrapped: both ends
        {0.6f, 0.4f, true, {"0.5"}},
        {0.2f, 0.3f, false, {}},
    };
    for (const Case& c : cases) {
        auto parent = std::make_shared<ClipEventRecorder>();
        auto node = std::make_shared<qf::scene2d_new::Node>();
        parent->AppendChild(node);
        clip.CheckEvents(c.m_From, c.m_To, node.get(), c.m_Reversed);
        EXPECT_EQ(parent->m_Fired, c.m_Expected) << c.m_From << " to " << c.m_To;
    }
}

} // namespace
