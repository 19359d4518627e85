// The progress bar: the held fill frame, clamping and repeats, change
// animations on a rise, the five attention plays, the full-state clip and the
// Zeb-changed event.
#include "toolkit/ProgressBar.h"

#include "toolkit/GameUIEvents.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/AnimationClip.h"
#include "qf/scene2dnew/Group.h"
#include "qf/scene2dnew/LayoutEvents.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

namespace qf::app {
namespace {

using scene2d_new::Group;
using scene2d_new::Node;
using scene2d_new::NodePtr;
using scene2d_new::layouts::AnimationClip;
using scene2d_new::layouts::ClipSignalLayoutEvent;
using scene2d_new::layouts::LayoutEntity;
using scene2d_new::layouts::SubLayoutEntity;

// A value is held at value times this length, so 0.25 should sit at 0.5 s, and a value of 1 at 2
// s.
constexpr float kBarFillSeconds = 2.0f;

// Counts the clips started by each name among the widget's direct children.
template <class Base>
class ClipStartCounter : public Base {
public:
    using Base::Base;
    // Counts a start signal when the node that sent it is a direct child of this widget. The
    // fixtures give each widget one child, so one signal stands for one play.
    bool OnEvent(const Event& event) override
    {
        if (event.m_Type == EventClipSignalLayout) {
            const auto& signal = static_cast<const ClipSignalLayoutEvent&>(event);
            if (signal.m_Code == ClipSignalLayoutEvent::CodeStarted && signal.m_Node->GetParent() == this)
                ++m_Starts[signal.m_Name.c_str()];
        }
        // The base class still gets the event and its result is returned unchanged, so counting
        // does not alter what the bar or widget does.
        return Base::OnEvent(event);
    }
    // A name that was not started is inserted with a count of 0, so asking about it gives 0. That
    // insertion is why the method cannot be const.
    int Starts(const char* clip) { return m_Starts[clip]; }
    std::map<std::string, int> m_Starts;
};

// Builds a clip that plays once and moves the left edge, so a test can read the held time from the
// node's position as well as from its clip time.
std::shared_ptr<AnimationClip> BarClip(const char* name, float seconds)
{
    // 10 frames a second; the left edge runs from 0 to 100.
    const int frames = static_cast<int>(seconds * 10.0f);
    // There are two keys, one on the first frame and one on the last. A 2 s clip has 20 frames, so
    // at 0.5 s, on frame 5, the edge stands at 25.
    AnimationClip::StoredTrack left{"left", {{0, 0.0f, 1}, {frames, 100.0f, 1}}};
    return std::make_shared<AnimationClip>(qf::Symbol(name), 0, frames, 10.0f, AnimationClip::RepeatOnce,
                                           std::vector{left}, std::vector<AnimationClip::StoredEvent>{});
}

// A widget entity listing `clips` whose one child entity holds them.
struct BarEntities {
    // Each name and length goes both to the widget's list and to a real clip on the child. Keep
    // the two in step, so that a length read from the list is also that of the clip which plays.
    BarEntities(std::initializer_list<std::pair<const char*, float>> clips)
    {
        m_Widget = std::make_shared<SubLayoutEntity>(LayoutEntity::EntitySubLayout);
        m_Widget->SetRect({0, 0, 0, 0, 0, 0, 1, 1});
        m_Widget->SetVisible(true);
        m_Child = std::make_shared<LayoutEntity>(LayoutEntity::EntityGroup);
        m_Child->SetRect({0, 0, 0, 0, 10, 10, 0, 0});
        m_Child->SetVisible(true);
        for (const auto& [name, seconds] : clips) {
            m_Widget->AddChildClip(qf::Symbol(name), seconds);
            m_Child->AddClip(BarClip(name, seconds));
        }
    }
    std::shared_ptr<SubLayoutEntity> m_Widget;
    std::shared_ptr<LayoutEntity> m_Child;
};

using CountingBar = ClipStartCounter<ProgressBar>;
using CountingWidget = ClipStartCounter<LayoutWidget>;

// A bar with "PROGRESS" (2 s), "ATTENTION" (0.5 s) and "REWARD" (1 s) on its
// fill child, and two change widgets beside it whose "IDLE" lasts 0.5 s.
struct BarFixture {
    // Builds the tree from the root down, so each widget is already under the root when its child
    // joins it. The change widgets are siblings of the bar, not its children, and can therefore
    // outlive it.
    BarFixture()
    {
        m_Root->SetBox(0, 0, 320, 480, false);
        BarEntities bar({{"PROGRESS", kBarFillSeconds}, {"ATTENTION", 0.5f}, {"REWARD", 1.0f}});
        m_Bar = std::make_shared<CountingBar>(bar.m_Widget);
        m_Root->AppendChild(m_Bar);
        m_Fill = std::make_shared<Node>(bar.m_Child);
        m_Bar->AppendChild(m_Fill);
        // The second widget has no "IDLE" of its own: it never plays, so
        // the first one's plays are counted alone (the end of any change
        // widget's clip counts for every record).
        for (auto* glow : {&m_GlowA, &m_GlowB}) {
            // Only the first widget gets an "IDLE" clip. The second lists its clip under another
            // name, so a request for "IDLE" finds nothing to play there.
            BarEntities change({{glow == &m_GlowA ? "IDLE" : "NOT_IDLE", 0.5f}});
            *glow = std::make_shared<CountingWidget>(change.m_Widget);
            m_Root->AppendChild(*glow);
            (*glow)->AppendChild(std::make_shared<Node>(change.m_Child));
        }
        // An update of no time lets the tree take its first pass before a test starts, without
        // moving any clip forward.
        Frame(0);
    }

    // Updating from the root drives the bar and both change widgets by the same step.
    void Frame(int milliseconds) { m_Root->OnUpdate(Timestep(milliseconds)); }
    // Frames of 300 ms until `done` holds, at most 100.
    void RunUntil(const std::function<bool()>& done)
    {
        // The condition is checked before each frame, so nothing runs if it already holds. The cap
        // of 100 frames is 30 s of clip time; a condition that stays false ends the loop, and the
        // expectations after it fail instead of the test hanging.
        for (int i = 0; i < 100 && !done(); ++i)
            Frame(300);
    }
    // A node without a clip gives an empty name, which lets a test tell a stopped clip from a held
    // one.
    std::string FillClip() const { return m_Fill->GetClip() ? m_Fill->GetClip()->GetName().c_str() : ""; }
    float FillTime() const { return m_Fill->GetClipTime(); }

    // The initializer runs before the constructor's body, which already uses the root to set its
    // box and append the bar.
    std::shared_ptr<Group> m_Root = std::make_shared<Group>();
    std::shared_ptr<CountingBar> m_Bar;
    std::shared_ptr<Node> m_Fill;
    std::shared_ptr<CountingWidget> m_GlowA;
    std::shared_ptr<CountingWidget> m_GlowB;
};

// Checks the state before any value is set: the fill length is known, playback is off and progress
// reads -1, which marks an unknown value.
TEST(ProgressBar, ConstructionReadsTheFillLengthAndSwitchesPlaybackOff)
{
    BarFixture fixture;
    EXPECT_FLOAT_EQ(fixture.m_Bar->GetFillLength(), kBarFillSeconds);
    EXPECT_FALSE(fixture.m_Bar->GetClipPlayback());
    EXPECT_FLOAT_EQ(fixture.m_Bar->GetProgress(), -1.0f);

    // A layout without the clip: length 0 and setting a value moves nothing.
    BarEntities bare({{"OTHER", 1.0f}});
    // This bar stands alone, with no root above it, and its only clip has another name. Setting
    // 0.5 must therefore leave the child with no clip at all.
    auto bar = std::make_shared<ProgressBar>(bare.m_Widget);
    auto child = std::make_shared<Node>(bare.m_Child);
    bar->AppendChild(child);
    EXPECT_FLOAT_EQ(bar->GetFillLength(), 0.0f);
    bar->SetProgress(0.5f);
    EXPECT_FALSE(child->GetClip());
}

TEST(ProgressBar, TheFillFrameIsHeldWhileFramesPass)
{
    // Five frames of 300 ms pass 1.5 s, three times the held position of 0.5 s. If the clip were
    // advancing, its time would have moved well past that.
    BarFixture fixture;
    fixture.m_Bar->SetProgress(0.25f);
    for (int i = 0; i < 5; ++i)
        fixture.Frame(300);
    EXPECT_EQ(fixture.FillClip(), "PROGRESS");
    EXPECT_FLOAT_EQ(fixture.FillTime(), 0.25f * kBarFillSeconds);
    // The layout must follow the held time too: a quarter of the way through the clip, the edge is
    // a quarter of the way from 0 to 100.
    EXPECT_NEAR(fixture.m_Fill->GetLeft(), 25.0f, 0.5f);
}

// The bar's documented edge cases, one row each.
TEST(ProgressBar, EdgeCases)
{
    // A row's name is reported with any failure in it, and its function gets a fixture of its own.
    struct Case {
        const char* m_Name;
        std::function<void(BarFixture&)> m_Run;
    };
    const Case cases[] = {
        {"values outside [0, 1] show 0 or 1; an exact repeat does nothing",
         [](BarFixture& f) {
             // 1.5 is stored as 1 and shown at 2 s, the end of the clip; -0.5 is stored as 0 and
             // shown at its start.
             f.m_Bar->SetProgress(1.5f);
             EXPECT_FLOAT_EQ(f.m_Bar->GetProgress(), 1.0f);
             EXPECT_FLOAT_EQ(f.FillTime(), kBarFillSeconds);
             f.m_Bar->SetProgress(-0.5f);
             EXPECT_FLOAT_EQ(f.m_Bar->GetProgress(), 0.0f);
             EXPECT_FLOAT_EQ(f.FillTime(), 0.0f);
             f.m_Bar->SetProgress(0.3f);
             // Stopping the clip by hand leaves a trace: if the second 0.3 set the frame again,
             // "PROGRESS" would be back. An exact repeat must leave the node without a clip.
             f.m_Bar->StopAnimation(qf::Symbol("PROGRESS"));
             f.m_Bar->SetProgress(0.3f);
             EXPECT_EQ(f.FillClip(), "") << "the repeat set the frame again";
             // A NaN passes no ordinary comparison, so it needs its own check: after 0.3 it must
             // read back as 0 and not stay a NaN.
             f.m_Bar->SetProgress(std::nanf(""));
             EXPECT_FLOAT_EQ(f.m_Bar->GetProgress(), 0.0f);
         }},
        {"the first value after construction plays nothing",
         [](BarFixture& f) {
             // No range is given and repeats is 0, so any rise from a known value should play the
             // clip once.
             f.m_Bar->SetChangeAnimationNode(f.m_GlowA, 0);
             f.m_Bar->SetProgress(0.5f);
             EXPECT_FALSE(f.m_GlowA->GetVisible());
             f.m_Bar->SetProgress(0.6f);
             EXPECT_TRUE(f.m_GlowA->GetVisible()) << "a rise from a known value";
         }},
        {"the first value after registering a change widget plays nothing",
         [](BarFixture& f) {
             // Registering a widget forgets the value that rises are measured from. The step from
             // 0.2 to 0.5 is a rise, but it must only set the new starting point.
             f.m_Bar->SetProgress(0.2f);
             f.m_Bar->SetChangeAnimationNode(f.m_GlowA, 0);
             f.m_Bar->SetProgress(0.5f);
             EXPECT_FALSE(f.m_GlowA->GetVisible());
         }},
        {"the first value after stopping plays nothing",
         [](BarFixture& f) {
             f.m_Bar->SetChangeAnimationNode(f.m_GlowA, 0);
             f.m_Bar->SetProgress(0.2f);
             // Stopping forgets the starting value as well, so the following 0.5 is treated like a
             // first value.
             f.m_Bar->StopChangeAnimations();
             f.m_Bar->SetProgress(0.5f);
             EXPECT_FALSE(f.m_GlowA->GetVisible());
         }},
        {"a rise into a range plays 1 + repeats times, then hides; out of range hides",
         [](BarFixture& f) {
             // Two ranges that do not overlap show that each record is judged by its own limits.
             // Two repeats on the first mean three plays.
             f.m_Bar->SetChangeAnimationNode(f.m_GlowA, 2, 0.4f, 0.6f);
             f.m_Bar->SetChangeAnimationNode(f.m_GlowB, 0, 0.7f, 1.0f);
             // The first value only gives the rise a starting point. The next one, 0.5, lies
             // within 0.4 to 0.6 but below 0.7, so just the first widget appears.
             f.m_Bar->SetProgress(0.2f);
             f.m_Bar->SetProgress(0.5f);
             EXPECT_TRUE(f.m_GlowA->GetVisible());
             EXPECT_FALSE(f.m_GlowB->GetVisible());
             f.RunUntil([&f] { return !f.m_GlowA->GetVisible(); });
             EXPECT_FALSE(f.m_GlowA->GetVisible());
             EXPECT_EQ(f.m_GlowA->Starts("IDLE"), 3);
             EXPECT_EQ(f.m_GlowB->Starts("IDLE"), 0);
             // One more frame after the widget has hidden catches a replay that was left pending
             // when the last play ended.
             f.Frame(300);
             EXPECT_EQ(f.m_GlowA->Starts("IDLE"), 3) << "no replay after the last play";
         }},
        {"a value set during the attention shows after the fifth play",
         [](BarFixture& f) {
             // 0.25 is on show before the attention starts. The 0.5 set during it must be
             // remembered without taking the "ATTENTION" clip off the fill, and it appears at 1 s
             // once the count is back to 0.
             f.m_Bar->SetProgress(0.25f);
             f.m_Bar->ShowAttention();
             f.m_Bar->SetProgress(0.5f);
             EXPECT_EQ(f.FillClip(), "ATTENTION");
             f.RunUntil([&f] { return f.m_Bar->GetAttentionCount() == 0; });
             EXPECT_EQ(f.m_Bar->Starts("ATTENTION"), 5);
             EXPECT_EQ(f.FillClip(), "PROGRESS");
             EXPECT_FLOAT_EQ(f.FillTime(), 0.5f * kBarFillSeconds);
             // Attention needs playback on to run its clip, so it must be switched off again or
             // the fill frame would start to move.
             EXPECT_FALSE(f.m_Bar->GetClipPlayback());
         }},
        {"attention ending at 1 holds the full clip's first frame",
         [](BarFixture& f) {
             // Here the value reaches 1 while attention is running, so the full clip is chosen
             // when attention ends and playback goes off. The extra 300 ms frame shows that it is
             // held at time 0 and not playing.
             f.m_Bar->SetFullAnimation(Symbol("REWARD"));
             f.m_Bar->ShowAttention();
             f.m_Bar->SetProgress(1.0f);
             f.RunUntil([&f] { return f.m_Bar->GetAttentionCount() == 0; });
             f.Frame(300);
             EXPECT_EQ(f.FillClip(), "REWARD");
             EXPECT_FLOAT_EQ(f.FillTime(), 0.0f);
         }},
        {"a value moved to 1 at any other time plays the full clip",
         [](BarFixture& f) {
             // Without attention in between, the full clip runs: one frame of 300 ms brings it to
             // 0.3 s. The row above expects 0 for the same clip and value.
             f.m_Bar->SetFullAnimation(Symbol("REWARD"));
             f.m_Bar->SetProgress(1.0f);
             EXPECT_EQ(f.FillClip(), "REWARD");
             f.Frame(300);
             EXPECT_NEAR(f.FillTime(), 0.3f, 1e-5f);
         }},
        {"0.9999 with a full clip shows the fill frame",
         [](BarFixture& f) {
             f.m_Bar->SetFullAnimation(Symbol("REWARD"));
             // The full clip needs exactly 1. A value just below it is still a fill frame, held at
             // 1.9998 s.
             f.m_Bar->SetProgress(0.9999f);
             EXPECT_EQ(f.FillClip(), "PROGRESS");
             EXPECT_FLOAT_EQ(f.FillTime(), 0.9999f * kBarFillSeconds);
         }},
        {"before any value the bar shows the empty frame",
         [](BarFixture& f) {
             // The value is still -1 here, and it must be shown as 0, not used to work out a
             // negative clip time.
             f.m_Bar->UpdateProgressBar();
             EXPECT_EQ(f.FillClip(), "PROGRESS");
             EXPECT_FLOAT_EQ(f.FillTime(), 0.0f);
         }},
        {"1 without a full clip shows the last fill frame",
         [](BarFixture& f) {
             f.m_Bar->SetProgress(1.0f);
             EXPECT_EQ(f.FillClip(), "PROGRESS");
             EXPECT_FLOAT_EQ(f.FillTime(), kBarFillSeconds);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // A new fixture for each row keeps values, counts and registered widgets from carrying
        // over into the next.
        BarFixture fixture;
        c.m_Run(fixture);
    }
}

TEST(ProgressBar, AFallPlaysNothingAndLeavesARunningAnimationAlone)
{
    BarFixture fixture;
    ProgressBar& bar = *fixture.m_Bar;
    // The range covers every value used below, so a fall that plays nothing does so because it is
    // a fall and not because it is out of range.
    bar.SetChangeAnimationNode(fixture.m_GlowA, 1, 0.0f, 1.0f);
    bar.SetProgress(0.2f);
    bar.SetProgress(0.6f);
    ASSERT_TRUE(fixture.m_GlowA->GetVisible());
    bar.SetProgress(0.3f);
    EXPECT_TRUE(fixture.m_GlowA->GetVisible());
    // The first play has not ended yet, so the one repeat is still to come; the fall must not have
    // used it up.
    EXPECT_EQ(bar.GetChangeAnimations()[0].m_RemainingRepeats, 1);
    // A rise while it plays renews the count without starting it again.
    bar.SetProgress(0.4f);
    EXPECT_EQ(fixture.m_GlowA->Starts("IDLE"), 1);
    fixture.RunUntil([&fixture] { return !fixture.m_GlowA->GetVisible(); });
    // Two starts in all are the first play and its one repeat. The rise to 0.4 added none, since
    // the repeat had not been used when it renewed the count.
    EXPECT_EQ(fixture.m_GlowA->Starts("IDLE"), 2);
}

TEST(ProgressBar, TheZebChangedEventStopsTheChangeAnimationsUnconsumed)
{
    BarFixture fixture;
    ProgressBar& bar = *fixture.m_Bar;
    // Three repeats leave plays outstanding when the event arrives, so stopping has both a visible
    // widget and a remaining count to clear.
    bar.SetChangeAnimationNode(fixture.m_GlowA, 3);
    bar.SetProgress(0.2f);
    bar.SetProgress(0.6f);
    ASSERT_TRUE(fixture.m_GlowA->GetVisible());
    // The false result lets other receivers of the event see it too.
    EXPECT_FALSE(bar.OnEvent(ZebChangedEvent()));
    EXPECT_FALSE(fixture.m_GlowA->GetVisible());
    EXPECT_EQ(bar.GetChangeAnimations()[0].m_RemainingRepeats, 0);
    EXPECT_FLOAT_EQ(bar.GetLastChangeValue(), -1.0f);
    // 0.9 is above 0.6, but the event has put the starting value back to -1, so this only sets a
    // new one.
    bar.SetProgress(0.9f);
    EXPECT_FALSE(fixture.m_GlowA->GetVisible()) << "the next change plays nothing";
}

// A null widget must leave the list empty, as a record without a node would have nothing to show
// or hide.
TEST(ProgressBar, AnEmptyChangeWidgetIsNotRegistered)
{
    BarFixture fixture;
    fixture.m_Bar->SetChangeAnimationNode(nullptr, 2);
    EXPECT_TRUE(fixture.m_Bar->GetChangeAnimations().empty());
}

TEST(ProgressBar, AChangeWidgetOutlivingItsBarKeepsNoHandlerOfIt)
{
    BarFixture fixture;
    fixture.m_Bar->SetChangeAnimationNode(fixture.m_GlowA, 2);
    fixture.m_Bar->SetProgress(0.2f);
    fixture.m_Bar->SetProgress(0.6f);
    // Makes sure the handler is really armed first; otherwise the later check for an empty name
    // would prove nothing.
    ASSERT_EQ(fixture.m_GlowA->GetAnimEndClip(), qf::Symbol("IDLE"));
    fixture.m_Root->RemoveChild(fixture.m_Bar);
    // The fixture's own pointer has to go as well as the root's, or the bar would stay alive and
    // its destructor would not run.
    fixture.m_Bar.reset();
    fixture.Frame(0); // the root lets the removed bar go
    EXPECT_EQ(fixture.m_GlowA->GetAnimEndClip(), qf::Symbol());
    // These 1.2 s carry the 0.5 s clip past its end. A handler still set there would call into a
    // bar that no longer exists.
    for (int i = 0; i < 4; ++i)
        fixture.Frame(300);
}

// ---- resting ---------------------------------------------------------------------------------

// Classes whose update is the bar's, the group's, the widget's and the
// node's but which never rest, as any class the scene does not know: the
// always-updated twin's.
class AwakeBar : public ProgressBar {
public:
    using ProgressBar::ProgressBar;
    // The reference: with clip playback off its held frame is laid out again
    // on every frame, whether or not anything under it changed.
    void OnUpdate(const Timestep& timestep) override
    {
        ProgressBar::OnUpdate(timestep);
        if (!GetClipPlayback())
            CalculateChildLayouts();
    }
};
class AwakeGroup : public Group {
public:
    using Group::Group;
};
class AwakeWidget : public LayoutWidget {
public:
    using LayoutWidget::LayoutWidget;
};
class AwakeNode : public Node {
public:
    using Node::Node;
};

// A bar whose parts have boxes of their own and whose clips fade them (no
// clip moves an edge), so laying out its held frame again moves nothing: the
// bar rests under its group once settled. Its change widget sits beside it.
// The twin is made of the awake classes throughout.
template <bool kAwake>
struct FadingBar {
    // One template builds both trees, so the twins differ in their classes and in nothing else.
    template <class Resting, class Awake>
    using Kind = std::conditional_t<kAwake, Awake, Resting>;

    FadingBar()
    {
        m_Root->SetBox(0, 0, 320, 480, false);
        auto entity = std::make_shared<SubLayoutEntity>(LayoutEntity::EntitySubLayout);
        entity->SetRect({0, 0, 0, 0, 0, 0, 1, 1});
        entity->SetVisible(true);
        m_Bar = std::make_shared<Kind<ProgressBar, AwakeBar>>(
            FadingEntity(entity, {{"PROGRESS", kBarFillSeconds}, {"ATTENTION", 0.5f}, {"REWARD", 1.0f}}));
        m_Root->AppendChild(m_Bar);
        // The part must be made before the next FadingEntity call, which replaces m_PartEntity.
        // Made later, it would get the change widget's clips.
        m_Fill = FadingPart(*m_Bar);
        auto glowEntity = std::make_shared<SubLayoutEntity>(LayoutEntity::EntitySubLayout);
        glowEntity->SetRect({0, 0, 0, 0, 0, 0, 1, 1});
        glowEntity->SetVisible(true);
        m_Glow = std::make_shared<Kind<LayoutWidget, AwakeWidget>>(FadingEntity(glowEntity, {{"IDLE", 0.5f}}));
        m_Root->AppendChild(m_Glow);
        FadingPart(*m_Glow);
        // One repeat gives two plays. The 0.2 set next is the known value that the cases rise or
        // fall from: 0.6 plays the widget, 0.1 does not.
        m_Bar->SetChangeAnimationNode(m_Glow, 1);
        m_Bar->SetProgress(0.2f);
    }
    // Lists the clips on `widget`; its part's entity holds them.
    std::shared_ptr<SubLayoutEntity> FadingEntity(const std::shared_ptr<SubLayoutEntity>& widget,
                                                  std::initializer_list<std::pair<const char*, float>> clips)
    {
        m_PartEntity = std::make_shared<LayoutEntity>(LayoutEntity::EntityGroup);
        m_PartEntity->SetRect({0, 0, 0, 0, 10, 10, 0, 0});
        m_PartEntity->SetVisible(true);
        for (const auto& [name, seconds] : clips) {
            const int frames = static_cast<int>(seconds * 10.0f);
            AnimationClip::StoredTrack alpha{"color_alpha", {{0, 0.0f, 1}, {frames, 1.0f, 1}}};
            widget->AddChildClip(qf::Symbol(name), seconds);
            m_PartEntity->AddClip(std::make_shared<AnimationClip>(qf::Symbol(name), 0, frames, 10.0f,
                                                                  AnimationClip::RepeatOnce, std::vector{alpha},
                                                                  std::vector<AnimationClip::StoredEvent>{}));
        }
        return widget;
    }
    // The part of the last entity listed, with a box of its own.
    std::shared_ptr<Node> FadingPart(LayoutWidget& widget)
    {
        auto part = std::make_shared<Kind<Node, AwakeNode>>(m_PartEntity);
        widget.AppendChild(part);
        part->SetBox(2, 2, 10, 10, false);
        return part;
    }
    // Both twins are given the same steps, so any difference in their state comes from resting.
    void Frame(int milliseconds) { m_Root->OnUpdate(Timestep(milliseconds)); }
    // What a frame leaves in every node under the root.
    std::string State() const
    {
        // Joins the clip name, clip time, alpha, visibility and box of each node in visiting
        // order, so a single string comparison covers the whole tree. %g keeps six significant
        // digits, so smaller differences do not show.
        std::string state;
        m_Root->ForEachDeepNoCopy([&state](const NodePtr& node) {
            char line[160];
            std::snprintf(line, sizeof line, "[%s %g %d %d %g %g %g %g]",
                          node->GetClip() ? node->GetClip()->GetName().c_str() : "-", node->GetClipTime(),
                          node->GetColor().m_A, node->GetVisible(), node->GetLeft(), node->GetTop(),
                          node->GetRight(), node->GetBottom());
            state += line;
        });
        return state;
    }

    std::shared_ptr<Group> m_Root = std::make_shared<Kind<Group, AwakeGroup>>();
    std::shared_ptr<LayoutEntity> m_PartEntity;
    std::shared_ptr<ProgressBar> m_Bar;
    std::shared_ptr<Node> m_Fill;
    std::shared_ptr<LayoutWidget> m_Glow;
};

// A settled bar with playback off rests, and after each change it and its
// parts show on every frame what an always-updated twin shows.
TEST(ProgressBar, ARestingBarFollowsEachChangeAsAnAlwaysUpdatedTwin)
{
    using Change = std::function<void(ProgressBar& bar, Node& fill)>;
    struct Case {
        const char* m_What;
        Change m_Change;
        // Whether the bar is still awake once the change has played out.
        bool m_StaysAwake = false;
        // Done before the bar settles.
        Change m_Before = [](ProgressBar&, Node&) {};
    };
    const Case cases[] = {
        {"nothing", [](ProgressBar&, Node&) {}},
        {"a new value holds another fill frame", [](ProgressBar& b, Node&) { b.SetProgress(0.1f); }},
        {"a rise plays the change widget twice", [](ProgressBar& b, Node&) { b.SetProgress(0.6f); }},
        {"the change animations stop", [](ProgressBar& b, Node&) {
             // The rise starts the widget and the stop comes before any frame has run, so both the
             // start and its undoing must reach the twins' next frame.
             b.SetProgress(0.6f);
             b.StopChangeAnimations();
         }},
        {"attention plays five times", [](ProgressBar& b, Node&) { b.ShowAttention(); }},
        {"playback is switched on under a held clip that has a speed", [](ProgressBar& b, Node&) {
             b.SetClipPlayback(true);
         }, false, [](ProgressBar& b, Node&) { b.SetAnimation(qf::Symbol("REWARD"), 0.0f, false, 1.0f); }},
        {"the value reaches 1 with a full clip", [](ProgressBar& b, Node&) {
             // The clip has to be set before the value, as the value is shown at once and 1 would
             // otherwise give the last fill frame.
             b.SetFullAnimation(Symbol("REWARD"));
             b.SetProgress(1.0f);
         }},
        {"the held clip is set by hand", [](ProgressBar& b, Node&) {
             b.SetAnimation(qf::Symbol("REWARD"), 0.5f, false, 1.0f);
         }},
        {"the held frame is moved by hand", [](ProgressBar& b, Node&) { b.SetAnimationTime(1.5f); }},
        {"the fill's box moves", [](ProgressBar&, Node& f) { f.SetBox(4, 6, 8, 8, false); }},
        {"the fill is hidden", [](ProgressBar&, Node& f) { f.SetVisible(false); }},
        {"a part laid out by its entity and a clip joins: the bar rests again once it is laid out",
         [](ProgressBar& b, Node&) {
             // Unlike the fading parts, this one has a clip that moves its left edge and gets no
             // box by hand, so laying out the held frame really changes it.
             BarEntities moving({{"PROGRESS", kBarFillSeconds}});
             b.AppendChild(std::make_shared<Node>(moving.m_Child));
             b.SetAnimation(qf::Symbol("PROGRESS"), 0.5f, false, 0.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        FadingBar<false> resting;
        FadingBar<true> awake;
        // The preparation runs before the settling frames, so that the bar is at rest in the
        // prepared state when the change comes.
        c.m_Before(*resting.m_Bar, *resting.m_Fill);
        c.m_Before(*awake.m_Bar, *awake.m_Fill);
        for (int settle = 0; settle < 3; ++settle) {
            resting.Frame(300);
            awake.Frame(300);
        }
        // If the bar were not resting here, the comparison would only match two awake trees and
        // say nothing about waking.
        ASSERT_TRUE(resting.m_Bar->IsUpdateResting());
        ASSERT_FALSE(awake.m_Bar->IsUpdateResting());
        c.m_Change(*resting.m_Bar, *resting.m_Fill);
        c.m_Change(*awake.m_Bar, *awake.m_Fill);
        // Twelve frames are 3.6 s, longer than the 2.5 s of five attention plays, so the changes
        // have time to play out before the last check.
        for (int frame = 0; frame < 12; ++frame) {
            resting.Frame(300);
            awake.Frame(300);
            const std::string state = resting.State();
            EXPECT_EQ(state, awake.State()) << "frame " << frame;
            EXPECT_EQ(resting.m_Bar->GetAttentionCount(), awake.m_Bar->GetAttentionCount()) << "frame " << frame;
            // Once the twins differ, later frames would most likely differ too, so the loop stops
            // at the first one.
            if (state != awake.State())
                break;
        }
        // Resting and staying awake are opposites, so the two flags must not be equal.
        EXPECT_NE(resting.m_Bar->IsUpdateResting(), c.m_StaysAwake);
    }
}

} // namespace
} // namespace qf::app
