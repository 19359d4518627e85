// The in-game web page: the game creates one, gives it a page, pushes it on
// the device screen and removes it once IsDone() reports that the visit is
// over.
#pragma once

#include "qf/IView.h"
#include "qf/String.h"

#include <memory>

namespace qf {

class IWebView : public IView {
public:
    // Shows the page at `url`. May be called from any thread; the page
    // follows shortly after.
    virtual void SetURL(const String& url) = 0;
    // Shows the file at a virtual path; a path that is no plain file of the
    // device's own file system shows no page.
    virtual void SetFile(const CString& path) = 0;
    // True once the page visit is over; from any thread.
    virtual bool IsDone() = 0;

    // A new web view on the device screen, not yet shown, made by the
    // factory the host installed; a program without a host (a tool, a test)
    // gets none: null, and a line in the log.
    static std::shared_ptr<IWebView> CreateWebView();

    using Factory = std::shared_ptr<IWebView> (*)();
    // The host installs its factory when it starts (null removes it), so
    // that the game reaches web views without linking the host.
    static void InstallFactory(Factory factory);
};

} // namespace qf
