// Test support for the overlay's popups and screens: a main controller that
// is a root controller of screens over a plain overlay view, records the
// calls the popups make of it, places every popup at a fixed point, and is
// installed as the SDK's main controller for as long as it lives.
#pragma once

#include "zorb/core/OverlayEntries.h"
#include "zorb/overlay/KOTANUIRootControllerDelegate.h"

#include "viewkit/View.h"

#include <memory>
#include <string>
#include <vector>

namespace zorb::test {

// A test sets the plain fields that the getters return, runs the popup code, and then reads
// m_Calls and m_ClickedIndices to see what reached the controller. Methods with an empty body
// leave no trace, so a test that must see one of them called first has to make it push its name.
class RecordingRootController : public IZorbOverlay, public KOTANUIRootControllerDelegate {
public:
    // Where every popup goes: this origin, its own size (full screen: the
    // overlay's size).
    static constexpr float kPopupX = 20.0f;
    // Differs from kPopupX, so a layout that swaps the two coordinates shows up in a test.
    static constexpr float kPopupY = 30.0f;

    // The extent is the same 320 by 480 that getScreenWidth and getScreenHeight report as fixed
    // numbers. Change them together, because getMainRect and the full-screen popup follow this
    // view's bounds instead.
    RecordingRootController() : m_View(std::make_shared<qf::ui::View>(qf::ui::MakeRect(0, 0, 320, 480))) {}

    // The SDK's main controller becomes a new one of these; the end of the
    // scope forgets it.
    class Installed {
    public:
        // The factory has to be set before the check, since nothing can make a controller through
        // a factory that is not yet known.
        Installed()
        {
            ResetOverlayEntries();
            // The new controller is handed out as a raw pointer. Installed keeps no copy of it and
            // does not delete it.
            SetOverlayFactory([]() -> IZorbOverlay* { return new RecordingRootController; });
            CheckKOTANUIViewController();
        }
        // With the factory back at null, no later request can produce another of these controllers
        // once the scope has ended.
        ~Installed()
        {
            ResetOverlayEntries();
            SetOverlayFactory(nullptr);
        }
        // Holds only while the main controller is one of these: the cast gives null for another
        // type or for no controller, and the result is dereferenced directly. The lookup is
        // repeated on each use, so nothing is cached here.
        RecordingRootController& operator*() const
        {
            return *dynamic_cast<RecordingRootController*>(GetKOTANUIMainViewController());
        }
        // The first star reaches the Installed object, the second calls operator* above, and the
        // ampersand turns the controller back into a pointer, so both forms share one lookup.
        RecordingRootController* operator->() const { return &**this; }
    };

    // Names in the order the calls came; gotoScreen adds its number, so gotoScreen(3) leaves
    // "gotoScreen 3".
    std::vector<std::string> m_Calls;
    std::shared_ptr<qf::ui::View> m_View;
    // Changed by the test alone: gotoScreen records its call but does not move this.
    int m_CurrentScreen = 0;
    int m_RegistrationScreen = 0;
    bool m_RegShowing = false;
    // Kept apart from m_Calls, so the order between a click and a recorded call cannot be read
    // back.
    std::vector<int> m_ClickedIndices;

    // --- what the popups use ------------------------------------------------------
    void closePopupMessage() override { m_Calls.push_back("closePopupMessage"); }
    void closePopupErrorMessage() override { m_Calls.push_back("closePopupErrorMessage"); }
    void enableButtonsAfterLoading() override { m_Calls.push_back("enableButtonsAfterLoading"); }
    void disableButtonsWhileLoading() override { m_Calls.push_back("disableButtonsWhileLoading"); }
    std::shared_ptr<qf::ui::View> mainView() override { return m_View; }
    bool isRegUIShowing() override { return m_RegShowing; }
    int getRegistrationCurrentScreen() override { return m_RegistrationScreen; }
    int getCurrentScreen() override { return m_CurrentScreen; }
    qf::ui::Rect getLoadingPopupRect(const qf::ui::Rect& frame) override { return getLoadingPopupRect(frame, false); }
    qf::ui::Rect getLoadingPopupRect(const qf::ui::Rect& frame, bool forceFullScreen) override
    {
        if (forceFullScreen)
            return m_View->bounds();
        // The frame's own origin is ignored: a 200 by 100 frame placed anywhere comes back as (20,
        // 30, 200, 100).
        return qf::ui::MakeRect(kPopupX, kPopupY, frame.size.width, frame.size.height);
    }
    bool errorPopupClickedButtonAtIndex(int index) override
    {
        m_ClickedIndices.push_back(index);
        // The same answer for each index, so callers are exercised only along their path for
        // false.
        return false;
    }

    // --- the rest, recorded or neutral ----------------------------------------------
    void gotoScreen(int screen, const Value&) override { m_Calls.push_back("gotoScreen " + std::to_string(screen)); }
    void goBackToPreviousScreen() override {}
    void goToNewsFeed() override {}
    void goToNewsFeedInvites() override {}
    void goToFriends() override {}
    void goToAddFriends() override {}
    void goToProfile() override {}
    void goToFriendsWithForceToMyFriends(bool) override {}
    void goToProfileSettings(const KOTAN_MyProfile*) override {}
    void goToFriendProfile(const SocialUser&) override {}
    void exitAndGoToGamePlay() override { m_Calls.push_back("exitAndGoToGamePlay"); }
    void exitFromVelora() override { m_Calls.push_back("exitFromVelora"); }
    void logoPressed() override {}
    void closeAllPopupMessages() override {}
    // Views land in the same view that mainView returns, so a test can look for them among its
    // subviews.
    void addSubview(const std::shared_ptr<qf::ui::View>& view) override { m_View->addSubview(view); }
    void showPopupRequiredSignIn() override {}
    void showContactsPermissionView(KOTAN_PopupContactsPermissionViewControllerDelegate*) override {}
    void setContactsPermissionViewTitle(const std::string&) override {}
    void setContactsPermissionViewMessage(const std::string&) override {}
    void closeContactsPermissionView() override {}
    void showGmailLoginView(KOTAN_GmailLoginViewControllerDelegate*) override {}
    void closeGmailLoginView() override {}
    void hideCellFriendsBlank() override {}
    void fetchPermissionTemplates() override {}
    // Agrees with isOverlayShowing below; the two should keep giving the same answer.
    bool isKOTANUIShowing() override { return true; }
    int getKOTANUIMode() override { return 0; }
    OverlayColor getCustomTextColor() override { return kSystemGrayColor; }
    std::string getKotanSource() override { return {}; }
    void openSMSClient(const std::optional<std::string>&, const std::optional<std::string>&) override {}
    void openEmailClient(const std::optional<std::string>&, const std::optional<std::string>&) override {}
    void authenticationDone(bool) override {}
    // One object plays both roles, so calls made through the delegate end up in the same m_Calls.
    KOTANUIRootControllerDelegate* getDelegate() override { return this; }
    float resizeView(float) override { return 0.0f; }
    void logKOTANTrackingFunnelEvent(const std::string&) override {}
    void updateNewsBadgeCounter() override {}
    qf::ui::Rect getMainRect() override { return m_View->bounds(); }
    float getNavBarHeight() override { return 44.0f; }
    float getCatBarHeight() override { return 49.0f; }
    float getScreenWidth() override { return 320.0f; }
    float getScreenHeight() override { return 480.0f; }
    float getContentXOffset() override { return 0.0f; }

    // The SDK core's side.
    void setGameWindow(void*) override {}
    void setKOTANUIMode(VELORA_UI_MODE) override {}
    void changeLogoOrientation(int, bool) override {}
    bool isLogoMessageShowing() override { return false; }
    void closeLogoMessage() override {}
    void triggerLogoMessage(const std::string&, const Value*) override {}
    void hideKotanLogo() override {}
    // The colour is dropped: getCustomTextColor goes on giving kSystemGrayColor, just as
    // getKOTANUIMode stays 0 after setKOTANUIMode.
    void setCustomTextColor(const OverlayColor&) override {}
    void showLogoButton(int) override {}
    void setLogoOffset(int, int, int) override {}
    void setLogoPosition(int) override {}
    void setShowVeloraUIFirstTimeOrientation(int) override {}
    void setShowUIFullExpand(bool) override {}
    void kotanLogoPressed() override {}
    void landOnKOTANScreen(const std::string&) override {}
    bool isLogoButtonShowing() override { return false; }
    bool isOverlayShowing() override { return true; }
    void fetchInvites() override {}
};

} // namespace zorb::test
