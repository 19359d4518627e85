// A text field on the host's native field: the native field sits over the
// view's box, shown only while the view is in a window, visible and covered
// by no view in front of it. Focus raises the keyboard; its observers hear
// that it will show and will hide.
#pragma once

#include "viewkit/View.h"

#include "qf/IEventListener.h"
#include "qf/ITextInputView.h"
#include "qf/String.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qf::ui {

class TextField;

enum class KeyboardNotification { WillShow, WillHide };

// The keyboard's observers, on the main thread. `frame` is the keyboard's
// box in the window's coordinates.
class Keyboard {
public:
    using Observer = std::function<void(KeyboardNotification, const Rect& frame)>;
    using Token = uint64_t;
    static Token addObserver(Observer observer);
    static void removeObserver(Token token);
    static void post(KeyboardNotification notification, const Rect& frame);
    // The keyboard's height in points.
    static constexpr float kHeight = 216.0f;
};

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    // Asked before editing starts; false leaves the field as it is.
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    // Once each time the field becomes the one being edited.
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual void textFieldDidChange(TextField&) {}
    virtual void textFieldDidEndEditing(TextField&) {}
};

class TextField : public View, public IEventListener {
public:
    TextField();
    explicit TextField(const Rect& frame);
    ~TextField() override;

    void setText(const String& text);
    // What was set or last typed.
    const String& text() const { return m_Text; }
    void setPlaceholder(const String& placeholder);
    void setInputStyle(TextInputStyle style);
    // Not owned; null for none.
    void setDelegate(TextFieldDelegate* delegate) { m_Delegate = delegate; }

    // False without a native field (no host, or not in a window).
    bool becomeFirstResponder();
    void resignFirstResponder();
    bool isFirstResponder() const { return m_Editing; }
    // Whether the native field is shown now.
    bool isNativeFieldVisible() const { return m_NativeVisible; }
    const std::shared_ptr<ITextInputView>& nativeField() const { return m_Field; }

    // The native field's events, on the main thread.
    bool OnEvent(const Event& event) override;

    void windowTreeDidChange() override;

protected:
    void didMoveToWindow() override;

private:
    void refreshNativeField();
    bool isCovered() const;
    // Starts editing unless it has started; false when the delegate refuses.
    bool beginEditing();
    void endEditing();
    Rect keyboardFrame();

    std::shared_ptr<ITextInputView> m_Field;
    Window* m_Window = nullptr;
    TextFieldDelegate* m_Delegate = nullptr;
    String m_Text;
    String m_Placeholder;
    TextInputStyle m_Style = TEXT_INPUT_STYLE_DEFAULT;
    bool m_Editing = false;
    bool m_NativeVisible = false;
};

} // namespace qf::ui
