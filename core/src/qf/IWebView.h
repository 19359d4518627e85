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

    // A new web view on the device screen, not yet shown. Defined by the host.
    static std::shared_ptr<IWebView> CreateWebView();
};

} // namespace qf
