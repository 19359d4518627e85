/*
 * Shows a server's HTML document in a web view and decides where each tapped link goes. The first
 * call to view() builds the web view and the done button, so the methods that use them call view()
 * first or check that it is loaded. The viewer is then the web view's delegate until its
 * destructor, and link taps arrive at webViewShouldStartLoadWithRequest. The link opener is a
 * static shared by all viewers, while the visible flag belongs to each one.
 */
#include "zorb/ui/HTMLDocumentViewController.h"

#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/KOTAN_WebLinks.h"
#include "zorb/wire/LinkRouter.h"

#include "qf/LogBuffer.h"
#include "viewkit/Button.h"

namespace zorb {

namespace {

qf::log::LogBuffer s_DocumentLog("zorb", nullptr, true, false);

const qf::ui::Size kDefaultViewerSize{320, 416};

// The static is built on the first call, so an opener can be set before any viewer exists,
// whatever the order of static initialisation.
HTMLDocumentViewController::LinkOpener& DocumentLinkOpener()
{
    static HTMLDocumentViewController::LinkOpener opener;
    return opener;
}

} // namespace

void HTMLDocumentViewController::setLinkOpener(LinkOpener opener)
{
    DocumentLinkOpener() = std::move(opener);
}

std::shared_ptr<HTMLDocumentViewController> HTMLDocumentViewController::initFromNib()
{
    auto viewer = std::make_shared<HTMLDocumentViewController>();
    viewer->view();
    return viewer;
}

HTMLDocumentViewController::~HTMLDocumentViewController()
{
    // The web view is shared and handed out by m_wbvWebView(), so it can outlive the viewer, and
    // its delegate would then dangle. The pointer is null when the view was never loaded.
    if (m_WebView)
        m_WebView->setDelegate(nullptr);
}

void HTMLDocumentViewController::loadView()
{
    const KOTAN_LayoutSource source(getNibName(), kDefaultViewerSize);
    const qf::ui::Size size = source.view()->frame().size;
    auto root = std::make_shared<qf::ui::View>(qf::ui::MakeRect(0, 0, size.width, size.height));
    source.view()->setFrame(qf::ui::MakeRect(0, 0, size.width, size.height));
    root->addSubview(source.view());
    // For a 320 by 416 layout, the rectangles passed beside the names come to 300 by 346 at (10,
    // 10) here and 100 by 40 at (110, 366) for the button.
    m_WebView = std::make_shared<qf::ui::WebView>(
        source.frame("m_wbvWebView", qf::ui::MakeRect(10, 10, size.width - 20, size.height - 70)));
    m_WebView->setFont(KOTAN_ArialFont(13.0f));
    m_DoneButton = std::make_shared<qf::ui::Button>(
        source.frame("m_btnDone", qf::ui::MakeRect(110, size.height - 50, size.width - 220, 40)));
    m_DoneButton->titleLabel()->setFont(KOTAN_ArialFont(15.0f));
    // The action holds a plain this: a shared_ptr would make a cycle, as the viewer owns the
    // button.
    m_DoneButton->addAction([this](qf::ui::Button&) { actionOk(); });
    root->addSubview(m_WebView);
    root->addSubview(m_DoneButton);
    setView(root);
}

void HTMLDocumentViewController::viewDidLoad()
{
    m_WebView->setDelegate(this);
    m_DoneButton->setTitle(KOTAN_ShownText(KOTAN_TextOf("KOTAN_GMAIL_DONE_STR")), qf::ui::ControlState::Normal);
    // The flag is set on loading too, so a viewer from initFromNib counts as visible before
    // viewWillAppear is called.
    m_Visible = true;
}

void HTMLDocumentViewController::viewWillAppear(bool)
{
    m_Visible = true;
}

void HTMLDocumentViewController::viewWillDisappear(bool)
{
    m_Visible = false;
}

void HTMLDocumentViewController::displayHTML(const std::string& html)
{
    // Called for its effect: it loads the view if needed, and m_WebView is null until then.
    view();
    m_WebView->setBackgroundColor(qf::Color(0, 0, 0, 0));
    m_WebView->loadHTMLString(html, "");
}

void HTMLDocumentViewController::actionOk()
{
    // Asking view() without this check would build the whole layout merely to remove it.
    if (isViewLoaded())
        view()->removeFromSuperview();
    m_Visible = false;
}

void HTMLDocumentViewController::setUserInteractionEnabled(bool enabled)
{
    view();
    m_WebView->setUserInteractionEnabled(enabled);
}

bool HTMLDocumentViewController::webViewShouldStartLoadWithRequest(qf::ui::WebView&, const std::string& address,
                                                                   qf::ui::WebViewNavigationType type)
{
    // The document itself, as displayHTML loads it.
    if (type != qf::ui::WebViewNavigationType::LinkClicked)
        return true;
    if (KOTAN_IsWebAddress(address)) {
        if (DocumentLinkOpener())
            DocumentLinkOpener()(address);
        else
            OpenURLFromZORB(address);
        // The load is refused whatever the opener returned, so the document stays on show behind
        // the browser.
        return false;
    }
    if (KOTAN_IsInPageAnchor(address))
        return true;
    // A server's document may not open the application's files, run a
    // script or start another application.
    s_DocumentLog.GetStream() << "A document may not open " << address << "\n";
    return false;
}

} // namespace zorb
