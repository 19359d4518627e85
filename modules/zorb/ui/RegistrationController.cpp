/*
 * Runs the account flow by keeping one screen under its view and replacing it through gotoScreen,
 * which drops the old screen, copies the parameters and then sets up the new one. SDK events enter
 * through a static handler that finds the flow last started; routeEvent answers server failures
 * itself and passes the rest to the current screen. Loading and error popups lie over that screen
 * and switch its touches off while they are up. Finished logins and exits leave through the
 * delegate, and without one they have no effect outside the flow.
 */
#include "zorb/ui/RegistrationController.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/EventSwitchboard.h"
#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/overlay/KOTAN_UniversalUtilities.h"
#include "zorb/ui/EnterEmailViewController.h"
#include "zorb/ui/RecoverPasswordViewController.h"
#include "zorb/ui/RegistrationSdk.h"
#include "zorb/ui/SetupAccountViewController.h"
#include "zorb/ui/SignInViewController.h"

#include "qf/LogBuffer.h"
#include "viewkit/View.h"

#include <algorithm>
#include <regex>

namespace zorb {

namespace {

qf::log::LogBuffer s_AccountLog("zorb", nullptr, true, false);

// Goes to LogEvent ahead of each text argument as its type tag.
constexpr int kFlowTextKeyType = 15;

// The SDK events the flow itself looks at.
constexpr int kServerErrorEvent = 37;
constexpr int kServerUnavailableEvent = 57;
constexpr int kGeneralErrorEvent = 66;
constexpr int kVeloraServerErrorEvent = 111;
constexpr int kAutoLoginDoneEvent = 119;
constexpr int kAutoLoginErrorEvent = 121;

constexpr int kSignUpFunnel = 80034;
constexpr int kSignInFunnel = 80037;
constexpr int kFlowRecoverFunnel = 80053;

// Returns a reference so that callers can assign through it. The local static exists from the
// first call on, whatever the order in which other globals are set up.
RegistrationController*& GlobalFlow()
{
    static RegistrationController* flow = nullptr;
    return flow;
}

RegistrationController::ScreenFactory& LaterScreens()
{
    static RegistrationController::ScreenFactory factory;
    return factory;
}

std::string FlowText(int key)
{
    return KOTAN_StringManager::getSharedInstance()->getStringWithKey(key);
}

} // namespace

RegistrationController* GetGlobalViewController()
{
    return GlobalFlow();
}

// Static because the switchboard is given a plain function; the flow is looked up anew for each
// event, so none reaches a flow that has been destroyed.
void RegistrationController::VNMTX_EventHandler(int event, int requestId, const Value& data)
{
    if (RegistrationController* flow = GlobalFlow())
        flow->routeEvent(event, requestId, data);
}

RegistrationController::ScreenFactory RegistrationController::screenFactory()
{
    return LaterScreens();
}

void RegistrationController::setScreenFactory(ScreenFactory factory)
{
    LaterScreens() = std::move(factory);
}

RegistrationController::RegistrationController() = default;

// Clears the global pointer only if it still names this flow, as a newer one may have started
// since. The popups close before the screen is released because closing them still touches the
// screen's view.
RegistrationController::~RegistrationController()
{
    if (GlobalFlow() == this)
        GlobalFlow() = nullptr;
    closeLoadingView();
    closeErrorView();
    m_CurrentViewController.reset();
}

void RegistrationController::loadView()
{
    setView(std::make_shared<qf::ui::View>(qf::ui::MakeRect(0, 0, 320, 480)));
}

void RegistrationController::viewWillAppear(bool animated)
{
    if (m_CurrentViewController)
        m_CurrentViewController->viewWillAppear(animated);
}

// The global pointer is set before the handler is registered, so an event that arrives straight
// away already finds this flow.
void RegistrationController::start(const std::string& source)
{
    GlobalFlow() = this;
    mKOTANUISource = source;
    SBRegisterHandler(VNMTX_EventHandler, kSBOwnerRegistration);
    gotoScreen(kEnterEmailScreen, nullptr);
    mUserInteractionEnabledBeforePause = true;
}

// A null result is a normal outcome: gotoScreen then leaves the flow without a screen. The
// decision id shares the e-mail screen, since it asks for one only when nobody is logged in.
std::shared_ptr<RegistrationScreen> RegistrationController::makeScreen(int screenId)
{
    switch (screenId) {
    case kDecisionScreen:
    case kEnterEmailScreen: return std::make_shared<EnterEmailViewController>();
    case kRecoverPasswordScreen: return std::make_shared<RecoverPasswordViewController>();
    case kSignInScreen: return std::make_shared<SignInViewController>();
    case kSetupAccountScreen: return std::make_shared<SetupAccountViewController>();
    case kRegistrationScreen:
        if (LaterScreens())
            return LaterScreens()(screenId);
        s_AccountLog.GetStream() << "The account screen " << screenId << " is not part of this build\n";
        return nullptr;
    default: return nullptr;
    }
}

// The old parameters and the flow's reference to the old screen go before the new parameters are
// copied. So `parameters` must not point at what screenParameters() returns, nor at data that dies
// with the leaving screen.
void RegistrationController::gotoScreen(int screenId, const Value* parameters)
{
    view();
    m_ScreenParameters.reset();
    if (m_CurrentViewController) {
        // The leaving screen lets go of what it must not keep (a password).
        m_CurrentViewController->viewWillDisappear(false);
        if (m_CurrentViewController->isViewLoaded())
            m_CurrentViewController->view()->removeFromSuperview();
        m_CurrentViewController.reset();
    }
    if (parameters != nullptr)
        m_ScreenParameters = *parameters;
    std::shared_ptr<RegistrationScreen> screen;
    switch (screenId) {
    case kDecisionScreen:
        // A decision, not a screen of its own: without a login the flow falls back to e-mail
        // entry, with one it reports to the delegate.
        if (!GetRegistrationSdk().IsLoggedIn()) {
            screen = makeScreen(screenId);
            break;
        }
        if (mDelegate != nullptr) {
            // Read before the delegate call, because m_ScreenParameters may be gone once that
            // returns. For the same reason the code after the call leaves without touching a
            // member.
            const bool newUser = m_ScreenParameters && m_ScreenParameters->TextOf("newuser") == "YES";
            // The delegate closes the flow, this controller with it.
            mDelegate->authenticationDone(newUser);
            return;
        }
        break;
    case kRegistrationScreen:
        // The funnel type has to be set before the log call, which sends the event under whatever
        // type is current.
        setKOTANTrackingFunnelType(kSignUpFunnel);
        logKOTANTrackingFunnelEvent("Sign-Up Screen", 1, "1");
        screen = makeScreen(screenId);
        break;
    case kSignInScreen:
        setKOTANTrackingFunnelType(kSignInFunnel);
        logKOTANTrackingFunnelEvent("SignIn_Screen", 1, "1");
        screen = makeScreen(screenId);
        if (mDelegate != nullptr)
            mDelegate->showLogoMessageEnterPassword();
        break;
    case kRecoverPasswordScreen:
        setKOTANTrackingFunnelType(kFlowRecoverFunnel);
        logKOTANTrackingFunnelEvent("RecoverPassword_Screen", 1, "1");
        screen = makeScreen(screenId);
        break;
    case kSetupAccountScreen:
        // Sets no funnel type, so this step is logged under the funnel that led here, for example
        // 80034 after sign-up.
        logKOTANTrackingFunnelEvent("SetUsername_Screen", 2, "1a");
        screen = makeScreen(screenId);
        break;
    default: screen = makeScreen(screenId); break;
    }
    // Recorded even when no screen was made, so getCurrentScreen() can name an id while nothing
    // shows. Events then go to the flow's own handler.
    m_eCurrentScreen = screenId;
    m_CurrentViewController = screen;
    if (!screen)
        return;
    // The root comes before screen->view(), which may load the view and run code that needs it;
    // parameters and the appearance call follow once the view is in place.
    screen->setRootControllerDelegate(this);
    view()->addSubview(screen->view());
    // Popups stay in front of a screen that came while they were up.
    if (m_LoadingView)
        view()->bringSubviewToFront(m_LoadingView->view());
    // Raised after the loading popup, so the error lies on top when both are up.
    if (m_ErrorView)
        view()->bringSubviewToFront(m_ErrorView->view());
    screen->setParameters(screenParameters());
    screen->viewWillAppear(false);
}

// Centres the popup: one of 280 x 200 within 320 x 480 gets the origin (20, 140). A popup larger
// than the area gets a negative origin.
qf::ui::Rect RegistrationController::popupFrame(const qf::ui::Size& popup, const qf::ui::Size& within) const
{
    return qf::ui::MakeRect((within.width - popup.width) * 0.5f, (within.height - popup.height) * 0.5f,
                            popup.width, popup.height);
}

// Replaces a popup already up. Closing the old one turns touches back on, so they are switched off
// again as the last step.
void RegistrationController::showLoadingAlert(const std::string& title, int requestId)
{
    closeLoadingView();
    m_LoadingView = KOTAN_PopupResultsLoadingViewController::create();
    const qf::ui::Size popup = m_LoadingView->view()->frame().size;
    qf::ui::Size within = view()->frame().size;
    // In UI mode 2 the popup is centred on the current screen's size instead of the flow's view.
    if (mDelegate != nullptr && mDelegate->getKOTANUIMode() == 2 && m_CurrentViewController)
        within = m_CurrentViewController->view()->frame().size;
    m_LoadingView->setDelegate(this);
    m_LoadingView->view()->setFrame(popupFrame(popup, within));
    m_LoadingView->setTitle(title);
    // Kept so that orientationChanged can centre the popup again at its original size.
    mOriginalLoadingViewRect = m_LoadingView->view()->frame();
    view()->addSubview(m_LoadingView->view());
    // Names the request that a cancel aborts and that a server-unavailable event must match to end
    // the wait.
    m_WaitingRequestId = requestId;
    setViewUserInteractionEnabled(false);
}

// Turns touches on even if no popup is up, so call it before showing an error, not after. The
// delegate is cleared first, so a popup that someone else still holds cannot call back.
void RegistrationController::closeLoadingView()
{
    setViewUserInteractionEnabled(true);
    if (!m_LoadingView)
        return;
    m_LoadingView->setDelegate(nullptr);
    if (m_LoadingView->isViewLoaded())
        m_LoadingView->view()->removeFromSuperview();
    m_LoadingView.reset();
}

void RegistrationController::cancelLoading()
{
    if (m_LoadingView) {
        // Cancelling can come back through resultsLoadingCancelled, which resets m_LoadingView;
        // the local reference keeps the popup alive until cancelPressed returns.
        const std::shared_ptr<KOTAN_PopupResultsLoadingViewController> keep = m_LoadingView;
        keep->cancelPressed();
    }
}

// Aborts the awaited request, then clears both popups before going back to e-mail entry, so
// neither is raised over the new screen.
void RegistrationController::resultsLoadingCancelled()
{
    PRINT_LOG("Notified of an alert cancel by button index.");
    GetRegistrationSdk().CancelNetworkRequest(m_WaitingRequestId);
    closeErrorView();
    closeLoadingView();
    gotoScreen(kEnterEmailScreen, nullptr);
}

// Without a message the popup shows its generic error and a given title is ignored; with a message
// but no title it takes the standard error title.
void RegistrationController::showAlert(const std::optional<std::string>& message,
                                       const std::optional<std::string>& title)
{
    closeErrorView();
    m_ErrorView = KOTAN_PopupErrorMessageViewController::create();
    if (message) {
        m_ErrorView->setTitle(title ? *title : FlowText(kErrorTitleKey));
        m_ErrorView->setMessage(message);
    } else {
        m_ErrorView->setGenericError();
    }
    qf::ui::Size popup = m_ErrorView->view()->frame().size;
    const qf::ui::Size within = view()->frame().size;
    // Caps the height at the flow's view: a popup 520 high in a view of 480 becomes 480 high and
    // starts at y = 0. The width is not capped.
    popup.height = std::min(popup.height, within.height);
    m_ErrorView->setFrame(popupFrame(popup, within));
    m_ErrorView->setDelegate(this);
    view()->addSubview(m_ErrorView->view());
    setViewUserInteractionEnabled(false);
}

void RegistrationController::closeErrorView()
{
    setViewUserInteractionEnabled(true);
    if (!m_ErrorView)
        return;
    m_ErrorView->setDelegate(nullptr);
    if (m_ErrorView->isViewLoaded())
        m_ErrorView->view()->removeFromSuperview();
    m_ErrorView.reset();
}

// The index does not matter: any button closes the popup.
bool RegistrationController::errorPopupClickedButtonAtIndex(int)
{
    closeErrorViewAndCancelRegistration();
    return true;
}

// Leaves the flow only if the popup was for a network error and the connection is still down as it
// closes; otherwise the user stays on the screen. The flag is cleared before the delegate is told,
// and nothing here runs after that call.
void RegistrationController::closeErrorViewAndCancelRegistration()
{
    closeErrorView();
    if (!networkError)
        return;
    networkError = false;
    if (!GetRegistrationSdk().IsConnectedToNetwork())
        cancelRegistration();
}

void RegistrationController::showGenericNetworkAlertWithErrorCode(const std::string&)
{
    // Remembered for the popup's closing, which decides then whether to leave the flow.
    networkError = true;
    RegistrationSdk& sdk = GetRegistrationSdk();
    // The connection is tested now to choose the logged text. Any screen other than registration
    // is reported as "SignIn".
    sdk.LogEvent(kNetworkErrorEvent, kFlowTextKeyType, sdk.IsConnectedToNetwork() ? "Failed to Load" : "No connection",
                 kFlowTextKeyType, m_eCurrentScreen == kRegistrationScreen ? "Registration" : "SignIn");
    showAlert(FlowText(kGenericNetworkErrorKey));
}

void RegistrationController::cancelRegistration()
{
    if (mDelegate != nullptr)
        mDelegate->exitFromVelora();
}

bool RegistrationController::validateEmail(const std::string& text)
{
    // Capitals are letters of a domain label like any other; only the
    // label's first and last characters may not be hyphens.
    static const std::regex address(
        "[a-zA-Z0-9!#$%&'*+/=?^_`{|}~-]+(?:\\.[a-zA-Z0-9!#$%&'*+/=?^_`{|}~-]+)*"
        "@(?:[a-zA-Z0-9](?:[a-zA-Z0-9-]*[a-zA-Z0-9])?\\.)+[a-zA-Z0-9](?:[a-zA-Z0-9-]*[a-zA-Z0-9])?");
    return std::regex_match(text, address);
}

// The label goes in front of the name, as in "1 - Sign-Up Screen", and the source given to start()
// goes along as the second text.
void RegistrationController::logKOTANTrackingFunnelEvent(const std::string& name, int, const std::string& label)
{
    GetRegistrationSdk().LogEvent(mKOTANTrackingFunnelType, kFlowTextKeyType, label + " - " + name, kFlowTextKeyType,
                                  mKOTANUISource);
}

// Setting a type restarts the step count, even if it is the type already set.
void RegistrationController::setKOTANTrackingFunnelType(int type)
{
    resetKOTANTrackingFunnelStep();
    mKOTANTrackingFunnelType = type;
}

// Stores what the flow wants even when no screen is loaded; resumingView applies the stored value
// later.
void RegistrationController::setViewUserInteractionEnabled(bool enabled)
{
    mUserInteractionEnabledBeforePause = enabled;
    if (m_CurrentViewController && m_CurrentViewController->isViewLoaded())
        m_CurrentViewController->view()->setUserInteractionEnabled(enabled);
}

// Leaves the stored flag alone: with a popup up it is false, so a resume keeps the screen beneath
// it blocked.
void RegistrationController::pausingView()
{
    if (m_CurrentViewController && m_CurrentViewController->isViewLoaded())
        m_CurrentViewController->view()->setUserInteractionEnabled(false);
}

void RegistrationController::resumingView()
{
    if (m_CurrentViewController && m_CurrentViewController->isViewLoaded())
        m_CurrentViewController->view()->setUserInteractionEnabled(mUserInteractionEnabledBeforePause);
}

// The screen hears of each turn; the popups are laid out again in UI mode 3 alone.
void RegistrationController::orientationChanged()
{
    if (m_CurrentViewController)
        m_CurrentViewController->orientationChanged();
    if (mDelegate == nullptr || mDelegate->getKOTANUIMode() != 3)
        return;
    const qf::ui::Size within = view()->frame().size;
    if (m_LoadingView) {
        m_LoadingView->view()->removeFromSuperview();
        // Uses the size saved when the popup was shown, so repeated turns cannot alter it; only
        // the position is worked out anew.
        m_LoadingView->view()->setFrame(popupFrame(mOriginalLoadingViewRect.size, within));
        view()->addSubview(m_LoadingView->view());
    }
    if (m_ErrorView) {
        m_ErrorView->view()->removeFromSuperview();
        const bool landscape = KOTAN_UniversalUtilities::sharedInstance()->isLandscape();
        // The error popup is not centred here: it gets a fixed frame at the origin, 320 wide and
        // 320 or 369 high by orientation. Being added back last, it ends up in front of the
        // loading popup.
        m_ErrorView->setFrame(qf::ui::MakeRect(0, 0, 320, landscape ? 320 : 369));
        view()->addSubview(m_ErrorView->view());
    }
    // The registration form hides its keyboard itself once it exists.
}

// Takes out the failures that the flow handles for all screens; what is left goes to the screen on
// show.
void RegistrationController::routeEvent(int event, int requestId, const Value& data)
{
    if (event == kVeloraServerErrorEvent) {
        const std::string code = data.TextOf("errorCode");
        const std::string reason = data.TextOf("errorReason");
        PRINT_LOG("Event_VeloraServerError, (" + code + ") msg(" + reason + ")");
        // Dismissed before the alert shows: the other way round, closing the loading popup would
        // turn touches back on beneath the error.
        dismissLoadingAlert();
        showGenericNetworkAlertWithErrorCode(code + ", " + reason);
        return;
    }
    if (event == kGeneralErrorEvent || event == kServerErrorEvent) {
        PRINT_LOG(std::string(event == kGeneralErrorEvent ? "Event_GeneralError" : "Event_ServerError") + ", (" +
                  (data.IsText() ? data.AsText() : std::string()) + ")");
        // These events may carry something other than text; the code is then passed on as an empty
        // string.
        dismissLoadingAlert();
        showGenericNetworkAlertWithErrorCode(data.IsText() ? data.AsText() : std::string());
        return;
    }
    // A server out of reach never answers the request a popup waits on:
    // the wait ends here, whatever the screen knows of the event.
    if (event == kServerUnavailableEvent && isLoading() && requestId == m_WaitingRequestId) {
        // Reached only for the request being waited on. The same event for another request, or
        // with no popup up, goes on to the screen.
        dismissLoadingAlert();
        showGenericNetworkAlertWithErrorCode(std::to_string(-70002));
        return;
    }
    if (m_CurrentViewController) {
        PRINT_LOG("Event Id, (" + std::to_string(event) + ")");
        // The screen may change the flow's screen while it handles the event.
        const std::shared_ptr<RegistrationScreen> screen = m_CurrentViewController;
        screen->handleEventCallBackWithEvent(event, requestId, data);
    } else {
        // Happens when the last gotoScreen made no screen or none has run yet.
        handleEventCallBackWithEvent(event, requestId, data);
    }
}

void RegistrationController::handleEventCallBackWithEvent(int event, int, const Value& data)
{
    if (event == kAutoLoginErrorEvent) {
        showGenericNetworkAlertWithErrorCode(data.TextOf("resultCode"));
    } else if (event == kAutoLoginDoneEvent) {
        PRINT_LOG("AuthenticateKotanUserDone, resultCode(" + data.TextOf("resultCode") + ")");
        const Value* authenticated = data.Find("authenticated");
        // A missing entry counts as not authenticated and leads to e-mail entry. A successful
        // automatic login is reported as an existing account, hence the false below.
        if (authenticated == nullptr || !authenticated->AsBool(false))
            gotoScreen(kEnterEmailScreen, nullptr);
        else if (mDelegate != nullptr)
            mDelegate->authenticationDone(false);
    }
}

} // namespace zorb
