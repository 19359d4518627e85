// The host's text field and its bridge, driven on the main thread: what each
// edit sends, where focus may go, what the getters answer, and the setters'
// hand-over from the game's thread. Tests that make the platform object run
// in a child process, since it stays for the life of the process.
#include "platform/linux/host/TextInput.h"

#include "platform/linux/host/TextInputTestSupport.h"
#include "platform/linux/host/TextInputViewBridge.h"
#include "qf/MemoryInputStream.h"
#include "qf/Platform.h"

#include "TestProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

using zt::HeardTextEvent;
using zt::TextChanged;
using zt::TextDismissed;

// A field made through the engine's factory on this (the main) thread.
struct FieldOnScreen {
    // Declared before the view so that it is destroyed after it: the field is created with this
    // listener's address.
    zt::TextEventRecorder listener;
    std::shared_ptr<qf::ITextInputView> view;
    // Points at the field behind the bridge without owning it, for calls the engine's interface
    // lacks, such as InsertText and SyncPlacement.
    TextInput* field = nullptr;

    // The main thread and the factory must be set before the field is made, since Create does its
    // work on the main thread. With `place` false the field stays off the screens, where it can't
    // take the focus.
    explicit FieldOnScreen(qf::BaseRectangle<int> bounds = {10, 20, 100, 30}, bool place = true)
    {
        qf::Platform::SetMainThread();
        zt::InstallHostTextFields();
        view = qf::ITextInputView::CreateTextInputView(&listener, bounds);
        field = static_cast<TextInput*>(view->GetViewHandle().m_View);
        if (place)
            qf::Platform::GetPlatform()->PushView(view);
    }

    // Runs as well for a field that was never placed, or that the test has already taken off the
    // screen or dropped.
    ~FieldOnScreen()
    {
        qf::Platform::GetPlatform()->RemoveView(view);
        view.reset();
    }
};

// The composition the presenting thread would draw for the field.
qf::String MarkedOf(TextInput& field)
{
    // Stays empty when the field has no composition, and also when it is not among the shown
    // fields, so an empty answer alone does not prove the field is on a screen.
    qf::String marked;
    TextInput::ForEachShown([&](TextInput::Drawn& drawn) {
        if (drawn.m_Field == &field)
            marked = drawn.m_Look.m_Marked;
    });
    return marked;
}

TEST(TextInput, EachEditSendsTheWholeTextAndReturnEndsEditing)
{
    zt::RunInChildProcess([] {
        FieldOnScreen screen;
        qf::ITextInputView* view = screen.view.get();
        TextInput& field = *screen.field;
        // On the main thread the posted focus has run by the time the call returns, which is why
        // the next line can check it without pumping the queue.
        view->Focus();
        ASSERT_TRUE(view->HasFocus());
        EXPECT_EQ(screen.listener.Take(), std::vector<HeardTextEvent>{zt::TextBegan(view)});

        // `marked` is the composition that must be showing after the edit; `heard` is all the edit
        // may have sent, so an empty list means silence.
        struct Step {
            const char* name;
            std::function<void()> edit;
            std::vector<HeardTextEvent> heard;
            const wchar_t* marked;
        };
        // The rows share one field, so each starts from the text the row before left: "A", "AT",
        // then "AT" with U+304B after the commit. The emoji is added and taken away again, which
        // gives two events and the same text as before. Pasting "BC\r\nD" adds only "BC", and
        // pasting "\nD" has an empty first line and so sends nothing. Return can end editing
        // because the text is not empty by then, and the last row runs without focus.
        const Step steps[] = {
            {"type A", [&] { field.InsertText(L"A"); }, {TextChanged(view, L"A")}, L""},
            {"type T", [&] { field.InsertText(L"T"); }, {TextChanged(view, L"AT")}, L""},
            {"compose", [&] { field.SetMarkedText(L"k"); }, {}, L"k"},
            {"compose further", [&] { field.SetMarkedText(L"ka"); }, {}, L"ka"},
            {"backspace while composing belongs to the composition", [&] { field.DeleteBackward(); }, {}, L"ka"},
            {"commit", [&] { field.InsertText(L"\u304b"); }, {TextChanged(view, L"AT\u304b")}, L""},
            {"backspace takes one code point", [&] { field.InsertText(L"\U0001F600"); field.DeleteBackward(); },
             {TextChanged(view, L"AT\u304b\U0001F600"), TextChanged(view, L"AT\u304b")}, L""},
            {"paste the first line as one change", [&] { field.Paste(L"BC\r\nD"); }, {TextChanged(view, L"AT\u304bBC")},
             L""},
            {"paste an empty first line", [&] { field.Paste(L"\nD"); }, {}, L""},
            {"empty commit", [&] { field.InsertText(L""); }, {}, L""},
            {"return", [&] { field.Return(); }, {TextDismissed(view)}, L""},
            {"typing without focus", [&] { field.InsertText(L"X"); field.DeleteBackward(); }, {}, L""},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.edit();
            // Taking the events empties the recorder, so each row is compared with its own events
            // only.
            EXPECT_EQ(screen.listener.Take(), step.heard);
            EXPECT_EQ(MarkedOf(field), qf::String(step.marked));
        }
        EXPECT_FALSE(view->HasFocus());
    });
}

TEST(TextInput, CompositionIsShownButNotPartOfTheText)
{
    zt::RunInChildProcess([] {
        FieldOnScreen screen;
        TextInput& field = *screen.field;
        screen.view->Focus();
        field.InsertText(L"A");
        // Throws away the begin event and the change to "A", so that the check for silence below
        // speaks of the composition alone.
        screen.listener.Take();
        field.SetMarkedText(L"ka");
        EXPECT_EQ(MarkedOf(field), qf::String(L"ka"));
        // Empty although "A" was typed: the bridge answers the last text set by the game, and none
        // was set.
        EXPECT_EQ(screen.view->GetText(), qf::String(L""));
        EXPECT_TRUE(screen.listener.Take().empty());
        // Giving up the focus drops the composition, unsent.
        screen.view->Unfocus();
        // Exactly one event: the dropped "ka" must not come out as a change before the dismissal.
        EXPECT_EQ(screen.listener.Take(), std::vector<HeardTextEvent>{TextDismissed(screen.view.get())});
        EXPECT_TRUE(MarkedOf(field).empty());
    });
}

TEST(TextInput, ReturnNeedsTextAndUnfocusWithoutFocusSendsNothing)
{
    zt::RunInChildProcess([] {
        FieldOnScreen screen;
        // The field has not had the focus yet, so there is no editing to end and no dismissal may
        // be sent.
        screen.view->Unfocus();
        EXPECT_TRUE(screen.listener.Take().empty());
        screen.view->Focus();
        EXPECT_EQ(screen.listener.Take(), std::vector<HeardTextEvent>{zt::TextBegan(screen.view.get())});
        // Nothing has been typed, so return is ignored: the focus stays and no dismissal goes out.
        screen.field->Return();
        EXPECT_TRUE(screen.view->HasFocus());
        EXPECT_TRUE(screen.listener.Take().empty());
    });
}

// Walks the focus through a field off the screens, two shown fields, a hidden one and one taken
// off. Each field has its own listener, so the test can tell which of them sent an event.
TEST(TextInput, FocusNeedsAShownFieldOnAScreenAndMovesBetweenFields)
{
    zt::RunInChildProcess([] {
        FieldOnScreen off({0, 0, 50, 20}, false);
        off.view->Focus();
        EXPECT_FALSE(off.view->HasFocus()) << "a field on no screen";
        EXPECT_TRUE(off.listener.Take().empty());

        FieldOnScreen first;
        FieldOnScreen second({10, 60, 100, 30});
        first.view->Focus();
        ASSERT_TRUE(first.view->HasFocus());
        // The focus is shared by all fields and held by one at a time, so this static call must
        // name the first field.
        EXPECT_EQ(TextInput::GetFocused(), first.field);
        EXPECT_EQ(first.listener.Take(), std::vector<HeardTextEvent>{zt::TextBegan(first.view.get())});
        // Asked again while it has the focus, it starts nothing.
        first.view->Focus();
        EXPECT_TRUE(first.listener.Take().empty());

        // Focusing another field ends editing in the first.
        second.view->Focus();
        EXPECT_FALSE(first.view->HasFocus());
        EXPECT_TRUE(second.view->HasFocus());
        // The field that loses the focus hears about it on its own listener, just as if it had
        // been told to unfocus.
        EXPECT_EQ(first.listener.Take(), std::vector<HeardTextEvent>{TextDismissed(first.view.get())});
        EXPECT_EQ(second.listener.Take(), std::vector<HeardTextEvent>{zt::TextBegan(second.view.get())});

        // Hiding the focused field ends editing; a hidden field takes no focus.
        second.view->SetVisible(false);
        // The hide has already run here, so the loss of focus and its dismissal show without a
        // further pass.
        EXPECT_FALSE(second.view->HasFocus());
        EXPECT_EQ(second.listener.Take(), std::vector<HeardTextEvent>{TextDismissed(second.view.get())});
        second.view->Focus();
        EXPECT_FALSE(second.view->HasFocus());
        EXPECT_EQ(TextInput::GetFocused(), nullptr);
        EXPECT_TRUE(second.listener.Take().empty());

        // Taken off the screen, the focused field ends editing.
        first.view->Focus();
        qf::Platform::GetPlatform()->RemoveView(first.view);
        // Removing the view does not end editing by itself. SyncPlacement finds the field on no
        // screen, answers -1 and gives up the focus, so it has to run before HasFocus is checked.
        EXPECT_EQ(first.field->SyncPlacement(), -1);
        EXPECT_FALSE(first.view->HasFocus());
        // Both events are here because nothing has been taken from this recorder since the field
        // was focused for the second time.
        EXPECT_EQ(first.listener.Take(),
                  (std::vector<HeardTextEvent>{zt::TextBegan(first.view.get()), TextDismissed(first.view.get())}));
    });
}

TEST(TextInputViewBridge, GettersAnswerWhatWasSetAndTheFieldMovesToItsBounds)
{
    zt::RunInChildProcess([] {
        FieldOnScreen screen({10, 20, 100, 30});
        qf::ITextInputView& view = *screen.view;
        // Placing sized the field to the screen; on the screen it takes its bounds.
        EXPECT_EQ(screen.field->SyncPlacement(), 0);
        EXPECT_EQ(screen.field->GetFrame(), (qf::NativeRect{10, 20, 100, 30}));
        EXPECT_EQ(view.GetWidth(), 100);
        EXPECT_EQ(view.GetHeight(), 30);
        EXPECT_EQ(view.GetBounds(), (qf::BaseRectangle<int>{10, 20, 100, 30}));
        EXPECT_EQ(view.GetScreenID(), 0);
        EXPECT_EQ(view.GetListener(), &screen.listener);
        EXPECT_TRUE(view.IsVisible());
        EXPECT_FALSE(view.HasFocus());

        EXPECT_EQ(view.GetTextColor().GetARGB(), qf::Color::BLACK.GetARGB());
        EXPECT_EQ(view.GetStyle(), qf::TEXT_INPUT_STYLE_DEFAULT);
        view.SetText(L"Zeb");
        view.SetPrompt(L"Name");
        view.SetTextColor(qf::Color::RED);
        view.SetStyle(qf::TEXT_INPUT_STYLE_PASSWORD);
        view.Focus();
        // Typing goes on from the text the game set: "Zeb" and "by" make "Zebby", which the event
        // below carries whole, password style or not.
        screen.field->InsertText(L"by");
        EXPECT_EQ(view.GetText(), qf::String(L"Zeb")) << "what was typed arrives through the events only";
        EXPECT_EQ(view.GetPrompt(), qf::String(L"Name"));
        EXPECT_EQ(view.GetTextColor().GetARGB(), qf::Color::RED.GetARGB());
        EXPECT_EQ(view.GetStyle(), qf::TEXT_INPUT_STYLE_PASSWORD);
        // Only the focus and the typing are heard; setting the text, prompt, colour and style
        // sends nothing.
        EXPECT_EQ(screen.listener.Take(),
                  (std::vector<HeardTextEvent>{zt::TextBegan(&view), TextChanged(&view, L"Zebby")}));

        // Moving a focused field keeps its focus.
        view.SetBounds({30, 40, 120, 32});
        // Bounds are not posted and need no placement pass: both the bridge and the field's frame
        // show the new rectangle straight away.
        EXPECT_EQ(view.GetBounds(), (qf::BaseRectangle<int>{30, 40, 120, 32}));
        EXPECT_EQ(screen.field->GetFrame(), (qf::NativeRect{30, 40, 120, 32}));
        EXPECT_TRUE(view.HasFocus());
        EXPECT_TRUE(screen.listener.Take().empty());
    });
}

TEST(TextInputViewBridge, FileFontGivesTheFieldTheDefaultPlatformFontAt12Points)
{
    zt::RunInChildProcess([] {
        // The same font file is used in two ways. Read through a stream it becomes a font that is
        // not a FontUIFont and is replaced; wrapped by the helper it is one and is kept. Both are
        // made at 20 points, so a drawn size of 12 can only come from the default.
        const std::string bytes = zt::ReadFile(std::string(ZT_TEST_FONT_DIR) + "/ZtTest.ttf");
        qf::MemoryInputStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
        std::shared_ptr<qf::IFont> fileFont = qf::IFont::CreateFontFromStream(stream, 20.0f);
        ASSERT_TRUE(fileFont);
        std::shared_ptr<qf::FontUIFont> platformFont = zt::TextInputTestFont(20.0f);
        ASSERT_TRUE(platformFont);

        struct Case {
            const char* name;
            std::shared_ptr<qf::IFont> given;
            const char* drawnName;
            float drawnSize;
        };
        const Case cases[] = {
            {"file font", fileFont, "Helvetica", 12.0f},
            {"no font", nullptr, "Helvetica", 12.0f},
            {"platform font", platformFont, "ZtTest", 20.0f},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The cast must succeed in every case, since the field draws with platform fonts only;
            // a null here would mean that a file font got through.
            auto drawn = std::dynamic_pointer_cast<qf::FontUIFont>(qf::TextInputViewBridge::PlatformFontFor(c.given));
            ASSERT_TRUE(drawn);
            EXPECT_STREQ(drawn->GetName().c_str(), c.drawnName);
            EXPECT_EQ(drawn->GetSize(), c.drawnSize);
        }

        FieldOnScreen screen;
        screen.view->SetFont(fileFont);
        EXPECT_EQ(screen.view->GetFont(), fileFont) << "the getter answers the font given";
    });
}

TEST(TextInputViewBridge, SettersFromTheGameThreadWaitForTheMainThread)
{
    zt::RunInChildProcess([] {
        FieldOnScreen screen;
        qf::ITextInputView& view = *screen.view;
        // Runs whatever making and placing the field left in the queue, so that the counts below
        // cover this test's own calls.
        qf::Platform::PumpMainThreadQueue();
        // Joins before returning, so the calls are over but their posted work has not run. It
        // suits only setters that don't wait: the main thread is blocked in the join and could not
        // serve one that did.
        const auto onGameThread = [](const std::function<void()>& work) { std::thread(work).join(); };

        // Showing a shown field hands nothing over.
        onGameThread([&] { view.SetVisible(true); });
        // The field is shown and no hide is pending, so RequestHidden reports no change and
        // SetVisible returns before posting.
        EXPECT_EQ(qf::Platform::PumpMainThreadQueue(), 0u);

        onGameThread([&] { view.SetText(L"Zeb"); view.SetVisible(false); });
        // The new text is answered before the queue has been pumped, from the copy the bridge
        // keeps.
        EXPECT_EQ(view.GetText(), qf::String(L"Zeb"));
        EXPECT_TRUE(view.IsVisible()) << "hidden once the main thread has run the hide";
        // One piece of work for the text and one for the hide.
        EXPECT_EQ(qf::Platform::PumpMainThreadQueue(), 2u);
        EXPECT_FALSE(view.IsVisible());

        // The last of a quick succession wins, though none has run yet.
        struct Case {
            std::vector<bool> sent;
            bool visible;
        };
        // Each case starts from the state the one before left, beginning hidden. {false, true}
        // starts shown: the hide is posted, and the show must be posted too although the field is
        // not hidden yet. {true, false} also starts shown, so its first call hands nothing over
        // and only the hide runs.
        const Case cases[] = {{{true}, true}, {{false, true}, true}, {{true, false}, false},
                              {{true, false, true}, true}, {{false, true, false}, false}};
        for (const Case& c : cases) {
            onGameThread([&] {
                for (bool visible : c.sent)
                    view.SetVisible(visible);
            });
            qf::Platform::PumpMainThreadQueue();
            EXPECT_EQ(view.IsVisible(), c.visible) << c.sent.size() << " calls ending " << c.sent.back();
        }
    });
}

// The factory blocks the calling thread until the main thread has made the field, so the main
// thread must keep pumping its queue while the other one waits.
TEST(TextInputViewBridge, CreationFromTheGameThreadWaitsForTheMainThread)
{
    zt::RunInChildProcess([] {
        qf::Platform::SetMainThread();
        zt::InstallHostTextFields();
        // Called for its effect: the platform object exists before the second thread starts, made
        // on the main thread.
        qf::Platform::GetPlatform();
        zt::TextEventRecorder listener;
        std::atomic<bool> done{false};
        std::shared_ptr<qf::ITextInputView> view;
        std::thread game([&] {
            view = qf::ITextInputView::CreateTextInputView(&listener, {1, 2, 30, 40});
            // Stored after `view` is assigned, so once the loop below sees it the creation is
            // complete.
            done.store(true);
        });
        // Joining at once would hang: the game thread waits for work that only this loop runs.
        while (!done.load())
            qf::Platform::PumpMainThreadQueue();
        game.join();
        ASSERT_TRUE(view);
        EXPECT_EQ(view->GetListener(), &listener);
        EXPECT_EQ(view->GetBounds(), (qf::BaseRectangle<int>{1, 2, 30, 40}));
        EXPECT_EQ(view->GetWidth(), 30);
        EXPECT_EQ(view->GetHeight(), 40);
        EXPECT_TRUE(view->IsVisible());
        // Created but never pushed, so the field is visible and yet has no place on a screen.
        EXPECT_EQ(static_cast<TextInput*>(view->GetViewHandle().m_View)->SyncPlacement(), -1);
    });
}

TEST(TextInputViewBridge, FieldOutlivingItsBridgeSendsNoMoreEvents)
{
    zt::RunInChildProcess([] {
        FieldOnScreen screen;
        screen.view->Focus();
        // Empties the recorder after the focus event, so that anything found later was sent after
        // the bridge had gone.
        EXPECT_EQ(screen.listener.Take(), std::vector<HeardTextEvent>{zt::TextBegan(screen.view.get())});
        // Off the screen, still focused until the host's next pass.
        qf::Platform::GetPlatform()->RemoveView(screen.view);
        // Dropped on the game's thread, the bridge leaves the field to the
        // main thread's next pass.
        std::weak_ptr<qf::ITextInputView> bridge = screen.view;
        // With the view off the screen this is the last reference, so the bridge dies on this
        // thread. The join makes sure that is over before the check that follows.
        std::thread([&screen] { screen.view.reset(); }).join();
        ASSERT_TRUE(bridge.expired());
        // The bridge is gone, so the field is reached through the list of living fields. With a
        // bridge, the typing would send a change and the placement off the screen a dismissal;
        // both must now stay silent.
        TextInput::ForEachField([](TextInput& alive) {
            alive.InsertText(L"A");
            alive.SyncPlacement();
        });
        EXPECT_TRUE(screen.listener.Take().empty()) << "no event may name a bridge that is gone";
        // The field was still alive above because its release had been left to this thread.
        // Pumping the queue runs that release, and the count after it must be zero.
        qf::Platform::PumpMainThreadQueue();
        size_t alive = 0;
        TextInput::ForEachField([&alive](TextInput&) { ++alive; });
        EXPECT_EQ(alive, 0u);
    });
}

} // namespace
