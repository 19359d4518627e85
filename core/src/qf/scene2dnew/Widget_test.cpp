// Widgets: special children picked out when appended, the clip, mask and
// gradient around the subtree's drawing with the renderer's stacks left as
// found, the event handler, and the transition state.
#include "qf/scene2dnew/Widget.h"

#include "qf/Event.h"
#include "qf/scene2dnew/Gradient.h"
#include "qf/scene2dnew/Rect.h"
#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/SpriteTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using qf::Color;
using qf::SpriteGraphics;
using qf::Symbol;
using qf::scene2d_new::Gradient;
using qf::scene2d_new::Node;
using qf::scene2d_new::NodePtr;
using qf::scene2d_new::Rect;
using qf::scene2d_new::Sprite;
using qf::scene2d_new::layouts::LayoutEntity;
using qf::scene2d_new::layouts::Widget;

// Exercises widgets in two ways. Drawing tests bind a SpriteGraphics to a recording renderer, run
// OnDraw or BeginRender and EndRender, and compare what the stacks hold during and after the pass:
// probe nodes note the state as the subtree is drawn, and WidgetStackTops snapshots show whether
// pushes and pops balanced. The other tests need no renderer and read the widget's getters, or the
// hook counts of a subclass, after each call. Tests with several cases build fresh widgets for
// each row, so no state carries over.
struct WidgetFixture {
    WidgetFixture() { m_Sprites.Bind(m_Renderer.get()); }
    ~WidgetFixture() { m_Sprites.Unbind(); }

    // Declared before m_Sprites, so it is built first and destroyed last. Bind and Unbind run in
    // the bodies of the constructor and destructor, when both members exist.
    boost::intrusive_ptr<qf::sprite_test::BatchRecordingRenderer> m_Renderer{
        new qf::sprite_test::BatchRecordingRenderer()};
    SpriteGraphics m_Sprites;
};

// Notes what the renderer holds when the drawing pass reaches it.
class WidgetProbe : public Node {
public:
    // Adds one entry per draw, so comparing with a one-element vector also proves that the node
    // was drawn exactly once; a skipped or repeated draw fails on length.
    void OnDraw(SpriteGraphics& graphics) override
    {
        m_Masked.push_back(graphics.IsMaskSet());
        m_Gradient.push_back(graphics.GetGradient().m_Enabled);
    }

    std::vector<bool> m_Masked;
    std::vector<bool> m_Gradient;
};

// The identifier alone decides whether AppendChild treats the result as a mask, so the same helper
// also supplies the ordinary sprite named "picture".
std::shared_ptr<Sprite> MakeMaskSprite(Symbol identifier)
{
    auto sprite = std::make_shared<Sprite>();
    sprite->SetIdentifier(identifier);
    sprite->SetBox(0, 0, 8, 8, false);
    sprite->SetImage(qf::sprite_test::MakeImage(qf::sprite_test::MakePage(8, 8), 8, 8, {0, 0, 8, 8}, {0, 0, 8, 8}));
    return sprite;
}

// Makes a plain Node, not a Sprite. That suits "_clip", which can be any node, and under the name
// "_mask" it shows that the name without the type is not enough.
NodePtr MakeNamedNode(const char* name, float x, float y, float width, float height)
{
    auto node = std::make_shared<Node>();
    node->SetIdentifier(Symbol(name));
    node->SetBox(x, y, width, height, false);
    return node;
}

// Gives the drawing pass something that leaves pending vertices when it is not clipped away.
std::shared_ptr<Rect> MakeOpaqueRect()
{
    auto rect = std::make_shared<Rect>(true);
    rect->SetBox(0, 0, 50, 50, false);
    rect->SetBlending(68);
    return rect;
}

TEST(Widget, SpecialChildrenAreTakenWhenAppendedAndStayChildren)
{
    // The special slot a case's child should land in; None means that it becomes an ordinary child
    // only.
    enum Slot { None, ClipSlot, MaskSlot, GradientSlot };
    struct Case {
        const char* m_Name;
        NodePtr m_Child;
        Slot m_Slot;
    };
    auto gradient = std::make_shared<Gradient>();
    // Begins with "_clip" without being equal to it, so this case shows both that a gradient is
    // known by its type and that the clip name must match in full.
    gradient->SetIdentifier(Symbol("_clip_not"));
    const Case cases[] = {
        {"clip", MakeNamedNode("_clip", 0, 0, 10, 10), ClipSlot},
        {"sprite mask", MakeMaskSprite(Symbol("_mask")), MaskSlot},
        {"mask that is no sprite", MakeNamedNode("_mask", 0, 0, 10, 10), None},
        {"gradient of any name", gradient, GradientSlot},
        {"ordinary sprite", MakeMaskSprite(Symbol("picture")), None},
    };
    for (const Case& c : cases) {
        Widget widget;
        widget.AppendChild(c.m_Child);
        EXPECT_EQ(widget.GetChildCount(), 1) << c.m_Name;
        // Each slot is checked in every case, so a child that lands in a second slot as well fails
        // too.
        EXPECT_EQ(widget.GetClipNode() == c.m_Child, c.m_Slot == ClipSlot) << c.m_Name;
        EXPECT_EQ(widget.GetMask() != nullptr, c.m_Slot == MaskSlot) << c.m_Name;
        EXPECT_EQ(widget.GetGradient() != nullptr, c.m_Slot == GradientSlot) << c.m_Name;
        // Only a child taken as the mask is kept out of the ordinary pass; the sprite named
        // "picture" must stay drawable.
        EXPECT_EQ(c.m_Child->HasFlag(Node::FlagRenderSuppressed), c.m_Slot == MaskSlot) << c.m_Name;
    }
}

TEST(Widget, RemovingTheClipAndMaskClearsThemButTheGradientStays)
{
    Widget widget;
    NodePtr clip = MakeNamedNode("_clip", 0, 0, 10, 10);
    std::shared_ptr<Sprite> mask = MakeMaskSprite(Symbol("_mask"));
    auto gradient = std::make_shared<Gradient>();
    // The explicit NodePtr conversions give the braced list a single element type, which the loop
    // needs in order to deduce it.
    for (const NodePtr& child : {clip, NodePtr(mask), NodePtr(gradient)})
        widget.AppendChild(child);
    for (const NodePtr& child : {clip, NodePtr(mask), NodePtr(gradient)})
        widget.RemoveChild(child);
    EXPECT_EQ(widget.GetChildCount(), 0);
    EXPECT_EQ(widget.GetClipNode(), nullptr);
    EXPECT_EQ(widget.GetMask(), nullptr);
    // The widget still holds its own shared pointer to the gradient, although its child count is
    // already zero.
    EXPECT_EQ(widget.GetGradient(), gradient);
}

// What the top of each of the renderer's stacks holds.
struct WidgetStackTops {
    qf::BaseRectangle<float> m_Clip;
    bool m_ClipEnabled;
    int m_Blending;
    bool m_Masked;
    bool m_Gradient;
    Color m_Color;
    float m_TranslationX;

    // Copies the values, so later pushes and pops do not alter a snapshot. The braces fill the
    // fields in declaration order; a new field needs its value in the same position here and a
    // term in operator==.
    static WidgetStackTops Of(const SpriteGraphics& g)
    {
        return {g.GetClip().m_Rectangle.GetRectangle(), g.GetClip().m_Enabled, g.GetBlending(), g.IsMaskSet(),
                g.GetGradient().m_Enabled, g.GetColor(), g.GetTransform().getCol3().getX()};
    }
    // Compares floats exactly, because a balanced pop brings back stored values instead of
    // computing them again.
    bool operator==(const WidgetStackTops& o) const
    {
        return m_Clip.x == o.m_Clip.x && m_Clip.y == o.m_Clip.y && m_Clip.width == o.m_Clip.width &&
               m_Clip.height == o.m_Clip.height && m_ClipEnabled == o.m_ClipEnabled && m_Blending == o.m_Blending &&
               m_Masked == o.m_Masked && m_Gradient == o.m_Gradient && m_Color.m_R == o.m_Color.m_R && m_Color.m_G == o.m_Color.m_G &&
               m_Color.m_B == o.m_Color.m_B && m_Color.m_A == o.m_Color.m_A &&
               m_TranslationX == o.m_TranslationX;
    }
};

TEST(Widget, AClipOutsideTheCurrentClipDrawsNothingAndLeavesEveryStackAsFound)
{
    struct Case {
        const char* m_Name;
        float m_ClipX;
        bool m_Draws;
    };
    // The current clip is (0, 0)-(100, 100); the widget is moved by 7 in all.
    const Case cases[] = {{"outside", 300.0f, false}, {"overlapping", 30.0f, true}};
    for (const Case& c : cases) {
        WidgetFixture fixture;
        SpriteGraphics& g = fixture.m_Sprites;
        // Taken before the test pushes anything; the second snapshot below is taken with one extra
        // level on each stack.
        const WidgetStackTops base = WidgetStackTops::Of(g);
        g.PushClip();
        g.SetClip({0, 0, 100, 100});
        g.PushAppearance();
        g.SetBlending(68);
        g.PushGradient();
        g.Push();
        g.Translate(2, 0, 0);
        g.PushColor();
        g.SetColor(Color(10, 20, 30, 255));
        const WidgetStackTops before = WidgetStackTops::Of(g);

        auto widget = std::make_shared<Widget>();
        widget->SetBox(0, 0, 100, 100, false);
        widget->SetTranslation(5, 0);
        // At x 300 the moved clip spans 307 to 347, beyond the current clip's edge at 100, so
        // nothing is drawn. At x 30 it spans 37 to 77 and meets the rectangle, which lies at 7 to
        // 57.
        widget->AppendChild(MakeNamedNode("_clip", c.m_ClipX, 0, 40, 40));
        widget->AppendChild(MakeMaskSprite(Symbol("_mask")));
        widget->AppendChild(std::make_shared<Gradient>());
        widget->AppendChild(MakeOpaqueRect());
        widget->OnDraw(g);

        EXPECT_EQ(!qf::sprite_test::PendingVertices(g).empty(), c.m_Draws) << c.m_Name;
        EXPECT_TRUE(WidgetStackTops::Of(g) == before) << c.m_Name;
        // Pops in the reverse order of the pushes above. A level the widget left behind with
        // unchanged values would pass the check against the first state, but these pops would then
        // remove that level instead of the test's own, and the final comparison would differ.
        g.PopColor();
        g.Pop();
        g.PopGradient();
        g.PopAppearance();
        g.PopClip();
        EXPECT_TRUE(WidgetStackTops::Of(g) == base) << c.m_Name;
    }
}

TEST(Widget, TheClipIsTheClipNodesBoxMovedByTheCurrentTranslation)
{
    WidgetFixture fixture;
    auto widget = std::make_shared<Widget>();
    widget->SetTranslation(5, 7);
    widget->AppendChild(MakeNamedNode("_clip", 10, 20, 30, 40));
    // ASSERT leaves the test on false, so the clip is read and EndRender called only after
    // BeginRender has accepted.
    ASSERT_TRUE(widget->BeginRender(fixture.m_Sprites));
    const qf::BaseRectangle<float> clip = fixture.m_Sprites.GetClip().m_Rectangle.GetRectangle();
    // The node's position plus the widget's translation: 10 + 5 = 15 and 20 + 7 = 27. The size
    // stays 30 by 40.
    EXPECT_FLOAT_EQ(clip.x, 15.0f);
    EXPECT_FLOAT_EQ(clip.y, 27.0f);
    EXPECT_FLOAT_EQ(clip.width, 30.0f);
    EXPECT_FLOAT_EQ(clip.height, 40.0f);
    widget->EndRender(fixture.m_Sprites);
    EXPECT_FALSE(fixture.m_Sprites.GetClip().m_Enabled);
}

TEST(Widget, MaskDisabledInsideAMaskedParentDrawsUnmaskedAndTheParentsMaskReturns)
{
    WidgetFixture fixture;
    auto parent = std::make_shared<Widget>();
    parent->AppendChild(MakeMaskSprite(Symbol("_mask")));
    auto entity = std::make_shared<LayoutEntity>(LayoutEntity::EntityGroup);
    entity->SetMaskEnabled(false);
    entity->SetVisible(true);
    auto unmasked = std::make_shared<Widget>(entity);
    auto inside = std::make_shared<WidgetProbe>();
    auto after = std::make_shared<WidgetProbe>();
    unmasked->AppendChild(inside);
    parent->AppendChild(unmasked);
    // Appended after the unmasked widget, so it shows whether the parent's mask is in force again
    // for later siblings.
    parent->AppendChild(after);

    parent->OnDraw(fixture.m_Sprites);
    EXPECT_EQ(inside->m_Masked, std::vector<bool>{false});
    EXPECT_EQ(after->m_Masked, std::vector<bool>{true});
    EXPECT_FALSE(fixture.m_Sprites.IsMaskSet());
}

TEST(Widget, AGradientAppliesToTheSubtreeOnlyAndAHiddenMaskDoesNotMask)
{
    WidgetFixture fixture;
    auto widget = std::make_shared<Widget>();
    auto gradient = std::make_shared<Gradient>();
    gradient->SetBox(0, 0, 10, 10, false);
    std::shared_ptr<Sprite> mask = MakeMaskSprite(Symbol("_mask"));
    // The sprite is still appended under the mask's name; its visibility is what keeps the mask
    // from being applied.
    mask->SetVisible(false);
    auto probe = std::make_shared<WidgetProbe>();
    widget->AppendChild(gradient);
    widget->AppendChild(mask);
    widget->AppendChild(probe);
    widget->OnDraw(fixture.m_Sprites);
    EXPECT_EQ(probe->m_Gradient, std::vector<bool>{true});
    EXPECT_EQ(probe->m_Masked, std::vector<bool>{false});
    EXPECT_FALSE(fixture.m_Sprites.GetGradient().m_Enabled);
}

TEST(Widget, ARenderSuppressedGradientNodeLeavesTheStacksBalanced)
{
    WidgetFixture fixture;
    const WidgetStackTops base = WidgetStackTops::Of(fixture.m_Sprites);
    auto widget = std::make_shared<Widget>();
    auto gradient = std::make_shared<Gradient>();
    // A translation left on the transform stack would show up as 3 in the snapshot's
    // m_TranslationX.
    gradient->SetTranslation(3, 0);
    gradient->SetFlag(Node::FlagRenderSuppressed, true);
    auto probe = std::make_shared<WidgetProbe>();
    widget->AppendChild(gradient);
    widget->AppendChild(probe);
    widget->OnDraw(fixture.m_Sprites);
    EXPECT_EQ(probe->m_Gradient, std::vector<bool>{false});
    EXPECT_TRUE(WidgetStackTops::Of(fixture.m_Sprites) == base);
}

TEST(Widget, TheEventHandlerIsAskedFirst)
{
    struct Case {
        bool m_HandlerAnswer;
        bool m_Consumed;
    };
    // When the handler declines, the widget's own handling runs and does not consume this event
    // either, hence false in the second case.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        Widget widget;
        int asked = 0;
        widget.SetEventHandler([&](const qf::Event&) {
            ++asked;
            return c.m_HandlerAnswer;
        });
        EXPECT_EQ(widget.OnEvent(qf::Event(qf::EventGameFirst)), c.m_Consumed);
        EXPECT_EQ(asked, 1);
    }
}

// Counts the hooks the widget calls.
class HookCountingWidget : public Widget {
public:
    // Replaces the base hook without calling it, so the count is the only effect.
    void OnFinishedTransitionOn() override { ++m_FinishedOn; }
    void OnFinishedTransitionOff() override { ++m_FinishedOff; }
    int m_FinishedOn = 0;
    int m_FinishedOff = 0;
};

TEST(Widget, TransitionsRecordStateAndClipsAndPassToChildWidgets)
{
    enum Start { Fresh, On };
    enum Call { CallOn, CallOff };
    struct Case {
        const char* m_Name;
        Start m_Start;
        Call m_Call;
        const char* m_Clip;
        bool m_Flag; // requestOff for the off transition
        bool m_Immediate;
        int m_State;
        bool m_Visible;
        // Includes the finish caused by the starting transition, so rows that start On begin at 1
        // and a second TransitionOn brings them to 2.
        int m_FinishedOn;
        int m_FinishedOff;
        const char* m_OnClip;
        const char* m_OffClip;
    };
    // A clip is recorded only when the transition is left to play: the immediate rows pass "in" or
    // "out" and expect it not to be stored, and so does switching off a widget that is already
    // off.
    const Case cases[] = {
        {"fresh, on, not immediate: direction only, hidden", Fresh, CallOn, "", false, false, 0, false, 0, 0, "", ""},
        {"fresh, on, immediate", Fresh, CallOn, "in", false, true, 1, true, 1, 0, "", ""},
        {"fresh, on with a clip records it", Fresh, CallOn, "in", false, false, 0, false, 0, 0, "in", ""},
        {"on, on again finishes at once", On, CallOn, "", false, false, 1, true, 2, 0, "", ""},
        {"on, off requested: state 5, no hook", On, CallOff, "out", true, false, 5, true, 1, 0, "", "out"},
        {"on, off not requested records the clip", On, CallOff, "out", false, false, 1, true, 1, 0, "", "out"},
        {"on, off immediate", On, CallOff, "out", true, true, 0, false, 1, 1, "", ""},
        {"fresh, off finishes at once", Fresh, CallOff, "out", false, false, 0, false, 0, 1, "", ""},
    };
    for (const Case& c : cases) {
        auto parent = std::make_shared<HookCountingWidget>();
        auto child = std::make_shared<HookCountingWidget>();
        // Not a widget, so transitions must pass it by; it stays visible even when its parent
        // hides.
        auto plain = std::make_shared<Node>();
        parent->AppendChild(child);
        parent->AppendChild(plain);
        if (c.m_Start == On)
            parent->TransitionOn(Symbol(), true);
        if (c.m_Call == CallOn)
            parent->TransitionOn(Symbol(c.m_Clip), c.m_Immediate);
        else
            parent->TransitionOff(Symbol(c.m_Clip), c.m_Flag, c.m_Immediate);
        // One row describes both widgets, since the parent hands the same call on to its child.
        for (HookCountingWidget* widget : {parent.get(), child.get()}) {
            EXPECT_EQ(widget->GetTransitionState(), c.m_State) << c.m_Name;
            EXPECT_EQ(widget->GetVisible(), c.m_Visible) << c.m_Name;
            // The direction follows the last call even when the state does not: a fresh widget
            // switched on without immediate has direction true and state 0.
            EXPECT_EQ(widget->GetTransitionDirection(), c.m_Call == CallOn) << c.m_Name;
            EXPECT_EQ(widget->m_FinishedOn, c.m_FinishedOn) << c.m_Name;
            EXPECT_EQ(widget->m_FinishedOff, c.m_FinishedOff) << c.m_Name;
            EXPECT_STREQ(widget->GetTransitionOnClip().c_str(), c.m_OnClip) << c.m_Name;
            EXPECT_STREQ(widget->GetTransitionOffClip().c_str(), c.m_OffClip) << c.m_Name;
        }
        EXPECT_TRUE(plain->GetVisible()) << c.m_Name;
    }
}

TEST(Widget, TransitionLockPassesToChildWidgetsOnlyOnChange)
{
    auto parent = std::make_shared<Widget>();
    auto child = std::make_shared<Widget>();
    parent->AppendChild(child);
    parent->SetTransitionLocked(true);
    EXPECT_TRUE(child->IsTransitionLocked());
    // Makes the child differ from its parent, so that a lock passed on again would be noticed.
    child->SetTransitionLocked(false);
    parent->SetTransitionLocked(true); // no change: not passed on
    EXPECT_FALSE(child->IsTransitionLocked());
    parent->SetTransitionLocked(false);
    EXPECT_FALSE(parent->IsTransitionLocked());
}

} // namespace
