/*
 * Binds a view to a native text input that lies over its box. Text, prompt and style are kept here
 * and copied to the native field, which is made when the view first enters a window. Changes in
 * the window's tree lead to refreshNativeField, which places, shows or hides the native field and
 * ends editing once it is hidden. Editing starts from code or from a native event; both meet in
 * beginEditing, where m_Editing turns a second start into nothing. The keyboard's observers sit in
 * one map shared by the fields.
 */
#include "viewkit/TextField.h"

#include "viewkit/Window.h"

#include "qf/Platform.h"
#include "qf/TextInputEvents.h"

#include <cmath>
#include <map>

namespace qf::ui {

namespace {

std::map<Keyboard::Token, Keyboard::Observer>& Observers()
{
    static std::map<Keyboard::Token, Keyboard::Observer> s_Observers;
    return s_Observers;
}

// Counted up before use: the first token is 1, and 0 stays free to mean that nothing was added.
Keyboard::Token s_LastToken = 0;

// Strict comparisons: boxes that only share an edge do not overlap, as with spans 0 to 10 and 10
// to 20.
bool Overlaps(const Rect& a, const Rect& b)
{
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

} // namespace

Keyboard::Token Keyboard::addObserver(Observer observer)
{
    // An empty function would throw when post calls it.
    if (!observer)
        return 0;
    Observers()[++s_LastToken] = std::move(observer);
    return s_LastToken;
}

void Keyboard::removeObserver(Token token)
{
    Observers().erase(token);
}

void Keyboard::post(KeyboardNotification notification, const Rect& frame)
{
    // An observer may come or go while it is told.
    const auto observers = Observers();
    // Because of the copy, an observer removed during the loop still hears this notice, and one
    // added hears the next.
    for (const auto& [token, observer] : observers)
        observer(notification, frame);
}

TextField::TextField() = default;

TextField::TextField(const Rect& frame) : TextField()
{
    setFrame(frame);
}

TextField::~TextField()
{
    // A field that goes with its window finds itself in none: the window is
    // gone already.
    if (m_Window != nullptr && window() == m_Window)
        m_Window->removeTreeObserver(this);
    if (m_Field) {
        if (Platform* platform = Platform::GetPlatform())
            platform->RemoveView(m_Field);
    }
}

void TextField::setText(const String& text)
{
    m_Text = text;
    if (m_Field)
        m_Field->SetText(text);
}

void TextField::setPlaceholder(const String& placeholder)
{
    m_Placeholder = placeholder;
    if (m_Field)
        m_Field->SetPrompt(placeholder);
}

void TextField::setInputStyle(TextInputStyle style)
{
    m_Style = style;
    if (m_Field)
        m_Field->SetStyle(style);
}

bool TextField::becomeFirstResponder()
{
    if (!m_Field || !m_NativeVisible)
        return false;
    // The delegate is asked before the native field gets the focus, so a refusal leaves that field
    // untouched.
    if (!beginEditing())
        return false;
    // The native field answers with its own start, which finds this one
    // editing already. A field that the notices took out of view has given
    // its editing up again.
    if (m_Editing)
        m_Field->Focus();
    return true;
}

bool TextField::beginEditing()
{
    if (m_Editing)
        return true;
    if (m_Delegate != nullptr && !m_Delegate->textFieldShouldBeginEditing(*this))
        return false;
    // Set before the delegate is told, so a call back into beginEditing returns at the first
    // check.
    m_Editing = true;
    // The delegate learns which field is edited before the keyboard's
    // observers hear that it shows, so that they can bring that field into
    // view.
    if (m_Delegate != nullptr)
        m_Delegate->textFieldDidBeginEditing(*this);
    if (m_Editing)
        Keyboard::post(KeyboardNotification::WillShow, keyboardFrame());
    return true;
}

void TextField::resignFirstResponder()
{
    if (!m_Editing)
        return;
    // A native field that answers at once sends its dismissal from within this call, and OnEvent
    // ends the editing; the endEditing below then returns early. It does the work when no answer
    // has come yet.
    if (m_Field)
        m_Field->Unfocus();
    endEditing();
}

void TextField::endEditing()
{
    if (!m_Editing)
        return;
    m_Editing = false;
    Keyboard::post(KeyboardNotification::WillHide, keyboardFrame());
    if (m_Delegate != nullptr)
        m_Delegate->textFieldDidEndEditing(*this);
}

Rect TextField::keyboardFrame()
{
    const Rect screen = m_Window != nullptr ? m_Window->bounds() : Rect{};
    return MakeRect(0.0f, screen.size.height - Keyboard::kHeight, screen.size.width, Keyboard::kHeight);
}

bool TextField::OnEvent(const Event& event)
{
    if (event.m_Type == EventTextInput) {
        const auto& input = static_cast<const TextInputEvent&>(event);
        if (input.m_View != m_Field.get())
            return false;
        // Stored directly and not through setText, which would write the typed text back into the
        // native field.
        m_Text = input.m_Text;
        if (m_Delegate != nullptr)
            m_Delegate->textFieldDidChange(*this);
        return true;
    }
    // The answer to Focus() arrives here too and finds editing under way. A refused tap is undone
    // by Unfocus, whose dismissal has no editing to end.
    if (event.m_Type == EventTextBegin) {
        if (static_cast<const TextBeginEvent&>(event).m_View != m_Field.get())
            return false;
        // A tap on the native field took the focus.
        if (!beginEditing() && m_Field)
            m_Field->Unfocus();
        return true;
    }
    if (event.m_Type == EventTextDismiss) {
        if (static_cast<const TextDismissEvent&>(event).m_View != m_Field.get())
            return false;
        endEditing();
        return true;
    }
    return false;
}

void TextField::didMoveToWindow()
{
    // A move between two views of one window comes here twice, first without a window and then
    // with it, since addSubview takes the view out of its old superview first.
    Window* now = window();
    if (now == m_Window)
        return;
    if (m_Window != nullptr)
        m_Window->removeTreeObserver(this);
    m_Window = now;
    if (m_Window != nullptr) {
        m_Window->addTreeObserver(shared_from_this());
        if (!m_Field) {
            m_Field = ITextInputView::CreateTextInputView(this, BaseRectangle<int>{0, 0, 0, 0});
            if (m_Field) {
                m_Field->SetText(m_Text);
                m_Field->SetPrompt(m_Placeholder);
                m_Field->SetStyle(m_Style);
                // Matches m_NativeVisible, which is still false; refreshNativeField calls
                // SetVisible only when the two states differ.
                m_Field->SetVisible(false);
                if (Platform* platform = Platform::GetPlatform())
                    platform->PushView(m_Field);
            }
        }
    }
    refreshNativeField();
}

void TextField::windowTreeDidChange()
{
    refreshNativeField();
}

bool TextField::isCovered() const
{
    // A shown view in front of this one (a later sibling of it or of an
    // ancestor) that overlaps its box covers it.
    const Rect own = absoluteFrame();
    for (const View* v = this; v->superview() != nullptr; v = v->superview()) {
        const auto& siblings = v->superview()->subviews();
        bool inFront = false;
        // Subviews are stored back to front, so those after v are drawn over it. The flag is set
        // after the test, which keeps v from covering itself.
        for (const auto& sibling : siblings) {
            if (inFront && !sibling->isHidden() && sibling->alpha() > 0.0f) {
                const Point origin = sibling->convertPointToView(sibling->bounds().origin, nullptr);
                if (Overlaps(own, Rect{origin, sibling->frame().size}))
                    return true;
            }
            if (sibling.get() == v)
                inFront = true;
        }
    }
    return false;
}

void TextField::refreshNativeField()
{
    bool shown = m_Window != nullptr && m_Field;
    for (const View* v = this; shown && v != nullptr; v = v->superview())
        shown = !v->isHidden();
    shown = shown && !isCovered();
    if (m_Field) {
        const Rect box = absoluteFrame();
        m_Field->SetBounds(BaseRectangle<int>{static_cast<int>(std::lround(box.origin.x)),
                                              static_cast<int>(std::lround(box.origin.y)),
                                              static_cast<int>(std::lround(box.size.width)),
                                              static_cast<int>(std::lround(box.size.height))});
        if (shown != m_NativeVisible)
            m_Field->SetVisible(shown);
    }
    // Settled before resigning, because the notices sent from there may change the tree and come
    // back here, or ask for the focus again, which is then refused.
    m_NativeVisible = shown;
    if (!shown && m_Editing)
        resignFirstResponder();
}

} // namespace qf::ui
