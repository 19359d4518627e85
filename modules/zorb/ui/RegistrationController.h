// The overlay's account flow: one view that shows one account screen at a
// time (e-mail entry, registration, sign-in, account set-up, password
// recovery), chained by a screen id with a parameter map, with the flow's
// own loading and error popups. Every SDK event of a request the account
// screens started (owner id 4 of the switchboard) reaches the screen on
// show through the flow. Main thread only.
#pragma once

#include "zorb/core/Value.h"
#include "zorb/overlay/KOTAN_PopupErrorMessageViewController.h"
#include "zorb/overlay/KOTAN_PopupResultsLoadingViewController.h"

#include "viewkit/Geometry.h"
#include "viewkit/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zorb {

class RegistrationViewControllerProtocol;

// What the main controller does for the account flow.
class RegistrationControllerDelegate {
public:
    virtual ~RegistrationControllerDelegate() = default;
    virtual int getKOTANUIMode() = 0;
    virtual void exitFromVelora() = 0;
    virtual void authenticationDone(bool newAccount) = 0;
    // The password-reminder logo message, as sign-in opens.
    virtual void showLogoMessageEnterPassword() {}
    // The overlay's content area.
    virtual qf::ui::Rect getMainRect() = 0;
    // The tablet's panel: the navigation bar above the flow, and the panel
    // grown to hold a height from the top (its new height returned).
    virtual float getNavBarHeight() { return 0; }
    virtual float resizeView(float) { return 0; }
};

// What every account screen answers to.
class RegistrationProtocol {
public:
    virtual ~RegistrationProtocol() = default;
    virtual void orientationChanged() {}
    // `data` is untrusted: any entry may be missing or of another type.
    virtual void handleEventCallBackWithEvent(int event, int requestId, const Value& data) = 0;
    // Null: no parameters.
    virtual void setParameters(const Value* parameters) = 0;
    virtual void setRootControllerDelegate(RegistrationViewControllerProtocol* root) = 0;
};

// An account screen: a view controller of the kit that answers the flow.
class RegistrationScreen : public qf::ui::ViewController, public RegistrationProtocol {};

// What the flow does for its screens.
class RegistrationViewControllerProtocol {
public:
    virtual ~RegistrationViewControllerProtocol() = default;
    virtual void logKOTANTrackingFunnelEvent(const std::string& name, int stepNumber, const std::string& label) = 0;
    virtual bool validateEmail(const std::string& text) = 0;
    virtual void showAlert(const std::optional<std::string>& message, const std::optional<std::string>& title) = 0;
    virtual void showAlert(const std::string& message) = 0;
    virtual void showGenericNetworkAlertWithErrorCode(const std::string& code) = 0;
    virtual void cancelRegistration() = 0;
    virtual void dismissLoadingAlert() = 0;
    virtual void showLoadingAlert(const std::string& title, int requestId) = 0;
    virtual void gotoScreen(int screenId, const Value* parameters) = 0;
    virtual RegistrationScreen* getSubState() = 0;
    virtual void setKOTANTrackingFunnelType(int type) = 0;
    virtual const std::string& getKotanSource() const = 0;
    virtual RegistrationControllerDelegate* delegate() const = 0;
};

class RegistrationController : public qf::ui::ViewController,
                               public RegistrationViewControllerProtocol,
                               public KOTAN_PopupResultsLoadingDelegate,
                               public KOTAN_PopupErrorMessageViewControllerDelegate {
public:
    // The screen ids.
    static constexpr int kDecisionScreen = 0;
    static constexpr int kEnterEmailScreen = 1;
    static constexpr int kRegistrationScreen = 2;
    static constexpr int kSignInScreen = 3;
    static constexpr int kNoScreen = 4;
    static constexpr int kRecoverPasswordScreen = 5;
    static constexpr int kSetupAccountScreen = 6;
    // The string keys of the error title and the generic network error, and
    // the telemetry of that error.
    static constexpr int kErrorTitleKey = 78;
    static constexpr int kGenericNetworkErrorKey = 286;
    static constexpr int kNetworkErrorEvent = 80055;

    // The screen the registration form brings (2): null while it is not
    // built, and then nothing shows.
    using ScreenFactory = std::function<std::shared_ptr<RegistrationScreen>(int screenId)>;
    static void setScreenFactory(ScreenFactory factory);
    static ScreenFactory screenFactory();

    RegistrationController();
    ~RegistrationController() override;

    void loadView() override;
    void viewWillAppear(bool animated) override;

    void setDelegate(RegistrationControllerDelegate* delegate) { mDelegate = delegate; }
    RegistrationControllerDelegate* delegate() const override { return mDelegate; }
    RegistrationControllerDelegate* getDelegate() const { return mDelegate; }

    // Makes this the flow that events reach, registers the flow's owner id
    // with the switchboard and shows e-mail entry.
    void start(const std::string& source);

    void gotoScreen(int screenId, const Value* parameters) override;
    int getCurrentScreen() const { return m_eCurrentScreen; }
    RegistrationScreen* getSubState() override { return m_CurrentViewController.get(); }
    const Value* screenParameters() const { return m_ScreenParameters ? &*m_ScreenParameters : nullptr; }

    void showLoadingAlert(const std::string& title, int requestId) override;
    void dismissLoadingAlert() override { closeLoadingView(); }
    void closeLoadingView();
    void cancelLoading();
    bool isLoading() const { return m_LoadingView != nullptr; }
    void resultsLoadingCancelled() override;
    const std::shared_ptr<KOTAN_PopupResultsLoadingViewController>& loadingView() const { return m_LoadingView; }
    int waitingRequestId() const { return m_WaitingRequestId; }

    void showAlert(const std::optional<std::string>& message, const std::optional<std::string>& title) override;
    void showAlert(const std::string& message) override { showAlert(std::optional<std::string>(message), std::nullopt); }
    void closeErrorView();
    const std::shared_ptr<KOTAN_PopupErrorMessageViewController>& errorView() const { return m_ErrorView; }
    bool errorPopupClickedButtonAtIndex(int index) override;
    void closeErrorViewAndCancelRegistration();
    void showGenericNetworkAlertWithErrorCode(const std::string& code) override;
    void cancelRegistration() override;

    bool validateEmail(const std::string& text) override;

    void logKOTANTrackingFunnelEvent(const std::string& name, int stepNumber, const std::string& label) override;
    void setKOTANTrackingFunnelType(int type) override;
    int getKOTANTrackingFunnelType() const { return mKOTANTrackingFunnelType; }
    int getKOTANTrackingFunnelStep() const { return mKOTANTrackingFunnelStep; }
    void incrementKOTANTrackingFunnelStep() { ++mKOTANTrackingFunnelStep; }
    void resetKOTANTrackingFunnelStep() { mKOTANTrackingFunnelStep = 0; }
    const std::string& getKotanSource() const override { return mKOTANUISource; }

    // Touches of the current screen; a pause takes them away without
    // forgetting what the flow wanted.
    void setViewUserInteractionEnabled(bool enabled);
    bool userInteractionEnabled() const { return mUserInteractionEnabledBeforePause; }
    void pausingView();
    void resumingView();
    void orientationChanged();
    float resizeView(float) { return 0; }

    // An event of the flow's owner id, as the switchboard hands it over.
    void routeEvent(int event, int requestId, const Value& data);
    // The flow's switchboard callback: to the flow that last started, or
    // dropped when there is none.
    static void VNMTX_EventHandler(int event, int requestId, const Value& data);

private:
    // Events while no screen shows: the automatic login's end.
    void handleEventCallBackWithEvent(int event, int requestId, const Value& data);
    std::shared_ptr<RegistrationScreen> makeScreen(int screenId);
    qf::ui::Rect popupFrame(const qf::ui::Size& popup, const qf::ui::Size& within) const;

    RegistrationControllerDelegate* mDelegate = nullptr;
    std::optional<Value> m_ScreenParameters;
    int m_eCurrentScreen = 0;
    std::shared_ptr<RegistrationScreen> m_CurrentViewController;
    std::shared_ptr<KOTAN_PopupResultsLoadingViewController> m_LoadingView;
    std::shared_ptr<KOTAN_PopupErrorMessageViewController> m_ErrorView;
    int m_WaitingRequestId = 0;
    bool networkError = false;
    std::string mKOTANUISource;
    int mKOTANTrackingFunnelType = 0;
    int mKOTANTrackingFunnelStep = 0;
    qf::ui::Rect mOriginalLoadingViewRect;
    bool mUserInteractionEnabledBeforePause = true;
};

// The flow that last started, null once it is gone.
RegistrationController* GetGlobalViewController();

} // namespace zorb
