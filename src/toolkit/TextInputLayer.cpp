// The modal text entry layer: its fixed native field, the text it hears, and
// the dismissal that ends it.
#include "toolkit/TextInputLayer.h"

#include "toolkit/TextInputEventRelay.h"
#include "qf/ITextInputView.h"
#include "qf/Platform.h"
#include "qf/TextInputEvents.h"
#include "qf/layer/LayerStack.h"
#include "qf/math/Color.h"
#include "qf/scene2dnew/IFont.h"

namespace qf::app {

namespace {

// Where the field sits on the screen, in points.
constexpr BaseRectangle<int> kTextInputLayerFieldBounds{384, 24, 256, 32};
constexpr float kTextInputLayerFontSize = 24.0f;

} // namespace

TextInputLayer::TextInputLayer() : LayoutLayer("TextInputLayer")
{
}

TextInputLayer::~TextInputLayer() = default;

void TextInputLayer::Setup(const String& text, CompletionHandler handler)
{
    ClearScene();
    m_Text = text;
    m_Handler = std::move(handler);
    if (m_View)
        return;
    m_View = TextInputEventRelay::CreateField(kTextInputLayerFieldBounds);
    if (!m_View)
        return;
    m_View->SetFont(IFont::CreateDefaultFont(kTextInputLayerFontSize));
    m_View->SetTextColor(Color::WHITE);
    m_View->SetStyle(TEXT_INPUT_STYLE_DEFAULT);
    m_View->SetText(m_Text);
    m_View->EnableAutoCorrect(false);
    if (Platform* platform = Platform::GetPlatform())
        platform->PushView(m_View);
    m_View->Focus();
}

void TextInputLayer::CleanupTextEntry()
{
    TextInputEventRelay::RemoveField(m_View);
}

bool TextInputLayer::OnEvent(const Event& event)
{
    switch (event.m_Type) {
    case EventLayerRemove:
        CleanupTextEntry();
        return true;
    case EventTextInput:
        m_Text = static_cast<const TextInputEvent&>(event).m_Text;
        break;
    case EventTextDismiss:
        if (m_Handler)
            m_Handler(m_Text);
        // The stack delivers the layer-removed event before Remove returns,
        // so the field is gone by then; the stack's own delivery keeps this
        // layer alive to the end of the event.
        if (LayerStack* stack = GetStack())
            stack->Remove(*this);
        break;
    default:
        break;
    }
    LayoutLayer::OnEvent(event);
    // Modal: nothing below gets any event.
    return true;
}

bool TextInputLayer::OnUpdate(const Timestep& timestep)
{
    LayoutLayer::OnUpdate(timestep);
    // The layers below are not updated while the field is up.
    return true;
}

} // namespace qf::app
