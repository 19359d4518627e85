// The main controller's settings, opening and leaving, screens and
// navigation, hosted popups and the data layer's notifications.
#include "zorb/ui/KOTANUIMainViewController.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/overlay/KOTAN_UniversalUtilities.h"
#include "zorb/social/KOTAN_DataManager.h"
#include "zorb/ui/KOTANUIContainerViewController.h"
#include "zorb/ui/KOTANUIMainSdk.h"
#include "zorb/ui/KOTAN_CounterView.h"
#include "zorb/ui/KOTAN_FriendsViewController.h"
#include "zorb/ui/KOTAN_NewsViewController.h"
#include "zorb/ui/KOTAN_ProfileFriendViewController.h"
#include "zorb/ui/KOTAN_ProfileSettingsViewController.h"
#include "zorb/ui/KOTAN_ProfileViewController.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "qf/LogBuffer.h"
#include "qf/VFS.h"
#include "qf/m3g/M3GLoader.h"
#include "qf/scene2dnew/TexturePack.h"
#include "viewkit/Button.h"
#include "viewkit/Device.h"
#include "viewkit/ImageView.h"
#include "viewkit/Timers.h"
#include "viewkit/Window.h"

#include <cstdlib>

namespace zorb {

namespace {

qf::log::LogBuffer s_OverlayLog("zorb", nullptr, true, false);

// Telemetry events of the overlay.
constexpr int kEventFriends = 80042;
constexpr int kEventNewsFeed = 80046;
constexpr int kEventProfile = 80050;
// Shared by two cases that the first text tells apart: "User Exit UI" when the player leaves in
// the middle of something, and "Failed to Load" or "No connection" when the server cannot be
// reached.
constexpr int kEventExitOrFailure = 80055;

// String keys.
constexpr int kDismissKey = 60;
constexpr int kErrorTitleKey = 78;
constexpr int kNetNotReachedKey = 286;
constexpr int kAutoLoggingInKey = 389;
constexpr int kNavNewsKey = 154;
constexpr int kNavWelcomeKey = 319;

std::string NotificationName(int type)
{
    return KOTAN_DataManager::getNotificationTypeAsString(type);
}

KOTAN_DataManager& DataManager()
{
    return *KOTAN_DataManager::getSharedInstance();
}

KOTAN_PopupMessageManager& Popups()
{
    return *KOTAN_PopupMessageManager::getSharedInstance();
}

// Gives null when the notification carries something other than a Value, since the pointer form of
// any_cast does not throw. The result points into the notification and must not be kept after the
// handler returns.
const Value* UserInfo(const qf::Notification& notification)
{
    return std::any_cast<Value>(&notification.userInfo);
}

// The overlay's own images (backgrounds, bars, badge), named as the views
// ask for them.
constexpr const char* kOverlayImagePack = "/published/texturepacks_ui/kotan.m3g";

// Main thread. The pack is read once the program's content is mounted; a
// process without it (or one whose images were given already) keeps what
// it has. The pack's images are its own, so no object cache is shared with
// the threads that load the game's scenes.
void InstallOverlayImages()
{
    // Set only once a pack is in place, so a missing file or a failed load is tried again the next
    // time the overlay loads its view.
    static bool s_Installed = false;
    if (s_Installed || qf::ui::Image::imagePack() != nullptr)
        return;
    qf::VFS* files = qf::VFS::GetVFS();
    if (files == nullptr || !files->FileExists(kOverlayImagePack))
        return;
    std::shared_ptr<qf::TexturePack> pack = qf::TexturePack::Load(::m3g::Loader::Load(kOverlayImagePack));
    if (!pack || !pack->IsValid()) {
        s_OverlayLog.GetStream() << "The social overlay's images did not load: " << kOverlayImagePack << "\n";
        return;
    }
    qf::ui::Image::setImagePack(pack);
    s_Installed = true;
}

} // namespace

void KOTANUIMainViewController::installOverlayImages()
{
    InstallOverlayImages();
}

// --- creation and settings ---------------------------------------------------------

IZorbOverlay* KOTANUIMainViewController::create()
{
    // m_Self is filled in here and not in the constructor, so nothing the constructor calls may
    // rely on it. As the controller itself holds the handle, weak copies of it, such as the one in
    // resume, expire when the controller is destroyed.
    auto* controller = new KOTANUIMainViewController;
    // The core owns the controller; the views and the container hold it
    // through this handle, which owns nothing.
    controller->m_Self = std::shared_ptr<KOTANUIMainViewController>(controller, [](KOTANUIMainViewController*) {});
    return controller;
}

// The SDK is fetched once and kept, so one installed later does not reach this controller.
KOTANUIMainViewController::KOTANUIMainViewController()
    : m_Sdk(GetKOTANUIMainSdk()),
      m_Layout(std::make_unique<KOTAN_OverlayLayout>(*this, *KOTAN_UniversalUtilities::sharedInstance()))
{
    mKOTANUIMode = KOTAN_UniversalUtilities::sharedInstance()->isDeviceIpad() ? 2 : 0;
    // Observing comes before the notify call, so that an automatic login that finished before this
    // controller existed is still heard.
    observe(NotificationName(KOTAN_DataManager::kAutoLoginType), &KOTANUIMainViewController::handleAutoLoginDone);
    DataManager().notifyAutoLoginDone();
}

KOTANUIMainViewController::~KOTANUIMainViewController()
{
    // The timers and the picture request call back into this controller.
    stopUpdateInvitesBadgeCountTimer();
    if (mLocalLogoMessageTimer)
        mLocalLogoMessageTimer->invalidate();
    // The controller's address is the key the picture was requested under, so this cancels its own
    // request and no other view's.
    m_Sdk->CancelGetImageFromCache(this);
    if (mLogoIcon)
        mLogoIcon->removeFromSuperview();
    if (mLogoMessage && mLogoMessage->isViewLoaded())
        mLogoMessage->view()->removeFromSuperview();
    // The handlers hold a plain pointer to this controller, so each must leave the notification
    // centre before the object is gone.
    for (const auto& [name, token] : mObservers)
        qf::NotificationCenter::defaultCenter().removeObserver(token);
    mObservers.clear();
    // The window must not keep a container that holds this controller.
    if (const auto window = gameWindow(); window && mContainer && window->rootViewController() == mContainer)
        window->setRootViewController(mGameViewController);
    if (mContainer)
        mContainer->resetViewControllers();
    mCurrentViewController = nullptr;
}

void KOTANUIMainViewController::setGameWindow(void* window)
{
    // Held weakly: the host owns its window, which may go first when the
    // process ends.
    auto* given = static_cast<qf::ui::Window*>(window);
    // The window must be owned by a shared pointer. Otherwise weak_from_this gives an empty
    // handle, gameWindow returns null and the overlay will not open.
    mGameWindow = given ? std::weak_ptr<qf::ui::View>(given->weak_from_this()) : std::weak_ptr<qf::ui::View>();
}

std::shared_ptr<qf::ui::Window> KOTANUIMainViewController::gameWindow() const
{
    // The handle is typed as a plain view, but setGameWindow stores nothing but windows in it,
    // which is what makes this cast valid. Null means the window is gone or was never given.
    return std::static_pointer_cast<qf::ui::Window>(mGameWindow.lock());
}

void KOTANUIMainViewController::setKOTANUIMode(VELORA_UI_MODE mode)
{
    // A tablet takes mode 3 as mode 2, while a phone keeps 3. Other values are stored as given.
    if (mode == 3 && KOTAN_UniversalUtilities::sharedInstance()->isDeviceIpad())
        mode = 2;
    mKOTANUIMode = mode;
}

void KOTANUIMainViewController::setShowUIFullExpand(bool expand)
{
    // Ignored while the overlay is open, because exitAndGoToGamePlay reads the setting to decide
    // whether the logo comes back.
    if (!isKOTANUIShowing())
        mShowUIFullExpand = expand;
}

int KOTANUIMainViewController::getSystemMajorVersion()
{
    const std::string version = m_Sdk->SystemVersion();
    // Without a "." the whole text is the major version ("7" is 7).
    const std::string major = version.substr(0, version.find('.'));
    // "16.2" is cut to "16" and gives 16. A text that does not begin with a number gives 0, which
    // viewDidLoad counts as earlier than 5.
    return std::atoi(major.c_str());
}

std::string KOTANUIMainViewController::text(int key)
{
    return KOTAN_StringManager::getSharedInstance()->getStringWithKey(key);
}

// The names that telemetry uses for the screens. The profile and its settings, 3 and 5, share one
// name, and screens without a name, such as 0 and 6, give an empty text.
const char* KOTANUIMainViewController::screenName(int screen)
{
    switch (screen) {
    case 1:
        return "Newsfeed";
    case 2:
        return "Friends";
    case 3:
    case 5:
        return "Profile";
    case 4:
        return "Friend Profile";
    default:
        return "";
    }
}

// Registers a handler and notes its token under the name, for stopObserving and the destructor to
// take back. Observing a name twice would run the handler twice, so callers that may repeat must
// stop observing first.
void KOTANUIMainViewController::observe(const std::string& name,
                                        void (KOTANUIMainViewController::*handler)(const qf::Notification&))
{
    const qf::NotificationCenter::Token token = qf::NotificationCenter::defaultCenter().addObserver(
        name, [this, handler](const qf::Notification& notification) { (this->*handler)(notification); });
    mObservers.emplace_back(name, token);
}

void KOTANUIMainViewController::stopObserving(const std::string& name)
{
    // The test also does the work: each entry with this name leaves the notification centre and is
    // then erased from the list. A name that is not observed changes nothing.
    std::erase_if(mObservers, [&name](const auto& entry) {
        if (entry.first != name)
            return false;
        qf::NotificationCenter::defaultCenter().removeObserver(entry.second);
        return true;
    });
}

// --- opening and leaving -------------------------------------------------------------

bool KOTANUIMainViewController::isKOTANUIShowing()
{
    // isViewLoaded is asked first because view() would load the view, and a mere question must not
    // build the overlay. mComposing counts as showing even when the view has no superview.
    return (isViewLoaded() && view()->superview() != nullptr) || mComposing;
}

void KOTANUIMainViewController::showKOTANUI()
{
    const std::shared_ptr<qf::ui::Window> window = gameWindow();
    // Reached when no window was given or the host's window is already gone. Nothing has been
    // changed yet, so a later call can still open the overlay.
    if (window == nullptr) {
        s_OverlayLog.GetStream() << "The social overlay has no game window to open in\n";
        return;
    }
    KOTAN_StringManager::resetLanguage();
    // The side the bars go to follows the logo. A custom position goes right only when its
    // expanded value is 1; otherwise the two right-hand corners go right and everything else left.
    const bool rightBars = mLogoPosition == VELORA_LOGO_POSITION_CUSTOM
                               ? mLogoPositionExpandedValue == 1
                               : mLogoPosition == VELORA_LOGO_POSITION_TOP_RIGHT ||
                                     mLogoPosition == VELORA_LOGO_POSITION_BOTTOM_RIGHT;
    m_Layout->setMRightNavBar(rightBars);
    // Called for its effect: the first call runs loadView and viewDidLoad, which make the bars
    // used just below. The side was set before it so that the layout already knows it.
    view();
    if (isPortraitLayout())
        mNavBar()->flipImage(!rightBars);
    else
        mCatBar()->flipNavImage(rightBars);

    // Skipped when the overlay is already up, as after a pause. The window, the logo and the
    // game's controller are then left alone, and the login check and the observers below run
    // again.
    if (!isKOTANUIShowing()) {
        m_Sdk->SendGameEvent(Event_VeloraUIWillAppear);
        s_OverlayLog.GetStream() << "The social overlay opens over the game (event " << Event_VeloraUIWillAppear
                                 << ")\n";
        // Noted before the logo is hidden, since exitAndGoToGamePlay uses it to decide whether to
        // bring the logo back.
        mWasLogoButtonShowingBeforeUIExpand = isLogoButtonShowing();
        if (mLogoIcon)
            mLogoIcon->setHidden(true);
        if (!mContainer)
            mContainer = std::make_shared<KOTANUIContainerViewController>();
        const std::shared_ptr<qf::ui::ViewController> game = window->rootViewController();
        // The game's own modal controller goes without a word.
        if (game && game->modalViewController())
            game->dismissModalViewControllerAnimated(false);
        // Kept so that leaving can make the game's controller the window's root again.
        mGameViewController = game;
        mContainer->setViewControllersWithGame(game, m_Self);
        // The game's transform is saved before it is replaced with the identity below, and is
        // given back on leaving.
        if (game && game->isViewLoaded())
            mGamePriorTransform = game->view()->transform();
        window->setRootViewController(mContainer);
        // The view kit tells only a window's root and a modal controller
        // that they appear; the container laid this view in, so it is told
        // here.
        viewWillAppear(false);
        if (game) {
            // The transform is cleared before the frame is set, so that the frame is not worked
            // out through the game's old rotation. In a container of 480 by 320 the game's view
            // becomes exactly that size at 0, 0.
            game->view()->setTransform(qf::ui::AffineTransform());
            const qf::ui::Rect bounds = mContainer->view()->bounds();
            game->view()->setFrame(qf::ui::MakeRect(0, 0, bounds.size.width, bounds.size.height));
        }
    }

    if (m_Sdk->IsVeloraUIDisabled())
        showDisabledDialog();
    // Cleared at each opening, so that a login cancelled last time does not affect this one.
    // mAutoLoggingInFlag is set again below only if the loading popup is shown, and
    // closePopupMessage reads it to know that closing the popup gives up the login.
    mAutoLoggingInFlag = false;
    mAutoLoggingCancelledFlag = false;
    if (m_Sdk->IsLoggingIn()) {
        // The screen is chosen when the login ends.
        if (!(mRegController && mRegController->isLoading())) {
            Popups().showPopupLoadingMessage(text(kAutoLoggingInKey), this);
            mAutoLoggingInFlag = true;
        }
    } else if (m_Sdk->IsLoggedIn()) {
        // A player without friends starts in the friend finder and all others start with the news.
        // The invites are fetched in both cases.
        if (m_Sdk->HasFriends())
            goToNewsFeed();
        else
            goToAddFriends();
        fetchInvites();
    } else {
        showRegistrationUI();
    }
    showKOTANUI_HandleOrientation();
    // This part can run twice without a leave in between, so the three observers are dropped
    // before they are added again. Each one is followed by a notify call, so that something that
    // happened earlier is still delivered.
    removeObservers();
    observe(NotificationName(KOTAN_DataManager::kLoadAvatarsType), &KOTANUIMainViewController::handleAvatarsLoaded);
    DataManager().notifyAvatarsLoaded();
    observe(NotificationName(KOTAN_DataManager::kServerErrorType), &KOTANUIMainViewController::handleServerError);
    DataManager().notifyServerError();
    observe(NotificationName(KOTAN_DataManager::kCustomServerErrorType),
            &KOTANUIMainViewController::handleCustomServerErrorMessage);
    DataManager().notifyCustomServerErrorMessage();
    stretchSelfToSuperViewBounds();
    s_OverlayLog.GetStream() << "The social overlay is open on screen " << mECurrentScreen << "\n";
}

void KOTANUIMainViewController::exitAndGoToGamePlay()
{
    if (!isKOTANUIShowing())
        return;
    if (mDisabled)
        mDisabled->resetDialogContent();
    // When the player leaves from News tab 1, the invites badge may be reset. This has to come
    // before the logo's counter is set below, so that the counter shows the count after the reset.
    if (mECurrentScreen == 1 && mNews && mNews->mFeedTab == 1)
        mNews->checkResetInvitesBadgeCount();
    if (mLogoCounter)
        mLogoCounter->setLblValue(DataManager().fetchNewsInvitesBadgeCount());
    DataManager().cancelAllPendingNetworkRequests();
    closeReturnToGamePlayView();
    closeRegistrationUI();
    removeObservers();
    mKotanExited = true;
    // The container lets go of the game's controller before the window takes it back as its root.
    if (mContainer)
        mContainer->resetViewControllers();
    if (mGameViewController && mGameViewController->isViewLoaded())
        mGameViewController->view()->setTransform(mGamePriorTransform);
    if (const auto window = gameWindow()) {
        window->setRootViewController(mGameViewController);
        window->setHidden(false);
    }
    mGameViewController.reset();
    mComposing = false;
    m_Sdk->SendGameEvent(Event_VeloraUIWillDisappear);
    s_OverlayLog.GetStream() << "The social overlay gave the window back to the game (event "
                             << Event_VeloraUIWillDisappear << ")\n";
    // The logo stays hidden in one case only: it was not showing before the overlay opened and
    // mShowUIFullExpand is set.
    if (mLogoIcon && (mWasLogoButtonShowingBeforeUIExpand || !mShowUIFullExpand)) {
        // Taken out and added again after the window's root has changed, which puts the logo above
        // the game's view.
        mLogoIcon->removeFromSuperview();
        mLogoIcon->setHidden(false);
        if (const auto window = gameWindow())
            window->addSubview(mLogoIcon);
    }
}

void KOTANUIMainViewController::exitFromVelora()
{
    if (isKOTANUIShowing())
        exitAndGoToGamePlay();
}

// An ordinary press of the close control logs nothing. Telemetry is sent when leaving interrupts
// something, which is an open loading popup or a registration in progress. It must be sent first,
// because leaving closes the popups and the registration that these tests look at.
void KOTANUIMainViewController::logoPressed()
{
    if (isKOTANUIShowing() && Popups().popupMessageViewController()) {
        m_Sdk->LogEvent(kEventExitOrFailure, "User Exit UI", screenName(getCurrentScreen()));
    } else if (isRegUIShowing() && mRegController->isLoading()) {
        m_Sdk->LogEvent(kEventExitOrFailure, "User Exit UI",
                        mRegController->getCurrentScreen() == 2 ? "Registration" : "SignIn");
    }
    if (m_Sdk->IsVeloraLogoDisabled())
        m_Sdk->HideVeloraUI();
    else
        exitAndGoToGamePlay();
}

void KOTANUIMainViewController::closeReturnToGamePlayView()
{
    closeAllPopupMessages();
    // closeAllPopupMessages leaves the loading popup up, so it is closed on its own here.
    Popups().closePopupMessage();
}

// Covers the three observers that showKOTANUI adds. The one for the automatic login is added in
// the constructor and stays until the controller is destroyed, so that a login ending while the
// overlay is closed is still noticed.
void KOTANUIMainViewController::removeObservers()
{
    stopObserving(NotificationName(KOTAN_DataManager::kLoadAvatarsType));
    stopObserving(NotificationName(KOTAN_DataManager::kServerErrorType));
    stopObserving(NotificationName(KOTAN_DataManager::kCustomServerErrorType));
}

// Quiets the overlay without closing it: the window's root and the observers stay. When resume
// calls showKOTANUI, the overlay therefore counts as showing and does not take over the window a
// second time.
void KOTANUIMainViewController::pause()
{
    stopUpdateInvitesBadgeCountTimer();
    mAutoLoggingInFlag = false;
    if (const auto& loading = Popups().popupMessageViewController(); loading && loading->isViewLoaded())
        loading->view()->removeFromSuperview();
    if (mCurrentViewController)
        mCurrentViewController->pausingView();
    if (mGmailLogin)
        mGmailLogin->hideKeyBoard();
    if (mRegController) {
        mRegController->closeErrorViewAndCancelRegistration();
        mRegController->cancelLoading();
        mRegController->pausingView();
    }
    s_OverlayLog.GetStream() << "Velora UI Paused\n";
}

void KOTANUIMainViewController::resume()
{
    s_OverlayLog.GetStream() << "Velora UI Resuming\n";
    std::weak_ptr<KOTANUIMainViewController> self = m_Self;
    // Runs once, in a later turn of the timers and not inside the caller. The weak handle turns it
    // into nothing if the controller is destroyed in the meantime.
    qf::ui::Timer::scheduledTimer(0.01, false, [self](qf::ui::Timer&) {
        if (auto controller = self.lock())
            controller->mainWindowMakeKeyAndVisible();
    });
}

void KOTANUIMainViewController::mainWindowMakeKeyAndVisible()
{
    showKOTANUI();
}

void KOTANUIMainViewController::gameAboutLinkPressed()
{
    m_Sdk->SendGameEvent(Event_VeloraGameAboutLinkPressed);
    exitFromVelora();
}

// --- screens ---------------------------------------------------------------------------

void KOTANUIMainViewController::loadView()
{
    // Before the layout builds the views, because they ask for their images by name.
    InstallOverlayImages();
    setView(m_Layout->loadView());
    mNeedsToShowWelcomeFlag = true;
}

void KOTANUIMainViewController::viewDidLoad()
{
    mFirmware4OrEarlierVersion = getSystemMajorVersion() < 5;
    m_Layout->viewDidLoad();
    createSubViewControllers();
    mNavBar()->setTitle(text(kNavNewsKey));
    // Screen 0 has no controller of its own. The first real screen is chosen later by showKOTANUI,
    // once the login's state is known.
    gotoScreen(0, Value());
}

void KOTANUIMainViewController::viewWillAppear(bool)
{
    m_Layout->viewWillAppear();
    // Registration comes first: while it is up, its view is told and the title is the welcome
    // text, even if a screen is set underneath.
    if (isRegUIShowing()) {
        mRegController->viewWillAppear(false);
        mNavBar()->setTitle(text(kNavWelcomeKey));
    } else if (mCurrentViewController) {
        mCurrentViewController->viewWillAppear(false);
        mNavBar()->setTitle(mCurrentViewController->getNavTitle());
    } else {
        mNavBar()->setTitle(text(kNavNewsKey));
    }
}

// Makes only the controllers that are missing, so a repeated call keeps the existing ones and what
// they show.
void KOTANUIMainViewController::createSubViewControllers()
{
    if (!mNews)
        mNews = std::make_shared<KOTAN_NewsViewController>();
    if (!mFriends)
        mFriends = std::make_shared<KOTAN_FriendsViewController>();
    if (!mProfileFriend)
        mProfileFriend = std::make_shared<KOTAN_ProfileFriendViewController>();
    if (!mProfileSettings)
        mProfileSettings = std::make_shared<KOTAN_ProfileSettingsViewController>();
    if (!mProfile)
        mProfile = std::make_shared<KOTAN_ProfileViewController>();
}

void KOTANUIMainViewController::destroySubViewControllers()
{
    s_OverlayLog.GetStream() << "FriendsViewController retainCount(" << mFriends.use_count() << ")\n"
                             << "mNewsViewController retainCount(" << mNews.use_count() << ")\n"
                             << "mProfileFriendViewController retainCount(" << mProfileFriend.use_count() << ")\n"
                             << "mProfileSettingsViewController retainCount(" << mProfileSettings.use_count()
                             << ")\n"
                             << "mProfileViewController retainCount(" << mProfile.use_count() << ")\n";
    // This is a plain pointer to one of the controllers released below, so it is cleared first and
    // never points at a destroyed one.
    mCurrentViewController = nullptr;
    mFriends.reset();
    mNews.reset();
    mProfileFriend.reset();
    mProfileSettings.reset();
    mProfile.reset();
}

// Gives a plain pointer that the caller does not own. It is null for a screen number without a
// controller and for a controller that has not been made, so callers must check it.
KOTANUIViewController* KOTANUIMainViewController::screenController(int screen) const
{
    switch (screen) {
    case 1:
        return mNews.get();
    case 2:
        return mFriends.get();
    case 3:
        return mProfile.get();
    case 4:
        return mProfileFriend.get();
    case 5:
        return mProfileSettings.get();
    case 6:
        return mDisabled.get();
    default:
        return nullptr;
    }
}

// Closes the old screen, notes the new one, places its view and then tells it that it is open.
// Asking for the screen already shown does nothing unless forced, which is why the goTo methods
// press the wanted tab themselves afterwards.
void KOTANUIMainViewController::gotoScreen(int screen, const Value&, bool force)
{
    if (screen == mECurrentScreen && !force)
        return;
    if (mCurrentViewController)
        mCurrentViewController->closingView();
    KOTANUIViewController* next = nullptr;
    if (screen >= 1 && screen <= 5) {
        next = screenController(screen);
        if (next && mNavBar())
            mNavBar()->setTitle(next->getNavTitle());
    }
    // With the UI switched off, the disabled dialog is shown whatever screen was asked for. Both
    // screen numbers are set alike, so that going back does not lead to a screen from before.
    if (m_Sdk->IsVeloraUIDisabled()) {
        mEPreviousScreen = screen;
        mECurrentScreen = screen;
        mCurrentViewController = mDisabled.get();
        if (mNavBar())
            mNavBar()->setTitle("");
    } else {
        // Going from News to a friend's profile gives previous 1 and current 4. Going back then
        // calls this with 1, after which previous is 4.
        mEPreviousScreen = mECurrentScreen;
        mECurrentScreen = screen;
        mCurrentViewController = next;
    }
    // The screen numbers have already changed here, so screen 0 is recorded as current although it
    // shows nothing.
    if (!mCurrentViewController)
        return;
    mCurrentViewController->setRootControllerDelegate(this);
    placeScreenView(*mCurrentViewController, false);
    // The screen's view has just been placed and could cover them, so the category bar and then
    // the logo's message are brought back to the front.
    if (mCatBar())
        view()->bringSubviewToFront(mCatBar()->view());
    if (mLogoMessage && mLogoMessage->isViewLoaded() && mLogoMessage->view()->superview() == view().get())
        view()->bringSubviewToFront(mLogoMessage->view());
    mCurrentViewController->viewWillAppear(false);
    mCurrentViewController->openingView();
}

// Puts a screen back without treating it as navigation: the old one is not told that it closes,
// the previous screen stays as it was, and the current screen is placed again even if the number
// is the same.
void KOTANUIMainViewController::restoreCurrentSubViewControllerToScreen(int screen)
{
    if (screen == 0) {
        mCurrentViewController = nullptr;
    } else if (screen >= 1 && screen <= 5) {
        mCurrentViewController = screenController(screen);
        if (mCurrentViewController && mNavBar())
            mNavBar()->setTitle(mCurrentViewController->getNavTitle());
    }
    mECurrentScreen = screen;
    if (!mCurrentViewController)
        return;
    mCurrentViewController->setRootControllerDelegate(this);
    placeScreenView(*mCurrentViewController, true);
    if (mCatBar())
        view()->bringSubviewToFront(mCatBar()->view());
    mCurrentViewController->viewWillAppear(false);
    mCurrentViewController->openingView();
}

void KOTANUIMainViewController::goBackToPreviousScreen()
{
    // The popups go first. The category is selected before gotoScreen runs, because gotoScreen
    // overwrites mEPreviousScreen.
    closeAllPopupMessages();
    if (mCatBar())
        mCatBar()->selectCat(mEPreviousScreen);
    gotoScreen(mEPreviousScreen, Value());
}

// More than a question: a player who is neither logged in nor logging in gets the registration
// opened. During a login it just answers false, as the screen is chosen when the login ends.
bool KOTANUIMainViewController::mayNavigate()
{
    if (m_Sdk->IsLoggedIn())
        return true;
    if (!m_Sdk->IsLoggingIn())
        showRegistrationUI();
    return false;
}

void KOTANUIMainViewController::goToNewsFeed()
{
    if (m_Sdk->IsVeloraUIDisabled() || isRegUIShowing())
        return;
    // Makes sure the view is loaded, since the bars and the screens' controllers used below are
    // made with it.
    view();
    // Logged before selectCat, so the text names the category the player comes from.
    m_Sdk->LogEvent(kEventNewsFeed, mCatBar()->getCurrCatString(), {});
    closeAllPopupMessages();
    if (!mayNavigate())
        return;
    gotoScreen(1, Value());
    mCatBar()->selectCat(1);
    // Selects the left tab even when News was already open and gotoScreen did nothing, so a player
    // on the invites tab still gets to the stories.
    mNews->leftTabPressed(nullptr);
}

void KOTANUIMainViewController::goToNewsFeedInvites()
{
    if (m_Sdk->IsVeloraUIDisabled() || isRegUIShowing())
        return;
    view();
    closeAllPopupMessages();
    if (!mayNavigate())
        return;
    gotoScreen(1, Value());
    mCatBar()->selectCat(1);
    mNews->rightTabPressed(nullptr);
    updateNewsBadgeCounter();
}

void KOTANUIMainViewController::goToFriends()
{
    if (m_Sdk->IsVeloraUIDisabled())
        return;
    goToFriendsWithForceToMyFriends(false);
}

// Opens the friends list when the player has friends or when forced; otherwise it opens the friend
// finder.
void KOTANUIMainViewController::goToFriendsWithForceToMyFriends(bool force)
{
    if (m_Sdk->IsVeloraUIDisabled() || isRegUIShowing())
        return;
    view();
    m_Sdk->LogEvent(kEventFriends, mCatBar()->getCurrCatString(), {});
    closeAllPopupMessages();
    if (!mayNavigate())
        return;
    gotoScreen(2, Value());
    mCatBar()->selectCat(2);
    if (m_Sdk->HasFriends() || force) {
        // The cached list is cleared before the tab is pressed, so that the tab does not fill
        // itself from the old one.
        if (force)
            m_Sdk->ClearCachedFriendsList();
        mFriends->leftTabPressed(mFriends->mLeftTabBtnView().get());
    } else {
        mFriends->showFriendFinder();
    }
}

void KOTANUIMainViewController::goToAddFriends()
{
    if (m_Sdk->IsVeloraUIDisabled() || isRegUIShowing())
        return;
    view();
    closeAllPopupMessages();
    if (!mayNavigate())
        return;
    gotoScreen(2, Value());
    mCatBar()->selectCat(2);
    // A fixed text takes the place of a category name, since this is the opening screen and not
    // the player's choice. It is logged only after mayNavigate has agreed.
    m_Sdk->LogEvent(kEventFriends, "Default at Entrance", {});
    mFriends->showFriendFinder();
}

void KOTANUIMainViewController::goToProfile()
{
    if (m_Sdk->IsVeloraUIDisabled() || isRegUIShowing())
        return;
    view();
    m_Sdk->LogEvent(kEventProfile, mCatBar()->getCurrCatString(), {});
    closeAllPopupMessages();
    if (!mayNavigate())
        return;
    gotoScreen(3, Value());
    mCatBar()->selectCat(3);
}

void KOTANUIMainViewController::goToProfileSettings(const KOTAN_MyProfile* profile)
{
    if (isRegUIShowing())
        return;
    view();
    closeAllPopupMessages();
    if (!mayNavigate())
        return;
    // Without a given profile the data manager's own is used, and that may be null too. The
    // settings need the inner profile, so without it the player is sent to the Profile screen.
    const KOTAN_MyProfile* shown = profile ? profile : DataManager().getMyProfile();
    mProfileSettings->setMMyProfile(shown);
    if (shown && shown->profile)
        gotoScreen(5, Value());
    else
        goToProfile();
}

void KOTANUIMainViewController::goToFriendProfile(const SocialUser& user)
{
    view();
    closeAllPopupMessages();
    // Set before gotoScreen, which asks the controller for its title and opens it.
    mProfileFriend->setMCurrentUser(user);
    gotoScreen(4, Value());
}

void KOTANUIMainViewController::hideCellFriendsBlank()
{
    if (mFriends)
        mFriends->hideCellFriendsBlank();
}

void KOTANUIMainViewController::fetchPermissionTemplates()
{
    if (mFriends)
        mFriends->fetchPermissionTemplates();
}

// --- hosted popups and blocking (the small popups' issue shows them) ------------------

namespace {

// A hosted popup goes over the overlay where the layout puts popups of its
// size, and blocks the screen and the category bar while it is up.
template <class Popup>
void HostPopup(KOTANUIMainViewController& main, const std::shared_ptr<Popup>& popup, bool fullScreen)
{
    // The first use loads the popup's view. It is given its place only after it is added, and that
    // place is worked out from the size it was built with.
    const std::shared_ptr<qf::ui::View>& view = popup->view();
    main.view()->addSubview(view);
    view->setFrame(main.getLoadingPopupRect(view->frame(), fullScreen));
    popup->viewWillAppear(false);
    main.disableButtonsWhileLoading();
}

template <class Popup>
void UnhostPopup(KOTANUIMainViewController& main, std::shared_ptr<Popup>& popup)
{
    // A popup that is not there is allowed, and the buttons are switched on in either case. The
    // reference lets the caller's own pointer be cleared, so the popup can be made anew.
    if (popup) {
        popup->view()->removeFromSuperview();
        popup.reset();
    }
    main.enableButtonsAfterLoading();
}

} // namespace

void KOTANUIMainViewController::showPopupRequiredSignIn()
{
    // An earlier popup of this kind is taken down first, so that no second one lies under it. This
    // switches the buttons on for a moment, and HostPopup switches them off again.
    closePopupRequiredSignIn();
    mRequiredSignIn = std::make_shared<KOTAN_PopupRequiredSignInViewController>();
    mRequiredSignIn->setDelegate(this);
    mRequiredSignIn->setTitle(KOTAN_TextOf("KOTAN_ERROR_SIGN_IN_TO_CONTINUE_STR"));
    mRequiredSignIn->setMessage(KOTAN_TextOf("KOTAN_ERROR_SIGN_IN_REQUIRED_MESSAGE_STR"));
    mRequiredSignIn->setButton1Title(KOTAN_TextOf("KOTAN_ERROR_SIGN_IN_STR"));
    HostPopup(*this, mRequiredSignIn, false);
}

void KOTANUIMainViewController::closePopupRequiredSignIn()
{
    UnhostPopup(*this, mRequiredSignIn);
}

void KOTANUIMainViewController::signInButtonPressed()
{
    // The popup goes before the registration opens, so that it is not left lying over it.
    closePopupRequiredSignIn();
    showRegistrationUI();
}

void KOTANUIMainViewController::popupDismissed()
{
    closePopupRequiredSignIn();
}

void KOTANUIMainViewController::showPopupRegSuccess()
{
    closePopupRegSuccess();
    mRegSuccess = std::make_shared<KOTAN_PopupRegSuccessViewController>();
    mRegSuccess->setDelegate(this);
    mRegSuccess->setTitle(KOTAN_TextOf("KOTAN_LOGIN_CONGRATULATIONS_STR"));
    mRegSuccess->setMessage(KOTAN_TextOf("KOTAN_LOGIN_ACCOUNT_SUCCESFULLY_CREATED_STR"));
    mRegSuccess->setButton1Title(KOTAN_TextOf("KOTAN_STRING_START_NOW_STR"));
    HostPopup(*this, mRegSuccess, false);
}

void KOTANUIMainViewController::closePopupRegSuccess()
{
    UnhostPopup(*this, mRegSuccess);
}

void KOTANUIMainViewController::regSuccessPopupDismissed()
{
    closePopupRegSuccess();
}

void KOTANUIMainViewController::showContactsPermissionView(KOTAN_PopupContactsPermissionViewControllerDelegate* listener)
{
    closeContactsPermissionView();
    mContactsPermission = std::make_shared<KOTAN_PopupContactsPermissionViewController>();
    mContactsPermission->setDelegate(listener);
    // The only hosted popup placed as full screen; the other kinds pass false.
    HostPopup(*this, mContactsPermission, true);
}

void KOTANUIMainViewController::setContactsPermissionViewTitle(const std::string& title)
{
    if (mContactsPermission)
        mContactsPermission->setTitle(title);
}

void KOTANUIMainViewController::setContactsPermissionViewMessage(const std::string& message)
{
    if (mContactsPermission)
        mContactsPermission->setMessage(message);
}

void KOTANUIMainViewController::closeContactsPermissionView()
{
    UnhostPopup(*this, mContactsPermission);
}

qf::ui::ImageView* KOTANUIMainViewController::navBarDisabledImage()
{
    return mNavBar() != nullptr ? mNavBar()->mDisabledImgView().get() : nullptr;
}

float KOTANUIMainViewController::defaultBackgroundHeight()
{
    const auto& background = m_Layout->getDefaultBGImgView();
    // With no default background in the layout, the screen's height is used.
    return background ? background->frame().size.height : getScreenHeight();
}
void KOTANUIMainViewController::showGmailLoginView(KOTAN_GmailLoginViewControllerDelegate* listener)
{
    closeGmailLoginView();
    mGmailLogin = std::make_shared<KOTAN_GmailLoginViewController>();
    mGmailLogin->setDelegate(listener);
    HostPopup(*this, mGmailLogin, false);
}

void KOTANUIMainViewController::closeGmailLoginView()
{
    UnhostPopup(*this, mGmailLogin);
}

// Can be called with nothing open, as each close accepts a missing popup. The loading popup is not
// among those closed, so a running login keeps its message.
void KOTANUIMainViewController::closeAllPopupMessages()
{
    closeContactsPermissionView();
    closeGmailLoginView();
    closePopupRegSuccess();
    closePopupRequiredSignIn();
    Popups().closePopupErrorMessage();
    enableButtonsAfterLoading();
}

void KOTANUIMainViewController::closePopupMessage()
{
    const bool loading = Popups().popupMessageViewController() != nullptr;
    // Closing the loading popup while an automatic login is still running counts as the player
    // giving it up. The flag is tested here before it is cleared below.
    if (loading && mAutoLoggingInFlag && !mAutoLoggingDone) {
        mAutoLoggingCancelledFlag = true;
        mLandingPage.reset();
    }
    if (loading)
        mAutoLoggingInFlag = false;
    enableButtonsAfterLoading();
}

void KOTANUIMainViewController::closePopupErrorMessage()
{
    // Lets the next server error show a popup again; until then handleServerError ignores further
    // ones.
    mServerError = false;
    enableButtonsAfterLoading();
}

bool KOTANUIMainViewController::errorPopupClickedButtonAtIndex(int)
{
    Popups().closePopupErrorMessage();
    return true;
}

void KOTANUIMainViewController::addSubview(const std::shared_ptr<qf::ui::View>& subview)
{
    const std::shared_ptr<qf::ui::View>& own = view();
    const KOTAN_PopupMessageManager& popups = Popups();
    // Keeps the front error popup on top by inserting the new view at the popup's own index. With
    // the screen, a bar and the error at 0, 1 and 2, the new view takes 2 and the error moves to
    // 3. If the error's view is not among the children, the new view is added last.
    if (popups.hasErrors() && popups.errors().front()->isViewLoaded()) {
        const std::shared_ptr<qf::ui::View>& front = popups.errors().front()->view();
        const auto& siblings = own->subviews();
        for (size_t i = 0; i < siblings.size(); ++i) {
            if (siblings[i] == front) {
                own->insertSubviewAtIndex(subview, i);
                return;
            }
        }
    }
    own->addSubview(subview);
}

void KOTANUIMainViewController::enableButtonsAfterLoading()
{
    if (mCurrentViewController) {
        mCurrentViewController->view()->setUserInteractionEnabled(true);
        mCurrentViewController->setButtonInteractionState(true);
    }
    // While the UI is switched off, the category bar stays locked, so that the player cannot
    // navigate behind the disabled dialog.
    if (!m_Sdk->IsVeloraUIDisabled())
        enableCatBar(true);
}

void KOTANUIMainViewController::disableButtonsWhileLoading()
{
    if (mCurrentViewController) {
        mCurrentViewController->view()->setUserInteractionEnabled(false);
        mCurrentViewController->setButtonInteractionState(false);
    }
    enableCatBar(false);
}

void KOTANUIMainViewController::enableCatBar(bool enabled)
{
    KOTAN_CatBarViewController* bar = mCatBar();
    if (!bar)
        return;
    // In the portrait layout the whole bar can be blocked. In the other layout the category bar
    // also carries the navigation control, so only its three category buttons are blocked and the
    // overlay can still be left.
    if (isPortraitLayout()) {
        bar->view()->setUserInteractionEnabled(enabled);
        return;
    }
    bar->mNewsBtnView()->setUserInteractionEnabled(enabled);
    bar->mFriendsBtnView()->setUserInteractionEnabled(enabled);
    bar->mProfileBtnView()->setUserInteractionEnabled(enabled);
}

void KOTANUIMainViewController::showNavCatBar(bool show)
{
    if (mNavBar())
        mNavBar()->view()->setHidden(!show);
    if (mCatBar())
        mCatBar()->view()->setHidden(!show);
}

void KOTANUIMainViewController::showDisabledDialog()
{
    // An existing dialog means it has already been shown, so a repeated opening does not make
    // another.
    if (mDisabled)
        return;
    enableCatBar(false);
    mDisabled = KOTAN_VeloraDisabledDialog::initFromNib(this);
    // The dialog must exist before this call, since gotoScreen takes mDisabled as the screen to
    // show. The call is forced so that it also works when 6 is already the current screen.
    gotoScreen(6, Value(), true);
}

void KOTANUIMainViewController::hideDisabledDialog()
{
    // The same choice as in logoPressed, but without telemetry: if the logo is switched off too,
    // the core takes everything away; otherwise only the overlay closes.
    if (m_Sdk->IsVeloraLogoDisabled())
        m_Sdk->HideVeloraUI();
    else
        exitAndGoToGamePlay();
}

// --- the data layer's notifications ------------------------------------------------------

void KOTANUIMainViewController::handleAvatarsLoaded(const qf::Notification& notification)
{
    const Value* info = UserInfo(notification);
    const Value* loaded = info ? info->Find("notifyAvatarsLoaded") : nullptr;
    // The screen is refreshed only when the notification carries the flag as true. Missing data, a
    // missing key or false leaves it alone.
    if (loaded && loaded->AsBool() && mCurrentViewController)
        mCurrentViewController->updateView();
}

void KOTANUIMainViewController::handleServerError(const qf::Notification&)
{
    // One server error popup at a time.
    if (mServerError)
        return;
    // Set before the popup is shown and cleared by closePopupErrorMessage, so a run of failed
    // requests gives one popup and one telemetry event.
    mServerError = true;
    m_Sdk->LogEvent(kEventExitOrFailure, m_Sdk->IsConnectedToNetwork() ? "Failed to Load" : "No connection",
                    screenName(mECurrentScreen));
    Popups().showPopupErrorMessage(text(kErrorTitleKey), text(kNetNotReachedKey), this, text(kDismissKey),
                                   std::nullopt, KOTAN_PopupMessageManager::kScreenPriority);
}

void KOTANUIMainViewController::handleCustomServerErrorMessage(const qf::Notification& notification)
{
    // Messages written by the server go into the popup manager's queue and are not held back by
    // mServerError, so one can arrive while a connection error is showing.
    Popups().queueError(notification);
}

} // namespace zorb
