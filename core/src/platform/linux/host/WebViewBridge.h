// The engine's handle on the host's web page panel: page requests from any
// thread go to the panel on the main thread.
#pragma once

#include "platform/linux/host/PlatQFWebView.h"
#include "platform/linux/host/ViewUIViewBridge.h"
#include "qf/IWebView.h"

#include <memory>

namespace qf {

class WebViewBridge : public ViewUIViewBridge<PlatQFWebView, IWebView> {
public:
    explicit WebViewBridge(std::shared_ptr<PlatQFWebView> view);

    // The web view always belongs to the device screen.
    int GetScreenID() override { return 0; }
    void SetURL(const String& url) override;
    void SetFile(const CString& path) override;
    bool IsDone() override;

    // A new web view over a panel of the configured screen size: the host's
    // web view factory.
    static std::shared_ptr<IWebView> Create();

    // The file URL of a virtual path that resolves to a file of the
    // platform's own file system; empty for anything else (an archive mount,
    // a path that is mounted nowhere).
    static CString PathToURL(const CString& path);

private:
    void PostURL(const CString& url);
};

} // namespace qf
