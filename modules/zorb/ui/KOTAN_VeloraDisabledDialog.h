// The dialog the overlay shows instead of any screen while the server keeps
// the social UI switched off (screen 6): the server's explanation as a web
// page, asked for each time the dialog shows, and a button back to the
// game. The page's pictures resolve against the published content; a link
// tapped in it leaves for the system browser only when it is http or
// https, and nothing else is ever loaded.
#pragma once

#include "zorb/ui/KOTANUIViewController.h"

#include "qf/NotificationCenter.h"
#include "viewkit/WebView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qf::ui {
class Button;
}

namespace zorb {

class KOTAN_VeloraDisabledDialogDelegate {
public:
    virtual ~KOTAN_VeloraDisabledDialogDelegate() = default;
    virtual void backToGamePressed() = 0;
};

class KOTAN_VeloraDisabledDialog : public KOTANUIViewController, public qf::ui::WebViewDelegate {
public:
    static const char* getNibName() { return "KOTAN_VeloraDisabledDialog"; }
    // What relative references of the page resolve against: the published
    // content, which the page may only read.
    static constexpr const char* kPageBaseAddress = "file:///published/";

    // The dialog with its view loaded.
    static std::shared_ptr<KOTAN_VeloraDisabledDialog> initFromNib(KOTAN_VeloraDisabledDialogDelegate* delegate);
    explicit KOTAN_VeloraDisabledDialog(KOTAN_VeloraDisabledDialogDelegate* delegate) : mDelegate(delegate) {}
    ~KOTAN_VeloraDisabledDialog() override;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void closingView() override;
    void handleMessageReceived(const qf::Notification& notification);
    // An empty page; the main controller calls it as the overlay closes.
    void resetDialogContent();
    void removeDataManagerObservers();
    void backToGamePressed();
    KOTAN_VeloraDisabledDialogDelegate* delegate() const { return mDelegate; }

    // Where a web link of the page goes: the SDK's link opener, which hands
    // it to the system browser (tests put their own).
    using LinkOpener = std::function<bool(const std::string&)>;
    static void setLinkOpener(LinkOpener opener);

    bool webViewShouldStartLoadWithRequest(qf::ui::WebView& view, const std::string& address,
                                           qf::ui::WebViewNavigationType type) override;

    const std::shared_ptr<qf::ui::WebView>& mUserFeedbackText() const { return m_UserFeedbackText; }
    const std::shared_ptr<qf::ui::Button>& mBackToGame() const { return m_BackToGame; }

private:
    KOTAN_VeloraDisabledDialogDelegate* mDelegate;
    std::shared_ptr<qf::ui::WebView> m_UserFeedbackText;
    std::shared_ptr<qf::ui::Button> m_BackToGame;
    std::optional<qf::NotificationCenter::Token> m_MessageObserver;
};

} // namespace zorb
