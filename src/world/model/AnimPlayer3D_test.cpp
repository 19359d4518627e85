// The animation player over a small tree whose clips move one bone along a
// timeline: stepping, looping, reversing and ending, fades through the blend
// stack, root motion across a wrap, controller clips, the time callback and
// a speed of 0.
#include "world/model/AnimPlayer3D.h"

#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationProperty.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/KeyframeSequence.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace qf::app {
namespace {

using midp::ReferenceCountedPointer;

// Translation x = time along 0..4000 of the shared timeline.
::m3g::KeyframeSequence* Timeline()
{
    // Two keyframes of three components with linear interpolation make x equal to the sequence
    // time, so the x read back from a posed bone is the timeline time that was applied.
    auto* sequence = new ::m3g::KeyframeSequence(2, 3, ::m3g::KeyframeSequence::LINEAR);
    const float zero[3] = {0, 0, 0};
    const float end[3] = {4000, 0, 0};
    sequence->SetKeyframe(0, 0, zero);
    sequence->SetKeyframe(1, 4000, end);
    return sequence;
}

// One root with one bone, whose clips are windows on a single shared sequence. Because the windows
// start at different places, the bone's x tells both which clip was posed and how far into it:
// ANIM_B at clip time 250 gives 1250, ANIM_C at the same time 2250. The player is bound last, when
// the clips and the target are already on the root.
class AnimPlayer3DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto clips = std::make_shared<::m3g::AnimationGroup::AnimationMap>();
        // name, start on the timeline, duration
        const struct {
            const char* name;
            int start;
            int duration;
        } table[] = {{"ANIM_A", 0, 1000},      {"ANIM_B", 1000, 1000},       {"ANIM_C", 2000, 1000},
                     {"ANIM_SHORT", 3000, 100}, {"ANIM_SHORT_LOOP", 3000, 100}};
        for (const auto& row : table) {
            ::m3g::Animation clip;
            clip.m_Flags = 0;
            clip.m_Start = row.start;
            clip.m_Duration = row.duration;
            (*clips)[qf::Symbol(row.name)] = clip;
        }
        m_Root = new ::m3g::Group();
        m_Bone = new ::m3g::Group();
        m_Root->AddChild(m_Bone);
        m_Root->SetAnimationMap(clips);
        m_Timeline = Timeline();
        m_Root->AddAnimationTarget(m_Bone, ::m3g::TRANSLATION, m_Timeline.get(), 0);
        m_Player = new AnimPlayer3D();
        m_Player->SetNode(m_Root.get());
    }

    float BoneX() const
    {
        float xyz[3];
        m_Bone->GetTranslation(xyz);
        return xyz[0];
    }

    ReferenceCountedPointer<::m3g::Group> m_Root;
    ::m3g::Group* m_Bone = nullptr;
    ReferenceCountedPointer<::m3g::KeyframeSequence> m_Timeline;
    ReferenceCountedPointer<AnimPlayer3D> m_Player;
    const Symbol m_A{"ANIM_A"};
    const Symbol m_B{"ANIM_B"};
    const Symbol m_C{"ANIM_C"};
};

// ANIM_A runs from 0 to 1000 and a step is elapsed * speed / 128. Forward, 950 + 100 overshoots to
// 1050 and loops to 50, or stops at 1000 without the loop flag. In reverse, 50 - 100 gives -50,
// which loops to 950 or stops at 0. A looping step as long as the clip is expected to land on its
// end, 1000. Fractions are dropped: 30 * 200 / 128 is 46.875 and becomes 46.
TEST_F(AnimPlayer3DTest, StepsLoopsReversesAndEnds)
{
    struct Case {
        bool loop;
        bool reverse;
        int32_t time;
        int32_t elapsed;
        int32_t speed;
        int32_t expectedTime;
        bool animating;
    };
    const Case cases[] = {
        {true, false, 950, 100, 128, 50, true},
        {true, false, 950, 1000, 128, 1000, true},
        {false, false, 950, 100, 128, 1000, false},
        {false, true, 50, 100, 128, 0, false},
        {true, true, 50, 100, 128, 950, true},
        {false, false, 0, 100, 64, 50, true},
        {false, false, 0, 30, 200, 46, true},
        {false, false, 10, 5000, 0, 10, true},
    };
    for (const Case& c : cases) {
        // A new player for each case, so that no flag, speed or blend entry carries over; the tree
        // is shared, and the pose of the latest update overwrites the one before.
        ReferenceCountedPointer<AnimPlayer3D> player(new AnimPlayer3D());
        player->SetNode(m_Root.get());
        player->SetReverse(c.reverse);
        player->StartAnim(m_A, c.loop ? uint32_t(AnimPlayer3D::OPTION_LOOP) : 0u);
        // A reversed clip begins at its end, so the reverse flag has to be set before StartAnim.
        EXPECT_EQ(player->m_Time, c.reverse ? 1000 : 0);
        player->SetAnimTime(c.time);
        player->m_Speed = c.speed;
        // The culled argument stays false because a culled step may leave the bone unposed, and
        // the check of BoneX below would then read an older pose.
        player->UpdateAnim(c.elapsed, false);
        EXPECT_EQ(player->m_Time, c.expectedTime) << c.time << " + " << c.elapsed << " at " << c.speed;
        EXPECT_EQ((player->m_StateFlags & AnimPlayer3D::FLAG_ANIMATING) != 0, c.animating) << c.time;
        EXPECT_FLOAT_EQ(BoneX(), float(c.expectedTime)) << "the pose follows the time";
    }
}

// A second start of the clip already playing leaves its time at 300. With the restart option it
// goes back to the beginning, which is 0 forward and 1000 once the player is reversed.
TEST_F(AnimPlayer3DTest, StartingTheCurrentClipAgainNeedsTheRestartOption)
{
    m_Player->StartAnim(m_A, 0);
    m_Player->UpdateAnim(300, false);
    m_Player->StartAnim(m_A, 0);
    EXPECT_EQ(m_Player->m_Time, 300);
    m_Player->StartAnim(m_A, AnimPlayer3D::OPTION_RESTART);
    EXPECT_EQ(m_Player->m_Time, 0);
    m_Player->SetReverse(true);
    m_Player->StartAnim(m_A, AnimPlayer3D::OPTION_RESTART);
    EXPECT_EQ(m_Player->m_Time, 1000);
    // A clip the node lacks runs from 0 to 0.
    m_Player->SetReverse(false);
    m_Player->StartAnim(Symbol("ANIM_MISSING"), 0);
    EXPECT_EQ(m_Player->m_ClipEnd, 0);
    // With start and end both 0, the first step already reaches the end, and as the clip does not
    // loop the animating flag goes out.
    m_Player->UpdateAnim(40, false);
    EXPECT_EQ(m_Player->m_StateFlags & AnimPlayer3D::FLAG_ANIMATING, 0u);
}

TEST_F(AnimPlayer3DTest, FadesLastTheBlendTimeOrAShorterClipsLength)
{
    m_Player->SetBlendInAllowed(true);
    struct Case {
        const char* outgoing;
        int32_t outgoingTime;
        const char* incoming;
        int32_t fadeEnd;
    };
    const Case cases[] = {
        {"ANIM_A", 995, "ANIM_B", 0},         // 5 ms from its end: switches at once
        {"ANIM_A", 900, "ANIM_B", 200},       // 100 ms from its end: a full fade
        {"ANIM_A", 100, "ANIM_SHORT", 100},   // a shorter clip fades over its length
        {"ANIM_A", 100, "ANIM_SHORT_LOOP", 200},
    };
    for (const Case& c : cases) {
        // Puts the stack back to the outgoing clip alone before the next case; otherwise the
        // entries of the case before would still be there and the size of 2 below would not hold.
        m_Player->StartAnim(Symbol(c.outgoing), AnimPlayer3D::OPTION_NO_BLENDING | AnimPlayer3D::OPTION_RESTART |
                                                    AnimPlayer3D::OPTION_BLEND_IN);
        m_Player->SetAnimTime(c.outgoingTime);
        m_Player->StartAnim(Symbol(c.incoming), AnimPlayer3D::OPTION_BLEND_IN);
        const std::vector<AnimPlayer3D::AnimBlendFactor>& stack = m_Player->GetBlendStack();
        ASSERT_EQ(stack.size(), 2u) << c.incoming;
        EXPECT_EQ(stack[0].m_State, AnimPlayer3D::BLEND_FADING_OUT) << c.incoming;
        EXPECT_EQ(stack[1].m_Animation, Symbol(c.incoming));
        EXPECT_EQ(stack[1].m_State, AnimPlayer3D::BLEND_FADING_IN);
        // ANIM_SHORT and ANIM_SHORT_LOOP have the same window and are started with the same
        // options, yet the first fades over its 100 and the second over the full 200: the name of
        // the clip decides.
        EXPECT_EQ(stack[1].m_FadeEnd, c.fadeEnd) << c.incoming << " after " << c.outgoingTime;
        // Copied because GetWeight is not const while the stack is handed out by const reference.
        AnimPlayer3D::AnimBlendFactor incoming = stack[1];
        // A fade of length 0 is complete as soon as it starts, so its weight is 1 at once; the
        // longer ones begin from 0.
        EXPECT_FLOAT_EQ(incoming.GetWeight(), c.fadeEnd == 0 ? 1.0f : 0.0f);
    }
    // Without the player's permission a fade is a cut.
    m_Player->SetBlendInAllowed(false);
    m_Player->StartAnim(m_C, AnimPlayer3D::OPTION_BLEND_IN);
    EXPECT_TRUE(m_Player->GetBlendStack().empty());
}

// Three clips overlap because the steps of 50 and 40 are shorter than a fade of 200, so no entry
// has finished when the pose is read. The extra update with 0 elapsed poses the bone again from
// the entries as they now stand, which lets the expected position be worked out from the same
// weights and clip times.
TEST_F(AnimPlayer3DTest, BlendedPosesAreNormalisedByTheSumOfTheWeights)
{
    m_Player->SetBlendInAllowed(true);
    m_Player->StartAnim(m_A, AnimPlayer3D::OPTION_BLEND_IN);
    m_Player->UpdateAnim(100, false);
    m_Player->StartAnim(m_B, AnimPlayer3D::OPTION_BLEND_IN);
    m_Player->UpdateAnim(50, false);
    m_Player->StartAnim(m_C, AnimPlayer3D::OPTION_BLEND_IN);
    m_Player->UpdateAnim(40, false);

    std::vector<AnimPlayer3D::AnimBlendFactor> stack = m_Player->GetBlendStack();
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_EQ(stack[0].m_State, AnimPlayer3D::BLEND_FADING_OUT);
    EXPECT_EQ(stack[1].m_State, AnimPlayer3D::BLEND_FADING_OUT);
    EXPECT_EQ(stack[2].m_State, AnimPlayer3D::BLEND_FADING_IN);
    // The pose applied was taken before this step advanced the entries.
    m_Player->UpdateAnim(0, false);
    stack = m_Player->GetBlendStack();
    float sum = 0.0f;
    float blended = 0.0f;
    for (AnimPlayer3D::AnimBlendFactor& entry : stack) {
        sum += entry.GetWeight();
        // Each clip's window starts at its own place on the timeline.
        const float timelineStart = entry.m_Animation == m_A ? 0.0f : entry.m_Animation == m_B ? 1000.0f : 2000.0f;
        blended += entry.GetWeight() * (timelineStart + float(entry.GetClipTime()));
    }
    ASSERT_GT(sum, 0.0f);
    // Guards the check that follows: if the weights happened to add up to 1, a player that forgot
    // to divide by their sum would pass as well.
    EXPECT_NE(sum, 1.0f) << "the raw weights do not add up to 1 here";
    EXPECT_NEAR(BoneX(), blended / sum, 0.5f);
}

TEST_F(AnimPlayer3DTest, AFadingOutClipStartedAgainFadesBackInFromItsWeight)
{
    m_Player->SetBlendInAllowed(true);
    m_Player->StartAnim(m_A, AnimPlayer3D::OPTION_BLEND_IN);
    m_Player->UpdateAnim(100, false);
    m_Player->StartAnim(m_B, AnimPlayer3D::OPTION_BLEND_IN);
    m_Player->UpdateAnim(50, false);
    // Taken as a copy before the restart, since StartAnim changes this very entry and the weight
    // from before is what the new fade is compared with.
    AnimPlayer3D::AnimBlendFactor outgoing = m_Player->GetBlendStack()[0];
    ASSERT_EQ(outgoing.m_State, AnimPlayer3D::BLEND_FADING_OUT);
    const float weight = outgoing.GetWeight();

    m_Player->StartAnim(m_A, AnimPlayer3D::OPTION_BLEND_IN);
    const std::vector<AnimPlayer3D::AnimBlendFactor>& stack = m_Player->GetBlendStack();
    ASSERT_EQ(stack.size(), 2u) << "no entry is added";
    EXPECT_EQ(stack[0].m_Animation, m_A);
    EXPECT_EQ(stack[0].m_State, AnimPlayer3D::BLEND_FADING_IN);
    // The fade back in is scaled by the weight the clip had left, so that its share of the pose
    // does not jump at the moment of the turn.
    EXPECT_FLOAT_EQ(stack[0].m_FadeScale, weight);
    EXPECT_EQ(stack[0].m_Elapsed, 0) << "a clip that does not loop starts over";
    EXPECT_EQ(stack[1].m_Animation, m_B);
    EXPECT_EQ(stack[1].m_State, AnimPlayer3D::BLEND_FADING_OUT);
}

TEST_F(AnimPlayer3DTest, RootMotionGoesOnForwardAcrossAWrap)
{
    ::m3g::Group* locator = new ::m3g::Group();
    m_Root->AddChild(locator);
    locator->SetUserID(Symbol(USERID_NODE_WALK_SPEED));
    m_Root->AddAnimationTarget(locator, ::m3g::TRANSLATION, m_Timeline.get(), 0);
    // Bound a second time because the locator is looked for while binding, and the fixture bound
    // the player before this one existed.
    m_Player->SetNode(m_Root.get());
    ASSERT_EQ(m_Player->m_OffsetLocator, locator);

    m_Player->StartAnim(m_A, AnimPlayer3D::OPTION_LOOP);
    ASSERT_EQ(m_Player->GetBlendStack().size(), 1u) << "a locator asks for an entry";
    // The clip's first position minus its last, 0 - 1000: what a wrap adds to the locator's x and
    // what root motion has to take out again.
    EXPECT_FLOAT_EQ(m_Player->GetBlendStack()[0].m_LoopOffset[0], -1000.0f);
    // The two clocks wrap differently. From 950 + 100 = 1050 the player's time loops to 50, while
    // the entry's clip time becomes 1050 - 1001 = 49, so the distance is 50 + 49 = 99 and not 100.
    m_Player->SetAnimTime(950);
    m_Player->UpdateAnim(100, false);
    EXPECT_EQ(m_Player->m_Time, 50);
    m_Player->UpdateAnim(0, false);
    // From 950 to the clip's end and on from its start to 49 (the entry's
    // clip wraps with a period of its length + 1).
    EXPECT_FLOAT_EQ(m_Player->GetRootMotionOffset()[0], 99.0f);
}

TEST_F(AnimPlayer3DTest, ControllerClipsPlayByTheirControllersWeight)
{
    ReferenceCountedPointer<::m3g::Group> node(new ::m3g::Group());
    ReferenceCountedPointer<::m3g::AnimationController> open(new ::m3g::AnimationController());
    ReferenceCountedPointer<::m3g::AnimationController> close(new ::m3g::AnimationController());
    open->SetName("ANIM_DOOR_OPEN");
    open->SetActiveInterval(100, 600);
    close->SetName("ANIM_DOOR_CLOSE");
    // Both tracks drive the same property from the same sequence, so the controllers alone tell
    // the two clips apart.
    for (::m3g::AnimationController* controller : {open.get(), close.get()}) {
        auto* track = new ::m3g::AnimationTrack();
        track->SetKeyframeSequence(m_Timeline.get());
        track->SetController(controller);
        track->SetProperty(::m3g::TRANSLATION);
        node->AddAnimationTrack(track);
    }
    ReferenceCountedPointer<AnimPlayer3D> player(new AnimPlayer3D());
    player->SetNode(node.get());
    EXPECT_TRUE(player->HasAnim(Symbol("ANIM_DOOR_OPEN")));
    EXPECT_FALSE(player->HasAnim(m_A));
    EXPECT_EQ(player->GetAnimLength(Symbol("ANIM_DOOR_OPEN")), 500);
    // Given a weight beforehand, so that the 0 expected below proves that starting one clip
    // silences the other controller.
    close->m_Weight = 1.0f;
    player->StartAnim(Symbol("ANIM_DOOR_OPEN"), 0);
    EXPECT_EQ(player->GetCurrentController(), open.get());
    EXPECT_EQ(player->m_ClipStart, 100);
    EXPECT_EQ(player->m_ClipEnd, 600);
    EXPECT_EQ(open->m_Weight, 1.0f);
    EXPECT_EQ(close->m_Weight, 0.0f);
    player->UpdateAnim(200, false);
    // Counted from the clip's start: the active interval begins at 100, yet 200 elapsed reads as
    // 200, and the duration is 600 - 100 = 500.
    EXPECT_EQ(player->GetAnimTime(), 200);
    EXPECT_EQ(player->GetAnimDuration(), 500);
    EXPECT_FALSE(player->IsNearEnd()) << "a controller clip is never near its end";
}

TEST_F(AnimPlayer3DTest, TheTimeCallbackHearsEveryChangeWithThePreviousTime)
{
    std::vector<int32_t> previous;
    m_Player->SetTimeCallback([&previous](int32_t time) { previous.push_back(time); });
    m_Player->StartAnim(m_A, 0);
    m_Player->UpdateAnim(100, false);
    m_Player->UpdateAnim(0, false);
    m_Player->UpdateAnim(40, true);
    m_Player->SetAnimTime(500);
    m_Player->SetAnimWorldTime(500);
    // Three calls change the time: the step of 100 reports 0, the culled step of 40 reports 100,
    // and SetAnimTime(500) reports 140. Starting at 0, a step of 0 and setting the world time to
    // the 500 it already has are silent.
    EXPECT_EQ(previous, (std::vector<int32_t>{0, 100, 140}));
}

TEST(AnimPlayer3D, ASpeedOfZeroMakesTheClipLastForEver)
{
    ReferenceCountedPointer<::m3g::Group> root(new ::m3g::Group());
    auto clips = std::make_shared<::m3g::AnimationGroup::AnimationMap>();
    ::m3g::Animation clip;
    clip.m_Flags = 0;
    clip.m_Start = 0;
    clip.m_Duration = 1000;
    (*clips)[qf::Symbol("ANIM_A")] = clip;
    root->SetAnimationMap(clips);

    ReferenceCountedPointer<AnimPlayer3D> unbound(new AnimPlayer3D());
    unbound->m_Speed = 0;
    // No node is bound here, so the speed of 0 decides the length before any clip is looked up.
    EXPECT_EQ(unbound->GetAnimLength(Symbol("ANIM_A")), INT_MAX);

    ReferenceCountedPointer<AnimPlayer3D> player(new AnimPlayer3D());
    player->SetNode(root.get());
    player->StartAnim(Symbol("ANIM_A"), 0);
    EXPECT_EQ(player->GetAnimDuration(), 1000);
    player->m_Speed = 0;
    EXPECT_EQ(player->GetAnimDuration(), INT_MAX);
    EXPECT_EQ(player->GetAnimLength(Symbol("ANIM_A")), INT_MAX);
    // However much time passes, steps at speed 0 add nothing, so the clip neither moves nor
    // reaches the end that would stop it.
    for (int frame = 0; frame < 100; ++frame)
        player->UpdateAnim(1000, false);
    EXPECT_EQ(player->m_Time, 0);
    EXPECT_NE(player->m_StateFlags & AnimPlayer3D::FLAG_ANIMATING, 0u);
}

} // namespace
} // namespace qf::app
