// The game's text entry field: the platform's native text field is laid over
// the widget while the widget is drawn, enabled and wholly inside the current
// clip, and the widget's own text node shows the text otherwise. Typed text
// arrives as events on the game thread; a maximum length refuses keystrokes,
// and the dismissal of the keyboard runs the screen's accept chain.
#pragma once

#include "toolkit/LayoutWidget.h"
#include "qf/BaseRectangle.h"
#include "qf/String.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qf {
class ITextInputView;
}

namespace qf::scene2d_new {
class Text;
}

namespace qf::app {

class TextInputWidget : public LayoutWidget {
public:
    enum FieldFlags : uint8_t {
        // Drawn since the last update.
        FieldFlagDrawn = 0x01,
        // The native field follows the drawing.
        FieldFlagActive = 0x02,
        FieldFlagForceHidden = 0x04,
        // The native field had the focus when it was force-hidden.
        FieldFlagFocusedWhenHidden = 0x08,
    };

    explicit TextInputWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    // Takes the native field off the platform.
    ~TextInputWidget() override;

    bool OnEvent(const Event& event) override;
    void OnDraw(SpriteGraphics& graphics) override;
    void OnUpdate(const Timestep& timestep) override;
    // Plays IDLE or DISABLED, then enables or disables the whole widget.
    void SetEnabled(bool enabled) override;

    // Makes the native field with the text node's look, hidden until drawn,
    // and shows the prompt. Called once the layout is built.
    void Setup(const String& prompt, int32_t maximumLength);
    // The text node's text and the native field's text; the accepted text
    // stays.
    void SetText(const String& text);
    void SetPrompt(const String& prompt);
    // With a native field: its text as last known here (what was set, and
    // each change typed); else the text node's; else empty.
    String GetText() const;
    // Empties the accepted text only.
    void ClearText();
    // A field not on the screen takes the focus when it next shows.
    void Focus();
    // Also drops a focus waiting for the field to show.
    void Unfocus();
    // The field leaves the screen at once (a dialog closed, a panel swapped).
    void NotifyNoLongerVisible();
    // Shows the native field over the widget, or hides it, while drawing.
    void CheckShowOnScreen(SpriteGraphics& graphics);

    // Asked every frame before the native field is shown.
    std::function<bool()> m_ShouldShowCallback;
    // Asked at the dismissal; false refuses the text.
    std::function<bool(const String&)> m_ValidateCallback;
    // Told the accepted text at the dismissal.
    std::function<void(const TextInputWidget*, const String&)> m_AcceptCallback;
    // Asked first at the dismissal; false ignores it.
    std::function<bool()> m_CanAcceptCallback;

    uint8_t GetFieldFlags() const { return m_FieldFlags; }
    const BaseRectangle<int>& GetFieldBounds() const { return m_Bounds; }
    const std::shared_ptr<ITextInputView>& GetView() const { return m_View; }
    const std::shared_ptr<scene2d_new::Text>& GetTextNode() const { return m_TextNode; }
    // The text taken from the native field.
    const String& GetAcceptedText() const { return m_Text; }
    int32_t GetMaximumLength() const { return m_MaximumLength; }

private:
    // The native field leaves the screen; an enabled widget's text node stays
    // hidden behind it.
    void HideField();
    // Where the native field goes: the text line of the text node across the
    // widget, moved by the current translation.
    BaseRectangle<int> FieldRectangle(const SpriteGraphics& graphics) const;
    bool OnTextInput(const Event& event);
    bool OnTextDismiss(const Event& event);
    // Whether the length limit refuses `text`.
    bool IsTooLong(const String& text) const;

    uint8_t m_FieldFlags = 0;
    BaseRectangle<int> m_Bounds{0, 0, 0, 0};
    std::shared_ptr<ITextInputView> m_View;
    std::shared_ptr<scene2d_new::Text> m_TextNode;
    String m_Text;
    int32_t m_MaximumLength = -1;
    // The native field's text as the game thread last knew it.
    String m_FieldText;
    // An allow-unhide gave the focus back while the field was hidden; a
    // hidden field cannot take the focus, so it is given when shown.
    bool m_FocusWhenShown = false;
};

} // namespace qf::app
