// Pointer events from synthetic host input: finger and mouse identities,
// the smallest free pointer numbers, suppression while inactive, cancels and
// clearing, the wheel and the back key, all without a window.
#include "platform/linux/host/ViewInteractive.h"

#include "platform/linux/host/AppIsActive.h"
#include "platform/linux/host/HostEventTestSupport.h"
#include "qf/HostInputEvents.h"
#include "qf/IEventListener.h"
#include "qf/PointerEvent.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One flat record for every kind of event, so that a whole sequence can be compared as a single
// vector. Fields an event kind does not have stay zero: a pointer event has no steps, and a back
// event has neither position nor pointer.
struct Sent {
    int32_t type;
    float x;
    float y;
    int32_t pointer;
    // A wheel event's notches.
    float steps = 0;
    // Floats are compared exactly, so expected positions need inputs without rounding. Fractions
    // such as 0.125 and 0.375 are exact in binary: 0.125 of 200 x 100 gives exactly 25, 12.5.
    bool operator==(const Sent&) const = default;
};

// GoogleTest finds this operator by the type's namespace and prints the fields when a comparison
// fails.
std::ostream& operator<<(std::ostream& out, const Sent& sent)
{
    return out << "{" << sent.type << ", " << sent.x << ", " << sent.y << ", " << sent.pointer << ", " << sent.steps
               << "}";
}

// Flattens each event into a Sent at the moment it arrives, since the views pass temporaries that
// are gone once OnEvent returns.
class RecordingListener : public qf::IEventListener {
public:
    bool OnEvent(const qf::Event& event) override
    {
        // The type number picks the cast. Whatever is neither wheel nor back is read as a
        // PointerEvent, so a further kind of event needs its own branch before the last one.
        if (event.m_Type == qf::EventWheel) {
            const auto& wheel = static_cast<const qf::WheelEvent&>(event);
            m_Sent.push_back({event.m_Type, wheel.m_X, wheel.m_Y, 0, wheel.m_Steps});
        } else if (event.m_Type == qf::EventBack) {
            m_Sent.push_back({event.m_Type, 0, 0, 0});
        } else {
            const auto& pointer = static_cast<const qf::PointerEvent&>(event);
            m_Sent.push_back({event.m_Type, pointer.m_X, pointer.m_Y, pointer.m_Pointer});
        }
        // The event is recorded before the hook runs, so events the hook provokes come after the
        // one that set it off.
        if (m_OnEvent)
            m_OnEvent();
        return true;
    }
    std::vector<Sent> m_Sent;
    // Runs inside OnEvent, while the view is still in the middle of handling input, which lets a
    // test call back into the view from there. Empty means no hook.
    std::function<void()> m_OnEvent;
};

constexpr int32_t P = qf::EventPointerPress;
constexpr int32_t M = qf::EventPointerMove;
constexpr int32_t R = qf::EventPointerRelease;
constexpr int32_t C = qf::EventPointerCancel;

// Finger positions are fractions of the window; the view below is 200 x 100
// points, so a fraction of 0.5, 0.5 lands on 100, 50.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 7)
{
    return zt::HostFinger(type, finger, x, y, device);
}

// The button comes before the device here, but zt::MouseButton takes them the other way round.
// Both are integers, so swapping them would still compile.
SDL_Event Button(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0)
{
    return zt::MouseButton(type, x, y, which, button);
}

// The state is the mask of buttons held during the motion. The default is a left-button drag; 0 is
// a plain hover, which the view refuses.
SDL_Event Motion(int x, int y, Uint32 state = SDL_BUTTON_LMASK, Uint32 which = 0)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.which = which;
    event.motion.state = state;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

class ViewInteractiveTest : public ::testing::Test {
protected:
    // Without a frame size every finger position would be multiplied by zero and land on 0, 0.
    ViewInteractiveTest() : m_View(&m_Listener, 0) { m_View.SetFrameSize(200, 100); }
    // The flag is global and outlives the fixture, so it is set for each test and reset
    // afterwards; while it is false the view sends no press, move, release, wheel or back event.
    void SetUp() override { g_AppIsActive = true; }
    void TearDown() override { g_AppIsActive = false; }

    // Declared before the view, which holds a plain pointer to it: the listener is built first and
    // destroyed last.
    RecordingListener m_Listener;
    ViewInteractive m_View;
};

// Each case plays host events into a view and compares everything the listener heard. In the first
// case fingers 10 and 11 get numbers 0 and 1; lifting 10 frees 0, and finger 12 takes it because
// the smallest free number is searched from 0 upwards.
TEST_F(ViewInteractiveTest, InputSequencesGiveThesePointerEvents)
{
    struct Case {
        const char* name;
        std::vector<SDL_Event> input;
        std::vector<Sent> expected;
    };
    const Case cases[] = {
        {"a lifted finger's number goes to the next new finger",
         {Finger(SDL_FINGERDOWN, 10, 0.125f, 0.125f), Finger(SDL_FINGERDOWN, 11, 0.25f, 0.25f),
          Finger(SDL_FINGERUP, 10, 0.125f, 0.125f), Finger(SDL_FINGERDOWN, 12, 0.375f, 0.375f)},
         {{P, 25, 12.5f, 0}, {P, 50, 25, 1}, {R, 25, 12.5f, 0}, {P, 75, 37.5f, 0}}},
        {"a finger that begins on another's position is a new touch",
         {Finger(SDL_FINGERDOWN, 10, 0.5f, 0.5f), Finger(SDL_FINGERDOWN, 11, 0.5f, 0.5f),
          Finger(SDL_FINGERUP, 11, 0.5f, 0.5f), Finger(SDL_FINGERUP, 10, 0.5f, 0.5f)},
         {{P, 100, 50, 0}, {P, 100, 50, 1}, {R, 100, 50, 1}, {R, 100, 50, 0}}},
        {"the release carries the last moved position",
         {Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), Finger(SDL_FINGERMOTION, 3, 0.25f, 0.5f),
          Finger(SDL_FINGERUP, 3, 0.9f, 0.9f)},
         {{P, 100, 50, 0}, {M, 50, 50, 0}, {R, 50, 50, 0}}},
        {"the same finger number on two devices is two touches",
         {Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, 1), Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, 2),
          Finger(SDL_FINGERUP, 1, 0.5f, 0.5f, 2)},
         {{P, 100, 50, 0}, {P, 100, 50, 1}, {R, 100, 50, 1}}},
        {"moves and ends of fingers that never began are dropped",
         {Finger(SDL_FINGERMOTION, 4, 0.5f, 0.5f), Finger(SDL_FINGERUP, 4, 0.5f, 0.5f)},
         {}},
        {"the mouse drags with its left button as one more touch",
         {Finger(SDL_FINGERDOWN, 1, 0.0f, 0.0f), Motion(5, 5, 0), Button(SDL_MOUSEBUTTONDOWN, 10, 20),
          Motion(11, 21), Button(SDL_MOUSEBUTTONUP, 12, 22), Motion(13, 23, 0)},
         {{P, 0, 0, 0}, {P, 10, 20, 1}, {M, 11, 21, 1}, {R, 11, 21, 1}}},
        {"other mouse buttons are not touches",
         {Button(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT), Motion(2, 2, SDL_BUTTON_RMASK),
          Button(SDL_MOUSEBUTTONUP, 3, 3, SDL_BUTTON_RIGHT)},
         {}},
        {"the host's mouse copies of fingers and finger copies of the mouse are ignored",
         {Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), Button(SDL_MOUSEBUTTONDOWN, 100, 50, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
          Motion(90, 50, SDL_BUTTON_LMASK, SDL_TOUCH_MOUSEID), Finger(SDL_FINGERDOWN, 0, 0.125f, 0.125f, SDL_MOUSE_TOUCHID),
          Button(SDL_MOUSEBUTTONUP, 90, 50, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)},
         {{P, 100, 50, 0}}},
    };
    for (const Case& c : cases) {
        // A fresh view for each case, because some cases end with touches still down; these would
        // occupy pointer numbers and shift those of the next case.
        ViewInteractive view(&m_Listener, 0);
        view.SetFrameSize(200, 100);
        m_Listener.m_Sent.clear();
        for (const SDL_Event& event : c.input)
            view.HandleEvent(event);
        EXPECT_EQ(m_Listener.m_Sent, c.expected) << c.name;
    }
}

// The result tells whether the input is of a kind the view takes, not whether an event was sent:
// finger 9 never began, so its motion sends nothing and still returns true.
TEST_F(ViewInteractiveTest, OnlyPointerInputIsHandled)
{
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    EXPECT_FALSE(m_View.HandleEvent(key));
    EXPECT_FALSE(m_View.HandleEvent(Motion(1, 1, 0)));
    EXPECT_FALSE(m_View.HandleEvent(Button(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)));
    EXPECT_TRUE(m_View.HandleEvent(Finger(SDL_FINGERMOTION, 9, 0.5f, 0.5f)));
    EXPECT_TRUE(m_View.HandleEvent(Button(SDL_MOUSEBUTTONDOWN, 1, 1)));
}

// The view reads only the precise value. For a quarter notch the whole-number field is truncated
// to 0, so the 0.25 case would send nothing if the view read that field instead.
SDL_Event Wheel(float steps, int x, int y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL, Uint32 which = 0)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.which = which;
    event.wheel.direction = direction;
    event.wheel.y = int(steps);
    event.wheel.preciseY = steps;
    event.wheel.mouseX = x;
    event.wheel.mouseY = y;
    return event;
}

SDL_Event Key(Uint32 type, SDL_Keycode key, Uint8 repeat = 0)
{
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = key;
    event.key.repeat = repeat;
    return event;
}

TEST_F(ViewInteractiveTest, TheWheelAndTheEscapeKeyBecomeWheelAndBackEvents)
{
    constexpr int32_t W = qf::EventWheel;
    constexpr int32_t B = qf::EventBack;
    struct Case {
        const char* name;
        std::vector<SDL_Event> input;
        // Holds for every event of the case, so inputs with different answers cannot share one.
        bool handled;
        std::vector<Sent> expected;
    };
    const Case cases[] = {
        {"a wheel turned away from the user over the mouse", {Wheel(3, 40, 30)}, true, {{W, 40, 30, 0, 3}}},
        {"a precise wheel's fraction of a notch", {Wheel(0.25f, 1, 2)}, true, {{W, 1, 2, 0, 0.25f}}},
        {"a flipped wheel turns the other way", {Wheel(2, 1, 2, SDL_MOUSEWHEEL_FLIPPED)}, true, {{W, 1, 2, 0, -2}}},
        {"a sideways turn alone says nothing", {Wheel(0, 1, 2)}, true, {}},
        {"the touch device's copy of a wheel is not the mouse's", {Wheel(1, 1, 2, SDL_MOUSEWHEEL_NORMAL, SDL_TOUCH_MOUSEID)},
         false, {}},
        {"Escape is the back key, said once while it is held", {Key(SDL_KEYDOWN, SDLK_ESCAPE), Key(SDL_KEYDOWN, SDLK_ESCAPE, 1)},
         true, {{B, 0, 0, 0}}},
        {"other keys and Escape's release are not the view's", {Key(SDL_KEYDOWN, SDLK_a), Key(SDL_KEYUP, SDLK_ESCAPE)},
         false, {}},
    };
    // All cases can share the fixture's view, as wheel and key input store no touches.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Listener.m_Sent.clear();
        for (const SDL_Event& event : c.input)
            EXPECT_EQ(m_View.HandleEvent(event), c.handled);
        EXPECT_EQ(m_Listener.m_Sent, c.expected);
    }
    // Positions are in points, and nothing is said while inactive.
    m_Listener.m_Sent.clear();
    // At scale 2 the position 40, 30 becomes 20, 15, while the steps stay 1. The two events after
    // the flag is cleared add nothing to the list.
    m_View.SetSoftwareContentScale(2);
    m_View.HandleEvent(Wheel(1, 40, 30));
    g_AppIsActive = false;
    m_View.HandleEvent(Wheel(1, 40, 30));
    m_View.HandleEvent(Key(SDL_KEYDOWN, SDLK_ESCAPE));
    EXPECT_EQ(m_Listener.m_Sent, (std::vector<Sent>{{W, 20, 15, 0, 1}}));
}

TEST_F(ViewInteractiveTest, PositionsAreDividedByTheSoftwareContentScale)
{
    EXPECT_EQ(m_View.GetSoftwareContentScale(), 1);
    m_View.SetSoftwareContentScale(2);
    // The odd coordinate shows that the division is done in floats: 31 / 2 gives 15.5, not 15.
    m_View.HandleEvent(Button(SDL_MOUSEBUTTONDOWN, 31, 10));
    m_View.SetSoftwareContentScale(0);
    EXPECT_EQ(m_View.GetSoftwareContentScale(), 1);
    EXPECT_EQ(m_Listener.m_Sent, (std::vector<Sent>{{P, 15.5f, 5, 0}}));
}

// Touches are stored and moved whatever the flag says; the flag only decides whether the listener
// hears of it. A cancel does not look at the flag.
TEST_F(ViewInteractiveTest, WhileInactiveTheListIsKeptButOnlyCancelsAreSent)
{
    g_AppIsActive = false;
    m_View.HandleEvent(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    m_View.HandleEvent(Finger(SDL_FINGERDOWN, 2, 0.125f, 0.125f));
    m_View.HandleEvent(Finger(SDL_FINGERMOTION, 1, 0.25f, 0.5f));
    EXPECT_TRUE(m_Listener.m_Sent.empty());
    ASSERT_EQ(m_View.GetTouches().size(), 2u);

    // Touches are stored in the order they began, so index 1 is finger 2. The key is read from the
    // list because the function that computes it is local to the view's source file. The position
    // 0, 0 is not used: the cancel carries the stored 25, 12.5.
    ViewInteractive::Touch second{m_View.GetTouches()[1].key, 0, 0};
    m_View.TouchesCancelled(&second, 1);
    g_AppIsActive = true;
    // Finger 1 was tracked throughout and keeps number 0, so its motion is sent as soon as the
    // flag is back, although its press was never heard.
    m_View.HandleEvent(Finger(SDL_FINGERMOTION, 1, 0.5f, 0.0f));
    m_View.HandleEvent(Finger(SDL_FINGERUP, 1, 0.5f, 0.0f));
    EXPECT_EQ(m_Listener.m_Sent, (std::vector<Sent>{{C, 25, 12.5f, 1}, {M, 100, 0, 0}, {R, 100, 0, 0}}));
    EXPECT_TRUE(m_View.GetTouches().empty());
}

TEST_F(ViewInteractiveTest, ACancelForAnUnknownTouchCancelsNothing)
{
    m_View.HandleEvent(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    // It has the same position as the stored finger, 0.5 of 200 x 100, and differs only in its
    // key.
    ViewInteractive::Touch stranger{12345, 100, 50};
    m_View.TouchesCancelled(&stranger, 1);
    EXPECT_EQ(m_View.GetTouches().size(), 1u);
    EXPECT_EQ(m_Listener.m_Sent.size(), 1u);

    m_View.ClearInput();
    m_View.TouchesCancelled(&stranger, 1);
    // The press and the cancel from ClearInput; the second unknown cancel meets an empty list and
    // adds nothing.
    EXPECT_EQ(m_Listener.m_Sent.size(), 2u);
}

// Finger 5 begins before finger 3 with the mouse between them, so the expected order 0, 1, 2 can
// only come from the order of beginning, not from finger numbers. The cancels arrive although the
// flag is false.
TEST_F(ViewInteractiveTest, ClearInputCancelsEveryTouchInCreationOrder)
{
    m_View.HandleEvent(Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
    m_View.HandleEvent(Button(SDL_MOUSEBUTTONDOWN, 7, 8));
    m_View.HandleEvent(Finger(SDL_FINGERDOWN, 3, 0.0f, 1.0f));
    m_Listener.m_Sent.clear();
    g_AppIsActive = false;

    m_View.ClearInput();
    EXPECT_EQ(m_Listener.m_Sent, (std::vector<Sent>{{C, 100, 50, 0}, {C, 7, 8, 1}, {C, 0, 100, 2}}));
    EXPECT_TRUE(m_View.GetTouches().empty());
    // The mouse's release after the clear belongs to no touch.
    m_View.HandleEvent(Button(SDL_MOUSEBUTTONUP, 7, 8));
    EXPECT_EQ(m_Listener.m_Sent.size(), 3u);
}

TEST_F(ViewInteractiveTest, WithoutAListenerTheTouchesAreStillTracked)
{
    ViewInteractive view(nullptr, 1);
    EXPECT_EQ(view.GetScreenID(), 1);
    EXPECT_EQ(view.GetListener(), nullptr);
    view.HandleEvent(Button(SDL_MOUSEBUTTONDOWN, 1, 2));
    view.HandleEvent(Motion(3, 4));
    ASSERT_EQ(view.GetTouches().size(), 1u);
    EXPECT_EQ(view.GetTouches()[0].x, 3);
    // With no listener the cancels are skipped, but the list is emptied all the same.
    view.ClearInput();
    EXPECT_TRUE(view.GetTouches().empty());
}

TEST_F(ViewInteractiveTest, AListenerThatClearsInputWhileHearingOfATouchIsSafe)
{
    m_View.HandleEvent(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    m_View.HandleEvent(Finger(SDL_FINGERDOWN, 2, 0.0f, 0.0f));
    m_Listener.m_OnEvent = [this] {
        m_Listener.m_OnEvent = nullptr;
        m_View.ClearInput();
    };
    m_View.HandleEvent(Finger(SDL_FINGERUP, 1, 0.5f, 0.5f));
    // Finger 1 left the list before its release was sent, so the clear made during that release
    // finds finger 2 alone and cancels it under number 1, at 0, 0.
    EXPECT_EQ(m_Listener.m_Sent.back(), (Sent{C, 0, 0, 1}));
    EXPECT_TRUE(m_View.GetTouches().empty());
}

} // namespace
