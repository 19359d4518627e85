// The view kit's views, window and window layer: which view a touch lands
// on, the layer taking touches before the game or leaving them to it, the
// touches reaching the main thread while it changes the views, and the
// controllers' hooks.
#include "viewkit/Window.h"

#include "qf/MainThreadQueue.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/layer/Layer.h"
#include "qf/layer/LayerStack.h"
#include "qf/scene2dnew/Group.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using qf::ui::AffineTransform;
using qf::ui::InterfaceOrientation;
using qf::ui::MakeRect;
using qf::ui::Point;
using qf::ui::Touch;
using qf::ui::View;
using qf::ui::ViewController;
using qf::ui::Window;
using qf::ui::WindowLayer;

// A view that records the touches it hears and on which thread.
class TouchRecorder : public View {
public:
    using View::View;
    void touchesBegan(const Touch& touch) override { record("began", touch); }
    void touchesMoved(const Touch& touch) override { record("moved", touch); }
    void touchesEnded(const Touch& touch) override { record("ended", touch); }
    void touchesCancelled(const Touch& touch) override { record("cancelled", touch); }

    std::vector<std::string> m_Log;
    std::vector<Point> m_Locations;
    // Atomic because the threaded test polls the count while touches are still coming; m_Log and
    // m_Locations have no such protection and belong to the thread that hears the touches.
    std::atomic<int> m_Heard{0};
    std::atomic<bool> m_OffMainThread{false};

private:
    // Stores the point in this view's own coordinates, so a touch at (110, 105) on a view placed
    // at (100, 100) is kept as (10, 5).
    void record(const char* what, const Touch& touch)
    {
        if (!qf::MainThreadQueue::Get().IsMainThread())
            m_OffMainThread = true;
        m_Log.push_back(what);
        m_Locations.push_back(locationOfTouch(touch));
        // Counted last, so whoever sees the new count finds the log and location entries already
        // written.
        ++m_Heard;
    }
};

// The game's layer below the window: it takes every pointer event it is
// offered and records its type.
class GameLayer : public qf::Layer {
public:
    GameLayer() : Layer("GameLayer") {}
    bool OnEvent(const qf::Event& event) override
    {
        // The range test relies on the pointer event types being numbered in one run from press to
        // cancel. Other events return false and stay untaken.
        if (event.m_Type >= qf::EventPointerPress && event.m_Type <= qf::EventPointerCancel) {
            m_Types.push_back(event.m_Type);
            return true;
        }
        return false;
    }
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>&) override {}
    std::vector<int32_t> m_Types;
};

// T needs a constructor that takes just a rectangle. The tag is what the tests tell views apart
// by.
template <class T = View>
std::shared_ptr<T> MakeView(float x, float y, float w, float h, int tag)
{
    auto view = std::make_shared<T>(MakeRect(x, y, w, h));
    view->setTag(tag);
    return view;
}

TEST(ViewKitHitTest, FindsTheFrontmostTouchableVisibleView)
{
    // back (1) fills the top left; front (2) overlaps it with inner (3).
    struct Case {
        const char* m_Name;
        Point m_Point;
        bool m_FrontHidden = false;
        bool m_FrontTouchable = true;
        float m_FrontAlpha = 1.0f;
        bool m_InnerHidden = false;
        // Becomes the origin of front's bounds, which shifts what front shows without moving front
        // itself.
        Point m_FrontScroll{};
        AffineTransform m_FrontTransform{};
        // Zero can stand for no view because the tags used here start at 1.
        int m_Expected = 0; // 0: no view
    };
    // Inner spans 10 to 30 in front's coordinates, its far edge excluded: 80 - 50 = 30 already
    // misses it. Scrolled by 10, the point 52 becomes 52 - 50 + 10 = 12 and hits inner. Doubled
    // about its centre at 100, front maps 42 to (42 - 100) / 2 + 50 = 21, again inside inner.
    const Case cases[] = {
        {"front over back", {55, 55}, false, true, 1.0f, false, {}, {}, 2},
        {"inner inside front", {65, 65}, false, true, 1.0f, false, {}, {}, 3},
        {"right edge is outside", {80, 65}, false, true, 1.0f, false, {}, {}, 2},
        {"hidden inner: front", {65, 65}, false, true, 1.0f, true, {}, {}, 2},
        {"hidden front: back below", {65, 65}, true, true, 1.0f, false, {}, {}, 1},
        {"untouchable front: its subtree too", {65, 65}, false, false, 1.0f, false, {}, {}, 1},
        {"transparent front", {65, 65}, false, true, 0.0f, false, {}, {}, 1},
        {"scrolled front moves inner", {52, 52}, false, true, 1.0f, false, {10, 10}, {}, 3},
        {"translated front", {165, 65}, false, true, 1.0f, false, {}, AffineTransform::MakeTranslation(100, 0), 3},
        {"doubled front about its centre", {42, 42}, false, true, 1.0f, false, {}, AffineTransform::MakeScale(2, 2), 3},
        {"outside every view", {300, 400}, false, true, 1.0f, false, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Built anew for each case, so no hidden flag, scroll or transform carries over to the
        // next.
        auto window = std::make_shared<Window>(MakeRect(0, 0, 320, 480));
        auto back = MakeView(0, 0, 200, 200, 1);
        auto front = MakeView(50, 50, 100, 100, 2);
        auto inner = MakeView(10, 10, 20, 20, 3);
        window->addSubview(back);
        window->addSubview(front);
        front->addSubview(inner);
        front->setHidden(c.m_FrontHidden);
        front->setUserInteractionEnabled(c.m_FrontTouchable);
        front->setAlpha(c.m_FrontAlpha);
        // Only the origin changes; the size is passed back as it was, since a new size would move
        // front's edges and spoil the expected hits.
        front->setBounds(qf::ui::Rect{c.m_FrontScroll, front->bounds().size});
        front->setTransform(c.m_FrontTransform);
        inner->setHidden(c.m_InnerHidden);
        // The window answers null when the point lands on nothing but itself, which is how (300,
        // 400), inside its 320 by 480, counts as no view.
        const auto hit = window->hitTestScreenPoint(c.m_Point);
        EXPECT_EQ(hit ? hit->tag() : 0, c.m_Expected);
    }
}

TEST(ViewKitHitTest, ConvertsPointsBetweenViewsAndKeepsNodesInPlace)
{
    auto window = std::make_shared<Window>(MakeRect(0, 0, 320, 480));
    auto outer = MakeView(20, 30, 200, 200, 1);
    auto inner = MakeView(5, 6, 50, 50, 2);
    window->addSubview(outer);
    outer->addSubview(inner);
    // Scrolls outer's content up by 10: from here a child's y on screen is outer's y plus its own,
    // less 10.
    outer->setBounds(MakeRect(0, 10, 200, 200));
    // A null view means the window's outermost coordinates. x is 1 + 5 + 20 = 26, and y is 1 + 6 -
    // 10 + 30 = 27.
    EXPECT_EQ(inner->convertPointToView({1, 1}, nullptr), (Point{26, 27}));
    EXPECT_EQ(inner->convertPointFromView({26, 27}, nullptr), (Point{1, 1}));
    // Stops at outer's own coordinates, so neither outer's frame nor its scroll counts: 1 + 5 and
    // 1 + 6.
    EXPECT_EQ(inner->convertPointToView({1, 1}, outer.get()), (Point{6, 7}));
    // The scene's node of the inner view sits where the view is shown.
    EXPECT_FLOAT_EQ(inner->node()->GetLeft(), 25.0f);
    // Outer's 30 plus inner's 6, less the scroll of 10.
    EXPECT_FLOAT_EQ(inner->node()->GetTop(), 26.0f);
    EXPECT_FLOAT_EQ(inner->node()->GetRight(), 75.0f);
    // Moving the outer view moves the inner node along.
    outer->setFrame(MakeRect(0, 0, 200, 200));
    EXPECT_FLOAT_EQ(inner->node()->GetLeft(), 5.0f);
    // setFrame keeps the scroll of 10, so the top is 0 + 6 - 10 = -4, above the window's edge.
    EXPECT_FLOAT_EQ(inner->node()->GetTop(), -4.0f);
    // Hidden and alpha reach the node.
    inner->setHidden(true);
    inner->setAlpha(0.5f);
    EXPECT_FALSE(inner->node()->GetVisible());
    // Alpha is scaled to 255 and rounded: 0.5 gives 127.5, stored as 128.
    EXPECT_EQ(inner->node()->GetColor().m_A, 128);
    // A view is never put below itself.
    inner->addSubview(outer);
    // The refused call must leave both ends as they were: outer still hangs in the window and
    // inner gained no child.
    EXPECT_EQ(outer->superview(), window.get());
    EXPECT_TRUE(inner->subviews().empty());
}

class ViewKitWindowLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Makes the test's own thread the main one, the thread TouchRecorder compares against when
        // it hears a touch.
        qf::MainThreadQueue::Get().SetMainThread();
        m_Window = std::make_shared<Window>(MakeRect(0, 0, 320, 480));
        m_Button = MakeView<TouchRecorder>(100, 100, 50, 40, 7);
        m_Window->addSubview(m_Button);
        m_Layer = std::make_shared<WindowLayer>(m_Window);
        m_Stack.Push(m_Game);
        // As an overlay the window layer is offered events ahead of the game, whatever the game
        // layer would take.
        m_Stack.PushOverlay(m_Layer);
        m_Stack.SetSize(320, 480);
    }

    std::shared_ptr<Window> m_Window;
    std::shared_ptr<TouchRecorder> m_Button;
    // Created with the fixture, so it already exists when SetUp pushes it onto the stack.
    std::shared_ptr<GameLayer> m_Game = std::make_shared<GameLayer>();
    std::shared_ptr<WindowLayer> m_Layer;
    qf::LayerStack m_Stack;
};

TEST_F(ViewKitWindowLayer, TakesATouchOnAViewBeforeTheGame)
{
    // The button covers 100 to 150 across and 100 to 140 down, so this press lands on it. No Pump
    // follows in this test: on the main thread the touches are heard before the assertions read
    // the log.
    EXPECT_TRUE(m_Stack.OnEvent(qf::PointerPressEvent(110, 105, 0)));
    // The moves and the release follow the touch, though it left the view.
    EXPECT_TRUE(m_Stack.OnEvent(qf::PointerMoveEvent(10, 10, 0)));
    EXPECT_TRUE(m_Stack.OnEvent(qf::PointerReleaseEvent(10, 10, 0)));
    EXPECT_EQ(m_Button->m_Log, (std::vector<std::string>{"began", "moved", "ended"}));
    // Only the press position is checked: (110, 105) less the button's origin (100, 100).
    EXPECT_EQ(m_Button->m_Locations.front(), (Point{10, 5}));
    // The game must not see even the move and release at (10, 10), where no view lies; the press
    // alone decides who owns the touch.
    EXPECT_TRUE(m_Game->m_Types.empty());
}

TEST_F(ViewKitWindowLayer, PassesAMissToTheGame)
{
    struct Case {
        const char* m_Name;
        Point m_Point;
        bool m_ButtonHidden;
        bool m_ButtonTouchable;
    };
    const Case cases[] = {
        {"beside every view", {10, 10}, false, true},
        {"on a hidden view", {110, 105}, true, true},
        {"on an untouchable view", {110, 105}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // All cases share one fixture, so the game's record is emptied first. The button's log
        // needs no clearing, as it must stay empty throughout.
        m_Game->m_Types.clear();
        m_Button->setHidden(c.m_ButtonHidden);
        m_Button->setUserInteractionEnabled(c.m_ButtonTouchable);
        m_Stack.OnEvent(qf::PointerPressEvent(c.m_Point.x, c.m_Point.y, 1));
        m_Stack.OnEvent(qf::PointerReleaseEvent(c.m_Point.x, c.m_Point.y, 1));
        // The release reaches the game too, because a press that hit no view leaves the layer
        // nothing remembered for pointer 1.
        EXPECT_EQ(m_Game->m_Types, (std::vector<int32_t>{qf::EventPointerPress, qf::EventPointerRelease}));
        EXPECT_TRUE(m_Button->m_Log.empty());
    }
}

TEST_F(ViewKitWindowLayer, HandsTouchesFromTheRunLoopThreadToTheMainThread)
{
    constexpr int kTouches = 200;
    std::atomic<int> taken{0};
    std::atomic<bool> done{false};
    // Covers at most (114, 110) on screen once it sits in the button, so it never lies under the
    // touch at (120, 120) and cannot take it from the recorder.
    auto extra = MakeView(0, 0, 10, 10, 8);
    // The run-loop thread updates the scene and offers touches while the
    // main thread changes the window's views.
    std::thread runLoop([&] {
        for (int i = 0; i < kTouches; ++i) {
            m_Layer->OnUpdate(qf::Timestep(16));
            // The point (120, 120) stays inside the button at every position the main thread gives
            // it, so each press has to be taken.
            if (m_Layer->OnEvent(qf::PointerPressEvent(120, 120, 0)))
                ++taken;
            m_Layer->OnEvent(qf::PointerReleaseEvent(120, 120, 0));
        }
        // Set after the last touch was offered, so once the main thread reads true the count in
        // taken is final.
        done = true;
    });
    int step = 0;
    // Done is read first, then the deliveries are compared: each taken press brings two calls,
    // began and ended. Leaving on done alone could skip touches still waiting in the queue.
    while (!done || m_Button->m_Heard < 2 * taken) {
        ++step;
        m_Button->setFrame(MakeRect(100 + static_cast<float>(step % 5), 100, 50, 40));
        // Alternates between two visible values. An alpha of 0 would make the button miss touches
        // and break the expected count.
        m_Button->setAlpha(step % 2 == 0 ? 1.0f : 0.5f);
        if (step % 3 == 0)
            m_Button->addSubview(extra);
        else
            extra->removeFromSuperview();
        // Runs the touches queued by the other thread on this one; without it the button would
        // hear nothing and the loop would not end.
        qf::MainThreadQueue::Get().Pump();
        std::this_thread::yield();
    }
    runLoop.join();
    EXPECT_EQ(taken, kTouches);
    EXPECT_EQ(m_Button->m_Heard, 2 * kTouches);
    // Every touch was offered on the run-loop thread, so a call made there directly would have set
    // this flag.
    EXPECT_FALSE(m_Button->m_OffMainThread);
}

// A controller that records its hooks into a shared log.
class HookRecorder : public ViewController {
public:
    // The log is kept by reference and must outlive the controller. Sharing one log lets the test
    // check the order between controllers, not just within each.
    HookRecorder(std::string name, std::vector<std::string>& log) : m_Name(std::move(name)), m_Log(log) {}
    void viewDidLoad() override { m_Log.push_back(m_Name + " loaded"); }
    void viewWillAppear(bool) override { m_Log.push_back(m_Name + " will appear"); }
    void viewDidAppear(bool) override { m_Log.push_back(m_Name + " did appear"); }
    void viewWillDisappear(bool) override { m_Log.push_back(m_Name + " will disappear"); }
    void viewDidDisappear(bool) override { m_Log.push_back(m_Name + " did disappear"); }
    // Refuses a single orientation, so a test picks the answer by setting m_Refused.
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) override { return o != m_Refused; }
    void didRotateFromInterfaceOrientation(InterfaceOrientation) override { m_Log.push_back(m_Name + " turned"); }

    InterfaceOrientation m_Refused = InterfaceOrientation::PortraitUpsideDown;

private:
    std::string m_Name;
    std::vector<std::string>& m_Log;
};

TEST(ViewKitWindow, RootAndModalControllersHearTheirHooks)
{
    std::vector<std::string> log;
    auto window = std::make_shared<Window>(MakeRect(0, 0, 320, 480));
    auto root = std::make_shared<HookRecorder>("root", log);
    auto modal = std::make_shared<HookRecorder>("modal", log);
    window->setRootViewController(root);
    // The window fits the root's view to its own bounds, whatever size the controller gave it.
    EXPECT_EQ(root->view()->frame(), window->bounds());
    root->presentModalViewController(modal, false);
    // The modal view joins the window itself, as its last subview and so in front of the root's
    // view.
    EXPECT_EQ(window->subviews().back(), modal->view());
    EXPECT_EQ(modal->parentViewController(), root.get());
    // The topmost controller decides a turn; both hear it.
    modal->m_Refused = InterfaceOrientation::LandscapeLeft;
    // Root would accept this turn, yet the modal's refusal settles it. No rotation hook runs,
    // which is why the log below holds one pair of turned entries and not two.
    EXPECT_FALSE(window->rotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft, 0.3));
    EXPECT_TRUE(window->rotateToInterfaceOrientation(InterfaceOrientation::LandscapeRight, 0.3));
    EXPECT_EQ(root->interfaceOrientation(), InterfaceOrientation::LandscapeRight);
    modal->dismissModalViewControllerAnimated(false);
    EXPECT_EQ(root->modalViewController(), nullptr);
    EXPECT_EQ(modal->view()->superview(), nullptr);
    // A null controller takes the old root's view out and puts nothing in its place.
    window->setRootViewController(nullptr);
    EXPECT_TRUE(window->subviews().empty());
    // Presenting and dismissing interleave the two controllers: one's will hook, the other's will
    // hook, then the did hooks in the same order. The turned entries run from the root up to the
    // modal.
    EXPECT_EQ(log, (std::vector<std::string>{"root loaded", "root will appear", "root did appear", "modal loaded",
                                             "modal will appear", "root will disappear", "modal did appear",
                                             "root did disappear", "root turned", "modal turned",
                                             "modal will disappear", "root will appear", "modal did disappear",
                                             "root did appear", "root will disappear", "root did disappear"}));
}

} // namespace
