// The 2D node: layout against the parent's box, local coordinates and hit
// tests, clip playback with its signals, visibility, enabled state and paths.
#include "qf/scene2dnew/Node.h"

#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/Group.h"
#include "qf/scene2dnew/LayoutEvents.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using qf::Symbol;
using qf::Timestep;
using qf::scene2d_new::Group;
using qf::scene2d_new::Node;
using qf::scene2d_new::layouts::AnimationClip;
using qf::scene2d_new::layouts::LayoutEntity;
using qf::scene2d_new::layouts::Rectangle;
using qf::scene2d_new::layouts::SubLayoutEntity;

// Builds the entity a test node is laid out from. A rectangle lists the left and top offsets with
// their anchors, then the right and bottom offsets with theirs; an anchor is a fraction of the
// parent's size, added to the offset.
std::shared_ptr<LayoutEntity> MakeEntity(const Rectangle& rect, const char* identifier = "")
{
    auto entity = std::make_shared<LayoutEntity>(LayoutEntity::EntityGroup);
    entity->SetRect(rect);
    entity->SetIdentifier(Symbol(identifier));
    entity->SetVisible(true);
    return entity;
}

// A group that records the clip signals reaching it and the enable hooks.
class SignalRecorder : public Group {
public:
    using Group::Group;
    // The code is noted before the event goes on to the group, so a signal is recorded whatever
    // the base class answers.
    bool OnEvent(const qf::Event& event) override
    {
        // The type is compared first because the static cast to the signal event relies on it.
        if (event.m_Type == qf::EventClipSignalLayout)
            m_Signals.push_back(static_cast<const qf::scene2d_new::layouts::ClipSignalLayoutEvent&>(event).m_Code);
        return Group::OnEvent(event);
    }
    std::vector<int> m_Signals;
};

TEST(Node, SnapsLayoutEdgesToDevicePixels)
{
    EXPECT_FLOAT_EQ(qf::scene2d_new::SnapToPixelGrid(10.3f, 2.0f), 10.5f);
    EXPECT_FLOAT_EQ(qf::scene2d_new::SnapToPixelGrid(10.3f, 1.0f), 10.0f);
    EXPECT_FLOAT_EQ(qf::scene2d_new::SnapToPixelGrid(10.2f, 2.0f), 10.0f);
    EXPECT_FLOAT_EQ(qf::scene2d_new::SnapToPixelGrid(-0.6f, 1.0f), -1.0f);
}

TEST(Node, ResolvesLayoutRectanglesAgainstTheParentsBox)
{
    struct Case {
        Rectangle m_Rect;
        float m_Left, m_Top, m_Right, m_Bottom;
    };
    // In the 320 x 480 root, the first case stretches with the parent: its right edge is 1 * 320 -
    // 10 = 310 and its bottom 1 * 480 - 20 = 460. The second keeps a fixed 100 x 50 about the
    // middle: its left edge is 0.5 * 320 - 50 = 110.
    const Case cases[] = {
        {{10, 20, 0, 0, -10, -20, 1, 1}, 10, 20, 310, 460},
        {{-50, -25, 0.5f, 0.5f, 50, 25, 0.5f, 0.5f}, 110, 215, 210, 265},
    };
    for (const Case& c : cases) {
        auto root = std::make_shared<Group>();
        root->SetBox(0, 0, 320, 480, false);
        auto child = std::make_shared<Node>(MakeEntity(c.m_Rect));
        root->AppendChild(child);
        // The layout is resolved by the update, which also clears the pending flag checked below.
        root->OnUpdate(Timestep(16));
        EXPECT_FLOAT_EQ(child->GetLeft(), c.m_Left);
        EXPECT_FLOAT_EQ(child->GetTop(), c.m_Top);
        EXPECT_FLOAT_EQ(child->GetRight(), c.m_Right);
        EXPECT_FLOAT_EQ(child->GetBottom(), c.m_Bottom);
        EXPECT_FALSE(child->HasFlag(Node::FlagLayoutPending));
    }
}

// Boxes share one coordinate space instead of being relative to the parent, so a moved parent has
// to carry its laid-out children along. A node without an entity has no rectangle to follow and
// stays where SetBox put it.
TEST(Node, MovingTheParentMovesLaidOutChildrenWhileResizingResolvesThemAgain)
{
    auto root = std::make_shared<Group>();
    root->SetBox(0, 0, 320, 480, false);
    auto panel = std::make_shared<Group>(MakeEntity({10, 10, 0, 0, 110, 60, 0, 0}));
    root->AppendChild(panel);
    auto laidOut = std::make_shared<Node>(MakeEntity({5, 5, 0, 0, -5, -5, 1, 1}));
    auto fixed = std::make_shared<Node>();
    // SetBox takes a position and a size, so the right edge is 1 + 3 = 4, as the last check
    // expects.
    fixed->SetBox(1, 2, 3, 4, false);
    panel->AppendChild(laidOut);
    panel->AppendChild(fixed);
    root->OnUpdate(Timestep(16));
    // The panel spans x 10 to 110, which puts the child's edges at 10 + 5 and 110 - 5.
    EXPECT_FLOAT_EQ(laidOut->GetLeft(), 15);
    EXPECT_FLOAT_EQ(laidOut->GetRight(), 105);

    // Same size, new place: children are moved, not resolved again.
    Rectangle moved{30, 40, 0, 0, 130, 90, 0, 0};
    // No update follows before the checks, so the children must have been moved by the time
    // SetBounds returns.
    panel->SetBounds(moved, true);
    EXPECT_FLOAT_EQ(laidOut->GetLeft(), 35);
    EXPECT_FLOAT_EQ(laidOut->GetTop(), 45);
    EXPECT_FLOAT_EQ(fixed->GetLeft(), 1);
    EXPECT_FLOAT_EQ(fixed->GetTop(), 2);

    // A new size resolves them from their rectangles.
    Rectangle wider{30, 40, 0, 0, 230, 90, 0, 0};
    // The panel now ends at x 230, so the edge anchored to its right side lands at 230 - 5 = 225.
    panel->SetBounds(wider, true);
    EXPECT_FLOAT_EQ(laidOut->GetRight(), 225);
    EXPECT_FLOAT_EQ(fixed->GetRight(), 4);
}

TEST(Node, HitTestsInLocalCoordinates)
{
    Node node;
    node.SetBox(10, 20, 100, 50, false);
    struct Case {
        int m_X, m_Y;
        bool m_Hit;
    };
    // The box's position plays no part here: (0, 0) is its own top-left corner. The ranges are
    // half open, so with a size of 100 x 50 the last point inside is (99, 49), while x = 100 and y
    // = 50 are already outside.
    const Case cases[] = {{0, 0, true}, {99, 49, true}, {100, 0, false}, {-1, 0, false}, {0, 50, false}};
    for (const Case& c : cases)
        EXPECT_EQ(node.HitTest(c.m_X, c.m_Y), c.m_Hit) << c.m_X << ", " << c.m_Y;
}

// TransformCoordinate turns a point local to the parent into one local to the child, undoing the
// child's offset, translation, rotation and scale. Here the child starts 20 right of and 40 below
// the parent's corner, so (25, 45) becomes (5, 5).
TEST(Node, ConvertsParentCoordinatesThroughTranslationRotationAndScale)
{
    auto parent = std::make_shared<Group>();
    parent->SetBox(100, 100, 200, 200, false);
    auto child = std::make_shared<Node>();
    child->SetBox(120, 140, 40, 20, false);
    parent->AppendChild(child);

    float x = 25.0f, y = 45.0f; // parent-local: layer (125, 145)
    child->TransformCoordinate(x, y);
    EXPECT_FLOAT_EQ(x, 5.0f);
    EXPECT_FLOAT_EQ(y, 5.0f);

    // Twice the size about the centre (20, 10): local (5, 5) came from 15 points left.
    child->SetScale(2.0f, 2.0f);
    // Local (5, 5) lies 15 left of and 5 above the centre. Doubling draws it 30 left and 10 above,
    // so it shows at (10, 40) in the parent, where the centre is (40, 50).
    x = 25.0f - 15.0f;
    y = 45.0f - 5.0f;
    child->TransformCoordinate(x, y);
    EXPECT_FLOAT_EQ(x, 5.0f);
    EXPECT_FLOAT_EQ(y, 5.0f);

    // A quarter turn with a translation; the integer form snaps.
    child->SetScale(1.0f, 1.0f);
    child->SetTranslation(3.0f, 4.0f);
    child->SetRotation(1.5707964f);
    // The terms are the child's offset in the parent, the translation and half the size, which
    // together give the turned centre (43, 54). A point 5 below it maps to 5 right of the local
    // centre (20, 10), hence (25, 10).
    int ix = 20 + 3 + 20, iy = 40 + 4 + 10 + 5; // 5 below the centre
    child->TransformCoordinate(ix, iy);
    EXPECT_EQ(ix, 25);
    EXPECT_EQ(iy, 10);
    // HitTestNonTransformed takes the parent's coordinates and applies the transform itself. The
    // turned 40 x 20 box reaches 20 above and below its centre, so 5 below is a hit and 25 below
    // is a miss.
    EXPECT_TRUE(child->HitTestNonTransformed(20 + 3 + 20, 40 + 4 + 10 + 5));
    EXPECT_FALSE(child->HitTestNonTransformed(20 + 3 + 20, 40 + 4 + 10 + 25));

    // Scaled to nothing, it covers nothing.
    child->SetScale(0.0f, 0.0f);
    // Even the centre, the point onto which the whole box shrinks, must miss.
    EXPECT_FALSE(child->HitTestNonTransformed(20 + 3 + 20, 40 + 4 + 10));
    EXPECT_FALSE(child->HitTestNonTransformed(20 + 3 + 25, 40 + 4 + 10));
}

// A parent entity listing clip `name`, a child entity holding the clip, and
// the nodes of both under a recorder.
struct ClipFixture {
    // Two entities are needed because the clip is started on the parent by name, while the tracks
    // that it plays belong to the child. The constructor leaves a tree that has had one update and
    // no clip playing.
    ClipFixture(AnimationClip::AnimationRepeatMode mode, float seconds, bool visible = true)
    {
        auto parentEntity = std::make_shared<SubLayoutEntity>(SubLayoutEntity::EntitySubLayout);
        parentEntity->AddChildClip(Symbol("anim"), seconds);
        auto childEntity = MakeEntity({0, 0, 0, 0, 10, 10, 0, 0}, "child");
        childEntity->SetVisible(visible);
        // 10 frames per second; "left" runs from 0 to 100 over the clip.
        AnimationClip::StoredTrack left{"left", {{0, 0.0f, 1}, {static_cast<int>(seconds * 10), 100.0f, 1}}};
        childEntity->AddClip(std::make_shared<AnimationClip>(Symbol("anim"), 0, static_cast<int>(seconds * 10),
                                                             10.0f, mode, std::vector{left},
                                                             std::vector<AnimationClip::StoredEvent>{}));
        parentEntity->AddChild(childEntity);
        m_Root->SetBox(0, 0, 320, 480, false);
        m_Parent = std::make_shared<SignalRecorder>(parentEntity);
        m_Parent->SetBox(0, 0, 320, 480, false);
        m_Root->AppendChild(m_Parent);
        m_Child = std::make_shared<Node>(childEntity);
        m_Parent->AppendChild(m_Child);
        // A step of zero gives the nodes their first update without moving time on. A node counts
        // as animation-enabled only after that, so tests that start a clip straight away depend on
        // it.
        m_Root->OnUpdate(Timestep(0));
    }

    std::shared_ptr<Group> m_Root = std::make_shared<Group>();
    std::shared_ptr<SignalRecorder> m_Parent;
    std::shared_ptr<Node> m_Child;
};

TEST(Node, StepsLoopingPingPongAndLongStepsAsTheClipsRepeatModeSays)
{
    struct Case {
        AnimationClip::AnimationRepeatMode m_Mode;
        float m_Start;
        int m_StepMs;
        float m_Time;
        bool m_Reversed;
        int m_Signal; // last signal, -1 for none after "started"
    };
    // Starting at 0.9 and stepping 0.3 reaches 1.2 in a clip of length 1. Looping wraps that to
    // 0.2, ping-pong reflects it to 0.8 and turns round, and playing once stops at 1.0. The
    // 2.5-second step keeps only the remainder 0.5, and no loop signal is expected for it.
    const Case cases[] = {
        {AnimationClip::RepeatLoop, 0.9f, 300, 0.2f, false, 2},
        {AnimationClip::RepeatPingPong, 0.9f, 300, 0.8f, true, 3},
        {AnimationClip::RepeatLoop, 0.0f, 2500, 0.5f, false, -1},
        {AnimationClip::RepeatOnce, 0.9f, 300, 1.0f, false, 1},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case keeps the recorded signals and the clip time of one mode
        // out of the next.
        ClipFixture fixture(c.m_Mode, 1.0f);
        ASSERT_TRUE(fixture.m_Parent->SetAnimation(Symbol("anim"), c.m_Start, false, 1.0f));
        fixture.m_Root->OnUpdate(Timestep(c.m_StepMs));
        EXPECT_NEAR(fixture.m_Child->GetClipTime(), c.m_Time, 1e-5f) << c.m_Mode;
        EXPECT_EQ(fixture.m_Child->IsAnimationReversed(), c.m_Reversed) << c.m_Mode;
        // Code 0 is the "started" signal, which comes first in each case.
        std::vector<int> expected = {0};
        if (c.m_Signal >= 0)
            expected.push_back(c.m_Signal);
        EXPECT_EQ(fixture.m_Parent->m_Signals, expected) << c.m_Mode;
    }
}

TEST(Node, APlayOnceClipAppliesItsEndBeforeSignallingAndThenStops)
{
    ClipFixture fixture(AnimationClip::RepeatOnce, 1.0f);
    fixture.m_Parent->SetAnimation(Symbol("anim"), 0.0f, false, 1.0f);
    fixture.m_Root->OnUpdate(Timestep(16)); // the child caches that animation is enabled
    EXPECT_TRUE(fixture.m_Child->IsAnimatingNonLooping());
    EXPECT_TRUE(fixture.m_Parent->AreChildrenAnimatingNonLooping());
    // Together with the first 16 ms this makes 1006 ms, 6 ms past the end. The time is held at
    // 1.0, so the left edge gets exactly the last key's value.
    fixture.m_Root->OnUpdate(Timestep(990));
    EXPECT_FLOAT_EQ(fixture.m_Child->GetLeft(), 100.0f);
    EXPECT_EQ(fixture.m_Parent->m_Signals, (std::vector<int>{0, 1}));
    EXPECT_FALSE(fixture.m_Child->IsAnimatingNonLooping());
    // A finished clip ignores further time: neither its position nor the signal list may change.
    fixture.m_Root->OnUpdate(Timestep(500));
    EXPECT_FLOAT_EQ(fixture.m_Child->GetClipTime(), 1.0f);
    EXPECT_EQ(fixture.m_Parent->m_Signals.size(), 2u);
}

// While a node is hidden its clip time goes on, but the tracks are not applied; a flag remembers
// that a sample is owed. Showing the node settles it inside SetVisible, with no update in between.
TEST(Node, AClipAdvancedWhileHiddenIsSampledWhenShown)
{
    ClipFixture fixture(AnimationClip::RepeatLoop, 1.0f, false);
    fixture.m_Parent->SetAnimation(Symbol("anim"), 0.0f, false, 1.0f);
    fixture.m_Root->OnUpdate(Timestep(16));
    const float before = fixture.m_Child->GetLeft();
    fixture.m_Root->OnUpdate(Timestep(500));
    EXPECT_FLOAT_EQ(fixture.m_Child->GetLeft(), before);
    EXPECT_TRUE(fixture.m_Child->HasFlag(Node::FlagClipSamplePending));
    fixture.m_Child->SetVisible(true);
    // The clip has run 16 + 500 ms, which is frame 5.16 and a left edge of 51.6. The tolerance
    // also admits the value snapped to a whole point.
    EXPECT_NEAR(fixture.m_Child->GetLeft(), 52.0f, 0.5f);
    EXPECT_FALSE(fixture.m_Child->HasFlag(Node::FlagClipSamplePending));
}

TEST(Node, IgnoresClipEventsFromOtherSendersAndWithoutAnEntity)
{
    ClipFixture fixture(AnimationClip::RepeatLoop, 1.0f);
    // A name the parent's entity does not list is refused, and the caller learns it from the
    // result.
    EXPECT_FALSE(fixture.m_Parent->SetAnimation(Symbol("unknown"), 0.0f, false, 1.0f));
    // The root is not the child's parent.
    fixture.m_Child->OnEvent(qf::scene2d_new::layouts::ActivateClipLayoutEvent(Symbol("anim"), 0, false, 1,
                                                                             fixture.m_Root.get()));
    EXPECT_FALSE(fixture.m_Child->GetClip());

    auto codeParent = std::make_shared<Group>();
    auto codeNode = std::make_shared<Node>();
    // This time the sender is the node's real parent, so the missing entity is the only reason
    // left to ignore the event.
    codeParent->AppendChild(codeNode);
    codeNode->OnEvent(qf::scene2d_new::layouts::ActivateClipLayoutEvent(Symbol("anim"), 0, false, 1,
                                                                        codeParent.get()));
    EXPECT_FALSE(codeNode->GetClip());
    EXPECT_FALSE(codeNode->SampleClip(false));

    // Stopping releases the clip and keeps what it applied.
    fixture.m_Parent->SetAnimation(Symbol("anim"), 0.5f, false, 1.0f);
    EXPECT_NEAR(fixture.m_Child->GetLeft(), 50.0f, 0.5f);
    EXPECT_TRUE(fixture.m_Parent->StopAnimation(Symbol("anim")));
    EXPECT_FALSE(fixture.m_Child->GetClip());
    EXPECT_NEAR(fixture.m_Child->GetLeft(), 50.0f, 0.5f);
}

TEST(Node, AnswersAnimationEnabledOnlyAfterItsFirstUpdate)
{
    ClipFixture fixture(AnimationClip::RepeatLoop, 1.0f);
    // Sharing the child's entity gives this node the same clip, so the two differ only in whether
    // they have been updated.
    auto late = std::make_shared<Node>(fixture.m_Child->GetLayoutEntity());
    fixture.m_Parent->AppendChild(late);
    EXPECT_FALSE(late->IsAnimationEnabled());
    fixture.m_Parent->SetAnimation(Symbol("anim"), 0.0f, false, 1.0f);
    EXPECT_TRUE(fixture.m_Parent->AreDirectChildrenAnimating()); // the updated child
    // With the updated child gone only the late node is left, and it does not count until its
    // first update. No second SetAnimation is needed afterwards.
    fixture.m_Parent->RemoveChild(fixture.m_Child);
    EXPECT_FALSE(fixture.m_Parent->AreDirectChildrenAnimating());
    fixture.m_Root->OnUpdate(Timestep(16));
    EXPECT_TRUE(late->IsAnimationEnabled());
    EXPECT_TRUE(fixture.m_Parent->AreDirectChildrenAnimating());
}

class EnableHooks : public Node {
public:
    void OnEnable() override { ++m_Enabled; }
    void OnDisable() override { ++m_Disabled; }
    int m_Enabled = 0;
    int m_Disabled = 0;
};

// A node is enabled only when neither its own flag nor the animation's disables it. Setting either
// flag calls the hook for the combined result, so OnDisable can run again on a node that was
// disabled already.
TEST(Node, EnablingANodeTheOtherFlagStillDisablesCallsOnDisable)
{
    EnableHooks node;
    node.SetEnabledByAnimation(false);
    EXPECT_EQ(node.m_Disabled, 1);
    node.SetEnabled(true); // still disabled by animation
    EXPECT_EQ(node.m_Disabled, 2);
    EXPECT_FALSE(node.IsEnabled());
    // On a node that is not enabled this returns before storing anything. FlagDisabled therefore
    // stays clear, and lifting the animation's flag below is enough to enable the node.
    node.SetEnabled(false); // already not enabled: nothing
    EXPECT_EQ(node.m_Disabled, 2);
    EXPECT_FALSE(node.HasFlag(Node::FlagDisabled));
    node.SetEnabledByAnimation(true);
    EXPECT_EQ(node.m_Enabled, 1);
    EXPECT_TRUE(node.IsEnabled());
}

// The path runs from the root down, with a slash before each name. A node without an identifier
// still takes its place, as [NoID], so the depth stays readable.
TEST(Node, PathsNameEveryAncestor)
{
    auto root = std::make_shared<Group>();
    auto popup = std::make_shared<Group>();
    popup->SetIdentifier(Symbol("popup"));
    auto ok = std::make_shared<Node>();
    ok->SetIdentifier(Symbol("ok"));
    root->AppendChild(popup);
    popup->AppendChild(ok);
    EXPECT_EQ(std::string(root->GetPath().c_str()), "/[NoID]");
    EXPECT_EQ(std::string(ok->GetPath().c_str()), "/[NoID]/popup/ok");
}

TEST(Node, InvisibleNodesGetNoPointerEvents)
{
    // Counting in OnEvent shows whether an event got as far as the node's handler, which the false
    // results alone would not prove.
    class Counter : public Node {
    public:
        bool OnEvent(const qf::Event& event) override
        {
            ++m_Count;
            return Node::OnEvent(event);
        }
        int m_Count = 0;
    };
    Counter node;
    node.SetVisible(false);
    EXPECT_FALSE(node.ReceiveEvent(qf::PointerPressEvent(1, 1, 0)));
    EXPECT_FALSE(node.BroadcastEvent(qf::PointerPressEvent(1, 1, 0)));
    EXPECT_EQ(node.m_Count, 0);
    // Being hidden blocks pointer events, not this one: application notices must still arrive.
    node.ReceiveEvent(qf::Event(qf::EventAppActivate));
    EXPECT_EQ(node.m_Count, 1);
}

} // namespace
