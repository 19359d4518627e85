// What the text field's tests share: a listener that records the events it
// hears (and whether it heard them on the main thread), the host's text
// fields installed, and the test font's faces.
#pragma once

#include "platform/linux/freetype/FreeTypeFace.h"
#include "platform/linux/host/TextInputViewBridge.h"
#include "qf/Event.h"
#include "qf/IEventListener.h"
#include "qf/ITextInputView.h"
#include "qf/Platform.h"
#include "qf/TextInputEvents.h"
#include "qf/scene2dnew/FontUIFont.h"

#include "TestSupport.h"

#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace zt {

struct HeardTextEvent {
    int32_t m_Type = 0;
    qf::ITextInputView* m_View = nullptr;
    qf::String m_Text;
    bool m_OnMainThread = false;

    bool operator==(const HeardTextEvent&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const HeardTextEvent& heard)
{
    return out << "{" << heard.m_Type << ", " << static_cast<const void*>(heard.m_View) << ", \""
               << qf::StringToCString(heard.m_Text).c_str() << "\", " << heard.m_OnMainThread << "}";
}

class TextEventRecorder : public qf::IEventListener {
public:
    bool OnEvent(const qf::Event& event) override
    {
        HeardTextEvent heard;
        heard.m_Type = event.m_Type;
        heard.m_OnMainThread = qf::Platform::IsMainThread();
        if (event.m_Type == qf::EventTextInput) {
            const auto& input = static_cast<const qf::TextInputEvent&>(event);
            heard.m_View = input.m_View;
            heard.m_Text = input.m_Text;
        } else if (event.m_Type == qf::EventTextDismiss) {
            heard.m_View = static_cast<const qf::TextDismissEvent&>(event).m_View;
        } else if (event.m_Type == qf::EventTextBegin) {
            heard.m_View = static_cast<const qf::TextBeginEvent&>(event).m_View;
        }
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Heard.push_back(heard);
        return true;
    }

    std::vector<HeardTextEvent> Take()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        std::vector<HeardTextEvent> heard;
        heard.swap(m_Heard);
        return heard;
    }

private:
    std::mutex m_Lock;
    std::vector<HeardTextEvent> m_Heard;
};

// The engine's text fields made by this host, as the host installs them
// when it starts, for tests that make fields without starting the host.
inline void InstallHostTextFields()
{
    qf::ITextInputView::InstallFactory(&qf::TextInputViewBridge::Create);
}

// What a field sends, heard on the main thread.
inline HeardTextEvent TextChanged(qf::ITextInputView* view, const wchar_t* text)
{
    return HeardTextEvent{qf::EventTextInput, view, qf::String(text), true};
}

inline HeardTextEvent TextBegan(qf::ITextInputView* view)
{
    return HeardTextEvent{qf::EventTextBegin, view, qf::String(), true};
}

inline HeardTextEvent TextDismissed(qf::ITextInputView* view)
{
    return HeardTextEvent{qf::EventTextDismiss, view, qf::String(), true};
}

// The test font's rectangle glyphs as a platform font.
inline std::shared_ptr<qf::FontUIFont> TextInputTestFont(float size)
{
    std::string bytes = ReadFile(std::string(ZT_TEST_FONT_DIR) + "/ZtTest.ttf");
    auto face = qf::FreeTypeFace::OpenBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    if (!face)
        return nullptr;
    return std::make_shared<qf::FontUIFont>("ZtTest", size, std::move(face));
}

} // namespace zt
