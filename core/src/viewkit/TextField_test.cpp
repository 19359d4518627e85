// The text field on a recorded native field: shown only while in a window,
// visible and uncovered; focus and dismissal tell the keyboard's observers,
// and the delegate hears each start and end of editing once.
#include "viewkit/TextField.h"

#include "viewkit/Window.h"

#include "qf/TextInputEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qf::ui::Keyboard;
using qf::ui::KeyboardNotification;
using qf::ui::MakeRect;
using qf::ui::Rect;
using qf::ui::TextField;
using qf::ui::View;
using qf::ui::Window;

// A native field that remembers what it was told.
class RecordedField final : public qf::ITextInputView {
public:
    qf::ViewHandle GetViewHandle() override { return {}; }
    void SetSize(int, int) override {}
    int GetWidth() override { return 0; }
    int GetHeight() override { return 0; }
    int GetScreenID() override { return 0; }
    void ClearInput() override {}
    qf::IEventListener* GetListener() override { return m_Listener; }
    void SetBounds(qf::BaseRectangle<int> bounds) override { m_Bounds = bounds; }
    qf::BaseRectangle<int> GetBounds() override { return m_Bounds; }
    void SetPrompt(const qf::String& prompt) override { m_Prompt = prompt; }
    qf::String GetPrompt() override { return m_Prompt; }
    void SetText(const qf::String& text) override { m_Text = text; }
    qf::String GetText() override { return m_Text; }
    void SetTextColor(qf::Color) override {}
    qf::Color GetTextColor() override { return {}; }
    void SetFont(std::shared_ptr<qf::IFont>) override {}
    const std::shared_ptr<qf::IFont>& GetFont() override { return m_Font; }
    void SetStyle(qf::TextInputStyle) override {}
    qf::TextInputStyle GetStyle() override { return qf::TEXT_INPUT_STYLE_DEFAULT; }
    void EnableAutoCorrect(bool) override {}
    void EnableAutoCapitalization(bool) override {}
    // As the host's field does: taking the focus and giving it up are told
    // to the listener.
    void Focus() override
    {
        if (m_Focused)
            return;
        // Set before the listener is told, since its answer may be a call to Unfocus, which does
        // nothing on a field without focus.
        m_Focused = true;
        // With m_Echo off the field stays silent, as a host would whose answer comes later.
        if (m_Echo && m_Listener != nullptr)
            m_Listener->OnEvent(qf::TextBeginEvent(this));
    }
    void Unfocus() override
    {
        if (!m_Focused)
            return;
        m_Focused = false;
        if (m_Echo && m_Listener != nullptr)
            m_Listener->OnEvent(qf::TextDismissEvent(this));
    }
    // A tap on the field.
    void tap()
    {
        // Sends the start whatever m_Echo says and even when focused already, so a test can
        // deliver a second start. A listener that refuses clears m_Focused again through Unfocus.
        m_Focused = true;
        m_Listener->OnEvent(qf::TextBeginEvent(this));
    }
    bool HasFocus() override { return m_Focused; }
    void SetVisible(bool visible) override { m_Visible = visible; }
    bool IsVisible() override { return m_Visible; }

    qf::IEventListener* m_Listener = nullptr;
    qf::BaseRectangle<int> m_Bounds{};
    qf::String m_Prompt;
    qf::String m_Text;
    bool m_Focused = false;
    bool m_Echo = true;
    // Starts shown, so a hidden state can only come from a SetVisible call.
    bool m_Visible = true;
    std::shared_ptr<qf::IFont> m_Font;
};

// The native field made last; the tests use it to play the host's side.
std::shared_ptr<RecordedField> s_Field;

// The box passed in is dropped; the text field sets the real one later through SetBounds.
std::shared_ptr<qf::ITextInputView> MakeRecordedField(qf::IEventListener* listener, qf::BaseRectangle<int>)
{
    s_Field = std::make_shared<RecordedField>();
    s_Field->m_Listener = listener;
    return s_Field;
}

class ViewKitTextField : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before a test puts a field into a window, which is the moment the field asks
        // for its native one.
        qf::ITextInputView::InstallFactory(&MakeRecordedField);
        m_Token = Keyboard::addObserver([this](KeyboardNotification n, const Rect& frame) {
            // The word and the frame of a notice share an index in the two vectors.
            m_Heard.push_back(n == KeyboardNotification::WillShow ? "show" : "hide");
            m_Frames.push_back(frame);
        });
    }
    void TearDown() override
    {
        // The observer captures this fixture while the map of observers outlives it, so it has to
        // go before the fixture does.
        Keyboard::removeObserver(m_Token);
        qf::ITextInputView::InstallFactory(nullptr);
        // Otherwise a field left from one test would satisfy the next test's check that one was
        // made.
        s_Field.reset();
    }

    Keyboard::Token m_Token = 0;
    std::vector<std::string> m_Heard;
    std::vector<Rect> m_Frames;
};

// Makes one change to the tree at a time and compares the field's own flag with what the native
// field was last told.
TEST_F(ViewKitTextField, TheNativeFieldShowsOnlyWhileNothingCoversIt)
{
    auto window = std::make_shared<Window>(MakeRect(0, 0, 320, 480));
    auto panel = std::make_shared<View>(MakeRect(10, 20, 300, 200));
    auto field = std::make_shared<TextField>(MakeRect(5, 5, 100, 30));
    field->setText(L"name");
    panel->addSubview(field);
    EXPECT_FALSE(field->nativeField()); // made once it is in a window
    // The field hears of the window through its panel, as notifyMovedToWindow goes down the
    // subviews.
    window->addSubview(panel);
    ASSERT_TRUE(s_Field);
    // The text was set before there was a native field, so it must have been copied when that was
    // made.
    EXPECT_EQ(s_Field->m_Text, L"name");
    EXPECT_TRUE(s_Field->m_Visible);
    // The panel's origin plus the field's: 10 + 5 = 15 and 20 + 5 = 25.
    EXPECT_EQ(s_Field->m_Bounds, (qf::BaseRectangle<int>{15, 25, 100, 30}));

    // Becomes a sibling of the panel, not of the field, so the search has to climb to the ancestor
    // to find it.
    auto cover = std::make_shared<View>(MakeRect(0, 0, 320, 480));
    struct Step {
        const char* m_Name;
        std::function<void()> m_Change;
        bool m_Visible;
    };
    // The steps build on one another and must stay in this order. The field spans 15 to 115 across
    // and 25 to 55 down; the cover at (100, 40) shares 100 to 115 and 40 to 55 with it, the one at
    // (200, 300) nothing.
    const Step steps[] = {
        {"a view in front covers it", [&] { window->addSubview(cover); }, false},
        {"the cover hidden", [&] { cover->setHidden(true); }, true},
        {"the cover shown beside it", [&] {
             // Moved while still hidden, so that when it is shown it already lies beside the
             // field.
             cover->setFrame(MakeRect(200, 300, 50, 50));
             cover->setHidden(false);
         }, true},
        {"the cover moved over it", [&] { cover->setFrame(MakeRect(100, 40, 50, 50)); }, false},
        {"the cover gone", [&] { cover->removeFromSuperview(); }, true},
        {"its panel hidden", [&] { panel->setHidden(true); }, false},
        {"its panel shown", [&] { panel->setHidden(false); }, true},
        {"out of the window", [&] { panel->removeFromSuperview(); }, false},
        {"back in the window", [&] { window->addSubview(panel); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.m_Name);
        step.m_Change();
        EXPECT_EQ(field->isNativeFieldVisible(), step.m_Visible);
        EXPECT_EQ(s_Field->m_Visible, step.m_Visible);
    }
}

// Follows two rounds of editing, one ended by the host's dismissal and one by a view that covers
// the field.
TEST_F(ViewKitTextField, FocusAndDismissalTellTheKeyboardsObservers)
{
    struct Ends : qf::ui::TextFieldDelegate {
        void textFieldDidChange(TextField& f) override { m_Texts.push_back(f.text()); }
        void textFieldDidEndEditing(TextField&) override { ++m_Ended; }
        std::vector<qf::String> m_Texts;
        int m_Ended = 0;
    } delegate;
    auto window = std::make_shared<Window>(MakeRect(0, 0, 320, 480));
    auto field = std::make_shared<TextField>(MakeRect(5, 5, 100, 30));
    // The field does not own its delegate, which is declared before the window and the field and
    // so outlives both.
    field->setDelegate(&delegate);
    EXPECT_FALSE(field->becomeFirstResponder()); // no native field yet
    window->addSubview(field);
    EXPECT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(s_Field->m_Focused);
    // The event must carry this native field's pointer; OnEvent turns down one from another field.
    s_Field->m_Listener->OnEvent(qf::TextInputEvent(s_Field.get(), L"Ann"));
    EXPECT_EQ(field->text(), L"Ann");
    // The player closes the keyboard.
    s_Field->m_Listener->OnEvent(qf::TextDismissEvent(s_Field.get()));
    // The dismissal was sent by hand, so the recorded field still has m_Focused set. The next
    // Focus() therefore sends no start, and beginEditing alone makes the field edited again.
    EXPECT_FALSE(field->isFirstResponder());
    // Covered while editing: the field gives up its focus.
    EXPECT_TRUE(field->becomeFirstResponder());
    // Adding the cover changes the window's tree; refreshNativeField finds the field covered and
    // resigns, which calls Unfocus.
    window->addSubview(std::make_shared<View>(MakeRect(0, 0, 320, 480)));
    EXPECT_FALSE(s_Field->m_Focused);
    EXPECT_EQ(m_Heard, (std::vector<std::string>{"show", "hide", "show", "hide"}));
    // In a window 480 high the keyboard's box starts at 480 - 216 = 264.
    EXPECT_EQ(m_Frames.front(), MakeRect(0, 480 - Keyboard::kHeight, 320, Keyboard::kHeight));
    EXPECT_EQ(delegate.m_Texts, (std::vector<qf::String>{L"Ann"}));
    // Once for the dismissal and once for the cover.
    EXPECT_EQ(delegate.m_Ended, 2);
}

// Runs each way of starting and ending through the same checks, with the whole order of calls as
// the expected result.
TEST_F(ViewKitTextField, EachStartOfEditingIsToldOnceBeforeTheKeyboardShows)
{
    // One log of the delegate's calls and the keyboard's notices, in order.
    struct Log : qf::ui::TextFieldDelegate {
        // Takes the vector the fixture's observer writes to, which puts the delegate's calls and
        // the keyboard's notices in one order.
        explicit Log(std::vector<std::string>& heard) : m_Heard(heard) {}
        bool textFieldShouldBeginEditing(TextField&) override
        {
            m_Heard.push_back("should");
            return m_Allow;
        }
        void textFieldDidBeginEditing(TextField& f) override
        {
            // The field must count as editing already when its delegate hears of the start.
            m_Heard.push_back(f.isFirstResponder() ? "began" : "began, not editing");
        }
        void textFieldDidEndEditing(TextField&) override { m_Heard.push_back("ended"); }
        std::vector<std::string>& m_Heard;
        bool m_Allow = true;
    };
    // One row: how the host and the delegate behave, how editing starts and ends, whether the
    // field is editing afterwards, and the log expected.
    struct Way {
        const char* m_Name;
        bool m_Echo;
        bool m_Allow;
        std::function<void(TextField&, Window&)> m_Begin;
        std::function<void(TextField&, Window&)> m_End;
        bool m_Editing;
        std::vector<std::string> m_Heard;
    };
    const auto code = [](TextField& f, Window&) { EXPECT_TRUE(f.becomeFirstResponder()); };
    const auto tap = [](TextField&, Window&) { s_Field->tap(); };
    const auto resign = [](TextField& f, Window&) { f.resignFirstResponder(); };
    const auto dismiss = [](TextField&, Window&) { s_Field->m_Listener->OnEvent(qf::TextDismissEvent(s_Field.get())); };
    const auto cover = [](TextField&, Window& w) { w.addSubview(std::make_shared<View>(MakeRect(0, 0, 320, 480))); };
    // The delegate hears the start before the keyboard shows, and the end after it hides.
    const std::vector<std::string> once{"should", "began", "show", "hide", "ended"};
    // The rows that start twice, by code or by code and a tap, expect the same log as a single
    // start. A refusal leaves only the question.
    const Way ways[] = {
        {"made first responder in code, given up in code", true, true, code, resign, false, once},
        {"made first responder by a field that answers later", false, true, code, resign, false, once},
        {"a tap on the field, the keyboard closed", true, true, tap, dismiss, false, once},
        {"made first responder twice", true, true,
         [&](TextField& f, Window& w) {
             code(f, w);
             code(f, w);
         },
         resign, false, once},
        {"made first responder, then the tap's own start", false, true,
         [&](TextField& f, Window& w) {
             code(f, w);
             tap(f, w);
         },
         dismiss, false, once},
        {"a tap, covered while editing", true, true, tap, cover, false, once},
        {"refused in code", true, false,
         [](TextField& f, Window&) { EXPECT_FALSE(f.becomeFirstResponder()); }, resign, false, {"should"}},
        {"a tap refused", true, false, tap, [](TextField&, Window&) {}, false, {"should"}},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.m_Name);
        m_Heard.clear();
        Log log(m_Heard);
        log.m_Allow = way.m_Allow;
        auto window = std::make_shared<Window>(MakeRect(0, 0, 320, 480));
        auto field = std::make_shared<TextField>(MakeRect(5, 5, 100, 30));
        field->setDelegate(&log);
        window->addSubview(field);
        ASSERT_TRUE(s_Field);
        // Set only now because the native field, which echoes by default, is made when the field
        // enters the window.
        s_Field->m_Echo = way.m_Echo;
        way.m_Begin(*field, *window);
        EXPECT_EQ(field->isFirstResponder(), way.m_Allow);
        // A refusal in code never reaches Focus(); a refused tap has the focus taken back. Both
        // leave the native field unfocused.
        EXPECT_EQ(s_Field->m_Focused, way.m_Allow);
        way.m_End(*field, *window);
        EXPECT_EQ(field->isFirstResponder(), way.m_Editing);
        EXPECT_EQ(m_Heard, way.m_Heard);
        // Nothing that happens while the window and the field are torn down reaches the log.
        field->setDelegate(nullptr);
    }
}

TEST_F(ViewKitTextField, WithoutAHostThereIsNoNativeField)
{
    // Undoes what SetUp installed, before the field enters a window.
    qf::ITextInputView::InstallFactory(nullptr);
    auto window = std::make_shared<Window>(MakeRect(0, 0, 320, 480));
    auto field = std::make_shared<TextField>(MakeRect(5, 5, 100, 30));
    window->addSubview(field);
    EXPECT_FALSE(field->nativeField());
    EXPECT_FALSE(field->isNativeFieldVisible());
    // Refused for want of a native field before anyone is asked or told, hence no notices.
    EXPECT_FALSE(field->becomeFirstResponder());
    EXPECT_TRUE(m_Heard.empty());
}

} // namespace
