// The relay of the native text fields' events to the game thread.
#include "toolkit/TextInputEventRelay.h"

#include "qf/ITextInputView.h"
#include "qf/Platform.h"
#include "qf/application/BaseApplication.h"

namespace qf::app {

std::atomic<IEventListener*> TextInputEventRelay::s_Target{nullptr};

TextInputEventRelay& TextInputEventRelay::GetInstance()
{
    // Never destroyed: fields may report until the very end of the process.
    static TextInputEventRelay* s_Relay = new TextInputEventRelay;
    return *s_Relay;
}

bool TextInputEventRelay::OnEvent(const Event& event)
{
    IEventListener* target = s_Target.load();
    if (target == nullptr) {
        if (BaseApplication* application = BaseApplication::GetBaseApplication())
            target = application->GetEventListener();
    }
    if (target != nullptr)
        target->OnEvent(event);
    return false;
}

std::shared_ptr<ITextInputView> TextInputEventRelay::CreateField(BaseRectangle<int> bounds)
{
    return ITextInputView::CreateTextInputView(&GetInstance(), bounds);
}

void TextInputEventRelay::RemoveField(std::shared_ptr<ITextInputView>& field)
{
    if (!field)
        return;
    if (Platform* platform = Platform::GetPlatform())
        platform->RemoveView(field);
    field.reset();
}

void TextInputEventRelay::SetTarget(IEventListener* target)
{
    s_Target.store(target);
}

} // namespace qf::app
