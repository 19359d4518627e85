// The engine's way to the host's native text fields: the factory the host
// installs at start-up.
#include "qf/ITextInputView.h"

#include "qf/LogBuffer.h"

#include <atomic>

namespace qf {

namespace {

std::atomic<ITextInputView::Factory> s_TextInputViewFactory{nullptr};

} // namespace

void ITextInputView::InstallFactory(Factory factory)
{
    s_TextInputViewFactory.store(factory);
}

std::shared_ptr<ITextInputView> ITextInputView::CreateTextInputView(IEventListener* listener,
                                                                    BaseRectangle<int> bounds)
{
    const Factory factory = s_TextInputViewFactory.load();
    if (factory == nullptr) {
        log::warn.GetStream() << "No native text field: no host has installed its text field factory\n";
        return nullptr;
    }
    return factory(listener, bounds);
}

} // namespace qf
