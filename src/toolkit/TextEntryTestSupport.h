// What the text entry tests share: a screen layer in a layer stack, fed with
// the native fields' events through a buffer as the game thread is, and
// drawn with an unbound sprite renderer; the host field behind a widget or
// layer, and the text that field shows.
#pragma once

#include "toolkit/LayoutLayer.h"
#include "toolkit/LayoutLayerRoot.h"
#include "toolkit/TextInputEventRelay.h"
#include "toolkit/TextInputWidget.h"
#include "platform/linux/host/TextInput.h"
#include "platform/linux/host/TextInputViewBridge.h"
#include "qf/BufferedEventListener.h"
#include "qf/ITextInputView.h"
#include "qf/Platform.h"
#include "qf/Timestep.h"
#include "qf/layer/LayerStack.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/TextNode.h"

#include <memory>

namespace qf::app::text_entry_test {

// The host's field behind an engine text field.
inline TextInput& HostField(const std::shared_ptr<ITextInputView>& view)
{
    return *static_cast<TextInput*>(view->GetViewHandle().m_View);
}

// The text the host field shows, when it is shown on a screen; "<hidden>"
// otherwise.
inline String ShownText(const std::shared_ptr<ITextInputView>& view)
{
    String text = L"<hidden>";
    TextInput* field = &HostField(view);
    TextInput::ForEachShown([&](TextInput::Drawn& drawn) {
        if (drawn.m_Field == field)
            text = drawn.m_Look.m_Text;
    });
    return text;
}

class TextInputScreen {
public:
    // `onMainThread`: the calling thread is the main thread as well as the
    // game thread; otherwise the main thread is another that runs the host.
    explicit TextInputScreen(bool onMainThread = true)
    {
        if (onMainThread)
            Platform::SetMainThread();
        // The fields are the host's, as the host installs them when it starts.
        ITextInputView::InstallFactory(&TextInputViewBridge::Create);
        TextInputEventRelay::SetTarget(&m_Buffer);
        m_Layer->GetLayoutRoot()->SetBox(0.0f, 0.0f, 480.0f, 320.0f, false);
        m_Stack.Push(m_Layer);
    }
    ~TextInputScreen()
    {
        TextInputEventRelay::SetTarget(nullptr);
        m_Stack.Clear();
    }
    TextInputScreen(const TextInputScreen&) = delete;
    TextInputScreen& operator=(const TextInputScreen&) = delete;

    // A panel over the whole screen, for fields that move or hide with it.
    std::shared_ptr<LayoutWidget> AddPanel()
    {
        auto panel = std::make_shared<LayoutWidget>();
        panel->SetBox(0.0f, 0.0f, 480.0f, 320.0f, false);
        m_Layer->GetLayoutRoot()->AppendChild(panel);
        return panel;
    }

    // A field widget at (x, y, width, height) with a text node inset by 10
    // and 5 units, set up with a prompt.
    std::shared_ptr<TextInputWidget> AddField(float x, float y, float width, float height, int32_t maximumLength,
                                              const std::shared_ptr<scene2d_new::Group>& parent = nullptr)
    {
        auto widget = std::make_shared<TextInputWidget>(std::shared_ptr<scene2d_new::layouts::LayoutEntity>());
        widget->SetBox(x, y, width, height, false);
        auto text = std::make_shared<scene2d_new::Text>(std::shared_ptr<scene2d_new::layouts::LayoutEntity>());
        text->SetBox(x + 10.0f, y + 5.0f, width - 20.0f, height - 10.0f, false);
        widget->AppendChild(text);
        if (parent)
            parent->AppendChild(widget);
        else
            m_Layer->GetLayoutRoot()->AppendChild(widget);
        widget->Setup(L"prompt", maximumLength);
        return widget;
    }

    // One game frame: the events heard since the last, the update, the
    // drawing (inside `clip` when it is given).
    void Frame(const BaseRectangle<float>* clip = nullptr)
    {
        m_Buffer.Flush();
        m_Stack.OnUpdate(Timestep(16));
        m_Graphics.PushClip();
        if (clip != nullptr)
            m_Graphics.IntersectClip(*clip);
        if (m_Layer->IsVisible())
            m_Layer->GetRoot()->OnDraw(m_Graphics);
        m_Graphics.PopClip();
    }

    LayerStack m_Stack;
    BufferedEventListener m_Buffer{m_Stack};
    std::shared_ptr<LayoutLayer> m_Layer = std::make_shared<LayoutLayer>("TextInputScreen");
    SpriteGraphics m_Graphics;
};

} // namespace qf::app::text_entry_test
