// The text entry field over the host's native field: the frame cycle that
// shows and hides it, clipping, force hide, moving, the length limit and the
// accept chain, each driven by the host field's own editing on this (the
// main) thread, with the field's events reaching the screen through the
// game thread's buffer.
#include "toolkit/TextInputWidget.h"

#include "toolkit/GameUIEvents.h"
#include "toolkit/TextEntryTestSupport.h"

#include "TestProcess.h"
#include "platform/linux/host/AppDelegate.h"
#include "platform/linux/host/AppDelegateTestSupport.h"
#include "platform/linux/host/HostEventTestSupport.h"
#include "platform/linux/host/HostOptions.h"
#include "platform/linux/host/SDLHost.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace qf::app {
namespace {

using text_entry_test::HostField;
using text_entry_test::ShownText;
using text_entry_test::TextInputScreen;

// Frames until the field shows: the first draw marks the widget drawn, the
// next update makes the field follow it, the next draw shows it.
void ShowField(TextInputScreen& screen)
{
    screen.Frame();
    screen.Frame();
}

TEST(TextInputWidget, SetupMakesAHiddenFieldThatTheSecondFrameShowsOverTheTextLine)
{
    // The body runs in a child process, so what it does to process-wide state, such as the
    // platform's list of views, stays out of the other tests.
    zt::RunInChildProcess([] {
        TextInputScreen screen;
        auto widget = screen.AddField(40, 60, 200, 30, -1);
        ASSERT_TRUE(widget->GetView());
        EXPECT_FALSE(widget->GetView()->IsVisible());
        EXPECT_EQ(widget->GetView()->GetPrompt(), String(L"prompt"));
        EXPECT_EQ(widget->GetTextNode()->GetText(), String(L"prompt"));
        // The prompt is in the node as well as in the field, yet the node is already kept from
        // drawing. Until the second frame neither of them puts the text on the screen.
        EXPECT_TRUE(widget->GetTextNode()->HasFlag(scene2d_new::Node::FlagRenderSuppressed));
        screen.Frame();
        EXPECT_FALSE(widget->GetView()->IsVisible());
        screen.Frame();
        EXPECT_TRUE(widget->GetView()->IsVisible());
        const int content = widget->GetTextNode()->GetContentHeight();
        // The text line is the widget's box less 10 at each side and 5 above and below: 50, 65,
        // 180, 20. The field keeps that width and is centred on the line by its content height. A
        // content height of 14 gives 65 + 3 = 68; one of 15 gives 67.5, which the cast cuts to 67.
        const BaseRectangle<int> expected{50, static_cast<int>(65.0f + (20.0f - content) * 0.5f), 180, content};
        EXPECT_EQ(widget->GetFieldBounds(), expected);
        EXPECT_EQ(widget->GetView()->GetBounds(), expected);
    });
}

TEST(TextInputWidget, TheMaximumLengthRefusesTheKeystrokeBeyondIt)
{
    zt::RunInChildProcess([] {
        struct Case {
            int32_t m_Maximum;
            const wchar_t* m_Accepted;
        };
        // Eleven keys are typed in each case. A limit of 10 keeps the first ten and refuses the A,
        // while 0 and -1 both mean no limit, so all eleven stay.
        const Case cases[] = {
            {10, L"0123456789"},
            {0, L"0123456789A"},
            {-1, L"0123456789A"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.m_Maximum);
            TextInputScreen screen;
            auto widget = screen.AddField(40, 60, 200, 30, c.m_Maximum);
            ShowField(screen);
            widget->Focus();
            ASSERT_TRUE(widget->GetView()->HasFocus());
            TextInput& field = HostField(widget->GetView());
            // The keys go in one at a time, so the limit is met by a field that is already full
            // when the eleventh arrives, not by one long insertion.
            for (const wchar_t* key : {L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"A"})
                field.InsertText(key);
            // Until a frame runs, the edits are only waiting in the buffer, and the widget's
            // accepted text would still be empty.
            screen.Frame();
            EXPECT_EQ(widget->GetAcceptedText(), String(c.m_Accepted));
            EXPECT_EQ(widget->GetText(), String(c.m_Accepted));
            EXPECT_EQ(ShownText(widget->GetView()), String(c.m_Accepted)) << "the field shows what was kept";
            widget->GetView()->Unfocus();
        }
    });
}

TEST(TextInputWidget, TheDismissalRunsTheAcceptChainInOrder)
{
    zt::RunInChildProcess([] {
        struct Case {
            const char* m_Name;
            bool m_CanAccept;
            bool m_Valid;
            // Only the value 2 is acted on. The field starts with a limit of 10 in every case, and
            // the case with 2 sets it up again after the typing.
            int32_t m_Maximum;
            std::vector<const char*> m_Asked;
            bool m_Accepted;
        };
        // The chain asks can-accept first, then compares the length, then validates, then accepts,
        // and the first refusal ends it. In the last case the three characters of Zed exceed the
        // limit of 2, so the chain stops between can-accept and validate.
        const Case cases[] = {
            {"all pass", true, true, 10, {"can-accept", "validate", "accept"}, true},
            {"can-accept false stops first", false, true, 10, {"can-accept"}, false},
            {"validation refused", true, false, 10, {"can-accept", "validate"}, false},
            {"over the limit: no validation", true, true, 2, {"can-accept"}, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.m_Name);
            TextInputScreen screen;
            auto widget = screen.AddField(40, 60, 200, 30, 10);
            std::vector<const char*> asked;
            String accepted;
            widget->m_CanAcceptCallback = [&] { asked.push_back("can-accept"); return c.m_CanAccept; };
            widget->m_ValidateCallback = [&](const String&) { asked.push_back("validate"); return c.m_Valid; };
            widget->m_AcceptCallback = [&](const TextInputWidget* from, const String& text) {
                EXPECT_EQ(from, widget.get());
                asked.push_back("accept");
                accepted = text;
            };
            ShowField(screen);
            widget->Focus();
            HostField(widget->GetView()).InsertText(L"Zed");
            // After this frame Zed is the widget's accepted text, and that is the text the chain
            // works with further down.
            screen.Frame();
            // A new limit below the text taken before: a new field, and the
            // kept text is too long for it.
            if (c.m_Maximum == 2) {
                widget->Setup(L"prompt", 2);
                ShowField(screen);
                widget->Focus();
            }
            // Text set in code changes what the field shows but not the accepted text, so the two
            // now differ: the field has "kept", the widget has "Zed". The checks below can then
            // tell which of them the chain passes on.
            widget->GetView()->SetText(L"kept");
            HostField(widget->GetView()).Return();
            screen.Frame();
            EXPECT_EQ(asked, c.m_Asked);
            // A chain that passes hands on the typed Zed and also writes it back over what the
            // field was showing. A chain that is refused leaves both the callback's text and the
            // field as they were.
            EXPECT_EQ(accepted, String(c.m_Accepted ? L"Zed" : L""));
            EXPECT_EQ(ShownText(widget->GetView()), String(c.m_Accepted ? L"Zed" : L"kept"))
                << "a refused dismissal leaves the field's text";
        }
    });
}

TEST(TextInputWidget, TwoFieldsOnOneScreenEachKeepOnlyTheirOwnText)
{
    zt::RunInChildProcess([] {
        TextInputScreen screen;
        auto first = screen.AddField(40, 20, 200, 30, -1);
        auto second = screen.AddField(40, 100, 200, 30, -1);
        // The first field adds 1 and the second adds 10, so a total of 10 means one acceptance
        // from the second and none from the first. A total of 11 would mean that both had heard
        // the return.
        int accepts = 0;
        first->m_AcceptCallback = [&](const TextInputWidget*, const String&) { ++accepts; };
        second->m_AcceptCallback = [&](const TextInputWidget*, const String&) { accepts += 10; };
        ShowField(screen);
        second->Focus();
        HostField(second->GetView()).InsertText(L"two");
        // The change and the return are both queued before the one frame below. They have to be
        // heard in that order, since the dismissal accepts the text that the change brought.
        HostField(second->GetView()).Return();
        screen.Frame();
        EXPECT_EQ(first->GetAcceptedText(), String());
        EXPECT_EQ(second->GetAcceptedText(), String(L"two"));
        EXPECT_EQ(accepts, 10);
    });
}

TEST(TextInputWidget, AFieldPartlyOutsideTheClipIsHiddenAndItsTextStaysSuppressed)
{
    zt::RunInChildProcess([] {
        TextInputScreen screen;
        auto widget = screen.AddField(40, 60, 200, 30, -1);
        ShowField(screen);
        ASSERT_TRUE(widget->GetView()->IsVisible());
        struct Case {
            const char* m_Name;
            BaseRectangle<float> m_Clip;
            bool m_Shown;
        };
        // The field reaches from 50 to 230 across. A clip ending at 150 cuts it and one starting
        // at 300 misses it, and both hide it. The last clip also runs from 50 to 230, which shows
        // that touching edges still count as inside.
        const Case cases[] = {
            {"half outside", {0, 0, 150, 320}, false},
            {"wholly inside", {0, 0, 480, 320}, true},
            {"outside", {300, 0, 100, 320}, false},
            {"the clip's edge on the field's", {50, 0, 180, 320}, true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.m_Name);
            // Two frames with the same clip, as many as ShowField uses, let the field settle in
            // its new state before it is checked.
            screen.Frame(&c.m_Clip);
            screen.Frame(&c.m_Clip);
            EXPECT_EQ(widget->GetView()->IsVisible(), c.m_Shown);
            // This holds in the hidden cases too: while the clip keeps the field away, the node
            // does not draw the text in its place.
            EXPECT_TRUE(widget->GetTextNode()->HasFlag(scene2d_new::Node::FlagRenderSuppressed));
        }
        // A disabled widget's text node draws again once the field is hidden.
        widget->SetEnabled(false);
        screen.Frame();
        EXPECT_FALSE(widget->GetView()->IsVisible());
        EXPECT_FALSE(widget->GetTextNode()->HasFlag(scene2d_new::Node::FlagRenderSuppressed));
    });
}

TEST(TextInputWidget, ForceHideTakesTheFocusAndAllowUnhideGivesItBackWhenShown)
{
    zt::RunInChildProcess([] {
        TextInputScreen screen;
        auto widget = screen.AddField(40, 60, 200, 30, -1);
        ShowField(screen);
        widget->Focus();
        ASSERT_TRUE(widget->GetView()->HasFocus());
        // The event takes the focus at once, which is why the next check comes before any frame
        // has run.
        screen.m_Stack.OnEvent(Event(EventForceHideNativeViews));
        EXPECT_FALSE(widget->GetView()->HasFocus());
        // The flag records that the focus was lost to the hiding and not given up, so that it can
        // be returned later.
        EXPECT_TRUE(widget->GetFieldFlags() & TextInputWidget::FieldFlagFocusedWhenHidden);
        // Two frames would be enough to show a field that was free to appear, so a field still
        // hidden after them proves that the forced hide lasts.
        screen.Frame();
        screen.Frame();
        EXPECT_FALSE(widget->GetView()->IsVisible());
        screen.m_Stack.OnEvent(Event(EventAllowUnhideNativeViews));
        ShowField(screen);
        EXPECT_TRUE(widget->GetView()->IsVisible());
        EXPECT_TRUE(widget->GetView()->HasFocus());
        // Giving the focus back also clears the record, so one forced hide restores the focus
        // once.
        EXPECT_FALSE(widget->GetFieldFlags() & TextInputWidget::FieldFlagFocusedWhenHidden);

        // Without the focus before, none after.
        widget->Unfocus();
        screen.m_Stack.OnEvent(Event(EventForceHideNativeViews));
        screen.Frame();
        screen.m_Stack.OnEvent(Event(EventAllowUnhideNativeViews));
        ShowField(screen);
        EXPECT_TRUE(widget->GetView()->IsVisible());
        EXPECT_FALSE(widget->GetView()->HasFocus());
    });
}

TEST(TextInputWidget, AFocusGivenBeforeTheFieldShowsIsTakenWhenItShowsUnlessDropped)
{
    zt::RunInChildProcess([] {
        for (const bool dropped : {false, true}) {
            SCOPED_TRACE(dropped ? "unfocused before showing" : "focused before showing");
            TextInputScreen screen;
            auto widget = screen.AddField(40, 60, 200, 30, -1);
            // The field is still hidden here, so the widget has to hold the request until the
            // frames in ShowField bring the field up. An Unfocus in between cancels the held
            // request.
            widget->Focus();
            if (dropped)
                widget->Unfocus();
            ShowField(screen);
            ASSERT_TRUE(widget->GetView()->IsVisible());
            EXPECT_EQ(widget->GetView()->HasFocus(), !dropped);
        }
    });
}

TEST(TextInputWidget, AScreenHiddenForOneFrameTakesTheFieldAwayUntilDrawnAgain)
{
    zt::RunInChildProcess([] {
        TextInputScreen screen;
        auto panel = screen.AddPanel();
        auto widget = screen.AddField(40, 60, 200, 30, -1, panel);
        ShowField(screen);
        ASSERT_TRUE(widget->GetView()->IsVisible());
        // The field lags the drawing by a frame. The next frame's update still finds the mark of
        // the draw before it, so the field stays, but nothing draws the widget to renew the mark.
        // The second frame's update finds no mark and hides the field, and its draw sets the mark
        // again. The third frame can then show it.
        panel->SetVisible(false);
        screen.Frame();
        EXPECT_TRUE(widget->GetView()->IsVisible()) << "drawn in the frame before";
        panel->SetVisible(true);
        screen.Frame();
        EXPECT_FALSE(widget->GetView()->IsVisible()) << "not drawn since the last update";
        screen.Frame();
        EXPECT_TRUE(widget->GetView()->IsVisible());
    });
}

TEST(TextInputWidget, AHiddenScreenLayerTakesItsFieldAwayAtOnce)
{
    zt::RunInChildProcess([] {
        TextInputScreen screen;
        auto widget = screen.AddField(40, 60, 200, 30, -1);
        ShowField(screen);
        ASSERT_TRUE(widget->GetView()->IsVisible());
        // The stack neither updates nor draws a hidden layer, so only the
        // hiding itself can take the field away.
        screen.m_Layer->SetVisible(false);
        // Checked before any frame runs, so the field must have been taken away inside the
        // SetVisible call itself.
        EXPECT_FALSE(widget->GetView()->IsVisible());
        screen.Frame();
        EXPECT_FALSE(widget->GetView()->IsVisible());
        screen.m_Layer->SetVisible(true);
        // Showing the layer again does not need a new Setup; the same field comes back after the
        // usual two frames.
        ShowField(screen);
        EXPECT_TRUE(widget->GetView()->IsVisible());
    });
}

TEST(TextInputWidget, MovingTheFieldDropsItsFocus)
{
    zt::RunInChildProcess([] {
        struct Case {
            const char* m_Name;
            std::function<void(TextInputWidget&, LayoutWidget&)> m_Move;
            bool m_Moved;
        };
        const Case cases[] = {
            {"its box", [](TextInputWidget& w, LayoutWidget&) { w.GetTextNode()->SetBox(55, 65, 180, 20, false); },
             true},
            {"a parent's translation", [](TextInputWidget&, LayoutWidget& p) { p.SetTranslation(0, -12); }, true},
            {"nothing", [](TextInputWidget&, LayoutWidget&) {}, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.m_Name);
            TextInputScreen screen;
            auto panel = screen.AddPanel();
            auto widget = screen.AddField(40, 60, 200, 30, -1, panel);
            ShowField(screen);
            widget->Focus();
            const BaseRectangle<int> before = widget->GetFieldBounds();
            c.m_Move(*widget, *panel);
            screen.Frame();
            EXPECT_EQ(widget->GetView()->HasFocus(), !c.m_Moved);
            EXPECT_EQ(widget->GetFieldBounds() == before, !c.m_Moved);
            // The host's view has to follow within the same frame, or it would be drawn away from
            // the text line it covers.
            EXPECT_EQ(widget->GetView()->GetBounds(), widget->GetFieldBounds());
        }
    });
}

TEST(TextInputWidget, CallbacksAndStateThatKeepTheFieldAway)
{
    zt::RunInChildProcess([] {
        TextInputScreen screen;
        auto widget = screen.AddField(40, 60, 200, 30, -1);
        // The callback is asked again as frames run, so changing this value is enough to let a
        // field through that was refused before.
        bool allow = false;
        widget->m_ShouldShowCallback = [&allow] { return allow; };
        ShowField(screen);
        EXPECT_FALSE(widget->GetView()->IsVisible());
        allow = true;
        ShowField(screen);
        EXPECT_TRUE(widget->GetView()->IsVisible());
        // This takes effect without a frame and also ends the field's active state, where a clip
        // or a callback merely hides it.
        widget->NotifyNoLongerVisible();
        EXPECT_FALSE(widget->GetView()->IsVisible());
        EXPECT_FALSE(widget->GetFieldFlags() & TextInputWidget::FieldFlagActive);
    });
}

TEST(TextInputWidget, TextsGoToTheNodeAndTheFieldButTheAcceptedTextStays)
{
    zt::RunInChildProcess([] {
        TextInputScreen screen;
        auto widget = screen.AddField(40, 60, 200, 30, -1);
        widget->SetText(L"name");
        EXPECT_EQ(widget->GetTextNode()->GetText(), String(L"name"));
        EXPECT_EQ(widget->GetView()->GetText(), String(L"name"));
        EXPECT_EQ(widget->GetText(), String(L"name"));
        // Accepted text comes from editing in the field. A text set in code is shown and returned
        // by GetText, but it does not count as something the player entered.
        EXPECT_EQ(widget->GetAcceptedText(), String());
        widget->SetPrompt(L"type here");
        EXPECT_EQ(widget->GetView()->GetPrompt(), String(L"type here"));

        // Without a native field: the node's text; without a node either: empty.
        auto bare = std::make_shared<TextInputWidget>(std::shared_ptr<scene2d_new::layouts::LayoutEntity>());
        EXPECT_EQ(bare->GetText(), String());
        // These three calls find neither a node nor a field to act on and have to return normally
        // all the same.
        bare->SetText(L"x");
        bare->Focus();
        bare->NotifyNoLongerVisible();
        auto text = std::make_shared<scene2d_new::Text>(std::shared_ptr<scene2d_new::layouts::LayoutEntity>());
        // The text node has no identifier and there has been no Setup. Appending it is enough for
        // SetText and GetText to work through it.
        bare->AppendChild(text);
        bare->SetText(L"node");
        EXPECT_EQ(bare->GetText(), String(L"node"));
    });
}

TEST(TextInputWidget, ASecondSetupReplacesTheFieldOnThePlatform)
{
    zt::RunInChildProcess([] {
        TextInputScreen screen;
        Platform* platform = Platform::GetPlatform();
        // The count is compared with its starting value, so the test does not depend on which
        // views the platform already has.
        const size_t before = platform->GetViewCount(0);
        auto widget = screen.AddField(40, 60, 200, 30, -1);
        EXPECT_EQ(platform->GetViewCount(0), before + 1);
        // A weak pointer lets the test see the first field go. A shared one would itself keep the
        // field alive, and the expiry check below could not pass.
        std::weak_ptr<ITextInputView> first = widget->GetView();
        widget->Setup(L"again", 5);
        // The old field leaves as the new one comes; a replacement that forgot the old one would
        // give before + 2.
        EXPECT_EQ(platform->GetViewCount(0), before + 1);
        EXPECT_TRUE(first.expired());
        EXPECT_EQ(widget->GetMaximumLength(), 5);
        // The widget is held by this pointer and by the layout root. Both have to let go before it
        // is destroyed and its field leaves the platform.
        widget.reset();
        screen.m_Layer->GetLayoutRoot()->ClearChildren();
        screen.Frame(); // the root lets its removed children go
        EXPECT_EQ(platform->GetViewCount(0), before) << "the widget takes its field with it";
    });
}

} // namespace
} // namespace qf::app

namespace qf::app {
namespace {

// Notes on which thread each field event was heard before handing it on.
class ThreadNotingListener : public IEventListener {
public:
    // The next listener is kept by reference and has to outlive this one.
    explicit ThreadNotingListener(IEventListener& next) : m_Next(next) {}
    bool OnEvent(const Event& event) override
    {
        // The mark is never taken back, so a single event on another thread is enough to fail the
        // test at the end.
        if (!Platform::IsMainThread())
            m_OffMainThread.store(true);
        m_Heard.fetch_add(1);
        return m_Next.OnEvent(event);
    }
    IEventListener& m_Next;
    // Both results are atomic because the events are heard on the main thread while the game
    // thread reads them.
    std::atomic<bool> m_OffMainThread{false};
    std::atomic<int> m_Heard{0};
};

// The whole crossing: the host runs on the main thread and takes synthetic
// keyboard events; the screen runs on a game thread of its own, sets the
// field up, shows and focuses it through the main thread, and hears the
// typed text and the return as events of its own frames.
TEST(TextInputWidgetOnTheHost, TypedTextCrossesFromTheMainThreadToTheGameThread)
{
    zt::RunInChildProcess([] {
        // The thread that runs the host is declared the main one before the game thread starts.
        // The listener's IsMainThread check is measured against this.
        Platform::SetMainThread();
        HostOptions options;
        options.m_Headless = true;
        SDLHost host(options);
        ASSERT_TRUE(host.IsReady());
        AppDelegate delegate(&zt::MakeRecordingApplication, &zt::ManualClock);
        ASSERT_TRUE(host.Launch(delegate));

        // The two threads take turns through this value. The game thread stores Focused when the
        // field can take keys, the main thread delivers them and stores Typed, and the game thread
        // stores Finished once its screen is gone.
        enum Stage : int { Starting, Focused, Typed, Finished };
        std::atomic<int> stage{Starting};
        std::atomic<bool> acceptedOnGameThread{false};
        // The two strings need no lock: the game thread fills them, and this thread reads them
        // only after the join.
        String accepted;
        String typedBeforeReturn;
        std::atomic<int> heard{0};
        std::atomic<bool> heardOffMainThread{false};
        std::thread game([&] {
            const std::thread::id gameThread = std::this_thread::get_id();
            {
                TextInputScreen screen(false);
                ThreadNotingListener noting(screen.m_Buffer);
                // This puts the counting listener between the relay and the screen's buffer. It is
                // set before the field exists, so no event of the field can pass uncounted.
                TextInputEventRelay::SetTarget(&noting);
                auto widget = screen.AddField(40, 60, 200, 30, 10);
                widget->m_AcceptCallback = [&](const TextInputWidget*, const String& text) {
                    acceptedOnGameThread.store(std::this_thread::get_id() == gameThread);
                    accepted = text;
                };
                // Each wait is bounded so that a fault fails instead of hanging.
                auto framesUntil = [&screen](const std::function<bool()>& done) {
                    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                    while (!done() && std::chrono::steady_clock::now() < deadline) {
                        screen.Frame();
                        std::this_thread::yield();
                    }
                    // The condition is asked once more after the loop, so one met by the very last
                    // frame counts even though the time has run out.
                    return done();
                };
                // A new field is shown until the hide that the set-up posted
                // runs, so the field counts as shown once it stands where the
                // widget put it: the main thread has run the posted work in
                // order up to there.
                TextInput& field = HostField(widget->GetView());
                EXPECT_TRUE(framesUntil([&] {
                    const BaseRectangle<int>& bounds = widget->GetFieldBounds();
                    // An x of 0 means that the widget has not placed its field yet, since the text
                    // line starts at 50. Without this test a host field that also stood at 0 could
                    // pass as shown too early.
                    return bounds.x != 0 && !field.IsHidden() && field.GetFrame().x == bounds.x &&
                           field.GetFrame().y == bounds.y;
                })) << "shown";
                // The focus is given by the main thread, so it does not follow at once. Focused is
                // stored only after the wait, because keys delivered earlier would find no field
                // to take them.
                widget->Focus();
                EXPECT_TRUE(framesUntil([&] { return widget->GetView()->HasFocus(); })) << "focused";
                stage.store(Focused);
                EXPECT_TRUE(framesUntil([&] { return stage.load() == Typed && !accepted.empty(); }));
                typedBeforeReturn = widget->GetAcceptedText();
                // The listener lives only as long as this block, so its results are copied out
                // before the block ends.
                heard.store(noting.m_Heard.load());
                heardOffMainThread.store(noting.m_OffMainThread.load());
                // The relay was given a plain pointer to the listener, which goes before the
                // screen does. Left in place, the pointer would outlive the object it names.
                TextInputEventRelay::SetTarget(nullptr);
                // The widget leaves with the screen, taking its field off the
                // platform through the main thread.
            }
            // Stored only after the block has taken the screen down, so the main thread keeps
            // running the host for as long as that needs it.
            stage.store(Finished);
        });

        bool typed = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (stage.load() != Finished && std::chrono::steady_clock::now() < deadline) {
            if (!typed && stage.load() == Focused) {
                typed = true;
                zt::Deliver(host, {zt::HostText("H"), zt::HostText("i"), zt::HostKey(SDLK_RETURN)});
                stage.store(Typed);
            }
            // Each turn works off what the game thread has posted. Without these turns its field
            // would never be placed, focused or removed.
            host.RunOnce();
        }
        // The verdict is taken here because the loop below runs until Finished in any case. It is
        // asserted only after the join: leaving the function with a thread still joinable would
        // terminate the process.
        const bool finished = stage.load() == Finished;
        // A game thread still waiting for the main thread is let go first.
        while (stage.load() != Finished)
            host.RunOnce();
        game.join();
        ASSERT_TRUE(finished);
        EXPECT_EQ(typedBeforeReturn, String(L"Hi"));
        EXPECT_EQ(accepted, String(L"Hi"));
        EXPECT_TRUE(acceptedOnGameThread.load());
        EXPECT_EQ(heard.load(), 4) << "the start of editing, two changes and the dismissal";
        EXPECT_FALSE(heardOffMainThread.load()) << "the field reports on the main thread";
    });
}

} // namespace
} // namespace qf::app
