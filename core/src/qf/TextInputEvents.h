// What a native text field tells its listener, on the main thread: the start
// of editing, the whole text after each change, and the end of editing.
#pragma once

#include "qf/Event.h"

#include <utility>

namespace qf {

class ITextInputView;

class TextInputEvent : public BaseEvent<EventTextInput, _BaseEventName> {
public:
    TextInputEvent(ITextInputView* view, String text) : m_View(view), m_Text(std::move(text)) {}

    // The run-time class name.
    CString ToCString() const override { return Event::ToCString(); }
    std::shared_ptr<Event> Clone() const override;

    ITextInputView* m_View;
    String m_Text;
};

// The field took the focus (a tap on it, or asked to).
class TextBeginEvent : public BaseEvent<EventTextBegin, _BaseEventName> {
public:
    explicit TextBeginEvent(ITextInputView* view) : m_View(view) {}

    CString ToCString() const override { return Event::ToCString(); }
    std::shared_ptr<Event> Clone() const override;

    ITextInputView* m_View;
};

class TextDismissEvent : public BaseEvent<EventTextDismiss, _BaseEventName> {
public:
    explicit TextDismissEvent(ITextInputView* view) : m_View(view) {}

    CString ToCString() const override { return Event::ToCString(); }
    std::shared_ptr<Event> Clone() const override;

    ITextInputView* m_View;
};

} // namespace qf
