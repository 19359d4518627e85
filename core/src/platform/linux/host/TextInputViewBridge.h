// The engine's handle on the host's text field: the field's own answers for
// focus, visibility and bounds, the last values the game set, and setters
// that hand their work to the main thread without waiting.
#pragma once

#include "platform/linux/host/TextInput.h"
#include "platform/linux/host/ViewUIViewBridge.h"
#include "qf/ITextInputView.h"

#include <memory>

namespace qf {

class TextInputViewBridge : public ViewUIViewBridge<TextInput, ITextInputView> {
public:
    explicit TextInputViewBridge(std::shared_ptr<TextInput> view);
    // The field sends no more events naming this bridge.
    ~TextInputViewBridge() override;

    void SetBounds(BaseRectangle<int> bounds) override;
    BaseRectangle<int> GetBounds() override;
    void SetPrompt(const String& prompt) override;
    String GetPrompt() override { return m_Prompt; }
    void SetText(const String& text) override;
    String GetText() override { return m_Text; }
    void SetTextColor(Color color) override;
    Color GetTextColor() override { return m_TextColor; }
    void SetFont(std::shared_ptr<IFont> font) override;
    const std::shared_ptr<IFont>& GetFont() override { return m_Font; }
    void SetStyle(TextInputStyle style) override;
    TextInputStyle GetStyle() override { return m_Style; }
    void EnableAutoCorrect(bool enable) override;
    void EnableAutoCapitalization(bool enable) override;
    void Focus() override;
    void Unfocus() override;
    bool HasFocus() override;
    void SetVisible(bool visible) override;
    bool IsVisible() override;

    // The host's factory of the engine's text fields, which the host
    // installs when it starts: makes the field on the main thread, waiting
    // until it exists.
    static std::shared_ptr<ITextInputView> Create(IEventListener* listener, BaseRectangle<int> bounds);

    // The font the field draws with: a platform font as it is, any other
    // font (or none) the default platform font at 12 points.
    static std::shared_ptr<IFont> PlatformFontFor(const std::shared_ptr<IFont>& font);

private:
    // Runs `work` with the field on the main thread, without waiting.
    template <class Work>
    void Post(Work work)
    {
        Platform::RunOnMainThread([view = GetViewPointer(), work]() { work(*view); }, false);
    }

    String m_Text;
    String m_Prompt;
    Color m_TextColor = Color::BLACK;
    std::shared_ptr<IFont> m_Font;
    TextInputStyle m_Style = TEXT_INPUT_STYLE_DEFAULT;
};

} // namespace qf
