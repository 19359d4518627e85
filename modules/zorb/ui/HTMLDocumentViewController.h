// The viewer of the legal documents (terms of use, privacy policy, licence)
// that the profile and account screens fetch as HTML text: the text on a
// clear web view over the screen that opened it, and a done button that
// takes it away. Documents come from a server, so a tapped link leaves for
// the system browser only when it is http or https, a jump within the page
// stays in the viewer, and every other link is ignored.
#pragma once

#include "viewkit/ViewController.h"
#include "viewkit/WebView.h"

#include <functional>
#include <memory>
#include <string>

namespace qf::ui {
class Button;
}

namespace zorb {

class HTMLDocumentViewController : public qf::ui::ViewController, public qf::ui::WebViewDelegate {
public:
    static const char* getNibName() { return "HTMLDocumentViewController"; }

    // The viewer with its view loaded from its layout.
    static std::shared_ptr<HTMLDocumentViewController> initFromNib();
    HTMLDocumentViewController() = default;
    ~HTMLDocumentViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Shows `html`, with no base address, on the clear web view.
    void displayHTML(const std::string& html);
    // The done button: the viewer leaves the screen.
    void actionOk();
    void setUserInteractionEnabled(bool enabled);

    bool webViewShouldStartLoadWithRequest(qf::ui::WebView& view, const std::string& address,
                                           qf::ui::WebViewNavigationType type) override;

    // Where a web link goes: the SDK's link opener, which hands it to the
    // system browser (tests put their own; empty restores the SDK's).
    using LinkOpener = std::function<bool(const std::string&)>;
    static void setLinkOpener(LinkOpener opener);

    const std::shared_ptr<qf::ui::WebView>& m_wbvWebView() const { return m_WebView; }
    const std::shared_ptr<qf::ui::Button>& m_btnDone() const { return m_DoneButton; }
    bool m_isVisible() const { return m_Visible; }
    void setM_isVisible(bool visible) { m_Visible = visible; }

private:
    std::shared_ptr<qf::ui::WebView> m_WebView;
    std::shared_ptr<qf::ui::Button> m_DoneButton;
    bool m_Visible = false;
};

} // namespace zorb
