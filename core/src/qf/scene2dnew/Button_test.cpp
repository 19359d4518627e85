// Buttons: the pointer table stepped as a table of cases, the state sequence
// over updates with its one click, the click handler, and what disabling,
// locking and a touch area change.
#include "qf/scene2dnew/Button.h"

#include "qf/PointerEvent.h"
#include "qf/Timestep.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using qf::Symbol;
using qf::scene2d_new::Node;
using qf::scene2d_new::NodePtr;
using qf::scene2d_new::layouts::Button;
using qf::scene2d_new::layouts::ClickEvent;
using qf::scene2d_new::layouts::Widget;

// A 100 x 50 button inside a widget that counts the ClickEvents reaching it.
struct ButtonFixture {
    // The handler reads m_Button when an event arrives, so a test may swap in another button and
    // still have its clicks counted. It captures this, so the fixture must stay where it was
    // built. Events other than clicks return false and count nothing.
    ButtonFixture()
    {
        m_Button->SetBox(0, 0, 100, 50, false);
        m_Parent->AppendChild(m_Button);
        m_Parent->SetEventHandler([this](const qf::Event& event) {
            if (event.m_Type != qf::EventClick)
                return false;
            if (static_cast<const ClickEvent&>(event).m_Button == m_Button.get())
                ++m_Clicks;
            return true;
        });
    }

    // Steps the parent and relies on it to update the button. The state machine advances once per
    // update whatever the timestep holds, so the 16 has no effect on the states expected here.
    void Update(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            m_Parent->OnUpdate(qf::Timestep(16));
    }

    std::shared_ptr<Widget> m_Parent = std::make_shared<Widget>();
    std::shared_ptr<Button> m_Button = std::make_shared<Button>();
    int m_Clicks = 0;
};

enum ButtonStepKind { Press, Move, Release, Cancel, Update };

// One row of a pointer sequence and what must hold right after it: m_Consumed is the return value
// of OnEvent, and m_Requested is GetState() as a number, from 0 for normal to 3 for released. An
// Update row ignores the position and pointer and has to expect false.
struct ButtonStep {
    ButtonStepKind m_Kind;
    float m_X;
    float m_Y;
    int m_Pointer;
    bool m_Consumed;
    int m_Requested;
};

// Hands the event straight to the button, not through the parent, so the positions are the
// button's own coordinates and the result is the button's answer alone.
bool RunButtonStep(ButtonFixture& fixture, const ButtonStep& step)
{
    Button& button = *fixture.m_Button;
    switch (step.m_Kind) {
    case Press: return button.OnEvent(qf::PointerPressEvent(step.m_X, step.m_Y, step.m_Pointer));
    case Move: return button.OnEvent(qf::PointerMoveEvent(step.m_X, step.m_Y, step.m_Pointer));
    case Release: return button.OnEvent(qf::PointerReleaseEvent(step.m_X, step.m_Y, step.m_Pointer));
    case Cancel: return button.OnEvent(qf::PointerCancelEvent(step.m_X, step.m_Y, step.m_Pointer));
    case Update: fixture.Update(); return false;
    }
    // Reached only for a value outside the enumerators, as each case above returns.
    return false;
}

// Each case runs on a fresh fixture, checks the return value and the requested state after each
// step, and counts clicks only at the end.
TEST(Button, PointerSequencesRequestStatesAndClickAtMostOnce)
{
    struct Case {
        const char* m_Name;
        bool m_CancelWhenDraggedOut;
        std::vector<ButtonStep> m_Steps;
        int m_Clicks; // after three more updates
    };
    // What a step returns depends on the shown state, which moves only in Update rows. In the
    // first case the move to x 150 requests 2, but no update follows, so the button still shows
    // pressed and the move back to 20 returns true. In "press and release before any update" the
    // button still shows normal, so the release returns false while requesting 3. In the
    // second-finger case pointer 1 is not tracked: its release returns true because it hits a
    // pressed button, yet the request stays 1 and no click follows.
    const Case cases[] = {
        {"press, out, in, release",
         false,
         {{Press, 10, 10, 0, true, 1},
          {Update, 0, 0, 0, false, 1},
          {Move, 150, 10, 0, false, 2},
          {Move, 20, 10, 0, true, 1},
          {Release, 20, 10, 0, true, 3}},
         1},
        {"release outside",
         false,
         {{Press, 10, 10, 0, true, 1}, {Update, 0, 0, 0, false, 1}, {Release, 10, 80, 0, false, 0}},
         0},
        {"second finger while pressed",
         false,
         {{Press, 10, 10, 0, true, 1},
          {Update, 0, 0, 0, false, 1},
          {Press, 30, 30, 1, true, 1},
          {Press, 300, 30, 2, false, 1},
          {Release, 30, 30, 1, true, 1},
          {Move, 200, 30, 1, false, 1},
          {Cancel, 30, 30, 1, false, 1}},
         0},
        {"drag out cancels when asked",
         true,
         {{Press, 10, 10, 0, true, 1}, {Move, 150, 10, 0, false, 0}, {Release, 10, 10, 0, false, 0}},
         0},
        {"cancel of the tracked pointer",
         false,
         {{Press, 10, 10, 0, true, 1}, {Cancel, 10, 10, 0, false, 0}, {Release, 10, 10, 0, false, 0}},
         0},
        {"press and release before any update",
         false,
         {{Press, 10, 10, 0, true, 1}, {Release, 10, 10, 0, false, 3}},
         1},
        {"edges: x 99.4 hits, 99.6 rounds to 100 and misses",
         false,
         {{Press, 99.6f, 10, 0, false, 0}, {Press, 99.4f, 10, 0, true, 1}},
         0},
    };
    for (const Case& c : cases) {
        ButtonFixture fixture;
        fixture.m_Button->SetCancelWhenDraggedOut(c.m_CancelWhenDraggedOut);
        for (size_t i = 0; i < c.m_Steps.size(); ++i) {
            const ButtonStep& step = c.m_Steps[i];
            EXPECT_EQ(RunButtonStep(fixture, step), step.m_Consumed) << c.m_Name << ", step " << i;
            EXPECT_EQ(fixture.m_Button->GetState(), step.m_Requested) << c.m_Name << ", step " << i;
        }
        // Three updates are enough for the longest sequence, a release whose press was never
        // shown: pressed, then released with the click, then normal.
        fixture.Update(3);
        EXPECT_EQ(fixture.m_Clicks, c.m_Clicks) << c.m_Name;
    }
}

// Records every state change the button shows.
class StateRecordingButton : public Button {
public:
    // SetActualState stores the new state before it calls this, so each pair reads as from and to.
    void OnStateChanged(ButtonState previous) override
    {
        m_Shown.push_back({static_cast<int>(previous), static_cast<int>(GetActualState())});
    }
    std::vector<std::pair<int, int>> m_Shown;
};

TEST(Button, PointerEventsBroadcastByItsParentReachIt)
{
    // A parent hands each child a copy of the event in the child's
    // coordinates, of the plain pointer event type.
    ButtonFixture fixture;
    EXPECT_TRUE(fixture.m_Parent->SendEvent(qf::PointerPressEvent(10, 10, 3)));
    // The pointer number has to survive the parent's copy, or the later move and release would not
    // match the tracked pointer.
    EXPECT_EQ(fixture.m_Button->GetTrackedPointer(), 3);
    fixture.m_Parent->SendEvent(qf::PointerMoveEvent(12, 12, 3));
    fixture.m_Parent->SendEvent(qf::PointerReleaseEvent(12, 12, 3));
    // Besides delivering the click, these updates bring the shown state back to normal, which the
    // press of pointer 4 needs in order to be tracked. After only one of them the button would
    // still show pressed.
    fixture.Update(3);
    EXPECT_EQ(fixture.m_Clicks, 1);
    EXPECT_TRUE(fixture.m_Parent->SendEvent(qf::PointerPressEvent(10, 10, 4)));
    fixture.m_Parent->SendEvent(qf::PointerCancelEvent(10, 10, 4));
    EXPECT_EQ(fixture.m_Button->GetTrackedPointer(), -1);
}

TEST(Button, AReleaseWithinOneFrameShowsPressedClicksThenReturnsOverThreeUpdates)
{
    ButtonFixture fixture;
    auto button = std::make_shared<StateRecordingButton>();
    button->SetBox(0, 0, 100, 50, false);
    // The old button leaves the parent, and the fixture's pointer is replaced along with it,
    // because the click counter compares the event's button with that pointer.
    fixture.m_Parent->RemoveChild(fixture.m_Button);
    fixture.m_Button = button;
    fixture.m_Parent->AppendChild(button);

    button->OnEvent(qf::PointerPressEvent(5, 5, 0));
    button->OnEvent(qf::PointerReleaseEvent(5, 5, 0));
    // The first update finds a normal button and only shows pressed, the second clicks and shows
    // released, and the third returns to normal and clears the request.
    const int expectedStates[] = {1, 3, 0};
    const int expectedClicks[] = {0, 1, 1};
    for (int i = 0; i < 3; ++i) {
        fixture.Update();
        EXPECT_EQ(button->GetActualState(), expectedStates[i]) << "update " << i;
        EXPECT_EQ(fixture.m_Clicks, expectedClicks[i]) << "update " << i;
    }
    EXPECT_EQ(button->GetState(), Button::ButtonStateNormal);
    const std::vector<std::pair<int, int>> shown = {{0, 1}, {1, 3}, {3, 0}};
    EXPECT_EQ(button->m_Shown, shown);
    // Requested and shown state are both normal by now, so SetActualState returns early and no
    // further change is recorded.
    fixture.Update(2);
    EXPECT_EQ(button->m_Shown.size(), 3u);
}

// OnClick returns after calling the handler, so the event is not posted and the parent's counter
// stays at 0.
TEST(Button, AClickHandlerReplacesTheClickEvent)
{
    ButtonFixture fixture;
    int handled = 0;
    fixture.m_Button->SetClickHandler([&] { ++handled; });
    fixture.m_Button->OnEvent(qf::PointerPressEvent(5, 5, 0));
    fixture.m_Button->OnEvent(qf::PointerReleaseEvent(5, 5, 0));
    fixture.Update(3);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(fixture.m_Clicks, 0);
}

TEST(Button, DisabledForgetsThePointerAndLockingReturnsToNormal)
{
    {
        ButtonFixture fixture;
        Button& button = *fixture.m_Button;
        button.OnEvent(qf::PointerPressEvent(5, 5, 0));
        // Without this update the button would still show normal, and the later checks for a
        // pressed state would fail.
        fixture.Update();
        button.SetEnabled(false);
        // The pointer is forgotten by TrackableHit when this event arrives, so the move has to
        // come before the check on the tracked pointer.
        EXPECT_FALSE(button.OnEvent(qf::PointerMoveEvent(5, 5, 0)));
        EXPECT_EQ(button.GetTrackedPointer(), -1);
        EXPECT_EQ(button.GetActualState(), Button::ButtonStatePressed); // not reset by that alone
        button.SetEnabled(true);
        // No longer tracked: the release hits a pressed button but asks for no click.
        EXPECT_TRUE(button.OnEvent(qf::PointerReleaseEvent(5, 5, 0)));
        EXPECT_EQ(button.GetState(), Button::ButtonStatePressed);
        // The request is still pressed, so these updates keep showing pressed and never reach the
        // step that clicks.
        fixture.Update(3);
        EXPECT_EQ(fixture.m_Clicks, 0);
    }
    {
        ButtonFixture fixture;
        Button& button = *fixture.m_Button;
        button.OnEvent(qf::PointerPressEvent(5, 5, 0));
        fixture.Update();
        // Locks the parent to check that the lock reaches its child. No update runs before the
        // checks, so the shown state has to be reset by the lock itself.
        fixture.m_Parent->SetTransitionLocked(true);
        EXPECT_TRUE(button.IsTransitionLocked());
        EXPECT_EQ(button.GetActualState(), Button::ButtonStateNormal);
        EXPECT_EQ(button.GetState(), Button::ButtonStateNormal);
        EXPECT_EQ(button.GetTrackedPointer(), -1);
        // Locked: a press that hits is consumed but presses nothing.
        EXPECT_TRUE(button.OnEvent(qf::PointerPressEvent(5, 5, 0)));
        EXPECT_EQ(button.GetState(), Button::ButtonStateNormal);
    }
}

TEST(Button, TheTouchAreaOfAnEntityButtonDecidesHits)
{
    auto entity = std::make_shared<qf::scene2d_new::layouts::SubLayoutEntity>(
        qf::scene2d_new::layouts::LayoutEntity::EntitySubLayout);
    entity->SetVisible(true);
    struct Case {
        float m_X;
        bool m_Hit;
    };
    // All four positions lie within the button's own width of 100, so the misses at 5 and 46 can
    // only come from the touch area.
    const Case cases[] = {{5, false}, {25, true}, {44, true}, {46, false}};
    for (const Case& c : cases) {
        auto button = std::make_shared<Button>(entity);
        button->SetBox(100, 0, 100, 50, false);
        auto touch = std::make_shared<Node>();
        // Has to come before AppendChild, which looks at the identifier once, as the child is
        // added.
        touch->SetIdentifier(Symbol("_touch"));
        touch->SetBox(120, 0, 25, 50, false); // local x 20 to 45
        button->AppendChild(touch);
        ASSERT_EQ(button->GetTouchArea(), touch);
        // Calls the handler directly, so the result is not combined with that of Widget::OnEvent.
        // A hit returns true because m_ConsumePress is true by default.
        EXPECT_EQ(button->OnPointerPress(qf::PointerPressEvent(c.m_X, 10, 0)), c.m_Hit) << c.m_X;
    }
    Button codeButton;
    auto touch = std::make_shared<Node>();
    touch->SetIdentifier(Symbol("_touch"));
    codeButton.AppendChild(touch);
    EXPECT_EQ(codeButton.GetTouchArea(), nullptr); // only a button made from an entity has one
}

} // namespace
