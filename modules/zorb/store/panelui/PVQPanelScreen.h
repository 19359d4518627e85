// The more-games panel's screen: the service's page in a web view between a
// top bar and a category bar (on a phone) or with a back button (on a
// tablet), its offline copy with the page's images kept in Caches, the
// bundled page when there is neither network nor copy, telemetry for the
// links tapped and the tapped game's link opened outside once the telemetry
// is posted (or after 3 seconds). Main thread only.
#pragma once

#include "viewkit/AlertView.h"
#include "viewkit/ViewController.h"
#include "viewkit/WebView.h"

#include <functional>
#include <memory>
#include <string>

namespace qf::ui {
class ActivityIndicatorView;
class Button;
class Timer;
}

namespace zorb {

class PVQCatBar;
class PVQController;
class PVQNavBar;
struct PVQLinkTelemetry;

// The layout values the panel's views share.
struct PVQLayoutValues {
    float PVQ_MAIN_SCREEN_WIDTH = 0;
    float PVQ_MAIN_SCREEN_HEIGHT = 0;
    float PVQ_WEBVIEW_XPOS = 0;
    float PVQ_WEBVIEW_YPOS = 0;
    float PVQ_WEBVIEW_WIDTH = 0;
    float PVQ_WEBVIEW_HEIGHT = 0;
    float PVQ_BUTTON_WIDTH = 0;
    float PVQ_BUTTON_HEIGHT = 0;
};
PVQLayoutValues& PVQLayout();

// How long a tapped link waits for the telemetry post's answer.
inline constexpr double kPVQOpenLinkSeconds = 3.0;
inline constexpr long kPVQPageTimeoutSeconds = 120;

// Where a tapped game's link goes: outside the game (the platform's opener)
// unless a test installs its own; empty puts the default back.
using PVQLinkOpener = std::function<void(const std::string& url)>;
void SetPVQLinkOpener(PVQLinkOpener opener);

class PVQPanelScreen : public qf::ui::ViewController,
                       public qf::ui::WebViewDelegate,
                       public qf::ui::AlertViewDelegate {
public:
    static std::shared_ptr<PVQPanelScreen> Create();
    ~PVQPanelScreen() override;

    void initPVQView(PVQController& controller);
    void calcViewFrames(qf::ui::InterfaceOrientation orientation);
    void displayWebView(const std::string& address);
    void displayWebViewFromData(const std::string& html, const std::string& basePath);
    void loadLocalPage();
    // The page just shown becomes the offline copy (its images queued).
    void downloadPage();
    void saveCachedPage();
    void SaveImage(const std::string& address, const std::string& fileName);
    static std::string md5(const std::string& text);
    void showAlert(const std::string& title, const std::string& message);
    void showBackButton();
    void backAction();
    void openTargetURL();

    // The panel's window: the screen is its root while shown.
    void ShowInWindow();
    void RemoveFromWindow();
    // The controller is going: nothing may reach it any more.
    void ControllerGone();

    // --- the view kit's hooks ---------------------------------------------------
    void loadView() override;
    bool shouldAutorotate() override;
    int supportedInterfaceOrientations() override;
    bool shouldAutorotateToInterfaceOrientation(qf::ui::InterfaceOrientation orientation) override;
    void willRotateToInterfaceOrientation(qf::ui::InterfaceOrientation orientation, double duration) override;
    bool webViewShouldStartLoadWithRequest(qf::ui::WebView& webView, const std::string& address,
                                           qf::ui::WebViewNavigationType type) override;
    void webViewDidFinishLoad(qf::ui::WebView& webView) override;
    void webViewDidStartLoad();
    void webViewDidFailLoadWithError(const std::string& error);
    void alertViewDidDismiss(qf::ui::AlertView& alert, int index) override;
    void didPresentAlertView();

    // --- what the screen shows ---------------------------------------------------
    const std::shared_ptr<qf::ui::WebView>& webView() const { return mWebView; }
    const std::shared_ptr<PVQCatBar>& catBar() const { return m_CatBar; }
    const std::shared_ptr<PVQNavBar>& navBar() const { return m_NavBar; }
    const std::shared_ptr<qf::ui::Button>& backButton() const { return m_BackBt; }
    const std::shared_ptr<qf::ui::AlertView>& alert() const { return m_Alert; }
    const std::shared_ptr<qf::ui::ActivityIndicatorView>& indicator() const { return m_Indicator; }
    const std::string& connectionType() const { return m_ConnectionType; }
    bool showingLocalData() const { return m_ShowingLocalData; }
    bool landscapeMode() const { return m_LandscapeMode; }
    bool mustGoBack() const { return m_MustGoBack; }
    // The page the web view shows (the service's, the copy or the bundle's).
    const std::string& pageHTML() const { return m_PageHTML; }

private:
    PVQPanelScreen() = default;

    bool IsPad() const;
    std::string String(const char* key) const;
    void LogTelemetry(const PVQLinkTelemetry& telemetry);
    void ReplaceWebView();
    // The view the panel's views are in: the screen's size, turned when the
    // window is held the other way.
    qf::ui::View& Content();
    void FitToWindow();
    void ImageSaved();
    // Keeps views taken out during one of their own callbacks alive until
    // the main thread's next turn.
    void Retire(std::shared_ptr<qf::ui::View> view);

    std::shared_ptr<qf::ui::WebView> mWebView;
    std::shared_ptr<qf::ui::View> m_Content;
    PVQController* m_PvqController = nullptr;
    std::string m_ConnectionType;
    bool m_ShowingLocalData = false;
    bool m_WebLoadingStarted = false;
    bool m_LandscapeMode = false;
    std::shared_ptr<PVQCatBar> m_CatBar;
    std::shared_ptr<PVQNavBar> m_NavBar;
    std::shared_ptr<qf::ui::Button> m_BackBt;
    std::shared_ptr<qf::ui::ActivityIndicatorView> m_Indicator;
    bool m_MustGoBack = false;

    std::shared_ptr<qf::ui::AlertView> m_Alert;
    std::shared_ptr<qf::ui::Timer> m_OpenTimer;
    // The page being shown and the page fetch it came from: an answer for
    // an older fetch is dropped.
    std::string m_PageHTML;
    std::string m_PageAddress;
    unsigned m_PageLoad = 0;
    // The game's root controller, given back when the panel leaves its
    // window.
    std::shared_ptr<qf::ui::ViewController> m_PreviousRoot;
};

} // namespace zorb
