// The host's text fields driven by synthetic host events through a headless
// host: a click on a field focuses it without reaching the game, typed text
// and compositions, backspace and return reach the focused field, and the
// system's text input runs only while a field has the focus. Each test
// launches, so each runs in a child process.
#include "platform/linux/host/TextInputRouter.h"

#include "TestProcess.h"
#include "platform/linux/host/AppDelegate.h"
#include "platform/linux/host/AppDelegateTestSupport.h"
#include "platform/linux/host/HostEventTestSupport.h"
#include "platform/linux/host/SDLHost.h"
#include "platform/linux/host/TextInput.h"
#include "platform/linux/host/TextInputTestSupport.h"
#include "platform/linux/host/ViewM3G.h"
#include "platform/linux/host/ViewM3GBridge.h"
#include "qf/PointerEvent.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using zt::HeardTextEvent;
using zt::TextChanged;
using zt::TextDismissed;

// The zeroed event and the size less one keep the text terminated: strncpy writes no terminator
// when it cuts a long string.
SDL_Event RouterComposition(const char* utf8)
{
    SDL_Event event{};
    event.type = SDL_TEXTEDITING;
    std::strncpy(event.edit.text, utf8, sizeof(event.edit.text) - 1);
    return event;
}

// Counts the pointer presses the game view hears.
class RouterGameListener : public qf::IEventListener {
public:
    bool OnEvent(const qf::Event& event) override
    {
        if (event.m_Type == qf::EventPointerPress)
            ++m_Presses;
        return true;
    }
    int m_Presses = 0;
};

TEST(TextInputRouter, ClickFocusesAndTypingSendsChangesThenReturnDismisses)
{
    zt::RunInChildProcess([] {
        // Comes first so that this thread counts as the main one; the expected events all have
        // m_OnMainThread set.
        qf::Platform::SetMainThread();
        HostOptions options;
        options.m_Headless = true;
        SDLHost host(options);
        ASSERT_TRUE(host.IsReady());
        AppDelegate delegate(&zt::MakeRecordingApplication, &zt::ManualClock);
        ASSERT_TRUE(host.Launch(delegate));
        qf::Platform* platform = qf::Platform::GetPlatform();

        RouterGameListener game;
        auto gameView = std::make_shared<qf::ViewM3GBridge>(std::make_shared<ViewM3G>(&game));
        // The game view goes in first, so the field pushed later lies above it and is asked for
        // the click before the game.
        platform->PushView(gameView);
        zt::TextEventRecorder listener;
        std::shared_ptr<qf::ITextInputView> field =
            qf::ITextInputView::CreateTextInputView(&listener, {100, 50, 200, 40});
        platform->PushView(field);
        qf::ITextInputView* view = field.get();
        // The game still takes the touches off the field.
        ASSERT_NE(SDLHost::GetTouchView(), nullptr);

        // One row of the script: the events to deliver, then what the listener must have heard,
        // whether the field has the focus, and how many presses reached the game in this step
        // alone.
        struct Step {
            const char* name;
            std::vector<SDL_Event> events;
            std::vector<HeardTextEvent> heard;
            bool focused;
            int gamePresses;
        };
        // The steps build on each other and can't be reordered: the focus and the text carry over
        // from row to row, and return ends editing only because "AT" is there. The field covers x
        // 100 to 300 and y 50 to 90, so (20, 20) misses it and (150, 70) hits it. The first finger
        // slides to x = 10, outside the field, and its motion and release must still stay away
        // from the game.
        const Step steps[] = {
            {"typing before any focus", {zt::HostText("q")}, {}, false, 0},
            {"a click off the field is the game's",
             {zt::MouseButton(SDL_MOUSEBUTTONDOWN, 20, 20), zt::MouseButton(SDL_MOUSEBUTTONUP, 20, 20)}, {}, false, 1},
            {"a click on the field focuses it",
             {zt::MouseButton(SDL_MOUSEBUTTONDOWN, 150, 70), zt::MouseButton(SDL_MOUSEBUTTONUP, 150, 70)},
             {zt::TextBegan(view)}, true, 0},
            {"two characters", {zt::HostText("A"), zt::HostText("T")},
             {TextChanged(view, L"A"), TextChanged(view, L"AT")}, true, 0},
            {"a composition sends nothing", {RouterComposition("k"), RouterComposition("ka")}, {}, true, 0},
            {"until committed", {RouterComposition(""), zt::HostText("\xe3\x81\x8b")},
             {TextChanged(view, L"AT\u304b")}, true, 0},
            {"backspace", {zt::HostKey(SDLK_BACKSPACE)}, {TextChanged(view, L"AT")}, true, 0},
            {"return", {zt::HostKey(SDLK_RETURN)}, {TextDismissed(view)}, false, 0},
            {"typing after return", {zt::HostText("z"), zt::HostKey(SDLK_BACKSPACE)}, {}, false, 0},
            // The game's view was placed full screen, 1024 x 768 points.
            {"a finger on the field focuses it",
             {zt::HostFinger(SDL_FINGERDOWN, 4, 150.0f / 1024, 70.0f / 768),
              zt::HostFinger(SDL_FINGERMOTION, 4, 10.0f / 1024, 70.0f / 768),
              zt::HostFinger(SDL_FINGERUP, 4, 10.0f / 1024, 70.0f / 768)},
             {zt::TextBegan(view)}, true, 0},
            {"a finger off the field is the game's",
             {zt::HostFinger(SDL_FINGERDOWN, 5, 0.5f, 0.9f), zt::HostFinger(SDL_FINGERUP, 5, 0.5f, 0.9f)}, {}, true,
             1},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            // Reset for each step, since gamePresses counts only the presses of the current row.
            game.m_Presses = 0;
            EXPECT_TRUE(zt::Deliver(host, step.events));
            // Take also empties the recorder, so an event left over or sent late would show up as
            // a failure in the next step.
            EXPECT_EQ(listener.Take(), step.heard);
            EXPECT_EQ(view->HasFocus(), step.focused);
            EXPECT_EQ(game.m_Presses, step.gamePresses);
            // The system's text input runs while, and only while, a field
            // has the focus.
            EXPECT_EQ(SDL_IsTextInputActive() == SDL_TRUE, step.focused);
        }
        // GetText answers the bridge's own copy, which only SetText writes. Nothing here calls
        // SetText, so it is still empty after all the typing.
        EXPECT_EQ(view->GetText(), qf::String(L"")) << "typing is not read back";

        // The field is removed by name and its last reference in the test dropped before the game
        // view is popped. The raw `view` must not be used after the reset.
        platform->RemoveView(field);
        field.reset();
        platform->PopView(0);
    });
}

// FieldAt is static and needs only the fields and the platform's screens, so this test starts no
// host and installs the field factory itself.
TEST(TextInputRouter, TopmostShownFieldTakesTheClick)
{
    zt::RunInChildProcess([] {
        qf::Platform::SetMainThread();
        zt::InstallHostTextFields();
        qf::Platform* platform = qf::Platform::GetPlatform();
        zt::TextEventRecorder listener;
        // The lower field covers x 0 to 100 and the upper one 50 to 150, so they overlap from 50
        // to 100. The third is never pushed and so has no place on a screen.
        auto lower = qf::ITextInputView::CreateTextInputView(&listener, {0, 0, 100, 40});
        auto upper = qf::ITextInputView::CreateTextInputView(&listener, {50, 0, 100, 40});
        auto off = qf::ITextInputView::CreateTextInputView(&listener, {0, 100, 100, 40});
        platform->PushView(lower);
        platform->PushView(upper);
        // The factory hands out bridges while FieldAt answers the fields behind them, so the
        // expected values are taken from the view handles.
        auto field = [](const std::shared_ptr<qf::ITextInputView>& view) {
            return static_cast<TextInput*>(view->GetViewHandle().m_View);
        };
        struct Case {
            float x;
            float y;
            TextInput* expected;
        };
        // (60, 10) lies in the overlap and goes to the field pushed later. The right edge is
        // outside: the upper field ends at 50 + 100 = 150, so 149 hits and 150 misses.
        const Case cases[] = {
            {10, 10, field(lower)},
            {60, 10, field(upper)},
            {149, 39, field(upper)},
            {150, 10, nullptr},
            {10, 110, nullptr}, // not on a screen
        };
        for (const Case& c : cases)
            EXPECT_EQ(TextInputRouter::FieldAt(c.x, c.y), c.expected) << c.x << ", " << c.y;
        // The same point that found the upper field now falls through to the lower one. This
        // relies on the hide having run before SetVisible returns, as it does on the main thread.
        upper->SetVisible(false);
        EXPECT_EQ(TextInputRouter::FieldAt(60, 10), field(lower)) << "a hidden field takes no click";
    });
}

} // namespace
