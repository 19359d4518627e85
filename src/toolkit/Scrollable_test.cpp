// The scrolling area: its content and arrows, taps against drags, the
// frame's coasting, springing, arrow steps and moves, the scroll bar, the
// arrows' visibility, repacking and binding from a screen.
#include "toolkit/Scrollable.h"

#include "toolkit/GameUIEvents.h"
#include "toolkit/UIButton.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/Group.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "symbols/Tweaks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace qf::app {
namespace {

using scene2d_new::NodePtr;
using scene2d_new::layouts::LayoutEntity;

// Makes a layout node of the given type with a null entity. The identifier is set here, before the
// caller appends the node, because a Scrollable picks out its parts by name as they are added.
template <class T>
std::shared_ptr<T> MakeScrollNode(const char* name)
{
    auto node = std::make_shared<T>(std::shared_ptr<LayoutEntity>());
    node->SetIdentifier(qf::Symbol(name));
    return node;
}

TEST(Scrollable, OptionsDefaultToBothAxes)
{
    // 3 is OptionHorizontal | OptionVertical. 22 is 0x16, that is 0x02 + 0x04 + 0x10, and has to
    // come back unchanged.
    EXPECT_EQ(Scrollable(nullptr).GetOptions(), 3);
    EXPECT_EQ(Scrollable(nullptr, 22).GetOptions(), 22);
}

// The bar stays the last child throughout, so each comparison of the child list checks the
// content's place as well as its presence.
TEST(Scrollable, NewContentTakesTheOldContentsPlaceOrGoesFirst)
{
    auto area = std::make_shared<Scrollable>(nullptr);
    auto bar = MakeScrollNode<scene2d_new::Group>("BAR");
    area->AppendChild(bar);
    auto first = MakeScrollNode<scene2d_new::Group>("FIRST");
    auto second = MakeScrollNode<scene2d_new::Group>("SECOND");

    area->SetScrolledNode(first);
    EXPECT_EQ(area->GetChildren(), (std::vector<NodePtr>{first, bar}));
    // Setting the content that is already in place must neither add it a second time nor move it
    // behind the bar.
    area->SetScrolledNode(first);
    EXPECT_EQ(area->GetChildren(), (std::vector<NodePtr>{first, bar}));
    area->SetScrolledNode(second);
    EXPECT_EQ(area->GetChildren(), (std::vector<NodePtr>{second, bar}));
    EXPECT_EQ(area->GetScrolledNode(), second);
    // Null takes the old content out and puts nothing in its place; the other children stay.
    area->SetScrolledNode(nullptr);
    EXPECT_EQ(area->GetChildren(), (std::vector<NodePtr>{bar}));

    // With no children there is no first child to insert before, so the content has to become the
    // only one. `first` is free for reuse because `second` replaced it above.
    auto empty = std::make_shared<Scrollable>(nullptr);
    empty->SetScrolledNode(first);
    EXPECT_EQ(empty->GetChildren(), (std::vector<NodePtr>{first}));
}

// The setters are called directly here, so neither arrow is a child of the area. The left arrow's
// region sits two levels down, which shows that the search goes deeper than direct children; the
// right arrow has no such node and serves as its own region.
TEST(Scrollable, AnArrowsTouchRegionIsItsTouchRegionNodeOrTheArrow)
{
    auto area = std::make_shared<Scrollable>(nullptr);
    auto left = MakeScrollNode<scene2d_new::Group>("ARROW_LEFT");
    auto inner = MakeScrollNode<scene2d_new::Group>("INNER");
    auto region = MakeScrollNode<scene2d_new::Group>("TOUCHREGION");
    inner->AppendChild(region);
    left->AppendChild(inner);
    auto right = MakeScrollNode<scene2d_new::Group>("ARROW_RIGHT");
    area->SetArrowLeft(left);
    area->SetArrowRight(right);
    EXPECT_EQ(area->GetArrowLeft(), left);
    EXPECT_EQ(area->GetLeadingTouchRegion(), region);
    EXPECT_EQ(area->GetArrowRight(), right);
    EXPECT_EQ(area->GetTrailingTouchRegion(), right);
}

// The screen looks up the area and the arrows by the names it is given, the right arrow's name
// before the left one's. The content is called LIST and the arrow is the area's sibling, so
// neither could have been adopted through the area's own child names.
TEST(Scrollable, AScreenBindsContentAndArrowsByName)
{
    auto screen = std::make_shared<LayoutWidget>();
    auto area = MakeScrollNode<Scrollable>("ITEMS");
    auto right = MakeScrollNode<scene2d_new::Group>("ARROW_ITEMS_RIGHT");
    screen->AppendChild(area);
    screen->AppendChild(right);
    auto content = MakeScrollNode<LayoutWidget>("LIST");
    // No area of that name: nothing happens.
    screen->AssignWidgetToScroller("OTHER", content, "ARROW_ITEMS_RIGHT", "ARROW_ITEMS_LEFT");
    EXPECT_EQ(area->GetScrolledNode(), nullptr);
    screen->AssignWidgetToScroller("ITEMS", content, "ARROW_ITEMS_RIGHT", "ARROW_ITEMS_LEFT");
    EXPECT_EQ(area->GetScrolledNode(), content);
    EXPECT_EQ(area->GetArrowRight(), right);
    // An arrow that is not found is not set.
    EXPECT_EQ(area->GetArrowLeft(), nullptr);
}

} // namespace
} // namespace qf::app

namespace qf::app {
namespace {

using scene2d_new::layouts::LayoutEntity;

// Content that packs itself to a fixed size, as a list does.
class ScrollTestContent : public LayoutWidget {
public:
    // The name SCROLL_CHILD makes the area adopt this node as its content when it is appended. The
    // box is set at once, so the node has its size even before the first repack.
    ScrollTestContent(float width, float height) : m_Width(width), m_Height(height)
    {
        SetIdentifier(qf::Symbol("SCROLL_CHILD"));
        SetBox(0.0f, 0.0f, width, height, false);
    }
    // Takes the size from the fields each time, so a test can change m_Width and see the new size
    // only once the area repacks its content.
    void Repack() override
    {
        ++m_Repacks;
        SetBoxSize(m_Width, m_Height, true);
    }

    float m_Width;
    float m_Height;
    // Counts calls, not layout passes: each draw that repacks the area raises it by two in these
    // tests.
    int m_Repacks = 0;
};

// A node that records whether a rectangle lies wholly outside the clip in
// force when it is drawn.
class ScrollClipProbe : public scene2d_new::Node {
public:
    // The question has to be asked during the draw, while the parent's clip is still pushed; a
    // result of 0 is taken as wholly outside.
    void OnDraw(SpriteGraphics& graphics) override
    {
        m_Outside = graphics.CheckBoundsClipped(m_Rectangle) == 0;
    }
    BaseRectangle<float> m_Rectangle;
    bool m_Outside = false;
};

// A screen holding a 100 x 50 area at the origin whose content (300 x 50
// unless told) holds a button at (10, 10)-(50, 40) in content space.
struct ScrollRig {
    // Order matters here. The button goes into the content before the content joins the area, and
    // the closing Draw() carries out the repack which adopting the content left pending. With the
    // default sizes the horizontal range is then 300 - 100 = 200.
    explicit ScrollRig(uint8_t options, float contentWidth = 300.0f, float contentHeight = 50.0f)
    {
        m_Screen = std::make_shared<LayoutWidget>();
        m_Screen->SetBox(0.0f, 0.0f, 400.0f, 400.0f, false);
        m_Area = std::make_shared<Scrollable>(nullptr, options);
        m_Area->SetBox(0.0f, 0.0f, 100.0f, 50.0f, false);
        m_Screen->AppendChild(m_Area);
        m_Content = std::make_shared<ScrollTestContent>(contentWidth, contentHeight);
        m_Button = std::make_shared<UIButton>(std::shared_ptr<LayoutEntity>());
        m_Button->SetBox(10.0f, 10.0f, 40.0f, 30.0f, false);
        // The handler captures the rig's address, so a rig must stay where it was built for as
        // long as its button can still fire.
        m_Button->AddHandler(this, [this](const UIButton*, uint32_t) { ++m_Clicks; }, UIButton::ButtonEventClick);
        m_Content->AppendChild(m_Button);
        m_Area->AppendChild(m_Content);
        Draw();
    }

    // Events go straight to the area and bypass the screen's own dispatch. Positions are relative
    // to the area's corner, which matters in the test that moves the area to x 20.
    void Press(float x, float y, int pointer = 0) { m_Area->SendEvent(PointerPressEvent(x, y, pointer)); }
    void Move(float x, float y, int pointer = 0) { m_Area->SendEvent(PointerMoveEvent(x, y, pointer)); }
    void Release(float x, float y, int pointer = 0) { m_Area->SendEvent(PointerReleaseEvent(x, y, pointer)); }
    void Draw() { m_Area->OnDraw(m_Graphics); }
    // Runs the time-dependent part alone. Tests use it where a pointer move has to be turned into
    // a velocity without drawing.
    void Update(int milliseconds) { m_Area->OnUpdate(Timestep(milliseconds)); }
    // A frame as the layer runs it: update, then draw.
    void Frame(int milliseconds)
    {
        Update(milliseconds);
        Draw();
    }
    // Drags from (50, 25) by (dx, dy) in one move and keeps holding.
    void Drag(float dx, float dy)
    {
        // The whole distance counts, including the units needed to reach the threshold: a dx of
        // -10 leaves the offset at 10, not at 5.
        Press(50.0f, 25.0f);
        Move(50.0f + dx, 25.0f + dy);
    }
    // The same along x, and lets go without a frame between: no velocity.
    void DragAndLetGo(float dx)
    {
        Drag(dx, 0.0f);
        Release(50.0f + dx, 25.0f);
    }
    // The content moves against the offset, so an offset of 10 shows up here as -10.
    float TranslationX() const
    {
        float x = 0.0f;
        float y = 0.0f;
        m_Content->GetTranslation(x, y);
        return x;
    }
    float TranslationY() const
    {
        float x = 0.0f;
        float y = 0.0f;
        m_Content->GetTranslation(x, y);
        return y;
    }

    std::shared_ptr<LayoutWidget> m_Screen;
    std::shared_ptr<Scrollable> m_Area;
    std::shared_ptr<ScrollTestContent> m_Content;
    std::shared_ptr<UIButton> m_Button;
    // Kept for the life of the rig, so that a test can still ask about the clip after a draw has
    // finished.
    SpriteGraphics m_Graphics;
    int m_Clicks = 0;
};

// Covers adoption by name through AppendChild alone; the area is not drawn, so everything checked
// here happens when the child is added.
TEST(Scrollable, NamedChildrenAreAdoptedWhenAdded)
{
    auto area = std::make_shared<Scrollable>(nullptr, Scrollable::OptionHorizontal);
    auto bar = MakeScrollNode<scene2d_new::Group>("SCROLL_BAR");
    area->AppendChild(bar);
    EXPECT_EQ(area->GetScrollBar(), bar);
    // Until a SCROLL_BAR_BOUNDS node arrives, the bar doubles as the track it runs in.
    EXPECT_EQ(area->GetScrollBarBounds(), bar);
    auto bounds = MakeScrollNode<scene2d_new::Group>("SCROLL_BAR_BOUNDS");
    area->AppendChild(bounds);
    EXPECT_EQ(area->GetScrollBarBounds(), bounds);

    // A CONTENT node that is not a widget is not the viewport; a widget is.
    area->AppendChild(MakeScrollNode<scene2d_new::Group>("CONTENT"));
    EXPECT_EQ(area->GetViewport(), area.get());
    auto viewport = MakeScrollNode<LayoutWidget>("CONTENT");
    area->AppendChild(viewport);
    EXPECT_EQ(area->GetViewport(), viewport.get());

    // The top and bottom names fill the same two slots as left and right, and do so even though
    // this area is horizontal.
    auto top = MakeScrollNode<scene2d_new::Group>("ARROW_TOP");
    auto bottom = MakeScrollNode<scene2d_new::Group>("ARROW_BOTTOM");
    area->AppendChild(top);
    area->AppendChild(bottom);
    EXPECT_EQ(area->GetArrowLeft(), top);
    EXPECT_EQ(area->GetArrowRight(), bottom);

    auto child = MakeScrollNode<LayoutWidget>("SCROLL_CHILD");
    area->AppendChild(child);
    EXPECT_EQ(area->GetScrolledNode(), child);
    // Adopting content only marks the repack as due. No draw has run in this test, so the flag is
    // still set.
    EXPECT_NE(area->GetFlags() & Scrollable::FlagRepackPending, 0);
    // Only direct children count.
    child->AppendChild(MakeScrollNode<scene2d_new::Group>("SCROLL_BAR"));
    EXPECT_EQ(area->GetScrollBar(), bar);
}

// Each row presses the button at (20, 20), moves once and lets go. The move decides whether the
// button gets its click or the area takes the gesture over.
TEST(Scrollable, AMoveOfFiveUnitsTurnsATapIntoADrag)
{
    struct Case {
        const char* m_Name;
        uint8_t m_Options;
        float m_Dx;
        float m_Dy;
        int m_Clicks;
        float m_Offset;
        float m_TranslationX;
        float m_TranslationY;
    };
    // The two rows of 4.5 units differ because positions are rounded to whole units, halves
    // upwards. 20 - 4.5 = 15.5 becomes 16, a move of 4 and still a tap; 20 + 4.5 = 24.5 becomes
    // 25, a move of 5 and a drag. That drag also shows that a held finger may pull the offset
    // below 0.
    const Case cases[] = {
        {"horizontal, 4 units: a tap", Scrollable::OptionHorizontal, -4.0f, 0.0f, 1, 0.0f, 0.0f, 0.0f},
        {"horizontal, 5 units: a drag", Scrollable::OptionHorizontal, -5.0f, 0.0f, 0, 5.0f, -5.0f, 0.0f},
        {"horizontal, 4.5 units back: 4", Scrollable::OptionHorizontal, -4.5f, 0.0f, 1, 0.0f, 0.0f, 0.0f},
        {"horizontal, 4.5 units on: 5", Scrollable::OptionHorizontal, 4.5f, 0.0f, 0, -5.0f, 5.0f, 0.0f},
        {"horizontal area, vertical move", Scrollable::OptionHorizontal, 0.0f, 9.0f, 1, 0.0f, 0.0f, 0.0f},
        {"vertical, 4 units: a tap", Scrollable::OptionVertical, 0.0f, -4.0f, 1, 0.0f, 0.0f, 0.0f},
        {"vertical, 5 units: a drag", Scrollable::OptionVertical, 0.0f, -5.0f, 0, 5.0f, 0.0f, -5.0f},
        // Both bits: the horizontal axis only, for the test and the move.
        {"both axes, vertical move", 3, 0.0f, -9.0f, 1, 0.0f, 0.0f, 0.0f},
        {"both axes, horizontal move", 3, -6.0f, -9.0f, 0, 6.0f, -6.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Content of 300 x 300 leaves room to move on both axes (200 across, 250 down), so a row
        // that doesn't drag is decided by the distance and the option bits, not by content that
        // fits.
        ScrollRig rig(c.m_Options, 300.0f, 300.0f);
        rig.Press(20.0f, 20.0f);
        EXPECT_EQ(rig.m_Button->GetState(), UIButton::ButtonStatePressing);
        rig.Move(20.0f + c.m_Dx, 20.0f + c.m_Dy);
        const bool dragging = rig.m_Area->GetGestureState() == Scrollable::GestureDragging;
        // An expected click count of 0 doubles as the expectation that the move became a drag.
        EXPECT_EQ(dragging, c.m_Clicks == 0);
        // A drag withdraws the button's press with a cancel.
        EXPECT_EQ(rig.m_Button->GetState(),
                  dragging ? UIButton::ButtonStateIdle : UIButton::ButtonStatePressing);
        EXPECT_FLOAT_EQ(rig.m_Area->GetScrollOffset(), c.m_Offset);
        EXPECT_FLOAT_EQ(rig.TranslationX(), c.m_TranslationX);
        EXPECT_FLOAT_EQ(rig.TranslationY(), c.m_TranslationY);
        rig.Draw();
        rig.Release(20.0f + c.m_Dx, 20.0f + c.m_Dy);
        rig.Update(16);
        EXPECT_EQ(rig.m_Clicks, c.m_Clicks);
        EXPECT_EQ(rig.m_Area->GetGestureState(), Scrollable::GestureIdle);
    }
}

TEST(Scrollable, ATransparentAreaStillTakesPressesAndDrags)
{
    // Only the area's own alpha is 0. A press must still reach the gesture code, and 10 units are
    // past the threshold of 5.
    ScrollRig rig(Scrollable::OptionHorizontal);
    rig.m_Area->SetColor(Color(255, 255, 255, 0));
    rig.Drag(-10.0f, 0.0f);
    EXPECT_EQ(rig.m_Area->GetGestureState(), Scrollable::GestureDragging);
    EXPECT_FLOAT_EQ(rig.m_Area->GetScrollOffset(), 10.0f);
}

// The screen is the area's parent and the content its child, so the two counters watch the two
// directions. Both handlers return false, which leaves the event unhandled and lets it go on.
TEST(Scrollable, DraggingPostsTheEventUpAndSendsItDown)
{
    ScrollRig rig(Scrollable::OptionHorizontal);
    int above = 0;
    int below = 0;
    rig.m_Screen->SetEventHandler([&above](const Event& event) {
        above += event.m_Type == EventScrollDragging ? 1 : 0;
        return false;
    });
    rig.m_Content->SetEventHandler([&below](const Event& event) {
        below += event.m_Type == EventScrollDragging ? 1 : 0;
        return false;
    });
    // 4 units are below the threshold, so neither side may hear of a drag yet.
    rig.Drag(-4.0f, 0.0f);
    EXPECT_EQ(above + below, 0);
    // This move is 20 units from the press and starts the drag. The next one continues it and must
    // not announce it again, hence counts of 1 and not 2.
    rig.Move(30.0f, 25.0f);
    rig.Move(20.0f, 25.0f);
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 1);
    EXPECT_EQ(ScrollDraggingEvent().ToCString(), CString("ScrollDraggingEvent"));
}

TEST(Scrollable, APressOnCoastingContentCatchesItWithoutPressingTheButton)
{
    ScrollRig rig(Scrollable::OptionHorizontal);
    rig.Drag(-20.0f, 0.0f);
    rig.Update(16);
    rig.Release(30.0f, 25.0f);
    rig.Frame(16);
    // The drag covered 20 units in 16 ms, which is 1250 units per second, and the first coasting
    // frame takes 8 off, leaving 1242. The steps below only mean something while the content
    // coasts, so the test stops here if it does not.
    ASSERT_GT(rig.m_Area->GetVelocity(), 0.0f);
    const float offset = rig.m_Area->GetScrollOffset();

    // The button lies under the finger now, at content x 40.
    rig.Press(20.0f, 20.0f);
    EXPECT_EQ(rig.m_Area->GetGestureState(), Scrollable::GesturePressed);
    EXPECT_EQ(rig.m_Area->GetVelocity(), 0.0f);
    EXPECT_EQ(rig.m_Button->GetState(), UIButton::ButtonStateIdle);
    // The catching press set the velocity to 0, so a frame that passes while the finger rests must
    // leave the content where it was caught.
    rig.Frame(16);
    EXPECT_FLOAT_EQ(rig.m_Area->GetScrollOffset(), offset);
    // A later move of 5 units still starts a drag.
    rig.Move(15.0f, 20.0f);
    EXPECT_EQ(rig.m_Area->GetGestureState(), Scrollable::GestureDragging);
    // The drag carries on from the offset at which the content was caught: the finger went from 20
    // to 15, which adds 5.
    EXPECT_FLOAT_EQ(rig.m_Area->GetScrollOffset(), offset + 5.0f);
    rig.Release(15.0f, 20.0f);
    rig.Frame(16);
    EXPECT_EQ(rig.m_Clicks, 0);
}

// The slack is 100 - 60 = 40, so centring shifts the content by 20. The content is also shorter
// than the viewport, but OptionCentreWhenFits acts on the scrolling axis only, and y stays at 0.
TEST(Scrollable, ContentThatFitsNeverDragsAndIsCentredWithOption4)
{
    ScrollRig rig(Scrollable::OptionHorizontal | Scrollable::OptionCentreWhenFits, 60.0f, 20.0f);
    EXPECT_FALSE(rig.m_Area->CanScrollX());
    EXPECT_FLOAT_EQ(rig.TranslationX(), 20.0f);
    EXPECT_FLOAT_EQ(rig.TranslationY(), 0.0f);
    rig.Press(20.0f, 20.0f);
    // 40 units is far past the threshold, yet the gesture stays a press because there is no range
    // to move through.
    rig.Move(-20.0f, 20.0f);
    EXPECT_EQ(rig.m_Area->GetGestureState(), Scrollable::GesturePressed);
    EXPECT_EQ(rig.m_Area->GetScrollOffset(), 0.0f);

    // OptionAlwaysCentreVertically works on the axis the area does not scroll: (50 - 20) / 2 = 15,
    // although the content is too wide to fit.
    ScrollRig across(Scrollable::OptionHorizontal | Scrollable::OptionAlwaysCentreVertically, 300.0f, 20.0f);
    EXPECT_FLOAT_EQ(across.TranslationY(), 15.0f);
}

TEST(Scrollable, AFlickCoastsToRestUnderFriction)
{
    // A 10-unit move in a 16 ms frame: 625 units per second; friction 500
    // takes 8 per 16 ms frame, so the 79th frame stops it.
    ScrollRig rig(Scrollable::OptionHorizontal, 1000.0f);
    rig.Drag(-10.0f, 0.0f);
    // The finger is still down during this frame. It measures the velocity but adds no motion, so
    // coasting starts from an offset of 10.
    rig.Frame(16);
    EXPECT_FLOAT_EQ(rig.m_Area->GetVelocity(), 625.0f);
    rig.Release(40.0f, 25.0f);
    int frames = 0;
    // The cap on frames ends the loop with a failed count instead of a hang if the velocity should
    // miss 0.
    while (rig.m_Area->GetVelocity() != 0.0f && frames < 1000) {
        rig.Frame(16);
        ++frames;
    }
    // After 78 frames 625 - 78 × 8 = 1 is left. The 79th frame would take 8, so braking has to
    // stop at 0 and not turn the motion round.
    EXPECT_EQ(frames, 79);
    // 10 + 0.016 × (625 + 617 + ... + 1).
    EXPECT_NEAR(rig.m_Area->GetScrollOffset(), 405.632f, 0.05f);
    // The translation is rounded to whole units while the offset keeps its fraction: for 405.632
    // the floor of -405.132 is -406.
    EXPECT_FLOAT_EQ(rig.TranslationX(), std::floor(0.5f - rig.m_Area->GetScrollOffset()));
    const float rest = rig.m_Area->GetScrollOffset();
    rig.Frame(16);
    EXPECT_EQ(rig.m_Area->GetScrollOffset(), rest);
}

TEST(Scrollable, AnOvershootIsPulledBackWithExtraBraking)
{
    struct Case {
        const char* m_Name;
        float m_Drag;   // the finger's move, which sets the start offset
        float m_Expect; // after 10 frames of 16 ms: the end + overshoot × 0.872^10
    };
    // The spring rate of 8 per second takes 0.128 of the overshoot in a 16 ms frame and leaves
    // 0.872. Ten frames leave about 0.254 of it, so the rows end near -12.7 and 712.7.
    const float share = std::pow(1.0f - 8.0f * 0.016f, 10.0f);
    const Case cases[] = {
        {"before the start", 50.0f, -50.0f * share},
        {"after the end", -750.0f, 700.0f + 50.0f * share},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        ScrollRig rig(Scrollable::OptionHorizontal, 800.0f);
        // Letting go without a velocity isolates the spring; otherwise coasting and braking would
        // change the figures. The range is 800 - 100 = 700, so a drag of -750 ends 50 past it.
        rig.DragAndLetGo(c.m_Drag);
        for (int i = 0; i < 10; ++i)
            rig.Frame(16);
        EXPECT_NEAR(rig.m_Area->GetScrollOffset(), c.m_Expect, 0.01f);
    }

    // A flick across the end: 8 for friction plus 120 for the overshoot.
    ScrollRig rig(Scrollable::OptionHorizontal, 800.0f);
    rig.Drag(-10.0f, 0.0f);
    rig.Frame(16);
    // The finger goes on from 40: 680 units here bring the offset from 10 to 690, and the next 10
    // bring it to 700, exactly the end. Only the last move counts for the velocity, which is why
    // it is 625 again after a frame that saw 690 units.
    rig.Move(-640.0f, 25.0f);
    rig.Move(-650.0f, 25.0f);
    rig.Frame(16);
    rig.Release(-650.0f, 25.0f);
    ASSERT_FLOAT_EQ(rig.m_Area->GetScrollOffset(), 700.0f);
    ASSERT_FLOAT_EQ(rig.m_Area->GetVelocity(), 625.0f);
    // The content moves first, by 625 × 0.016 = 10, and only then is found past the end. So the
    // extra braking of 7500 × 0.016 = 120 and the pull back both apply in this same frame.
    rig.Frame(16);
    EXPECT_FLOAT_EQ(rig.m_Area->GetVelocity(), 625.0f - 128.0f);
    // 10 units past the end, and 0.128 of that pulled back.
    EXPECT_NEAR(rig.m_Area->GetScrollOffset(), 710.0f - 10.0f * 0.128f, 0.001f);
}

// At 1000 ms a frame the spring's share is 8 × 1, eight times the overshoot. Without a limit an
// overshoot of -50 would be thrown to 350; it has to stop at the end it is returning to, and the
// comparison is exact.
TEST(Scrollable, ALongFrameSpringsBackNoFurtherThanTheEnd)
{
    struct Case {
        float m_Drag;
        float m_Expect;
    };
    for (const Case& c : {Case{50.0f, 0.0f}, Case{-750.0f, 700.0f}}) {
        SCOPED_TRACE(c.m_Drag);
        ScrollRig rig(Scrollable::OptionHorizontal, 800.0f);
        rig.DragAndLetGo(c.m_Drag);
        for (int i = 0; i < 50; ++i)
            rig.Frame(1000);
        EXPECT_EQ(rig.m_Area->GetScrollOffset(), c.m_Expect);
    }
}

// A move of zero length still has to finish. If it stayed under way it would compete with the
// arrow for the offset, and the ten steps of 100 × 0.2 = 20 units would not add up to 200.
TEST(Scrollable, AMoveToWhereTheContentIsLetsAHeldArrowMoveIt)
{
    ScrollRig rig(Scrollable::OptionHorizontal, 800.0f);
    auto arrow = MakeScrollNode<scene2d_new::Group>("ARROW_RIGHT");
    arrow->SetBox(90.0f, 0.0f, 10.0f, 50.0f, false);
    rig.m_Area->AppendChild(arrow);
    // The arrow was appended after the rig's first draw, so the area is drawn again before the
    // press relies on it.
    rig.Draw();
    // The viewport's centre is at 50 at offset 0: the move has nowhere to go.
    rig.m_Area->MoveCenterToX(50.0f);
    rig.Frame(16);
    rig.Press(95.0f, 25.0f);
    ASSERT_EQ(rig.m_Area->GetGestureState(), Scrollable::GestureTrailingArrow);
    for (int i = 0; i < 10; ++i)
        rig.Frame(100);
    EXPECT_FLOAT_EQ(rig.m_Area->GetScrollOffset(), 200.0f);
}

TEST(Scrollable, LowFrictionScalesTheBraking)
{
    // The multiplier is global and shared with other tests, so it is put back at the end. The
    // check in the loop is an EXPECT, which lets a failing run still reach the restoring line.
    const float saved = Tweaks::UI_SCROLL_FAST_FRICTION_MULTIPLIER;
    Tweaks::UI_SCROLL_FAST_FRICTION_MULTIPLIER = 0.25f;
    struct Case {
        bool m_LowFriction;
        float m_Velocity;
    };
    // Braking for one frame is 500 × 0.016 = 8, giving 625 - 8 = 617. Scaled by 0.25 it is 2,
    // giving 623.
    for (const Case& c : {Case{false, 617.0f}, Case{true, 623.0f}}) {
        SCOPED_TRACE(c.m_LowFriction);
        ScrollRig rig(Scrollable::OptionHorizontal, 1000.0f);
        rig.m_Area->EnableLowFriction(c.m_LowFriction);
        rig.Drag(-10.0f, 0.0f);
        rig.Frame(16);
        rig.Release(40.0f, 25.0f);
        rig.Frame(16);
        EXPECT_FLOAT_EQ(rig.m_Area->GetVelocity(), c.m_Velocity);
    }
    Tweaks::UI_SCROLL_FAST_FRICTION_MULTIPLIER = saved;
}

// A held drag gets its velocity by dividing distance by time. A frame of 0 ms would mean dividing
// by zero, so the velocity measured in the frame before has to be kept.
TEST(Scrollable, AFrameOfNoTimeKeepsTheDragsVelocity)
{
    ScrollRig rig(Scrollable::OptionHorizontal, 1000.0f);
    rig.Drag(-10.0f, 0.0f);
    rig.Frame(16);
    rig.Frame(0);
    EXPECT_FLOAT_EQ(rig.m_Area->GetVelocity(), 625.0f);
    rig.Release(40.0f, 25.0f);
    // After the release the coasting code sees 0 ms too: no distance, no braking, and an offset
    // that is still a finite number.
    rig.Frame(0);
    EXPECT_TRUE(std::isfinite(rig.m_Area->GetScrollOffset()));
    EXPECT_FLOAT_EQ(rig.m_Area->GetVelocity(), 625.0f);
}

TEST(Scrollable, AHeldArrowMovesTwoHundredUnitsASecondAndStopsAtTheEnds)
{
    struct Case {
        const char* m_Name;
        bool m_Trailing;
        bool m_WithTouchRegion;
        float m_Start;
        int m_Frames; // of 100 ms
        float m_Expect;
    };
    // A frame of 100 ms moves 100 × 0.2 = 20 units. Ten frames give 200; forty would give 800,
    // more than the range of 700 or the 500 left to the start, so those rows end on the limit.
    const Case cases[] = {
        {"trailing, one second", true, true, 0.0f, 10, 200.0f},
        {"trailing, stops at the range", true, false, 0.0f, 40, 700.0f},
        {"leading, one second", false, true, 500.0f, 10, 300.0f},
        {"leading, stops at 0", false, false, 500.0f, 40, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        ScrollRig rig(Scrollable::OptionHorizontal, 800.0f);
        // Arrows at the area's ends, 10 units wide; the area sits at x 20.
        rig.m_Area->SetBox(20.0f, 0.0f, 100.0f, 50.0f, false);
        for (bool trailing : {false, true}) {
            auto arrow = MakeScrollNode<scene2d_new::Group>(trailing ? "ARROW_RIGHT" : "ARROW_LEFT");
            // The boxes are given in the same space as the area's own box. With the area at x 20,
            // the trailing arrow at 110 covers 90 to 100 in the area's coordinates, and the
            // leading one covers 0 to 10.
            arrow->SetBox(trailing ? 110.0f : 20.0f, 0.0f, 10.0f, 50.0f, false);
            if (c.m_WithTouchRegion) {
                auto region = MakeScrollNode<scene2d_new::Group>("TOUCHREGION");
                // The region has the same box as its arrow, so rows with and without one can share
                // the press positions.
                region->SetBox(trailing ? 110.0f : 20.0f, 0.0f, 10.0f, 50.0f, false);
                arrow->AppendChild(region);
            }
            rig.m_Area->AppendChild(arrow);
        }
        rig.Draw();
        // This also settles which arrows are visible, and a hidden arrow takes no press: offset 0
        // shows the trailing arrow, offset 500 the leading one.
        rig.m_Area->SnapToOffset(c.m_Start);
        // Local press positions: the trailing arrow at 95, the leading at 5.
        rig.Press(c.m_Trailing ? 95.0f : 5.0f, 25.0f);
        EXPECT_EQ(rig.m_Area->GetGestureState(),
                  c.m_Trailing ? Scrollable::GestureTrailingArrow : Scrollable::GestureLeadingArrow);
        EXPECT_EQ(rig.m_Button->GetState(), UIButton::ButtonStateIdle);
        for (int i = 0; i < c.m_Frames; ++i)
            rig.Frame(100);
        EXPECT_FLOAT_EQ(rig.m_Area->GetScrollOffset(), c.m_Expect);
        // Moves of the finger do nothing while an arrow is held.
        rig.Move(50.0f, 25.0f);
        EXPECT_FLOAT_EQ(rig.m_Area->GetScrollOffset(), c.m_Expect);
        // The finger has left the arrow by now. The release has to end the gesture by its pointer,
        // wherever it happens.
        rig.Release(50.0f, 25.0f);
        EXPECT_EQ(rig.m_Area->GetGestureState(), Scrollable::GestureIdle);
    }
}

// The region itself is not hidden, only the arrow that holds it. The hit test therefore has to
// look at the arrow's visibility as well as at the region's box.
TEST(Scrollable, AHiddenArrowLeavesThePressToTheContent)
{
    ScrollRig rig(Scrollable::OptionHorizontal, 800.0f);
    auto arrow = MakeScrollNode<scene2d_new::Group>("ARROW_LEFT");
    arrow->SetBox(0.0f, 0.0f, 30.0f, 50.0f, false);
    auto region = MakeScrollNode<scene2d_new::Group>("TOUCHREGION");
    region->SetBox(0.0f, 0.0f, 30.0f, 50.0f, false);
    arrow->AppendChild(region);
    rig.m_Area->AppendChild(arrow);
    // At offset 0 the leading arrow is hidden; its region lies over the button.
    rig.m_Area->SnapToOffset(0.0f);
    ASSERT_FALSE(arrow->GetVisible());
    rig.Press(20.0f, 20.0f);
    EXPECT_EQ(rig.m_Area->GetGestureState(), Scrollable::GesturePressed);
    EXPECT_EQ(rig.m_Button->GetState(), UIButton::ButtonStatePressing);
    rig.Release(20.0f, 20.0f);
    // Shown again, it takes the press.
    rig.m_Area->SnapToOffset(100.0f);
    rig.Press(20.0f, 20.0f);
    EXPECT_EQ(rig.m_Area->GetGestureState(), Scrollable::GestureLeadingArrow);
}

// The range is 700. The rows at 0.001 and 699.99 pin down that the ends are compared without a
// tolerance: the smallest distance left to move keeps the arrow visible.
TEST(Scrollable, ArrowsShowOnlyWhereTheContentCanMove)
{
    ScrollRig rig(Scrollable::OptionHorizontal, 800.0f);
    auto left = MakeScrollNode<scene2d_new::Group>("ARROW_LEFT");
    auto right = MakeScrollNode<scene2d_new::Group>("ARROW_RIGHT");
    rig.m_Area->AppendChild(left);
    rig.m_Area->AppendChild(right);
    struct Case {
        float m_Offset;
        bool m_Left;
        bool m_Right;
    };
    for (const Case& c : {Case{0.0f, false, true}, Case{0.001f, true, true}, Case{350.0f, true, true},
                          Case{700.0f, true, false}, Case{699.99f, true, true}}) {
        SCOPED_TRACE(c.m_Offset);
        rig.m_Area->SnapToOffset(c.m_Offset);
        EXPECT_EQ(left->GetVisible(), c.m_Left);
        EXPECT_EQ(right->GetVisible(), c.m_Right);
    }
}

TEST(Scrollable, TheScrollBarIsAThumbOrAStubOrHidden)
{
    struct Case {
        const char* m_Name;
        float m_ViewportWidth;
        float m_ContentWidth;
        float m_Drag; // the finger's move from the start
        bool m_Visible;
        BaseRectangle<int> m_Bounds;
    };
    // The thumb's length is the viewport's share of the content on a track of 100: 100 × 100 / 400
    // = 25. At offset 150 of 300 it has moved half of the remaining 75, and 37.5 is cut to 37. Far
    // past either end it shrinks to a stub of 4 held against that end, so at the far end it starts
    // at 100 - 4 = 96.
    const Case cases[] = {
        {"at the start", 100.0f, 400.0f, 0.0f, true, {0, 45, 25, 5}},
        {"in the middle", 100.0f, 400.0f, -150.0f, true, {37, 45, 25, 5}},
        {"far before the start", 100.0f, 400.0f, 1000.0f, true, {0, 45, 4, 5}},
        {"far after the end", 100.0f, 400.0f, -5000.0f, true, {96, 45, 4, 5}},
        {"content that fits", 100.0f, 100.0f, 0.0f, false, {}},
        {"a viewport of 4 units", 4.0f, 400.0f, 0.0f, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        ScrollRig rig(Scrollable::OptionHorizontal, c.m_ContentWidth);
        auto bar = MakeScrollNode<scene2d_new::Group>("SCROLL_BAR");
        auto bounds = MakeScrollNode<scene2d_new::Group>("SCROLL_BAR_BOUNDS");
        bounds->SetBox(0.0f, 45.0f, 100.0f, 5.0f, false);
        rig.m_Area->AppendChild(bar);
        rig.m_Area->AppendChild(bounds);
        // The rig was built 100 wide. The new width has to be followed by a draw, which measures
        // the viewport again before the drag.
        rig.m_Area->SetBox(0.0f, 0.0f, c.m_ViewportWidth, 50.0f, false);
        rig.Draw();
        // x 2 lies inside even the viewport of 4 units, so one press position does for each row.
        rig.Press(2.0f, 25.0f);
        rig.Move(2.0f + c.m_Drag, 25.0f);
        // Applies the dragged offset to the bar directly. No update runs in between, so the spring
        // cannot pull an overshoot back before the bar is checked.
        rig.m_Area->SetScrollPosition();
        EXPECT_EQ(bar->GetVisible(), c.m_Visible);
        if (c.m_Visible) {
            EXPECT_EQ(bar->GetBounds(), c.m_Bounds);
        }
    }
}

TEST(Scrollable, MovesAndSnapsCentreAndClampTheOffset)
{
    struct Case {
        float m_Coordinate;
        float m_Expect;
    };
    // Centring subtracts half the viewport, 50, and clamps to the range of 900: 500 gives 450, 20
    // gives -30 and so 0, 990 gives 940 and so 900.
    for (const Case& c : {Case{500.0f, 450.0f}, Case{20.0f, 0.0f}, Case{990.0f, 900.0f}}) {
        SCOPED_TRACE(c.m_Coordinate);
        ScrollRig snap(Scrollable::OptionHorizontal, 1000.0f);
        snap.m_Area->SnapCenterToX(c.m_Coordinate);
        EXPECT_FLOAT_EQ(snap.m_Area->GetScrollOffset(), c.m_Expect);
        EXPECT_FALSE(snap.m_Area->IsMovingToTarget());

        // The animated move: 14.000001 units a millisecond, landing exactly.
        ScrollRig move(Scrollable::OptionHorizontal, 1000.0f);
        move.m_Area->SnapToOffset(100.0f);
        move.m_Area->MoveCenterToX(c.m_Coordinate);
        // Starting a move only records the target; the offset changes with the next update.
        EXPECT_FLOAT_EQ(move.m_Area->GetScrollOffset(), 100.0f);
        EXPECT_TRUE(move.m_Area->IsMovingToTarget());
        move.Frame(10);
        // One step of 10 ms is about 140 units. From 100 it reaches about 240 on the way up, and
        // on the way down it would reach -40, so it has to stop at the target of 0.
        EXPECT_FLOAT_EQ(move.m_Area->GetScrollOffset(),
                        c.m_Expect > 100.0f ? std::min(240.00002f, c.m_Expect) : std::max(-40.0f, c.m_Expect));
        // Twenty more steps could cover 2800 units, more than the longest way of 800. The offset
        // must then equal the target exactly, with the move marked as finished.
        for (int i = 0; i < 20; ++i)
            move.Frame(10);
        EXPECT_EQ(move.m_Area->GetScrollOffset(), c.m_Expect);
        EXPECT_FALSE(move.m_Area->IsMovingToTarget());
    }

    for (const Case& c : {Case{-5.0f, 0.0f}, Case{2000.0f, 900.0f}, Case{300.0f, 300.0f}}) {
        SCOPED_TRACE(c.m_Coordinate);
        ScrollRig rig(Scrollable::OptionHorizontal, 1000.0f);
        rig.m_Area->SnapToOffset(c.m_Coordinate);
        EXPECT_EQ(rig.m_Area->GetScrollOffset(), c.m_Expect);
        EXPECT_FLOAT_EQ(rig.TranslationX(), -c.m_Expect);
    }

    // The vertical forms need a vertical area; a horizontal one ignores them.
    ScrollRig horizontal(Scrollable::OptionHorizontal, 1000.0f, 1000.0f);
    horizontal.m_Area->SnapCenterToY(500.0f);
    horizontal.m_Area->MoveCenterToY(500.0f);
    EXPECT_EQ(horizontal.m_Area->GetScrollOffset(), 0.0f);
    EXPECT_FALSE(horizontal.m_Area->IsMovingToTarget());
    EXPECT_FALSE(horizontal.m_Area->CanScrollY());
    ScrollRig vertical(Scrollable::OptionVertical, 100.0f, 1000.0f);
    EXPECT_TRUE(vertical.m_Area->CanScrollY());
    EXPECT_FALSE(vertical.m_Area->CanScrollX());
    vertical.m_Area->SnapCenterToY(500.0f);
    // Half of the viewport's height of 50 is taken off: 500 - 25 = 475, well within the range of
    // 950.
    EXPECT_FLOAT_EQ(vertical.m_Area->GetScrollOffset(), 475.0f);
    EXPECT_FLOAT_EQ(vertical.TranslationY(), -475.0f);
}

// Both areas see the press and wait. The first whose own axis collects 5 units claims the pointer,
// and the other has to drop back to idle, or both would scroll with one finger.
TEST(Scrollable, TheFirstOfTwoNestedAreasToDragWins)
{
    struct Case {
        const char* m_Name;
        float m_Dx;
        float m_Dy;
        int m_Outer;
        int m_Inner;
    };
    const Case cases[] = {
        {"across: the inner area drags", -10.0f, 0.0f, Scrollable::GestureIdle, Scrollable::GestureDragging},
        {"along: the outer area drags", 0.0f, -10.0f, Scrollable::GestureDragging, Scrollable::GestureIdle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // A vertical 100 x 100 area whose tall content holds a horizontal
        // 100 x 50 area with wide content.
        auto outer = std::make_shared<Scrollable>(nullptr, Scrollable::OptionVertical);
        outer->SetBox(0.0f, 0.0f, 100.0f, 100.0f, false);
        auto outerContent = std::make_shared<ScrollTestContent>(100.0f, 300.0f);
        outer->AppendChild(outerContent);
        auto inner = std::make_shared<Scrollable>(nullptr, Scrollable::OptionHorizontal);
        inner->SetBox(0.0f, 0.0f, 100.0f, 50.0f, false);
        outerContent->AppendChild(inner);
        inner->AppendChild(std::make_shared<ScrollTestContent>(300.0f, 50.0f));
        SpriteGraphics graphics;
        // Drawing the outer area once before any event plays the part of the rig's closing draw.
        outer->OnDraw(graphics);

        outer->SendEvent(PointerPressEvent(20.0f, 20.0f, 0));
        EXPECT_EQ(outer->GetGestureState(), Scrollable::GesturePressed);
        EXPECT_EQ(inner->GetGestureState(), Scrollable::GesturePressed);
        outer->SendEvent(PointerMoveEvent(20.0f + c.m_Dx, 20.0f + c.m_Dy, 0));
        EXPECT_EQ(outer->GetGestureState(), c.m_Outer);
        EXPECT_EQ(inner->GetGestureState(), c.m_Inner);
        // One area moved by the full 10 units and the other by none; if both had followed the
        // finger the sum would be larger.
        EXPECT_FLOAT_EQ(outer->GetScrollOffset() + inner->GetScrollOffset(), 10.0f);
    }
}

// The first finger down owns the gesture until it is released or cancelled. The second one moves
// 50 units, ample for a drag, and must leave both state and offset alone.
TEST(Scrollable, OnlyTheTrackedPointerCounts)
{
    ScrollRig rig(Scrollable::OptionHorizontal);
    rig.Press(50.0f, 25.0f, 1);
    rig.Press(60.0f, 25.0f, 2);
    EXPECT_EQ(rig.m_Area->GetTrackedPointer(), 1);
    rig.Move(10.0f, 25.0f, 2);
    rig.Release(10.0f, 25.0f, 2);
    EXPECT_EQ(rig.m_Area->GetGestureState(), Scrollable::GesturePressed);
    EXPECT_EQ(rig.m_Area->GetScrollOffset(), 0.0f);
    rig.m_Area->SendEvent(PointerCancelEvent(0.0f, 0.0f, 1));
    EXPECT_EQ(rig.m_Area->GetGestureState(), Scrollable::GestureIdle);
    EXPECT_EQ(rig.m_Area->GetTrackedPointer(), -1);
    // A press outside the viewport is not taken.
    rig.Press(150.0f, 25.0f, 3);
    EXPECT_EQ(rig.m_Area->GetGestureState(), Scrollable::GestureIdle);
}

TEST(Scrollable, WithoutContentNothingMovesOrIsTaken)
{
    auto area = std::make_shared<Scrollable>(nullptr, Scrollable::OptionHorizontal);
    area->SetBox(0.0f, 0.0f, 100.0f, 50.0f, false);
    // False means the press was not consumed, so it stays available to whatever else could use it.
    EXPECT_FALSE(area->SendEvent(PointerPressEvent(10.0f, 10.0f, 0)));
    area->SnapToOffset(50.0f);
    area->SnapCenterToX(50.0f);
    area->MoveCenterToX(50.0f);
    area->OnUpdate(Timestep(16));
    SpriteGraphics graphics;
    area->OnDraw(graphics);
    EXPECT_EQ(area->GetScrollOffset(), 0.0f);
    EXPECT_FALSE(area->IsMovingToTarget());
    EXPECT_FALSE(area->CanScrollX());
}

// Content changes and viewport moves both take effect at the next draw. The counts of 2, 4 and 6
// show which draws repacked the content, and the last draw shows that an unchanged area is left
// alone.
TEST(Scrollable, RepackFitsWidgetContentAndClampsTheOffset)
{
    ScrollRig rig(Scrollable::OptionHorizontal, 1000.0f);
    EXPECT_EQ(rig.m_Content->m_Repacks, 2);
    EXPECT_EQ(rig.m_Content->GetRight(), 1000.0f);
    rig.m_Area->SnapToOffset(800.0f);
    // Starts a move towards 50 that is still under way when the content shrinks; the repack has to
    // drop it along with the outdated offset.
    rig.m_Area->MoveCenterToX(100.0f);
    // The content shrinks: the next draw after a change repacks and clamps.
    rig.m_Content->m_Width = 500.0f;
    // Changing m_Width alone tells the area nothing. Taking the content out and putting it back is
    // what marks the repack as due.
    rig.m_Area->SetScrolledNode(nullptr);
    rig.m_Area->SetScrolledNode(rig.m_Content);
    rig.Draw();
    EXPECT_EQ(rig.m_Content->m_Repacks, 4);
    // The new range is 500 - 100 = 400, so the old offset of 800 is brought down to it.
    EXPECT_EQ(rig.m_Area->GetScrollOffset(), 400.0f);
    EXPECT_FALSE(rig.m_Area->IsMovingToTarget());
    EXPECT_FLOAT_EQ(rig.TranslationX(), -400.0f);
    // Moving the viewport repacks again, to the new corner.
    rig.m_Area->SetBox(30.0f, 40.0f, 100.0f, 50.0f, false);
    rig.Draw();
    EXPECT_EQ(rig.m_Content->m_Repacks, 6);
    EXPECT_EQ(rig.m_Content->GetLeft(), 30.0f);
    EXPECT_EQ(rig.m_Content->GetTop(), 40.0f);
    rig.Draw();
    EXPECT_EQ(rig.m_Content->m_Repacks, 6);
}

// No CONTENT widget was added, so the area is its own viewport and must push the clip itself. The
// probe's rectangle starts at x 150, beyond the area's right edge at 100.
TEST(Scrollable, AnAreaThatIsItsOwnViewportClipsItsChildren)
{
    ScrollRig rig(Scrollable::OptionHorizontal);
    auto probe = std::make_shared<ScrollClipProbe>();
    probe->m_Rectangle = BaseRectangle<float>{150.0f, 10.0f, 10.0f, 10.0f};
    rig.m_Area->AppendChild(probe);
    rig.Draw();
    EXPECT_TRUE(probe->m_Outside);
    // The clip is popped again after the children.
    EXPECT_EQ(rig.m_Graphics.CheckBoundsClipped(probe->m_Rectangle), 2);
}

} // namespace
} // namespace qf::app
