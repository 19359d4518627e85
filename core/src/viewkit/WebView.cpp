// The web view's loads and its page laid out as labels and link buttons.
#include "viewkit/WebView.h"

#include "viewkit/Button.h"
#include "viewkit/Label.h"
#include "viewkit/ScrollView.h"

#include "qf/String.h"

namespace qf::ui {

namespace {

String Wide(const std::string& text)
{
    return StringFromCString(CString(text.data(), text.size()));
}

} // namespace

// m_Self is the sole lasting owner of the pointer to this view. Link buttons hold it weakly, so it
// expires when the view is destroyed.
WebView::WebView() : m_ScrollView(std::make_shared<ScrollView>()), m_Self(std::make_shared<WebView*>(this))
{
    addSubview(m_ScrollView);
}

WebView::WebView(const Rect& frame) : WebView()
{
    setFrame(frame);
}

WebView::~WebView() = default;

void WebView::loadHTMLString(const std::string& html, const std::string& baseAddress)
{
    // The blank address is only what the delegate and the request see. Parsing still gets the
    // empty base, so relative links stay as written.
    const std::string address = baseAddress.empty() ? std::string(kBlankAddress) : baseAddress;
    if (m_Delegate && !m_Delegate->webViewShouldStartLoadWithRequest(*this, address, WebViewNavigationType::Other))
        return;
    m_Page = HtmlPage::Parse(html, baseAddress);
    m_BaseAddress = baseAddress;
    m_RequestAddress = address;
    // Page, addresses and layout are all in place before the delegate hears of the finish, so it
    // can read the new state from its callback.
    layoutPage();
    if (m_Delegate)
        m_Delegate->webViewDidFinishLoad(*this);
}

bool WebView::tapLink(size_t index)
{
    if (index >= m_Page.links.size())
        return false;
    // Copied, because the delegate may load another page while it is being asked, and that would
    // replace the links a reference points into.
    const std::string address = m_Page.links[index].address;
    if (m_Delegate &&
        !m_Delegate->webViewShouldStartLoadWithRequest(*this, address, WebViewNavigationType::LinkClicked))
        return false;
    m_RequestAddress = address;
    return true;
}

void WebView::layoutPage()
{
    auto lock = lockForChange();
    // Walks a copy of the list, since each removal changes the scroll view's own.
    for (const auto& view : std::vector<std::shared_ptr<View>>(m_ScrollView->subviews()))
        view->removeFromSuperview();
    // One slot for each link, so a link's index finds its button; a link that has no run keeps a
    // null slot.
    m_LinkViews.assign(m_Page.links.size(), nullptr);
    const float width = frame().size.width;
    m_ScrollView->setFrame(Rect{Point{}, frame().size});
    float y = 0;
    for (const auto& block : m_Page.blocks) {
        for (const HtmlRun& run : block) {
            const String text = Wide(run.text);
            std::shared_ptr<Label> label;
            std::shared_ptr<View> view;
            if (run.link >= 0) {
                auto button = std::make_shared<Button>();
                button->setTitle(text, ControlState::Normal);
                label = button->titleLabel();
                const size_t index = static_cast<size_t>(run.link);
                button->addAction([self = std::weak_ptr<WebView*>(m_Self), index](Button&) {
                    if (const std::shared_ptr<WebView*> view = self.lock())
                        (*view)->tapLink(index);
                });
                // A link broken across blocks keeps its first button.
                if (!m_LinkViews[index])
                    m_LinkViews[index] = button;
                view = button;
            } else {
                label = std::make_shared<Label>();
                label->setText(text);
                // Plain text lets a drag reach the scroll view.
                label->setUserInteractionEnabled(false);
                view = label;
            }
            label->setFont(m_Font);
            // Zero lifts the limit on lines, so long text wraps and the measured height grows with
            // it.
            label->setNumberOfLines(0);
            label->setTextColor(run.link >= 0 ? m_LinkColor : m_TextColor);
            // Each run takes rows of its own, even within a block. At 20 points a character and a
            // width of 200, a 15-character run wraps to two 20-point lines and the next run starts
            // 40 lower.
            const Size size = label->sizeThatFits(Size{width, 0});
            view->setFrame(Rect{Point{0, y}, Size{width, size.height}});
            m_ScrollView->addSubview(view);
            y += size.height;
        }
    }
    m_ScrollView->setContentSize(Size{width, y});
    // A new page starts at its top, wherever the old one was scrolled to.
    m_ScrollView->setContentOffset(Point{}, false);
}

} // namespace qf::ui
