// The engine's way to the host's web page panel: the factory the host
// installs at start-up.
#include "qf/IWebView.h"

#include "qf/LogBuffer.h"

#include <atomic>

namespace qf {

namespace {

std::atomic<IWebView::Factory> s_WebViewFactory{nullptr};

} // namespace

void IWebView::InstallFactory(Factory factory)
{
    s_WebViewFactory.store(factory);
}

std::shared_ptr<IWebView> IWebView::CreateWebView()
{
    const Factory factory = s_WebViewFactory.load();
    if (factory == nullptr) {
        log::warn.GetStream() << "No web view: no host has installed its web view factory\n";
        return nullptr;
    }
    return factory();
}

} // namespace qf
