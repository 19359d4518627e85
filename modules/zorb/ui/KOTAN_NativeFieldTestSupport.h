// Test support for the overlay's text fields: a native field that only
// remembers its focus, made for every text field while the installer lives,
// so that a field in a window can start and end editing as the host's would
// (a tap on it included).
#pragma once

#include "qf/TextInputEvents.h"
#include "qf/ITextInputView.h"

#include <memory>

namespace zorb::test {

class QuietNativeField final : public qf::ITextInputView {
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
    void Focus() override { m_Focused = true; }
    void Unfocus() override { m_Focused = false; }
    bool HasFocus() override { return m_Focused; }
    void SetVisible(bool visible) override { m_Visible = visible; }
    bool IsVisible() override { return m_Visible; }

    // The player closes the keyboard.
    void dismiss() { m_Listener->OnEvent(qf::TextDismissEvent(this)); }
    // The player taps the field: it takes the focus and says so.
    void tap()
    {
        m_Focused = true;
        m_Listener->OnEvent(qf::TextBeginEvent(this));
    }

    qf::IEventListener* m_Listener = nullptr;

private:
    qf::BaseRectangle<int> m_Bounds{};
    qf::String m_Prompt;
    qf::String m_Text;
    bool m_Focused = false;
    bool m_Visible = true;
    std::shared_ptr<qf::IFont> m_Font;
};

class QuietNativeFields {
public:
    QuietNativeFields() { qf::ITextInputView::InstallFactory(&make); }
    ~QuietNativeFields() { qf::ITextInputView::InstallFactory(nullptr); }
    QuietNativeFields(const QuietNativeFields&) = delete;
    QuietNativeFields& operator=(const QuietNativeFields&) = delete;

private:
    static std::shared_ptr<qf::ITextInputView> make(qf::IEventListener* listener, qf::BaseRectangle<int>)
    {
        auto field = std::make_shared<QuietNativeField>();
        field->m_Listener = listener;
        return field;
    }
};

} // namespace zorb::test
