// What the overlay's screens, popups and account flow ask of the controller
// that shows them (the overlay's main controller): navigation, leaving,
// popups and the buttons they block, composers, the account flow's answers
// and the overlay's geometry. The main controller implements it; the popups
// reach it through GetKOTANUIRootController.
#pragma once

#include "zorb/core/OverlayEntries.h"
#include "zorb/core/Value.h"
#include "zorb/overlay/KOTAN_PopupErrorMessageViewController.h"

#include "viewkit/Geometry.h"

#include <memory>
#include <optional>
#include <string>

namespace qf::ui {
class View;
}

namespace zorb {

class KOTAN_MyProfile;
class KOTAN_PopupContactsPermissionViewControllerDelegate;
class KOTAN_GmailLoginViewControllerDelegate;
struct SocialUser;

// Screen ids of the overlay.
enum KOTANScreen : int {
    KOTAN_SCREEN_NONE = 0,
    KOTAN_SCREEN_NEWS = 1,
    KOTAN_SCREEN_FRIENDS = 2,
    KOTAN_SCREEN_PROFILE = 3,
    KOTAN_SCREEN_FRIEND_PROFILE = 4,
    KOTAN_SCREEN_PROFILE_SETTINGS = 5,
    KOTAN_SCREEN_DISABLED = 6,
};

// The main controller answers the error popups it is the listener of (the
// generic one and the server's own message) through the popup listener's
// operations.
class KOTANUIRootControllerDelegate : public KOTAN_PopupErrorMessageViewControllerDelegate {
public:
    ~KOTANUIRootControllerDelegate() override = default;

    // --- navigation ------------------------------------------------------------
    virtual void gotoScreen(int screen, const Value& parameters) = 0;
    virtual void goBackToPreviousScreen() = 0;
    virtual void goToNewsFeed() = 0;
    virtual void goToNewsFeedInvites() = 0;
    virtual void goToFriends() = 0;
    virtual void goToAddFriends() = 0;
    virtual void goToProfile() = 0;
    virtual void goToFriendsWithForceToMyFriends(bool force) = 0;
    // Null: the own profile the data layer holds.
    virtual void goToProfileSettings(const KOTAN_MyProfile* profile) = 0;
    virtual void goToFriendProfile(const SocialUser& user) = 0;
    virtual int getCurrentScreen() = 0;

    // --- leaving ---------------------------------------------------------------
    virtual void exitAndGoToGamePlay() = 0;
    virtual void exitFromVelora() = 0;
    virtual void logoPressed() = 0;

    // --- popups and the buttons they block --------------------------------------
    virtual void closeAllPopupMessages() = 0;
    virtual void enableButtonsAfterLoading() = 0;
    virtual void disableButtonsWhileLoading() = 0;
    // The popup manager's loading popup, and its error popups, closed.
    virtual void closePopupMessage() = 0;
    virtual void closePopupErrorMessage() = 0;
    // Puts a view on the overlay, below the current error popup if one is up.
    virtual void addSubview(const std::shared_ptr<qf::ui::View>& view) = 0;
    // The overlay's own view, which the popups are placed on.
    virtual std::shared_ptr<qf::ui::View> mainView() = 0;
    virtual void showPopupRequiredSignIn() = 0;
    virtual void showContactsPermissionView(KOTAN_PopupContactsPermissionViewControllerDelegate* listener) = 0;
    virtual void setContactsPermissionViewTitle(const std::string& title) = 0;
    virtual void setContactsPermissionViewMessage(const std::string& message) = 0;
    virtual void closeContactsPermissionView() = 0;
    virtual void showGmailLoginView(KOTAN_GmailLoginViewControllerDelegate* listener) = 0;
    virtual void closeGmailLoginView() = 0;
    virtual void hideCellFriendsBlank() = 0;
    virtual void fetchPermissionTemplates() = 0;

    // --- state -----------------------------------------------------------------
    // Whether the account screens, and the overlay, are on screen.
    virtual bool isRegUIShowing() = 0;
    virtual bool isKOTANUIShowing() = 0;
    // The account flow's current screen id while it exists (its own
    // getCurrentScreen), else 0.
    virtual int getRegistrationCurrentScreen() = 0;
    virtual int getKOTANUIMode() = 0;
    virtual OverlayColor getCustomTextColor() = 0;
    virtual std::string getKotanSource() = 0;

    // --- composers and the account flow's answers --------------------------------
    virtual void openSMSClient(const std::optional<std::string>& recipient, const std::optional<std::string>& text) = 0;
    virtual void openEmailClient(const std::optional<std::string>& recipient,
                                 const std::optional<std::string>& text) = 0;
    virtual void authenticationDone(bool newAccount) = 0;
    virtual KOTANUIRootControllerDelegate* getDelegate() = 0;
    virtual float resizeView(float height) = 0;
    virtual void logKOTANTrackingFunnelEvent(const std::string& step) = 0;
    virtual void updateNewsBadgeCounter() = 0;

    // --- geometry for the UI mode and orientation ---------------------------------
    virtual qf::ui::Rect getMainRect() = 0;
    virtual float getNavBarHeight() = 0;
    virtual float getCatBarHeight() = 0;
    virtual float getScreenWidth() = 0;
    virtual float getScreenHeight() = 0;
    virtual float getContentXOffset() = 0;
    // Where a popup of `frame`'s size goes.
    virtual qf::ui::Rect getLoadingPopupRect(const qf::ui::Rect& frame) = 0;
    virtual qf::ui::Rect getLoadingPopupRect(const qf::ui::Rect& frame, bool forceFullScreen) = 0;
};

// The SDK's main controller as the screens' root controller; null while
// there is none, or while the one there is no overlay of screens.
KOTANUIRootControllerDelegate* GetKOTANUIRootController();

} // namespace zorb
