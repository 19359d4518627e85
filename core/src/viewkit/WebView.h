// The view kit's web view: an HTML text with a base address, shown as its
// text and its links in a scroll view, one block under the other, every link
// a button of its own. It fetches nothing: its delegate decides every load
// (the page's own and each tapped link's), and an allowed link is only
// recorded as the view's request, for the screen that owns it to act on.
#pragma once

#include "viewkit/HtmlPage.h"
#include "viewkit/View.h"

#include <memory>
#include <string>
#include <vector>

namespace qf {
class IFont;
}

namespace qf::ui {

class ScrollView;
class WebView;

// Numbered as the platform numbers them.
enum class WebViewNavigationType {
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5
};

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // Before a load: false refuses it. The page's own load comes with its
    // base address ("about:blank" without one) and Other.
    virtual bool webViewShouldStartLoadWithRequest(WebView&, const std::string& /*address*/,
                                                   WebViewNavigationType)
    {
        return true;
    }
    // After a page was allowed and laid out.
    virtual void webViewDidFinishLoad(WebView&) {}
};

class WebView : public View {
public:
    static constexpr const char* kBlankAddress = "about:blank";

    WebView();
    explicit WebView(const Rect& frame);
    ~WebView() override;

    // Replaces the page, laid out for the view's width at this moment. A
    // page its delegate refuses leaves the view as it was.
    void loadHTMLString(const std::string& html, const std::string& baseAddress);
    // Not owned; null for none (every load allowed).
    void setDelegate(WebViewDelegate* delegate) { m_Delegate = delegate; }
    WebViewDelegate* delegate() const { return m_Delegate; }

    const HtmlPage& page() const { return m_Page; }
    std::string text() const { return m_Page.text(); }
    const std::vector<HtmlLink>& links() const { return m_Page.links; }
    const std::string& baseAddress() const { return m_BaseAddress; }
    // The page's address, or the last link the delegate let through.
    const std::string& requestAddress() const { return m_RequestAddress; }

    // What a finger lifted on link `index` does: the delegate decides, and an
    // allowed link becomes the request. False for no such link or a refusal.
    bool tapLink(size_t index);

    // The first subview, which holds the page's blocks and scrolls them.
    const std::shared_ptr<ScrollView>& scrollView() const { return m_ScrollView; }
    // The link buttons, in the page's order of links.
    const std::vector<std::shared_ptr<View>>& linkViews() const { return m_LinkViews; }

    // Applied at the next load. No font draws nothing and measures zero.
    void setFont(const std::shared_ptr<IFont>& font) { m_Font = font; }
    void setTextColor(Color color) { m_TextColor = color; }
    void setLinkColor(Color color) { m_LinkColor = color; }

private:
    void layoutPage();

    HtmlPage m_Page;
    std::string m_BaseAddress;
    std::string m_RequestAddress;
    WebViewDelegate* m_Delegate = nullptr;
    std::shared_ptr<ScrollView> m_ScrollView;
    std::vector<std::shared_ptr<View>> m_LinkViews;
    std::shared_ptr<IFont> m_Font;
    // What the link buttons reach the view through: a button kept past the
    // view finds it gone.
    std::shared_ptr<WebView*> m_Self;
    Color m_TextColor = Color(0, 0, 0, 255);
    Color m_LinkColor = Color(0, 0, 238, 255);
};

} // namespace qf::ui
