// The kit's web view fetches nothing: the screen fetches the panel page
// through the panel's own connection and hands the HTML with its address to
// the web view, which asks back before showing it and for every tapped link.
// The page is the copy's source as the service sent it (the kit runs no
// script that could read it back).
#include "zorb/store/panelui/PVQPanelScreen.h"

#include "zorb/core/BundleFile.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/EventSwitchboard.h"
#include "zorb/core/Preferences.h"
#include "zorb/store/MTXRecords.h"
#include "zorb/store/MoreGamesPanel.h"
#include "zorb/store/PVQController.h"
#include "zorb/store/PVQImageLoader.h"
#include "zorb/store/PanelTransfer.h"
#include "zorb/store/panelui/PVQCatBar.h"
#include "zorb/store/panelui/PVQLinks.h"
#include "zorb/store/panelui/PVQNavBar.h"
#include "zorb/store/panelui/PVQPageCopy.h"
#include "zorb/store/panelui/PVQPanelImages.h"
#include "zorb/wire/LinkRouter.h"

#include "viewkit/Button.h"
#include "viewkit/Device.h"
#include "viewkit/Indicators.h"
#include "viewkit/Timers.h"
#include "viewkit/Window.h"

#include "qf/IFileSystem.h"
#include "qf/IOutputStream.h"
#include "qf/MainThreadQueue.h"
#include "qf/Platform.h"
#include "qf/ReplaceFile.h"
#include "qf/scene2dnew/IFont.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <numbers>
#include <set>

namespace zorb {

namespace {

constexpr float kSpinnerSize = 60.0f;
constexpr float kPageFontSize = 14.0f;
constexpr float kAlertTitleFontSize = 16.0f;
constexpr float kAlertFontSize = 14.0f;
// The bundled page is a small file of the game's.
constexpr size_t kLargestStaticPage = size_t(1) << 20;
// The platform's orientation masks: every orientation, or portrait and
// upside down.
constexpr int kAllOrientations = 30;
// The value is 2 + 4, and kAllOrientations is 2 + 4 + 8 + 16, so a phone's mask is a subset of the
// tablet's.
constexpr int kPortraitOrientations = 6;

// The opener is empty until SetPVQLinkOpener installs one, and openTargetURL tests for that before
// calling it.
PVQLinkOpener& LinkOpener()
{
    static PVQLinkOpener opener;
    return opener;
}

// The page the offline copy is made from, for as long as its images come in:
// each one that arrives points the copy at its file. It outlives the screen,
// as the downloads do.
std::optional<std::string>& CopySource()
{
    // Stays empty until downloadPage has parsed a page, and each later page that parses replaces
    // it.
    static std::optional<std::string> source;
    return source;
}

// The images being fetched: each is asked for once, however often a page
// names it.
std::set<std::string>& ImagesInFlight()
{
    static std::set<std::string> names;
    return names;
}

// The parent of this folder is the one loadLocalPage gives the offline copy as its base address.
// The two must move together, or the copy's relative image paths stop resolving.
std::string ImagesFolder()
{
    return GetPreferenceFolder(true) + "/images";
}

// MakePageCopy takes this as its test for each image. The error_code overload turns a missing
// folder or an unreadable path into a plain false instead of an exception.
bool ImageSavedOnDisc(const std::string& fileName)
{
    std::error_code error;
    return std::filesystem::is_regular_file(ImagesFolder() + "/" + fileName, error);
}

// Written whole (the engine's replacement keeps an older file until the new
// one is complete), so a copy never points at a half-written image.
bool WriteImageFile(const std::string& fileName, const std::string& bytes)
{
    const std::string folder = ImagesFolder();
    std::error_code error;
    // create_directories returns true only when it made a folder. For one that is already there it
    // returns false with no error, so failure has to be read from the error code below.
    if (std::filesystem::create_directories(folder, error))
        PRINT_LOG("!!! [PVQ - PVQViewController::saveImageWithData] Images Directory created: " + folder);
    if (error)
        return false;
    const std::string path = folder + "/" + fileName;
    const bool written =
        qf::ReplaceFile(*qf::Platform::GetFileSystem(), qf::CString(path.c_str()), [&](qf::IOutputStream& output) {
            // A short write counts as a failure, and the false returned here tells ReplaceFile so.
            return output.Write(bytes.data(), int(bytes.size())) == int(bytes.size());
        });
    if (written)
        PRINT_LOG("!!! [PVQ - PVQViewController::saveImageWithData] File saved: " + path);
    return written;
}

// The copy again from its source, now that one more image is on disc.
void RefreshPageCopy()
{
    // SaveImage can also be called when no page has been copied yet; the image is then kept on
    // disc and there is no copy to refresh.
    if (!CopySource())
        return;
    // Starting from the untouched source, not from the last copy, means every image is tested on
    // disc afresh, so the order in which the downloads finish makes no difference.
    PVQPageCopy copy = MakePageCopy(*CopySource(), &ImageSavedOnDisc);
    if (copy.parsed)
        MTXPVQ_SetCachedPage(std::move(copy.html));
}

// The time is UTC, not the device's local time. The text takes 19 characters and a terminator,
// well within the buffer.
std::string TimeText()
{
    char text[32];
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

std::string StripOneQuote(std::string address)
{
    if (!address.empty() && (address.front() == '\'' || address.front() == '"'))
        address.erase(0, 1);
    if (!address.empty() && (address.back() == '\'' || address.back() == '"'))
        address.pop_back();
    return address;
}

std::string FileBase(std::string folder)
{
    // Test folders of the engine's namespace are marked as real paths.
    if (!folder.empty() && folder[0] == '@')
        folder.erase(0, 1);
    return "file://" + folder + "/";
}

// Names that pass are joined to a folder to make a path, so separators and the two dot names are
// refused to keep the result directly in that folder. An empty name, which is what String gives
// for a missing text, is refused too.
bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

// Keeps `thing` alive until the main thread's next turn: what a callback
// takes away may still be running that callback.
template <class Thing>
void KeepUntilNextTurn(std::shared_ptr<Thing> thing)
{
    // The timer's callback does nothing; it only owns the pointer, which is let go when the queue
    // drops the callback.
    if (thing)
        qf::MainThreadQueue::Get().AddTimer(0, false, [thing = std::move(thing)] {});
}

} // namespace

// One set of values is shared by the whole panel. They are all zero until calcViewFrames fills
// them, so it has to run before any bar or web view is built from them.
PVQLayoutValues& PVQLayout()
{
    static PVQLayoutValues values;
    return values;
}

void SetPVQLinkOpener(PVQLinkOpener opener)
{
    LinkOpener() = std::move(opener);
}

// The constructor is private because the screen must be owned by a shared_ptr: its methods call
// shared_from_this to make the weak pointers their callbacks hold.
std::shared_ptr<PVQPanelScreen> PVQPanelScreen::Create()
{
    return std::shared_ptr<PVQPanelScreen>(new PVQPanelScreen);
}

PVQPanelScreen::~PVQPanelScreen()
{
    if (m_OpenTimer)
        m_OpenTimer->invalidate();
    // The web view keeps the screen as a bare delegate pointer and may outlive it, for instance
    // while KeepUntilNextTurn holds it.
    if (mWebView)
        mWebView->setDelegate(nullptr);
}

bool PVQPanelScreen::IsPad() const
{
    return qf::ui::Device::userInterfaceIdiom() == qf::ui::UserInterfaceIdiom::Pad;
}

// A missing controller and a missing key both give an empty text, so callers must be able to live
// with one.
std::string PVQPanelScreen::String(const char* key) const
{
    return m_PvqController ? m_PvqController->getString(key).value_or(std::string()) : std::string();
}

void PVQPanelScreen::loadView()
{
    auto root = std::make_shared<qf::ui::View>(qf::ui::Device::screenBounds());
    root->setUserInteractionEnabled(true);
    // The panel's window is white under its page.
    root->setBackgroundColor(qf::Color(255, 255, 255, 255));
    // The panel's views go into this inner view and not into the root, so that FitToWindow can
    // size and turn them all together.
    m_Content = std::make_shared<qf::ui::View>(qf::ui::Device::screenBounds());
    m_Content->setBackgroundColor(qf::Color(255, 255, 255, 255));
    root->addSubview(m_Content);
    setView(root);
}

qf::ui::View& PVQPanelScreen::Content()
{
    // Called for its effect: m_Content is set only in loadView, so the view has to be loaded
    // before the pointer is followed.
    view();
    return *m_Content;
}

void PVQPanelScreen::FitToWindow()
{
    const PVQLayoutValues& layout = PVQLayout();
    const float width = layout.PVQ_MAIN_SCREEN_WIDTH;
    const float height = layout.PVQ_MAIN_SCREEN_HEIGHT;
    Content();
    const qf::ui::Window* window = view()->window();
    // Without a window the panel's own size stands in, so the comparison below finds no difference
    // and nothing is turned.
    const qf::ui::Size room = window ? window->bounds().size : qf::ui::Size{width, height};
    // An earlier call may have left the panel turned. The turn is undone before the frame is set,
    // and a window that now matches the panel keeps it upright.
    m_Content->setTransform(qf::ui::AffineTransform::Identity());
    m_Content->setFrame(qf::ui::MakeRect(0, 0, width, height));
    // The game's window keeps the way the game holds the device: an upright
    // panel in a window held sideways is turned, as the device would be.
    if ((room.width > room.height) != (width > height)) {
        // A 320 x 480 panel in a 480 x 320 window has its centre moved from (160, 240) to (240,
        // 160); after the quarter turn about that point it covers the window exactly.
        m_Content->setCenter(qf::ui::Point{room.width / 2, room.height / 2});
        m_Content->setTransform(qf::ui::AffineTransform::MakeRotation(-std::numbers::pi_v<float> / 2));
    }
}

// Prepares the screen for one opening of the panel. The order counts: the layout is worked out
// first, the bars are built from it, and the page is asked for last, since on a phone its category
// comes from the category bar.
void PVQPanelScreen::initPVQView(PVQController& controller)
{
    m_MustGoBack = false;
    // The old bars are dropped before calcViewFrames runs; it rebuilds any bar it finds and would
    // put a leftover one back into the view.
    m_CatBar.reset();
    m_NavBar.reset();
    m_PvqController = &controller;
    calcViewFrames(qf::ui::Device::statusBarOrientation());
    const PVQLayoutValues& layout = PVQLayout();
    char frameText[96];
    std::snprintf(frameText, sizeof frameText, "PVQ: Frame Width: %f :: Frame Height: %f",
                  layout.PVQ_MAIN_SCREEN_WIDTH, layout.PVQ_MAIN_SCREEN_HEIGHT);
    PRINT_LOG(frameText);
    if (!IsPad()) {
        // The screen owns the bar and the bar owns this callback. A strong pointer here would
        // close the circle and neither would ever be freed.
        std::weak_ptr<PVQPanelScreen> weak = std::static_pointer_cast<PVQPanelScreen>(shared_from_this());
        m_NavBar = std::make_shared<PVQNavBar>(layout.PVQ_MAIN_SCREEN_WIDTH, controller, [weak] {
            if (auto screen = weak.lock())
                screen->backAction();
        });
        Content().addSubview(m_NavBar);
    }
    // openTargetURL does nothing for an empty target, so a link left over from an earlier opening
    // cannot be opened now.
    controller.mTargetURL.clear();
    // "N" is the value the rest of the screen tests for no network; the property forces it
    // whatever the real connection is.
    m_ConnectionType =
        BoolFromText(ApplicationProperty("WiFiOffHack")) ? std::string("N") : PVQController::getNetworkConnectionType();
    if (m_ConnectionType == "N") {
        // If loadLocalPage then finds nothing to show, it sets m_MustGoBack, and dismissing this
        // box closes the panel.
        showAlert(String("AlertTitleStr"), String("AlertMsgStr"));
        loadLocalPage();
    } else {
        m_ShowingLocalData = false;
        if (IsPad()) {
            // A tablet has no category bar to ask, so the category is left empty.
            controller.loadWeb(std::string());
        } else {
            m_CatBar = std::make_shared<PVQCatBar>(
                qf::ui::MakeRect(0, layout.PVQ_MAIN_SCREEN_HEIGHT - kPVQCatBarHeight, layout.PVQ_MAIN_SCREEN_WIDTH,
                                 kPVQCatBarHeight),
                controller);
            Content().addSubview(m_CatBar);
            m_CatBar->renderAtPoint();
            controller.loadWeb(m_CatBar->currentCategory());
        }
    }
    showBackButton();
    // While this flag is true, a finished load, a failed load and a waiting link are all ignored,
    // so a reopened panel has to clear it.
    controller.exitedPVQ = false;
    m_WebLoadingStarted = false;
}

void PVQPanelScreen::calcViewFrames(qf::ui::InterfaceOrientation orientation)
{
    const qf::ui::Size bounds = qf::ui::Device::screenBounds().size;
    // Only a tablet turns the panel: a phone keeps it upright.
    m_LandscapeMode = IsPad() && qf::ui::IsLandscape(orientation);
    PVQLayoutValues& layout = PVQLayout();
    // The screen's bounds are taken as upright and swapped for a tablet held sideways: 768 x 1024
    // gives a panel 1024 wide and 768 high.
    layout.PVQ_MAIN_SCREEN_WIDTH = m_LandscapeMode ? bounds.height : bounds.width;
    layout.PVQ_MAIN_SCREEN_HEIGHT = m_LandscapeMode ? bounds.width : bounds.height;
    const float width = layout.PVQ_MAIN_SCREEN_WIDTH;
    const float height = layout.PVQ_MAIN_SCREEN_HEIGHT;
    layout.PVQ_WEBVIEW_XPOS = 0;
    layout.PVQ_BUTTON_WIDTH = width / PVQCatBar::kCategories;
    layout.PVQ_BUTTON_HEIGHT = kPVQCatButtonHeight;
    if (IsPad()) {
        layout.PVQ_WEBVIEW_YPOS = 0;
        layout.PVQ_WEBVIEW_WIDTH = width;
        layout.PVQ_WEBVIEW_HEIGHT = height;
    } else {
        // Under the top bar, over the category bar, 2 points apart; a page
        // shown without network (or the local page) takes the category
        // bar's room too.
        layout.PVQ_WEBVIEW_YPOS = kPVQNavBarHeight + 1;
        layout.PVQ_WEBVIEW_WIDTH = width;
        // With the top edge 1 point under the top bar, taking 2 points off puts the bottom edge 1
        // point above the category bar. When that bar's height is added back below, the page ends
        // 1 point above the screen's bottom.
        layout.PVQ_WEBVIEW_HEIGHT = height - kPVQNavBarHeight - kPVQCatBarHeight - 2;
        if (m_ConnectionType == "N" || m_ShowingLocalData)
            layout.PVQ_WEBVIEW_HEIGHT += kPVQCatBarHeight;
    }
    // Fitting would load the view, so a view not yet loaded is left alone; ShowInWindow fits it
    // later.
    if (isViewLoaded())
        FitToWindow();
    // The bars take their width when they are built, so a new layout means new bars. During
    // initPVQView both pointers are still null here and these blocks are skipped.
    if (m_NavBar && m_PvqController) {
        m_NavBar->removeFromSuperview();
        std::weak_ptr<PVQPanelScreen> weak = std::static_pointer_cast<PVQPanelScreen>(shared_from_this());
        m_NavBar = std::make_shared<PVQNavBar>(width, *m_PvqController, [weak] {
            if (auto screen = weak.lock())
                screen->backAction();
        });
        Content().addSubview(m_NavBar);
    }
    if (m_CatBar && m_PvqController) {
        // The new bar stays on the category the page shows.
        const std::string category = m_CatBar->currentCategory();
        m_CatBar->removeFromSuperview();
        m_CatBar = std::make_shared<PVQCatBar>(
            qf::ui::MakeRect(0, height - kPVQCatBarHeight, width, kPVQCatBarHeight), *m_PvqController);
        // Whatever selection the new bar starts with is cleared first. The category's name and its
        // pressed button are then set separately, and they have to agree.
        m_CatBar->unselectAll();
        m_CatBar->setCurrentCategory(category);
        for (size_t i = 0; i < PVQCatBar::kCategories; ++i)
            if (category == PVQCatBar::CategoryAt(i))
                const_cast<PVQCatButton&>(m_CatBar->button(i)).setButtonPressed(true);
        Content().addSubview(m_CatBar);
        m_CatBar->renderAtPoint();
    }
    // Only the frame changes, so a turn of the device keeps the loaded page and fetches nothing.
    if (mWebView)
        mWebView->setFrame(qf::ui::MakeRect(layout.PVQ_WEBVIEW_XPOS, layout.PVQ_WEBVIEW_YPOS,
                                            layout.PVQ_WEBVIEW_WIDTH, layout.PVQ_WEBVIEW_HEIGHT));
}

// Each page gets a new web view. The layout must be up to date before this runs, as the frame is
// read from it here.
void PVQPanelScreen::ReplaceWebView()
{
    if (mWebView) {
        // Cut off first, so the old view cannot report a load that would be taken for the new
        // page's.
        mWebView->setDelegate(nullptr);
        mWebView->removeFromSuperview();
        // This can run inside a callback of the very view being replaced: webViewDidFinishLoad
        // calls downloadPage, which may fall back to loadLocalPage. The move also leaves mWebView
        // null.
        KeepUntilNextTurn(std::move(mWebView));
    }
    const PVQLayoutValues& layout = PVQLayout();
    mWebView = std::make_shared<qf::ui::WebView>(qf::ui::MakeRect(
        layout.PVQ_WEBVIEW_XPOS, layout.PVQ_WEBVIEW_YPOS, layout.PVQ_WEBVIEW_WIDTH, layout.PVQ_WEBVIEW_HEIGHT));
    mWebView->setDelegate(this);
    mWebView->setBackgroundColor(qf::Color(0, 0, 0, 255));
    mWebView->setFont(qf::IFont::CreatePlatformFont(L"Helvetica", kPageFontSize));
    // Light on the dark view: the kit shows the page's text, not its colours.
    mWebView->setTextColor(qf::Color(255, 255, 255, 255));
    mWebView->setLinkColor(qf::Color(120, 180, 255, 255));
    Content().addSubview(mWebView);
    // The bars stay over a page that grew into their room.
    if (m_NavBar)
        Content().bringSubviewToFront(m_NavBar);
    if (m_CatBar)
        Content().bringSubviewToFront(m_CatBar);
}

// Starts fetching a page and returns at once. When the answer is good its HTML goes to the web
// view, and the finished load then leads to downloadPage, which makes the offline copy.
void PVQPanelScreen::displayWebView(const std::string& address)
{
    ReplaceWebView();
    if (m_Indicator) {
        m_Indicator->stopAnimating();
        m_Indicator->removeFromSuperview();
    }
    m_Indicator = std::make_shared<qf::ui::ActivityIndicatorView>(PVQPanelImage("spinner_pvq.png"));
    const PVQLayoutValues& layout = PVQLayout();
    const float areaWidth = m_LandscapeMode ? layout.PVQ_WEBVIEW_HEIGHT : layout.PVQ_WEBVIEW_WIDTH;
    const float areaHeight = m_LandscapeMode ? layout.PVQ_WEBVIEW_WIDTH : layout.PVQ_WEBVIEW_HEIGHT;
    m_Indicator->setFrame(qf::ui::MakeRect(layout.PVQ_WEBVIEW_XPOS + (areaWidth - kSpinnerSize) / 2,
                                           layout.PVQ_WEBVIEW_YPOS + (areaHeight - kSpinnerSize) / 2, kSpinnerSize,
                                           kSpinnerSize));
    Content().addSubview(m_Indicator);
    m_Indicator->startAnimating();
    // Builds the tablet's back button anew, which puts it above the web view and spinner just
    // added.
    showBackButton();

    m_PageAddress = address;
    // Each load gets its own number, and the callback keeps the one it started with. If load 3 is
    // still running when another category starts load 4, the answer to 3 no longer matches and is
    // dropped.
    const unsigned load = ++m_PageLoad;
    webViewDidStartLoad();
    std::weak_ptr<PVQPanelScreen> weak = std::static_pointer_cast<PVQPanelScreen>(shared_from_this());
    // The request can outlast the screen, so the callback holds it weakly.
    SendPanelRequest(address, "GET", std::string(), kPVQPageTimeoutSeconds, [weak, load](const PanelAnswer& answer) {
        std::shared_ptr<PVQPanelScreen> screen = weak.lock();
        // A newer page (or the local one) took the view meanwhile.
        if (!screen || screen->m_PageLoad != load || !screen->mWebView)
            return;
        // An error status is a failed load: its page is never the copy.
        if (!answer.m_Completed || answer.m_Status < 200 || answer.m_Status >= 300) {
            // A request that never completed reports its own error text, while a completed one
            // reports its status, such as "HTTP status 404".
            screen->webViewDidFailLoadWithError(answer.m_Completed ? "HTTP status " + std::to_string(answer.m_Status)
                                                                   : answer.m_Error);
            return;
        }
        // Stored before the web view gets the page, because downloadPage reads it from here once
        // the load finishes.
        screen->m_PageHTML = answer.m_Body;
        // A local owner keeps this web view alive through the call, even if a callback during the
        // load replaces or drops mWebView.
        std::shared_ptr<qf::ui::WebView> webView = screen->mWebView;
        webView->loadHTMLString(answer.m_Body, screen->m_PageAddress);
    });
}

// Relative addresses in the page resolve against basePath. loadLocalPage sets m_ShowingLocalData
// before coming here, so when this page finishes, downloadPage does not mistake it for a new page
// to copy.
void PVQPanelScreen::displayWebViewFromData(const std::string& html, const std::string& basePath)
{
    ReplaceWebView();
    // No fetch of this screen's is running any more.
    ++m_PageLoad;
    m_PageHTML = html;
    m_PageAddress = basePath;
    // Held locally for the same reason as in displayWebView: a callback may let go of mWebView
    // during the load.
    std::shared_ptr<qf::ui::WebView> webView = mWebView;
    webView->loadHTMLString(html, basePath);
}

// Not an override of the web view's delegate: displayWebView calls it itself as the fetch begins.
void PVQPanelScreen::webViewDidStartLoad()
{
    PRINT_LOG("PVQ: PVQ Load Started: " + TimeText());
    m_WebLoadingStarted = true;
}

void PVQPanelScreen::webViewDidFinishLoad(qf::ui::WebView&)
{
    PRINT_LOG("PVQ: PVQ Load Finished111: " + TimeText());
    // A load that finishes after the player has left must not replace the offline copy or raise an
    // alert.
    if (!m_PvqController || m_PvqController->exitedPVQ)
        return;
    if (m_Indicator)
        m_Indicator->stopAnimating();
    downloadPage();
    PRINT_LOG("PVQ: PVQ Load Finished222: " + TimeText());
}

// Reached from the answer in displayWebView. The player sees one general message whatever went
// wrong; the detail goes only to the log.
void PVQPanelScreen::webViewDidFailLoadWithError(const std::string& error)
{
    PRINT_LOG("PVQ: Webview Load: Error: " + error);
    if (!m_PvqController || m_PvqController->exitedPVQ)
        return;
    if (m_Indicator)
        m_Indicator->stopAnimating();
    showAlert(String("AlertTitleStr"), String("ServerErrMsg"));
    loadLocalPage();
    m_PvqController->refreshView();
}

void PVQPanelScreen::downloadPage()
{
    if (m_ConnectionType == "N" || m_ShowingLocalData)
        return;
    const std::string html = m_PageHTML;
    // An error can also arrive as a page with a good status. Finding this text anywhere in the
    // body makes it a failed load, so it never replaces the offline copy.
    if (html.find(kPanelHttpErrorText) != std::string::npos) {
        showAlert(String("AlertTitleStr"), String("ServerErrMsg"));
        loadLocalPage();
        if (m_PvqController)
            m_PvqController->refreshView();
        return;
    }
    // Images saved for earlier pages count at once; the others are fetched below, and each one
    // saved rebuilds the copy.
    PVQPageCopy copy = MakePageCopy(html, &ImageSavedOnDisc);
    if (!copy.parsed) {
        // The copy made from an earlier page stays in place.
        PRINT_LOG("PVQ: the page could not be read; no offline copy");
        return;
    }
    // Must be set before the images are asked for: each answer rebuilds the copy from this source,
    // and an old one would bring back the previous page.
    CopySource() = html;
    for (const PVQPageImage& image : copy.images)
        SaveImage(image.address, image.fileName);
    MTXPVQ_SetCachedPage(std::move(copy.html));
    if (PVQImageLoader* loader = MTXPVQ_ImageLoader())
        loader->setImgLoadingFinished(true);
}

void PVQPanelScreen::saveCachedPage()
{
    MTXPVQ_Save(false);
}

void PVQPanelScreen::SaveImage(const std::string& address, const std::string& fileName)
{
    // Tests the address before its quotes are stripped, so "http" is looked for anywhere in it.
    // Relative addresses without it are skipped. A file already on disc is never fetched again,
    // even if the service has changed the image.
    if (address.find("http") == std::string::npos || !IsPlainFileName(fileName) || ImageSavedOnDisc(fileName))
        return;
    // insert reports false in its second member when the name is already there, which means a
    // request for it is still running.
    if (!ImagesInFlight().insert(fileName).second)
        return;
    // The callback holds the file name and not the screen, so the image is saved even if the panel
    // has closed by then.
    SendPanelRequest(StripOneQuote(address), "GET", std::string(), kImageTimeoutSeconds,
                     [fileName](const PanelAnswer& answer) {
                         // Removed before the answer is judged, so an image that failed can be
                         // asked for again by a later page.
                         ImagesInFlight().erase(fileName);
                         // Only an image is kept: an error page is a failure,
                         // and the copy keeps the image's remote address.
                         if (!answer.m_Completed || answer.m_Status != 200 || answer.m_Body.empty()) {
                             // Statuses such as 206 end here as well, although the page's own
                             // fetch takes anything from 200 to 299. A partial image on disc would
                             // otherwise stay, since saved files are not fetched again.
                             PRINT_LOG("PVQ: image not saved: " + fileName);
                             return;
                         }
                         // If the file cannot be written the copy is left as it is.
                         if (WriteImageFile(fileName, answer.m_Body))
                             RefreshPageCopy();
                     });
}

std::string PVQPanelScreen::md5(const std::string& text)
{
    return PVQImageFileName(text);
}

// Tries the offline copy first, then the bundled page, and otherwise marks the panel to be closed.
// It serves both an opening without network and a load that failed.
void PVQPanelScreen::loadLocalPage()
{
    // Set before anything is shown: downloadPage reads it to leave local pages alone, and
    // calcViewFrames to give the page the category bar's room on a later layout.
    m_ShowingLocalData = true;
    if (!IsPad()) {
        // The page takes the category bar's room.
        PVQLayoutValues& layout = PVQLayout();
        // The bar's height cancels out, leaving the screen's height less the top bar and 2 points,
        // the same as calcViewFrames gives for a local page.
        layout.PVQ_WEBVIEW_HEIGHT =
            layout.PVQ_MAIN_SCREEN_HEIGHT - kPVQNavBarHeight - kPVQCatBarHeight - 2 + kPVQCatBarHeight;
        if (mWebView)
            mWebView->setFrame(qf::ui::MakeRect(layout.PVQ_WEBVIEW_XPOS, layout.PVQ_WEBVIEW_YPOS,
                                                layout.PVQ_WEBVIEW_WIDTH, layout.PVQ_WEBVIEW_HEIGHT));
    }
    if (m_Indicator)
        m_Indicator->stopAnimating();
    std::string path;
    if (const std::optional<std::string>& copy = MTXPVQ_CachedPage()) {
        path = GetPreferenceFolder(true);
        PRINT_LOG("PVQ: Local Temp Dir: " + path);
        // Its relative image paths find the saved images there.
        displayWebViewFromData(*copy, FileBase(path));
    } else {
        const std::string name = String("StaticPage");
        // Built even when the name turns out to be unusable, because the log line at the end
        // reports it.
        path = GetPanelBundleFolder() + "/" + name;
        const std::optional<std::string> page =
            IsPlainFileName(name) ? ReadBundleFile(path, kLargestStaticPage) : std::nullopt;
        // An empty page counts as none. The panel is not closed from here but when the alert is
        // dismissed, so the player can read the message first.
        if (page && !page->empty())
            displayWebViewFromData(*page, FileBase(GetPanelBundleFolder()));
        else
            m_MustGoBack = true;
    }
    PRINT_LOG("PVQ: URL: " + path);
}

void PVQPanelScreen::showAlert(const std::string& title, const std::string& message)
{
    if (!m_PvqController)
        return;
    if (!IsPad())
        qf::ui::Device::setStatusBarOrientation(qf::ui::InterfaceOrientation::Portrait);
    // One box at a time: a second reason to tell the player waits behind
    // the first.
    if (m_Alert && m_Alert->isVisible())
        return;
    // The window the panel is in comes first, then the main one. isViewLoaded is asked before
    // view() so that showing an alert does not load the view.
    std::shared_ptr<qf::ui::Window> window =
        isViewLoaded() && view()->window() ? std::static_pointer_cast<qf::ui::Window>(view()->window()->shared_from_this())
                                           : qf::ui::Window::mainWindow();
    if (!window) {
        PRINT_LOG("PVQ: no window for the alert: " + message);
        return;
    }
    m_Alert = std::make_shared<qf::ui::AlertView>(qf::StringFromCString(title.c_str()),
                                                  qf::StringFromCString(message.c_str()), this,
                                                  qf::StringFromCString(String("AlertButStr").c_str()),
                                                  std::vector<qf::String>());
    // The kit's box is bare: the panel dresses it in its own colours.
    m_Alert->setBackgroundColor(qf::Color(24, 40, 68, 240));
    m_Alert->titleLabel()->setFont(qf::IFont::CreatePlatformFont(L"Helvetica-Bold", kAlertTitleFontSize));
    m_Alert->titleLabel()->setTextColor(qf::Color(255, 255, 255, 255));
    m_Alert->messageLabel()->setFont(qf::IFont::CreatePlatformFont(L"Helvetica", kAlertFontSize));
    m_Alert->messageLabel()->setTextColor(qf::Color(255, 255, 255, 255));
    for (int i = 0; i < m_Alert->numberOfButtons(); ++i) {
        const std::shared_ptr<qf::ui::Button>& button = m_Alert->buttonAtIndex(i);
        button->setBackgroundColor(qf::Color(80, 120, 176, 255));
        button->titleLabel()->setFont(qf::IFont::CreatePlatformFont(L"Helvetica-Bold", kAlertFontSize));
        button->titleLabel()->setTextColor(qf::Color(255, 255, 255, 255));
    }
    m_Alert->show(*window);
    // Raises alertPresent, which makes backAction refuse until the box is dismissed.
    didPresentAlertView();
}

void PVQPanelScreen::didPresentAlertView()
{
    if (m_PvqController)
        m_PvqController->alertPresent = true;
}

void PVQPanelScreen::alertViewDidDismiss(qf::ui::AlertView&, int)
{
    // ControllerGone clears the pointer before it dismisses the box, so that dismissal ends here.
    if (!m_PvqController)
        return;
    // Must be cleared before backAction is called, which would otherwise see an alert still up and
    // do nothing.
    m_PvqController->alertPresent = false;
    if (m_MustGoBack)
        backAction();
}

void PVQPanelScreen::showBackButton()
{
    if (!IsPad())
        return;
    // The button is rebuilt on each call, not just shown, so it ends up in front of views added
    // since the last one.
    if (m_BackBt) {
        m_BackBt->removeFromSuperview();
        m_BackBt.reset();
    }
    // The button takes its size from this image, so without it there is no button.
    const std::shared_ptr<qf::ui::Image> normal = PVQPanelImage("back_lo_ipad.png");
    if (!normal)
        return;
    const qf::ui::Size size = normal->size();
    m_BackBt = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(5, 30, size.width, size.height));
    m_BackBt->setImage(normal, qf::ui::ControlState::Normal);
    m_BackBt->setImage(PVQPanelImage("back_hi_ipad.png"), qf::ui::ControlState::Highlighted);
    std::weak_ptr<PVQPanelScreen> weak = std::static_pointer_cast<PVQPanelScreen>(shared_from_this());
    m_BackBt->addAction([weak](qf::ui::Button&) {
        if (auto screen = weak.lock())
            screen->backAction();
    });
    Content().addSubview(m_BackBt);
}

void PVQPanelScreen::backAction()
{
    // Leaving is refused while a tapped link waits to be opened or an alert is up. openTargetURL
    // and alertViewDidDismiss lift these two blocks.
    if (m_PvqController && (m_PvqController->openingBrowser || m_PvqController->alertPresent))
        return;
    // Closing the panel lets its controller (and so this screen) go, from
    // inside a callback of one of its views.
    std::shared_ptr<PVQPanelScreen> self = std::static_pointer_cast<PVQPanelScreen>(shared_from_this());
    KeepUntilNextTurn(self);
    if (m_Indicator)
        m_Indicator->stopAnimating();
    if (m_OpenTimer) {
        m_OpenTimer->invalidate();
        m_OpenTimer.reset();
    }
    if (mWebView) {
        mWebView->setDelegate(nullptr);
        // A page fetch still running now carries an old number, so its answer is dropped.
        ++m_PageLoad;
    }
    if (isViewLoaded()) {
        // Walks a copy of the list, since taking a view out changes the one Content() holds.
        for (const std::shared_ptr<qf::ui::View>& subview :
             std::vector<std::shared_ptr<qf::ui::View>>(Content().subviews())) {
            subview->removeFromSuperview();
            // One of these views may be the bar or button whose callback led here.
            KeepUntilNextTurn(subview);
        }
    }
    mWebView.reset();
    m_CatBar.reset();
    m_NavBar.reset();
    m_BackBt.reset();
    m_Indicator.reset();
    // Comes last, when the screen has already let go of its views and timer, because it may
    // release the controller.
    MTXPVQ_ExitMoreGames();
}

void PVQPanelScreen::LogTelemetry(const PVQLinkTelemetry& telemetry)
{
    if (m_PvqController)
        m_PvqController->logServer(telemetry.event, telemetry.keyType1, telemetry.value1, telemetry.keyType2,
                                   telemetry.value2);
}

// True lets the web view go on with the load. A tapped link gets false on every path: it is
// handled here and opened outside, never inside the panel.
bool PVQPanelScreen::webViewShouldStartLoadWithRequest(qf::ui::WebView&, const std::string& address,
                                                       qf::ui::WebViewNavigationType type)
{
    PRINT_LOG("PVQ: Load URL: " + address);
    if (type == qf::ui::WebViewNavigationType::Other) {
        const std::string category = m_CatBar ? m_CatBar->currentCategory() : std::string();
        if (const std::optional<PVQLinkTelemetry> telemetry = FragmentTelemetry(address, category))
            LogTelemetry(*telemetry);
        return true;
    }
    if (type != qf::ui::WebViewNavigationType::LinkClicked)
        return true;
    // The page's own way of closing the panel. It is tested before the telemetry, so such a tap is
    // not logged as a link.
    if (address.find("back()") != std::string::npos) {
        backAction();
        return false;
    }
    PVQLinkQuery query = ParseLinkQuery(address);
    PRINT_LOG("PVQ: Product ID : " + query.productId);
    PRINT_LOG("PVQ: Featured   : " + std::to_string(query.featured ? 1 : 0));
    PRINT_LOG("PVQ: Category   : " + query.category);
    PRINT_LOG("PVQ: Sidebar   : " + std::to_string(query.sidebar));
    // On a phone the bar knows the category, so it replaces the one in the address; on a tablet
    // the address's category stands.
    if (!IsPad())
        query.category = m_CatBar ? m_CatBar->currentCategory() : std::string();
    // Comes before the network test, so a tap made without network is passed on for logging too.
    LogTelemetry(TappedLinkTelemetry(query));
    SBPostEventsData(kSBOwnerMoreGames);
    if (m_ConnectionType == "N") {
        showAlert(String("AlertTitleStr"), String("AlertMsgStr"));
        return false;
    }
    if (!m_PvqController)
        return false;
    // The link is parked in the controller, where openTargetURL picks it up whichever caller runs
    // first.
    m_PvqController->mTargetURL = address;
    if (m_Indicator)
        m_Indicator->startAnimating();
    // Keeps backAction from closing the panel during the wait.
    m_PvqController->openingBrowser = true;
    // Whichever comes first, this or the telemetry post's answer, opens the
    // link; the later one finds it gone.
    if (m_OpenTimer)
        m_OpenTimer->invalidate();
    std::weak_ptr<PVQPanelScreen> weak = std::static_pointer_cast<PVQPanelScreen>(shared_from_this());
    // A new tap replaces the target and starts the wait again: with taps at 0 and 2 seconds, the
    // timer opens only the second link, at 5 seconds, unless the telemetry's answer opens it
    // sooner.
    m_OpenTimer = qf::ui::Timer::scheduledTimer(kPVQOpenLinkSeconds, false, [weak](qf::ui::Timer&) {
        if (auto screen = weak.lock())
            screen->openTargetURL();
    });
    return false;
}

// Run by the timer or on the telemetry post's answer. It cancels the timer first, so an early
// answer leaves no second call waiting.
void PVQPanelScreen::openTargetURL()
{
    if (m_Indicator)
        m_Indicator->stopAnimating();
    if (m_OpenTimer) {
        m_OpenTimer->invalidate();
        m_OpenTimer.reset();
    }
    if (!m_PvqController || m_PvqController->exitedPVQ || m_PvqController->mTargetURL.empty())
        return;
    m_PvqController->openingBrowser = false;
    const std::string link = m_PvqController->mTargetURL;
    // Emptied before the link is opened, so a second call finds nothing and the link opens once.
    m_PvqController->mTargetURL.clear();
    // The page is the service's: only its web links leave the game.
    if (!IsPanelWebLink(link)) {
        PRINT_LOG("PVQ: a link that is not http or https is not opened: " + link);
        return;
    }
    if (LinkOpener())
        LinkOpener()(link);
    else
        OpenURLFromZORB(link);
}

bool PVQPanelScreen::shouldAutorotate()
{
    return IsPad();
}

int PVQPanelScreen::supportedInterfaceOrientations()
{
    return IsPad() ? kAllOrientations : kPortraitOrientations;
}

bool PVQPanelScreen::shouldAutorotateToInterfaceOrientation(qf::ui::InterfaceOrientation orientation)
{
    // A phone accepts both upright orientations, which agrees with the mask above.
    return IsPad() || !qf::ui::IsLandscape(orientation);
}

void PVQPanelScreen::willRotateToInterfaceOrientation(qf::ui::InterfaceOrientation orientation, double)
{
    // The kit runs no page script, so the page is not told of the turn.
    calcViewFrames(orientation);
}

void PVQPanelScreen::ShowInWindow()
{
    const std::shared_ptr<qf::ui::Window> window = qf::ui::Window::mainWindow();
    if (!window) {
        PRINT_LOG("PVQ: no window to show the panel in");
        return;
    }
    std::shared_ptr<PVQPanelScreen> self = std::static_pointer_cast<PVQPanelScreen>(shared_from_this());
    // When the screen is already the root, storing the root again would make the screen own itself
    // through m_PreviousRoot and lose the game's controller.
    if (window->rootViewController() != self) {
        m_PreviousRoot = window->rootViewController();
        window->setRootViewController(self);
    }
    // Comes after the screen is made root, because FitToWindow compares the panel with the window
    // its view is in.
    FitToWindow();
    window->setHidden(false);
}

void PVQPanelScreen::RemoveFromWindow()
{
    const std::shared_ptr<qf::ui::Window> window = qf::ui::Window::mainWindow();
    // Gives the root back only while the screen still holds it; a controller installed since then
    // stays.
    if (window && window->rootViewController().get() == this)
        window->setRootViewController(m_PreviousRoot);
    m_PreviousRoot.reset();
}

void PVQPanelScreen::ControllerGone()
{
    // Cleared before the steps below, so that a callback they set off finds no controller to
    // reach.
    m_PvqController = nullptr;
    if (m_CatBar)
        m_CatBar->ControllerGone();
    // A link still waiting is dropped with its timer, as its target was kept in the controller.
    if (m_OpenTimer) {
        m_OpenTimer->invalidate();
        m_OpenTimer.reset();
    }
    // A box still up goes with the panel (its dismissal finds no
    // controller).
    if (m_Alert)
        m_Alert->dismissWithClickedButtonIndex(0, false);
    RemoveFromWindow();
}

} // namespace zorb
