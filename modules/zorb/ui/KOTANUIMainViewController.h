// The social overlay's main controller: one per process, made by the SDK
// core through the factory the bridge installs. It opens the overlay over
// the game's window (the container becomes the window's root) and gives the
// window back, keeps one controller per screen and switches between them,
// maps deep links to screens, hands over to the account flow while nobody
// is logged in, hears the automatic login's result, the data layer's
// avatars and server errors, and opens the mail and text-message composers.
// Its views (the bars, the screens, the account flow) go where the overlay's
// layout puts them for the UI mode and orientation. Main thread only.
#pragma once

#include "zorb/core/OverlayEntries.h"
#include "zorb/overlay/KOTANUIRootControllerDelegate.h"
#include "zorb/overlay/KOTAN_PopupResultsLoadingViewController.h"
#include "zorb/wire/ContentRecordArchive.h"
#include "zorb/ui/KOTAN_CatBarViewController.h"
#include "zorb/ui/KOTAN_LogoMessageViewController.h"
#include "zorb/ui/KOTAN_NavBarViewController.h"
#include "zorb/ui/KOTAN_OverlayLayout.h"
#include "zorb/ui/KOTAN_GmailLoginViewController.h"
#include "zorb/ui/KOTAN_PopupContactsPermissionViewController.h"
#include "zorb/ui/KOTAN_PopupNotices.h"
#include "zorb/ui/KOTAN_SmallPopupViewController.h"
#include "zorb/ui/KOTAN_VeloraDisabledDialog.h"
#include "zorb/ui/RegistrationController.h"

#include "qf/NotificationCenter.h"
#include "viewkit/Composers.h"
#include "viewkit/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qf::ui {
class Button;
class Timer;
class Window;
}

namespace zorb {

class KOTANUIContainerViewController;
class KOTANUIMainSdk;
class KOTANUIViewController;
class KOTAN_CounterView;
class KOTAN_FriendsViewController;
class KOTAN_NewsViewController;
class KOTAN_ProfileFriendViewController;
class KOTAN_ProfileSettingsViewController;
class KOTAN_ProfileViewController;

class KOTANUIMainViewController : public qf::ui::ViewController,
                                  public IZorbOverlay,
                                  public KOTANUIRootControllerDelegate,
                                  public KOTAN_NAVBarDelagate,
                                  public KOTAN_CATBarDelagate,
                                  public KOTAN_OverlayLayoutHost,
                                  public KOTAN_PopupResultsLoadingDelegate,
                                  public KOTAN_VeloraDisabledDialogDelegate,
                                  public KOTAN_SmallPopupHost,
                                  public KOTAN_PopupRegSuccessViewControllerDelegate,
                                  public KOTAN_PopupRequiredSignInViewControllerDelegate,
                                  public RegistrationControllerDelegate,
                                  public KOTAN_LogoMessageViewControllerDelegate {
public:
    // The SDK core's factory: a new controller that the core owns.
    static IZorbOverlay* create();

    KOTANUIMainViewController();
    ~KOTANUIMainViewController() override;

    // --- the SDK core's side ----------------------------------------------------
    void setGameWindow(void* window) override;
    // 3 is kept as 2 on a tablet.
    void setKOTANUIMode(VELORA_UI_MODE mode) override;
    void changeLogoOrientation(int orientation, bool onlyLogo) override;
    void exitAndGoToGamePlay() override;
    bool isLogoMessageShowing() override;
    void closeLogoMessage() override;
    void triggerLogoMessage(const std::string& type, const Value* overrideValues) override;
    void hideKotanLogo() override;
    void setCustomTextColor(const OverlayColor& color) override { mCustomTextColor = color; }
    void showLogoButton(int position) override;
    void setLogoOffset(int position, int x, int y) override;
    void setLogoPosition(int position) override;
    void setShowVeloraUIFirstTimeOrientation(int orientation) override;
    // Only while the overlay is not showing.
    void setShowUIFullExpand(bool expand) override;
    void kotanLogoPressed() override;
    void landOnKOTANScreen(const std::string& link) override;
    bool isLogoButtonShowing() override;
    bool isOverlayShowing() override { return isKOTANUIShowing(); }
    void fetchInvites() override;

    // --- settings ---------------------------------------------------------------
    int getKOTANUIMode() override { return mKOTANUIMode; }
    OverlayColor getCustomTextColor() override { return mCustomTextColor; }
    std::string getKotanSource() override { return mKOTANSource; }
    KOTANUIRootControllerDelegate* getDelegate() override { return this; }
    // The tablet's background grows with a screen's content: the height it
    // granted (0 where nothing grows).
    float resizeView(float height) override;
    void logKOTANTrackingFunnelEvent(const std::string&) override {}
    // The system version's text up to its first "." as a number; a text
    // without "." is its whole number.
    int getSystemMajorVersion();

    // --- opening and leaving ------------------------------------------------------
    void showKOTANUI();
    bool isKOTANUIShowing() override;
    void exitFromVelora() override;
    void logoPressed() override;
    void closeReturnToGamePlayView();
    void removeObservers();
    void pause() override;
    // Opens again a hundredth of a second later (mainWindowMakeKeyAndVisible).
    void resume() override;
    void mainWindowMakeKeyAndVisible();
    void gameAboutLinkPressed();

    // --- screens ----------------------------------------------------------------
    void gotoScreen(int screen, const Value& parameters) override { gotoScreen(screen, parameters, false); }
    void gotoScreen(int screen, const Value& parameters, bool force);
    void restoreCurrentSubViewControllerToScreen(int screen);
    int getCurrentScreen() override { return mECurrentScreen; }
    int getPreviousScreen() const { return mEPreviousScreen; }
    KOTANUIViewController* currentViewController() const { return mCurrentViewController; }
    void goBackToPreviousScreen() override;
    void goToNewsFeed() override;
    void goToNewsFeedInvites() override;
    void goToFriends() override;
    void goToFriendsWithForceToMyFriends(bool force) override;
    void goToAddFriends() override;
    void goToProfile() override;
    void goToProfileSettings(const KOTAN_MyProfile* profile) override;
    void goToFriendProfile(const SocialUser& user) override;
    void createSubViewControllers();
    void destroySubViewControllers();
    void hideCellFriendsBlank() override;
    void fetchPermissionTemplates() override;
    // The screen controller of a screen id 1 to 6; null for any other.
    KOTANUIViewController* screenController(int screen) const;

    // --- popups and blocking ----------------------------------------------------------
    void showPopupRequiredSignIn() override;
    void showContactsPermissionView(KOTAN_PopupContactsPermissionViewControllerDelegate* listener) override;
    void setContactsPermissionViewTitle(const std::string& title) override;
    void setContactsPermissionViewMessage(const std::string& message) override;
    void closeContactsPermissionView() override;
    // The small popups' listener operations and what they ask of the overlay.
    void signInButtonPressed() override;
    void popupDismissed() override;
    void regSuccessPopupDismissed() override;
    qf::ui::ImageView* navBarDisabledImage() override;
    float defaultBackgroundHeight() override;
    KOTAN_PopupRequiredSignInViewController* mPopupRequiredSignViewController() const { return mRequiredSignIn.get(); }
    KOTAN_PopupRegSuccessViewController* mPopupRegSuccessViewController() const { return mRegSuccess.get(); }
    KOTAN_PopupContactsPermissionViewController* mPopupContactsPermissionViewController() const
    {
        return mContactsPermission.get();
    }
    void showGmailLoginView(KOTAN_GmailLoginViewControllerDelegate* listener) override;
    void closeGmailLoginView() override;
    KOTAN_GmailLoginViewController* mGmailLoginView() const { return mGmailLogin.get(); }
    void closeAllPopupMessages() override;
    void closePopupMessage() override;
    void closePopupErrorMessage() override;
    bool errorPopupClickedButtonAtIndex(int index) override;
    void addSubview(const std::shared_ptr<qf::ui::View>& view) override;
    std::shared_ptr<qf::ui::View> mainView() override { return view(); }
    void enableButtonsAfterLoading() override;
    void disableButtonsWhileLoading() override;
    void enableCatBar(bool enabled) override;
    void showNavCatBar(bool show);
    void showDisabledDialog();
    void hideDisabledDialog();
    void backToGamePressed() override { hideDisabledDialog(); }

    // --- the data layer's notifications ---------------------------------------------
    void handleAvatarsLoaded(const qf::Notification& notification);
    void handleServerError(const qf::Notification& notification);
    void handleCustomServerErrorMessage(const qf::Notification& notification);

    // --- entry points, the account flow and composers ----------------------------------
    void handleLandOnKOTANScreen(const std::string& link);
    void showRegistrationUI();
    void closeRegistrationUI();
    bool isRegUIShowing() override;
    int getRegistrationCurrentScreen() override;
    void authenticationDone(bool newAccount) override;
    void handleAutoLoginDone(const qf::Notification& notification);
    void resultsLoadingCancelled() override;
    void openSMSClient(const std::optional<std::string>& recipient, const std::optional<std::string>& text) override;
    void openEmailClient(const std::optional<std::string>& recipient, const std::optional<std::string>& text) override;
    void messageComposeViewControllerDidFinishWithResult(qf::ui::ComposeResult result);
    void mailComposeControllerDidFinishWithResult(qf::ui::ComposeResult result);
    void closeMailOrSMSViewcontroller();

    // --- the corner logo (KOTANUIMainViewControllerLogo.cpp) ---------------------------
    void setLogoExpandedPosition(int position);
    // Names neither null nor empty replace the logo's images from its next
    // creation on.
    void setCustomLogoIcon(const std::optional<std::string>& normal, const std::optional<std::string>& highlighted);
    // Quarter turn 0-3 and angle in radians; the flag is not used.
    void resetLogoFrame(int quarterTurn, float angle, bool onlyLogo);
    static const char* getLogoPositionName(int position);
    float getLogoShadowXOffset();
    float getLogoShadowYOffset();

    // --- the invitations badge ------------------------------------------------------------
    void handleInvitesRetrieved(const qf::Notification& notification);
    void updateNewsBadgeCounter() override;
    // Polls only while nothing is pending.
    void startUpdateInvitesBadgeCountTimer();
    void stopUpdateInvitesBadgeCountTimer();

    // --- logo messages ---------------------------------------------------------------------
    void triggerGlobalLogoMessage();
    void handleLogoMessageRetrieved(const qf::Notification& notification);
    void showLogoMessage();
    void showLogoMessageWelcomeBack(const std::shared_ptr<qf::ui::Image>& image);
    void showLogoMessageEnterPassword() override;
    void showLogoMessageLoggedIn() {}
    void handleSetSocialUserForWelcomeBackMessage(const qf::Notification& notification);
    void getLogoMessageWelcomeBackIcon(const std::string& address);
    void logoMessageWelcomBackIconUrlDoneLoading(const std::shared_ptr<qf::ui::Image>& image);
    void closeWelcomeBack();
    void closeEnterPasswordLogoMessage();
    void logoMessageButtonPressed() override;
    void logoMessageDismissed() override;
    int logoMessageId() const;
    qf::ui::Point getLogoMessageAnchorPoint();
    int convertToPortraitLogoMessagePosition();
    // The layout's turns: a shown message placed again, or made again with
    // the arrow style.
    void placeShownLogoMessage(int orientation) override;
    void rebuildShownLogoMessage(int arrowStyle) override;

    // --- geometry (the overlay's layout by mode and orientation) ------------------------
    qf::ui::Rect getMainRect() override;
    float getNavBarHeight() override;
    float getCatBarHeight() override;
    float getScreenWidth() override;
    float getScreenHeight() override;
    float getContentXOffset() override;
    qf::ui::Rect getLoadingPopupRect(const qf::ui::Rect& frame) override { return getLoadingPopupRect(frame, false); }
    qf::ui::Rect getLoadingPopupRect(const qf::ui::Rect& frame, bool forceFullScreen) override;

    // --- the view kit's hooks -------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;
    // Before the view is shown: the bars framed for their side, then the
    // account flow or the current screen told, and the title theirs.
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(qf::ui::InterfaceOrientation orientation) override;
    int supportedInterfaceOrientations() override;
    void willRotateToInterfaceOrientation(qf::ui::InterfaceOrientation orientation, double duration) override;
    void willAnimateRotationToInterfaceOrientation(qf::ui::InterfaceOrientation orientation,
                                                   double duration) override;

    // --- what the layout asks ------------------------------------------------------
    KOTAN_CATBarDelagate* catBarDelegate() override { return this; }
    KOTAN_NAVBarDelagate* navBarDelegate() override { return this; }
    std::shared_ptr<qf::ui::View> getCurrentScreenView() override;
    void currentScreenOrientationChanged() override;
    std::shared_ptr<qf::ui::View> getAccountFlowView() override;
    bool isComposerOpen() override { return mComposing; }
    bool isVeloraUIDisabled() override;

    // --- state for the screens and tests ----------------------------------------------
    // The bars the layout built; the category bar is built again when a
    // phone that follows the device turns.
    KOTAN_NavBarViewController* mNavBar() const { return m_Layout->getNavBar().get(); }
    KOTAN_CatBarViewController* mCatBar() const { return m_Layout->getCatBar().get(); }
    KOTAN_OverlayLayout& layout() const { return *m_Layout; }
    const std::shared_ptr<KOTANUIContainerViewController>& mContainerViewController() const
    {
        return mContainer;
    }
    const std::shared_ptr<RegistrationController>& mRegViewController() const { return mRegController; }
    KOTAN_NewsViewController* mNewsViewController() const { return mNews.get(); }
    KOTAN_FriendsViewController* mFriendsViewController() const { return mFriends.get(); }
    KOTAN_ProfileSettingsViewController* mProfileSettingsViewController() const { return mProfileSettings.get(); }
    KOTAN_ProfileFriendViewController* mProfileFriendViewController() const { return mProfileFriend.get(); }
    KOTAN_VeloraDisabledDialog* mDisabledDialog() const { return mDisabled.get(); }
    const std::optional<std::string>& mLandingPageURL() const { return mLandingPage; }
    bool mAutoLoggingIn() const { return mAutoLoggingInFlag; }
    bool mAutoLoggingCancelled() const { return mAutoLoggingCancelledFlag; }
    bool kotanExited() const { return mKotanExited; }
    bool composingMailorSMS() const { return mComposing; }
    bool serverError() const { return mServerError; }
    bool mNeedsToShowWelcome() const { return mNeedsToShowWelcomeFlag; }
    const std::shared_ptr<qf::ui::Button>& mKOTANLogoIcon() const { return mLogoIcon; }
    const std::shared_ptr<KOTAN_CounterView>& mKOTANLogoCounter() const { return mLogoCounter; }
    int getLogoPosition() const { return mLogoPosition; }
    int getLogoOffsetX() const { return mLogoOffsetX; }
    int getLogoOffsetY() const { return mLogoOffsetY; }
    int mLogoPositionExpanded() const { return mLogoPositionExpandedValue; }
    const qf::ui::Rect& logoOriginalFrame() const { return mLogoOriginalFrame; }
    const std::shared_ptr<qf::ui::Timer>& mUpdateInvitesBadgeCountTimer() const { return mBadgeTimer; }
    const std::shared_ptr<KOTAN_LogoMessageViewController>& mLogoMessageViewController() const
    {
        return mLogoMessage;
    }
    const std::optional<LogoMessage>& currLogoMessage() const { return mCurrLogoMessage; }
    const std::optional<KOTAN_LogoMessageParams>& mCurrLogoMessageParams() const { return mCurrLogoParams; }
    bool mLocalLogoMessage() const { return mLocalLogoMessageFlag; }

private:
    // The layout's part of opening and switching.
    void placeScreenView(KOTANUIViewController& controller, bool restoring);
    void showKOTANUI_HandleOrientation();
    void stretchSelfToSuperViewBounds();
    void autoRotateToOrientation(qf::ui::InterfaceOrientation orientation);
    // Whether the bars are the portrait ones (mode 0, or mode 3 upright).
    bool isPortraitLayout() { return m_Layout->isPortraitLayout(); }

    // The screen's name in telemetry; "" outside 1 to 5.
    static const char* screenName(int screen);
    // The overlay's string of `key`.
    static std::string text(int key);
    // The navigation operations' guard: false when blocked or nobody is
    // logged in (the account screens shown unless a login runs).
    bool mayNavigate();
    // The small popups of sign-in and registration (the small popups' issue
    // shows them).
    void closePopupRequiredSignIn();
    void showPopupRegSuccess();
    void closePopupRegSuccess();
    // The game's window while it lives, else null.
    std::shared_ptr<qf::ui::Window> gameWindow() const;
    void observe(const std::string& name, void (KOTANUIMainViewController::*handler)(const qf::Notification&));
    void stopObserving(const std::string& name);
    void openComposerFrame();

    // Held without owning: the core owns this controller, and nothing keeps
    // it past its destruction (the container lets it go first).
    std::shared_ptr<KOTANUIMainViewController> m_Self;
    std::shared_ptr<KOTANUIMainSdk> m_Sdk;

    int mECurrentScreen = 0;
    int mEPreviousScreen = 0;
    KOTANUIViewController* mCurrentViewController = nullptr;
    std::shared_ptr<KOTANUIContainerViewController> mContainer;
    std::shared_ptr<qf::ui::ViewController> mGameViewController;
    qf::ui::AffineTransform mGamePriorTransform;
    std::weak_ptr<qf::ui::View> mGameWindow;
    // Owns the bars and the backgrounds; made with the controller.
    std::unique_ptr<KOTAN_OverlayLayout> m_Layout;
    std::shared_ptr<KOTAN_NewsViewController> mNews;
    std::shared_ptr<KOTAN_FriendsViewController> mFriends;
    std::shared_ptr<KOTAN_ProfileViewController> mProfile;
    std::shared_ptr<KOTAN_ProfileFriendViewController> mProfileFriend;
    std::shared_ptr<KOTAN_ProfileSettingsViewController> mProfileSettings;
    std::shared_ptr<KOTAN_VeloraDisabledDialog> mDisabled;
    std::shared_ptr<KOTAN_PopupRequiredSignInViewController> mRequiredSignIn;
    std::shared_ptr<KOTAN_PopupRegSuccessViewController> mRegSuccess;
    std::shared_ptr<KOTAN_PopupContactsPermissionViewController> mContactsPermission;
    std::shared_ptr<KOTAN_GmailLoginViewController> mGmailLogin;
    std::shared_ptr<RegistrationController> mRegController;
    int mKOTANUIMode = 0;
    OverlayColor mCustomTextColor = kSystemGrayColor;
    std::string mKOTANSource;
    bool mShowUIFullExpand = false;
    bool mWasLogoButtonShowingBeforeUIExpand = false;
    bool mKotanExited = false;
    bool mServerError = false;
    bool mFirmware4OrEarlierVersion = false;
    bool mNeedsToShowWelcomeFlag = true;
    std::optional<std::string> mLandingPage;
    bool mComposing = false;
    bool mAutoLoggingInFlag = false;
    bool mAutoLoggingDone = false;
    bool mAutoLoggingCancelledFlag = false;
    // The corner logo and its badge.
    std::shared_ptr<qf::ui::Button> mLogoIcon;
    std::shared_ptr<KOTAN_CounterView> mLogoCounter;
    std::string mLogoIconNormal = "logo_back_to_game_btn.png";
    std::string mLogoIconHighlighted = "logo_back_to_game_pressed.png";
    int mLogoPosition = VELORA_LOGO_POSITION_TOP_LEFT;
    int originalLogoPos = VELORA_LOGO_POSITION_TOP_LEFT;
    int mLogoOffsetX = 10;
    int mLogoOffsetY = 1;
    int mLogoPositionExpandedValue = 0;
    bool mLogoPositionExpandedAlreadySet = false;
    qf::ui::Rect mLogoOriginalFrame;
    bool showVeloraUIFirstTimeCalled = false;
    int mShowVeloraUIFirstTimeOrientation = 0;
    std::shared_ptr<qf::ui::Timer> mBadgeTimer;
    // Logo messages: at most one on screen.
    std::shared_ptr<KOTAN_LogoMessageViewController> mLogoMessage;
    std::optional<LogoMessage> mCurrLogoMessage;
    std::optional<KOTAN_LogoMessageParams> mCurrLogoParams;
    bool mLocalLogoMessageFlag = false;
    std::shared_ptr<qf::ui::Timer> mLocalLogoMessageTimer;
    // The overlay's image pack, installed once the content is mounted; the
    // logo's images come from it before the overlay's view is built.
    static void installOverlayImages();
    // The extents the logo is placed in: the main screen's, or the game
    // window's when the host lays that window out already turned (a
    // landscape window on an upright screen), where the logo takes no turn
    // of its own.
    qf::ui::Size logoReferenceSize();
    bool gameWindowHoldsTheTurn();
    // Whether the logo's counter or the category bar shows the badge.
    void showBadgeNumber(int number);
    // The arrow style of a bubble over the open overlay, or over the game.
    int overlayArrowStyle();
    int gameArrowStyle();
    void placeLogoMessage(int orientation);
    // The game's events of logo messages: the message's type as the game
    // knows it, delayed or at once.
    void sendLogoMessageEvent(int event, bool delayed, bool withType);
    std::vector<std::pair<std::string, qf::NotificationCenter::Token>> mObservers;
};

} // namespace zorb
