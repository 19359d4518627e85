// A modal screen layer that shows only a native text field at a fixed place,
// for entering one text: while it is in the layer stack it takes every event
// and the layers below it are not updated; the dismissal of the keyboard
// hands the text to its handler and takes the layer out of the stack.
#pragma once

#include "toolkit/LayoutLayer.h"
#include "qf/String.h"

#include <functional>
#include <memory>

namespace qf {
class ITextInputView;
}

namespace qf::app {

class TextInputLayer : public LayoutLayer {
public:
    using CompletionHandler = std::function<void(const String&)>;

    TextInputLayer();
    // The native field is removed by the layer-removed event, not here.
    ~TextInputLayer() override;

    bool OnEvent(const Event& event) override;
    bool OnUpdate(const Timestep& timestep) override;

    // Empties the screen and keeps the text and the handler; the first
    // set-up also makes the focused native field showing the text.
    void Setup(const String& text, CompletionHandler handler);
    // Takes the native field off the platform and lets it go.
    void CleanupTextEntry();

    const std::shared_ptr<ITextInputView>& GetView() const { return m_View; }
    const String& GetText() const { return m_Text; }

private:
    std::shared_ptr<ITextInputView> m_View;
    String m_Text;
    CompletionHandler m_Handler;
};

} // namespace qf::app
