/*
 * Runs the password step of the account flow. loadView builds both layouts once, and showLayout
 * only changes which one is hidden. The e-mail address is kept in the label that setParameters
 * fills, and later steps read it back from there. actionContinue sends the login and keeps its
 * request id; handleEventCallBackWithEvent lets through only events with that id, to loginAnswered
 * or loginRefused, which clear it before they choose the next screen. Navigation, alerts and the
 * loading popup go through mRoot, a raw pointer, so the root has to be set before the actions have
 * an effect.
 */
#include "zorb/ui/SignInViewController.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/overlay/KOTAN_Utilities.h"
#include "zorb/ui/AccountLoginSdk.h"
#include "zorb/ui/EnterEmailViewController.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/RegistrationSdk.h"
#include "zorb/ui/UnderlinedLabel.h"

#include "viewkit/Button.h"
#include "viewkit/Label.h"
#include "viewkit/TextField.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zorb {

namespace {

// The two events the handler acts on. The error id is also registered with each login request in
// actionContinue, so the two places must agree.
constexpr int kSignInLoginDone = 169;
constexpr int kSignInLoginError = 168;
// Goes to LogEvent ahead of each of its two texts, the reason and the source.
constexpr int kSignInTextKeyType = 15;
// Logged for a wrong password, an unknown user and a lockout; the other refusals log no telemetry.
constexpr int kSignInRefusedEvent = 80038;

// Values of errorCode with their own branch in loginRefused; any other value takes its default
// branch.
constexpr int kSignInWrongPassword = -20017;
constexpr int kSignInUnknownUserId = -20022;
constexpr int kSignInLockout = -20090;
constexpr int kSignInLoginSwitchedOff = -1013;

const qf::ui::Size kSignInDefaultSize{320, 416};

std::string SignInText(int key)
{
    return KOTAN_StringManager::getSharedInstance()->getStringWithKey(key);
}

std::shared_ptr<qf::ui::Label> SignInLabel(const std::shared_ptr<qf::ui::View>& parent, const KOTAN_LayoutSource& source,
                                           const char* outlet, const qf::ui::Rect& fallback, float size)
{
    auto label = std::make_shared<qf::ui::Label>(source.frame(outlet, fallback));
    label->setFont(KOTAN_ArialFont(size));
    label->setNumberOfLines(0);
    parent->addSubview(label);
    return label;
}

// The caller's action takes no argument, so the lambda drops the button it is called with. The
// actions used here capture the controller's this and must not run after the controller is gone.
std::shared_ptr<qf::ui::Button> SignInButton(const std::shared_ptr<qf::ui::View>& parent,
                                             const KOTAN_LayoutSource& source, const char* outlet,
                                             const qf::ui::Rect& fallback, std::function<void()> action)
{
    auto button = std::make_shared<qf::ui::Button>(source.frame(outlet, fallback));
    button->titleLabel()->setFont(KOTAN_ArialFont(15.0f));
    button->addAction([action = std::move(action)](qf::ui::Button&) { action(); });
    parent->addSubview(button);
    return button;
}

// A text link: the underlined label, with a button over it for its taps.
std::shared_ptr<UnderlinedLabel> SignInLink(const std::shared_ptr<qf::ui::View>& parent,
                                            const KOTAN_LayoutSource& source, const char* outlet,
                                            const qf::ui::Rect& fallback, std::function<void()> action)
{
    auto link = std::make_shared<UnderlinedLabel>(source.frame(outlet, fallback));
    link->setFont(KOTAN_ArialFont(13.0f));
    parent->addSubview(link);
    // Added after the label with the same outlet and fallback, so it covers the label exactly. The
    // button is not returned; callers only get the label to set its text.
    SignInButton(parent, source, outlet, fallback, std::move(action));
    return link;
}

} // namespace

bool SignInUserIsComplete(const Value* userInfo)
{
    if (userInfo == nullptr || !userInfo->IsDictionary())
        return false;
    const std::string id = AccountEventText(*userInfo, "vnmobileUserId");
    char* end = nullptr;
    const long long number = std::strtoll(id.c_str(), &end, 10);
    // The whole text must be a number above zero: "42" passes, while "42a" stops at the 'a' and
    // "0" or "-5" fail the range. The empty check is needed because strtoll on an empty text also
    // ends at the terminator.
    if (id.empty() || end == nullptr || *end != '\0' || number <= 0)
        return false;
    const Value* username = userInfo->Find("username");
    return username != nullptr && username->IsText() && !username->AsText().empty();
}

// The field holds a plain pointer to this controller as its delegate, and m_txfPassword() hands
// out shared ownership, so the field can outlive the screen. Detaching first also means that
// clearing the text cannot call back into a half-destroyed object.
SignInViewController::~SignInViewController()
{
    if (mPasswordField) {
        mPasswordField->setDelegate(nullptr);
        mPasswordField->setText(qf::String());
    }
}

void SignInViewController::loadView()
{
    const KOTAN_LayoutSource source(getNibName(), kSignInDefaultSize);
    const qf::ui::Size size = source.view()->frame().size;
    const qf::ui::Rect whole = qf::ui::MakeRect(0, 0, size.width, size.height);
    auto root = std::make_shared<qf::ui::View>(whole);
    // The layout's own view is moved to the origin of the new root, whatever position the layout
    // gave it.
    source.view()->setFrame(whole);
    root->addSubview(source.view());
    mViewLogin = std::make_shared<qf::ui::View>(source.frame("m_viewLogin", whole));
    mViewBadPassword = std::make_shared<qf::ui::View>(source.frame("m_viewBadPassword", whole));

    // Below everything else: a tap beside the field ends the typing.
    mHideKeyboardBtn = SignInButton(mViewLogin, source, "m_btnHideKeyboard", whole, [this] { hideKeyboard(); });
    // Stays off until didStartKeyboard turns it on, so taps beside the field do nothing while no
    // one is typing.
    mHideKeyboardBtn->setEnabled(false);
    mPageTitleLbl = SignInLabel(mViewLogin, source, "m_lblPageTitle", {10, 10, 240, 24}, 17.0f);
    mGreetingLbl = SignInLabel(mViewLogin, source, "m_lblGreeting", {10, 45, 300, 24}, 15.0f);
    mEmailLbl = SignInLabel(mViewLogin, source, "m_lblEmail", {10, 75, 300, 20}, 13.0f);
    mEmailIdLbl = SignInLabel(mViewLogin, source, "m_lblEmailId", {10, 95, 300, 20}, 14.0f);
    mPasswordLbl = SignInLabel(mViewLogin, source, "m_lblPassword", {10, 125, 300, 20}, 13.0f);
    mPasswordField = std::make_shared<qf::ui::TextField>(source.frame("m_txfPassword", {10, 148, 300, 32}));
    mPasswordField->setInputStyle(qf::TEXT_INPUT_STYLE_PASSWORD);
    mPasswordField->setDelegate(this);
    mViewLogin->addSubview(mPasswordField);
    mForgotPasswordLbl =
        SignInLink(mViewLogin, source, "m_btnForgotPassword", {10, 185, 300, 20}, [this] { actionRecoverPassword(); });
    mLoginBtn = SignInButton(mViewLogin, source, "m_btnLogin", {60, 215, 200, 40}, [this] { actionContinue(); });
    mAllowTextLbl = SignInLabel(mViewLogin, source, "m_lblAllowText", {10, 265, 300, 40}, 11.0f);
    mCreateAccountLbl =
        SignInLink(mViewLogin, source, "m_btnCreateAccount", {10, 315, 300, 20}, [this] { actionCreateAccount(); });
    // An empty holder for the back button's picture, which placeBackButton fills. The button added
    // after it lies on top and takes the taps.
    mBackView = std::make_shared<qf::ui::View>(source.frame("m_BackView", {255, 8, 60, 30}));
    mViewLogin->addSubview(mBackView);
    SignInButton(mViewLogin, source, "m_BackView", {255, 8, 60, 30}, [this] {
        backTouchUp();
        actionBack();
    });

    mPageTitleErrorLbl = SignInLabel(mViewBadPassword, source, "m_lblPageTitleError", {10, 10, 240, 24}, 17.0f);
    mSomethingWrongLbl = SignInLabel(mViewBadPassword, source, "m_lblSomethingWrong", {10, 45, 300, 24}, 15.0f);
    mLoginFailedInfoLbl = SignInLabel(mViewBadPassword, source, "m_lblLoginFailedInfo", {10, 75, 300, 40}, 13.0f);
    mEmailBadPasswordLbl = SignInLabel(mViewBadPassword, source, "m_lblEmailBadPassword", {10, 120, 300, 20}, 14.0f);
    mPasswordNotCorrectLbl = SignInLabel(mViewBadPassword, source, "m_lblPasswordNotCorrect", {10, 145, 300, 20}, 13.0f);
    mTryAgainBtn =
        SignInButton(mViewBadPassword, source, "m_btnTryAgain", {60, 175, 200, 40}, [this] { actionReenterPassword(); });
    mHavingTroubleLbl = SignInLabel(mViewBadPassword, source, "m_lblHavingTrouble", {10, 230, 300, 20}, 13.0f);
    mRecoverPasswordLbl = SignInLink(mViewBadPassword, source, "m_btnRecoverPassword", {10, 255, 300, 20},
                                     [this] { actionRecoverPassword(); });

    root->addSubview(mViewLogin);
    root->addSubview(mViewBadPassword);
    // Matches mLayout's initial value, Login; showLayout keeps the two in step from here on.
    mViewBadPassword->setHidden(true);
    setView(root);
}

void SignInViewController::viewDidLoad()
{
    // Taken before viewWillAppear can shift the title. Each later placement starts from this
    // frame, so shifts do not add up over repeated showings.
    mPageTitleOrigFrame = mPageTitleLbl->frame();
    viewWillAppear(false);
}

// Also empties the password field, so each appearance starts without a typed password. The two
// address labels are left alone, because they belong to setParameters and must survive a new
// showing of the screen.
void SignInViewController::setTexts()
{
    mEmailLbl->setText(KOTAN_ShownText(SignInText(69)));
    mPasswordLbl->setText(KOTAN_ShownText(SignInText(183)));
    mTryAgainBtn->setTitle(KOTAN_ShownText(SignInText(387)), qf::ui::ControlState::Normal);
    mLoginBtn->setTitle(KOTAN_ShownText(SignInText(137)), qf::ui::ControlState::Normal);
    mForgotPasswordLbl->setText(KOTAN_ShownText(SignInText(95)));
    mRecoverPasswordLbl->setText(KOTAN_ShownText(SignInText(217)));
    mCreateAccountLbl->setText(KOTAN_ShownText(SignInText(55)));
    mSomethingWrongLbl->setText(KOTAN_ShownText(SignInText(123)));
    mPasswordNotCorrectLbl->setText(qf::String());
    mHavingTroubleLbl->setText(KOTAN_ShownText(SignInText(29)));
    mLoginFailedInfoLbl->setText(KOTAN_ShownText(SignInText(123)));
    mPageTitleLbl->setText(KOTAN_ShownText(SignInText(259)));
    mPageTitleErrorLbl->setText(KOTAN_ShownText(SignInText(259)));
    mAllowTextLbl->setText(KOTAN_ShownText(SignInText(376)));
    mGreetingLbl->setText(KOTAN_ShownText(SignInText(320)));
    mPasswordField->setText(qf::String());
}

void SignInViewController::viewWillAppear(bool)
{
    // Comes first because the labels and the field written below are created in loadView.
    view();
    setTexts();
    placeBackButton(false);
    // The title, centred in its frame, keeps clear of the back button.
    const float width =
        mPageTitleLbl->sizeThatFits({mPageTitleOrigFrame.size.width, mPageTitleOrigFrame.size.height}).width;
    // Right edge of the centred text, not of its frame. With a frame at x 10 and 240 wide and a
    // text 180 wide, it is 10 + 120 + 90 = 220.
    const int right = static_cast<int>(mPageTitleOrigFrame.origin.x + mPageTitleOrigFrame.size.width * 0.5f +
                                       width * 0.5f);
    const int backX = static_cast<int>(mBackView->frame().origin.x);
    qf::ui::Rect frame = mPageTitleOrigFrame;
    // Moves the frame left by the overlap plus 2. With the text ending at 220 and the back button
    // at 200, the frame moves by -22 and the text ends at 198. A text that ends at or before the
    // button keeps the original frame.
    if (right > backX)
        frame.origin.x += static_cast<float>(backX - right - 2);
    mPageTitleLbl->setFrame(frame);
}

void SignInViewController::viewWillDisappear(bool)
{
    if (mPasswordField)
        mPasswordField->setText(qf::String());
}

void SignInViewController::placeBackButton(bool pressed)
{
    // Loops over a copy, since removing a subview changes the list being walked.
    for (const std::shared_ptr<qf::ui::View>& subview : std::vector<std::shared_ptr<qf::ui::View>>(mBackView->subviews()))
        subview->removeFromSuperview();
    // The picture is made anew for each state; if none comes back, the holder stays empty.
    if (std::shared_ptr<qf::ui::View> back =
            KOTAN_Utilities::sharedInstance()->getBackButton(SignInText(30), mBackView->frame(), pressed))
        mBackView->addSubview(back);
}

void SignInViewController::backTouchDown()
{
    placeBackButton(true);
}

void SignInViewController::backTouchUp()
{
    placeBackButton(false);
}

void SignInViewController::showLayout(Layout layout)
{
    mLayout = layout;
    mViewLogin->setHidden(layout != Layout::Login);
    mViewBadPassword->setHidden(layout != Layout::BadPassword);
}

// Null parameters leave the previous address and id in place. Otherwise both are replaced, and a
// missing nodusId clears the old one, so an id from an earlier address cannot reach account
// set-up.
void SignInViewController::setParameters(const Value* parameters)
{
    if (parameters == nullptr)
        return;
    view();
    const std::string email = AccountEventText(*parameters, "email");
    // Personal data stays out of the log: only whether it came.
    PRINT_LOG(std::string("email is ") + (email.empty() ? "none" : "present"));
    mEmailIdLbl->setText(KOTAN_ShownText(email));
    mEmailBadPasswordLbl->setText(KOTAN_ShownText(email));
    const Value* nodusId = parameters->Find("nodusId");
    mNodusId.reset();
    // Text and numbers both end up as text here; any other type counts as no id.
    if (nodusId != nullptr && (nodusId->IsText() || nodusId->IsNumber()))
        mNodusId = AccountEventText(*parameters, "nodusId");
}

// The label is the only store of the address, so its text must stay the bare address with nothing
// added around it.
std::string SignInViewController::emailId() const
{
    return mEmailIdLbl ? KOTAN_Utf8(mEmailIdLbl->text()) : std::string();
}

std::string SignInViewController::password() const
{
    return mPasswordField ? KOTAN_Utf8(mPasswordField->text()) : std::string();
}

// Each new round of editing starts from an empty field; a password is never continued from an
// earlier attempt.
void SignInViewController::didStartKeyboard()
{
    mHideKeyboardBtn->setEnabled(true);
    mPasswordField->setText(qf::String());
}

void SignInViewController::textFieldDidBeginEditing(qf::ui::TextField&)
{
    didStartKeyboard();
}

void SignInViewController::hideKeyboard()
{
    mPasswordField->resignFirstResponder();
    mHideKeyboardBtn->setEnabled(false);
}

// Checks run in the order empty, spaces, length, and the first failure picks the message: "a b" is
// reported for its space, not for being too short. Nothing is sent on a refusal, and the typed
// text stays.
void SignInViewController::actionContinue()
{
    if (mRoot == nullptr)
        return;
    view();
    mPasswordField->resignFirstResponder();
    const qf::String& typed = mPasswordField->text();
    int refusal = 0;
    if (typed.empty())
        refusal = kPasswordRequiredKey;
    else if (std::find(typed.begin(), typed.end(), L' ') != typed.end())
        refusal = kPasswordSpacesKey;
    else if (typed.size() < 4 || typed.size() > 16)
        refusal = kPasswordRestrictionsKey;
    if (refusal != 0) {
        mRoot->showAlert(SignInText(refusal));
        return;
    }
    AccountLoginSdk& sdk = GetAccountLoginSdk();
    // A newer login overwrites the id, so answers to an earlier one are ignored by the handler.
    mLoginRequestId = sdk.AuthenticateKotanUser(emailId(), password());
    sdk.RegisterRequestWithErrorCallback(mLoginRequestId, kSignInLoginError);
    mRoot->showLoadingAlert(SignInText(kLoggingInKey), mLoginRequestId);
}

// Returns from the bad-password layout to the login layout with an empty field; the address label
// is untouched, so only the password is typed again.
void SignInViewController::actionReenterPassword()
{
    showLayout(Layout::Login);
    mLoginBtn->setTitle(KOTAN_ShownText(SignInText(137)), qf::ui::ControlState::Normal);
    mPasswordField->setText(qf::String());
    if (mRoot != nullptr)
        mRoot->logKOTANTrackingFunnelEvent("SignIn_Screen", 1, "1");
}

// Passes no parameters, unlike actionCreateAccount, which opens the same screen with the address.
void SignInViewController::actionBack()
{
    if (mRoot != nullptr)
        mRoot->gotoScreen(RegistrationController::kEnterEmailScreen, nullptr);
}

void SignInViewController::actionRecoverPassword()
{
    if (mRoot == nullptr)
        return;
    PRINT_LOG("Email ID: present");
    Value parameters = Value::MakeDictionary();
    parameters.SetText("email", emailId());
    mRoot->gotoScreen(RegistrationController::kRecoverPasswordScreen, &parameters);
}

void SignInViewController::actionCreateAccount()
{
    if (mRoot == nullptr)
        return;
    Value parameters = Value::MakeDictionary();
    parameters.SetText("email", emailId());
    mRoot->gotoScreen(RegistrationController::kEnterEmailScreen, &parameters);
}

// Has no check of mRoot itself: it is reached only through handleEventCallBackWithEvent, which has
// already made it. Address and password are copied into the parameters before gotoScreen, because
// viewWillDisappear empties the field.
void SignInViewController::gotoSetup()
{
    // The password goes on in the set-up's parameters and nowhere else.
    Value parameters = Value::MakeDictionary();
    parameters.SetText("email", emailId());
    parameters.SetText("password", password());
    if (mNodusId)
        parameters.SetText("nodusId", *mNodusId);
    mRoot->gotoScreen(RegistrationController::kSetupAccountScreen, &parameters);
}

void SignInViewController::handleEventCallBackWithEvent(int event, int requestId, const Value& data)
{
    // Zero means that no login is waiting. Without that test, an event with request id 0 would
    // match the idle state.
    if (mRoot == nullptr || mLoginRequestId == 0 || requestId != mLoginRequestId)
        return;
    if (event == kSignInLoginDone)
        loginAnswered(requestId, data);
    else if (event == kSignInLoginError)
        loginRefused(requestId, data);
}

void SignInViewController::loginAnswered(int requestId, const Value& data)
{
    PRINT_LOG("AuthenticateKotanUserDone, resultCode(" + AccountEventText(data, "resultCode") + ")");
    mRoot->dismissLoadingAlert();
    // Cleared before any alert or change of screen, so a second event for this request is dropped.
    // The clean-up below therefore uses the requestId parameter.
    mLoginRequestId = 0;
    // Only an answer that says it authenticated is a login: without the
    // value the server did not say so.
    const Value* authenticated = data.Find("authenticated");
    if (authenticated == nullptr || !authenticated->AsBool(false)) {
        mRoot->showAlert(SignInText(kLoginFailedKey));
        GetAccountLoginSdk().RemovePendingRequest(requestId);
        return;
    }
    // Only the names of the entries are logged, since their values can hold personal data.
    std::string keys;
    if (data.IsDictionary())
        for (const auto& [key, value] : data.Entries())
            keys += (keys.empty() ? "" : ", ") + key;
    PRINT_LOG("dictionary: " + keys);
    // Missing userInfo counts as incomplete too, so such a login goes on to set-up instead of
    // ending at the decision screen.
    m_isNodusAccount = !SignInUserIsComplete(data.Find("userInfo"));
    if (m_isNodusAccount) {
        gotoSetup();
    } else {
        mRoot->logKOTANTrackingFunnelEvent("SignIn_Success", 4, "2");
        mRoot->gotoScreen(RegistrationController::kDecisionScreen, nullptr);
    }
    GetAccountLoginSdk().RemovePendingRequest(requestId);
}

// Closes the popup and forgets the request first, as loginAnswered does, then maps the error code
// to a layout, a screen or an alert. Each branch breaks out to the shared RemovePendingRequest at
// the end, which a new case must reach as well.
void SignInViewController::loginRefused(int requestId, const Value& data)
{
    const std::string code = AccountEventText(data, "errorCode");
    PRINT_LOG("AuthenticateKotanUserError, resultCode(" + code + ")");
    mRoot->dismissLoadingAlert();
    mLoginRequestId = 0;
    RegistrationSdk& telemetry = GetRegistrationSdk();
    const std::string source = mRoot->getKotanSource();
    switch (AccountEventInt(data.Find("errorCode"), 0)) {
    case kSignInWrongPassword:
        telemetry.LogEvent(kSignInRefusedEvent, kSignInTextKeyType, "Incorrect Password", kSignInTextKeyType, source);
        showLayout(Layout::BadPassword);
        break;
    case kSignInUnknownUserId:
        telemetry.LogEvent(kSignInRefusedEvent, kSignInTextKeyType, "Unknown User ID", kSignInTextKeyType, source);
        // Carries the address and the typed password over to set-up, so they need not be entered
        // again.
        gotoSetup();
        break;
    case kSignInLockout:
        telemetry.LogEvent(kSignInRefusedEvent, kSignInTextKeyType, "Lockout", kSignInTextKeyType, source);
        // The screen changes first, so the alert is raised with e-mail entry already current.
        mRoot->gotoScreen(RegistrationController::kEnterEmailScreen, nullptr);
        mRoot->showAlert(SignInText(kTooManyAttemptsKey), std::nullopt);
        break;
    case kSignInLoginSwitchedOff:
        mRoot->gotoScreen(RegistrationController::kEnterEmailScreen, nullptr);
        mRoot->showAlert(SignInText(kLoginDisabledKey), std::nullopt);
        break;
    default:
        // Stays on this screen with an empty field, ready for another try.
        mPasswordField->setText(qf::String());
        mRoot->showAlert(SignInText(kUnexpectedErrorKey), SignInText(kSomethingWentWrongKey));
        break;
    }
    GetAccountLoginSdk().RemovePendingRequest(requestId);
}

} // namespace zorb
