/*
 * Leads the user through recovering a password on three layouts laid over each other, one visible
 * at a time: entering the address, mail sent, and no account found. The first step checks the
 * address and asks the SDK for its users; the answer arrives in handleEventCallBackWithEvent,
 * which either sends the reset request or shows the no-account layout. The answer to the reset
 * then shows the mail-sent layout. The e-mail field is where the address is kept between the
 * steps, and mRoot takes the alerts, the tracking and the changes of screen.
 */
#include "zorb/ui/RecoverPasswordViewController.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/ui/EnterEmailViewController.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/RegistrationSdk.h"
#include "zorb/ui/UnderlinedLabel.h"

#include "viewkit/Button.h"
#include "viewkit/Label.h"
#include "viewkit/TextField.h"

namespace zorb {

namespace {

// The four events the switch in handleEventCallBackWithEvent tells apart, a success and a failure
// for each of the two requests; other events are ignored there.
constexpr int kRecoveryUsersDone = 193;
constexpr int kRecoveryUsersFailed = 192;
constexpr int kPasswordResetDone = 259;
constexpr int kPasswordResetFailed = 258;
constexpr int kRecoveryFunnel = 80053;

constexpr int kEnterEmailTextKey = 295;
constexpr int kNoAccountKey = 267;
constexpr int kWhatToDoKey = 323;
constexpr int kRecoveryEmailCaptionKey = 69;
constexpr int kInstructionsKey = 391;
constexpr int kRecoveryCancelKey = 36;

const qf::ui::Size kRecoveryDefaultSize{320, 416};

std::string RecoveryText(int key)
{
    return KOTAN_StringManager::getSharedInstance()->getStringWithKey(key);
}

// The parent view shares ownership of the label with the member that stores the returned pointer.
// Zero lines lets a long translation wrap inside the frame instead of being held to one line.
std::shared_ptr<qf::ui::Label> AddLabel(const std::shared_ptr<qf::ui::View>& to, const KOTAN_LayoutSource& source,
                                        const char* outlet, const qf::ui::Rect& fallback, float size)
{
    auto label = std::make_shared<qf::ui::Label>(source.frame(outlet, fallback));
    label->setFont(KOTAN_ArialFont(size));
    label->setNumberOfLines(0);
    to->addSubview(label);
    return label;
}

// The result may be dropped, as loadView does for the cancel button, because the parent view keeps
// the button alive. The action is wrapped since the button passes itself to its handler and the
// screen's actions take nothing.
std::shared_ptr<qf::ui::Button> AddButton(const std::shared_ptr<qf::ui::View>& to, const KOTAN_LayoutSource& source,
                                          const char* outlet, const qf::ui::Rect& fallback,
                                          std::function<void()> action)
{
    auto button = std::make_shared<qf::ui::Button>(source.frame(outlet, fallback));
    button->titleLabel()->setFont(KOTAN_ArialFont(15.0f));
    button->addAction([action = std::move(action)](qf::ui::Button&) { action(); });
    to->addSubview(button);
    return button;
}

void SetTitle(const std::shared_ptr<qf::ui::Button>& button, int key)
{
    button->setTitle(KOTAN_ShownText(RecoveryText(key)), qf::ui::ControlState::Normal);
}

} // namespace

void RecoverPasswordViewController::loadView()
{
    const KOTAN_LayoutSource source(getNibName(), kRecoveryDefaultSize);
    const qf::ui::Size size = source.view()->frame().size;
    const qf::ui::Rect whole = qf::ui::MakeRect(0, 0, size.width, size.height);
    auto root = std::make_shared<qf::ui::View>(whole);
    source.view()->setFrame(whole);
    root->addSubview(source.view());
    mViewEnterEmail = std::make_shared<qf::ui::View>(source.frame("m_ViewEnterEmail", whole));
    mViewEmailSent = std::make_shared<qf::ui::View>(source.frame("m_ViewEmailSent", whole));
    mViewAccountDoesNotExists = std::make_shared<qf::ui::View>(source.frame("m_ViewAccountDoesNotExists", whole));

    mRecoverPasswordLbl = AddLabel(mViewEnterEmail, source, "m_lblRecoverPassword", {10, 10, 300, 24}, 17.0f);
    mEnterEmailLbl = AddLabel(mViewEnterEmail, source, "m_labelEnterEmail", {10, 40, 300, 60}, 14.0f);
    mEmailLbl = AddLabel(mViewEnterEmail, source, "m_lblEmail", {10, 105, 300, 20}, 13.0f);
    mEmailField = std::make_shared<qf::ui::TextField>(source.frame("m_txtEmail", {10, 130, 300, 32}));
    mViewEnterEmail->addSubview(mEmailField);
    mNextStepBtn =
        AddButton(mViewEnterEmail, source, "m_btnNextStep", {60, 180, 200, 40}, [this] { actionRecoverPassword(); });
    // The label reads the same outlet and the same fallback frame as the button added after it, so
    // the two cover the same place; a change to one fallback has to be made to both.
    mCancelLbl = std::make_shared<UnderlinedLabel>(source.frame("m_btnCancel", {110, 235, 100, 24}));
    mCancelLbl->setFont(KOTAN_ArialFont(14.0f));
    mViewEnterEmail->addSubview(mCancelLbl);
    // The cancel link takes its taps through a button over it.
    AddButton(mViewEnterEmail, source, "m_btnCancel", {110, 235, 100, 24}, [this] { actionCancel(); });

    mRecoverPasswordEmailSentLbl =
        AddLabel(mViewEmailSent, source, "m_lblRecoverPasswordEmailSent", {10, 10, 300, 24}, 17.0f);
    mAnEmailSentLbl = AddLabel(mViewEmailSent, source, "m_labelAnEmailSent", {10, 40, 300, 40}, 14.0f);
    mSentEmailTo01Lbl = AddLabel(mViewEmailSent, source, "m_labelSentEmailTo_01", {10, 85, 300, 20}, 14.0f);
    mWithInstructionsLbl = AddLabel(mViewEmailSent, source, "m_labelWithInstructions", {10, 110, 300, 60}, 14.0f);
    mReturnToGameBtn =
        AddButton(mViewEmailSent, source, "m_btnReturnToGame", {60, 190, 200, 40}, [this] { actionReturnToGame(); });

    mRecoverPasswordDoesNotExistLbl =
        AddLabel(mViewAccountDoesNotExists, source, "m_lblRecoverPasswordDoesNotExist", {10, 10, 300, 24}, 17.0f);
    mNoAccountExistsLbl =
        AddLabel(mViewAccountDoesNotExists, source, "m_labelNoAccountExists", {10, 40, 300, 40}, 14.0f);
    mSentEmailTo02Lbl =
        AddLabel(mViewAccountDoesNotExists, source, "m_labelSentEmailTo_02", {10, 85, 300, 20}, 14.0f);
    mWhatWouldLikeToDoLbl =
        AddLabel(mViewAccountDoesNotExists, source, "m_labelWhatWouldLikeToDo", {10, 110, 300, 40}, 14.0f);
    mEnterEmailBtn = AddButton(mViewAccountDoesNotExists, source, "m_btnEnterEmail", {60, 160, 200, 40},
                               [this] { actionEnterNewEmail(); });
    mCreateAccountBtn = AddButton(mViewAccountDoesNotExists, source, "m_btnCreateAccount", {60, 210, 200, 40},
                                  [this] { actionCreateAccount(); });

    root->addSubview(mViewEnterEmail);
    root->addSubview(mViewEmailSent);
    root->addSubview(mViewAccountDoesNotExists);
    setView(root);
    // Must come last, when the three layouts exist. Without it they would all be visible, one on
    // top of another.
    showLayout(Layout::EnterEmail);
}

// Sets the hidden flag of all three layouts from the one value, so exactly one stays visible
// whichever was shown before. It needs the views that loadView makes.
void RecoverPasswordViewController::showLayout(Layout layout)
{
    mLayout = layout;
    mViewEnterEmail->setHidden(layout != Layout::EnterEmail);
    mViewEmailSent->setHidden(layout != Layout::EmailSent);
    mViewAccountDoesNotExists->setHidden(layout != Layout::AccountDoesNotExist);
}

void RecoverPasswordViewController::viewWillAppear(bool)
{
    // Makes sure the labels exist before the texts are put in.
    view();
    mEnterEmailLbl->setText(KOTAN_ShownText(RecoveryText(kEnterEmailTextKey)));
    mNoAccountExistsLbl->setText(KOTAN_ShownText(RecoveryText(kNoAccountKey)));
    mWhatWouldLikeToDoLbl->setText(KOTAN_ShownText(RecoveryText(kWhatToDoKey)));
    mEmailLbl->setText(KOTAN_ShownText(RecoveryText(kRecoveryEmailCaptionKey)));
    // Takes the address the field holds at this moment, which may be empty; the text is set again
    // once the look-up has found an account. A missing string gives an empty label.
    mAnEmailSentLbl->setText(KOTAN_ShownText(
        KOTAN_StringManager::getSharedInstance()
            ->getStringWithKeyAndData(kNewPasswordSentKey, "%USERNAME%", enteredEmail())
            .value_or(std::string())));
    mWithInstructionsLbl->setText(KOTAN_ShownText(RecoveryText(kInstructionsKey)));
    for (const auto& title : {mRecoverPasswordLbl, mRecoverPasswordEmailSentLbl, mRecoverPasswordDoesNotExistLbl})
        title->setText(KOTAN_ShownText(RecoveryText(kRecoverTitleKey)));
    SetTitle(mCreateAccountBtn, kCreateAccountKey);
    SetTitle(mReturnToGameBtn, kReturnToGameKey);
    SetTitle(mEnterEmailBtn, kEnterEmailKey);
    SetTitle(mNextStepBtn, kContinueKey);
    mCancelLbl->setText(KOTAN_ShownText(RecoveryText(kRecoveryCancelKey)));
}

std::string RecoverPasswordViewController::enteredEmail() const
{
    // Before loadView there is no field, and the address counts as empty.
    return mEmailField ? KOTAN_Utf8(mEmailField->text()) : std::string();
}

// Null leaves the typed address as it is, while parameters without an e-mail empty the field.
void RecoverPasswordViewController::setParameters(const Value* parameters)
{
    if (parameters == nullptr)
        return;
    // Parameters can come before the screen first appears, and the field they fill is made by
    // loadView.
    view();
    const std::string email = AccountEventText(*parameters, "email");
    // The address is personal: the log says only whether one came.
    PRINT_LOG(std::string("email is ") + (email.empty() ? "none" : "present"));
    mEmailField->setText(KOTAN_ShownText(email));
}

void RecoverPasswordViewController::hideKeyBoard(qf::ui::TextField& field)
{
    field.resignFirstResponder();
}

void RecoverPasswordViewController::actionRecoverPassword()
{
    if (mRoot == nullptr)
        return;
    const std::string email = enteredEmail();
    // A refused address ends here with an alert: no request goes out, nothing is tracked, and the
    // keyboard stays up for a correction.
    if (!mRoot->validateEmail(email)) {
        mRoot->showAlert(RecoveryText(kInvalidEmailKey));
        return;
    }
    hideKeyBoard(*mEmailField);
    mRoot->logKOTANTrackingFunnelEvent("Email_Entered", 2, "2");
    const int request = GetRegistrationSdk().GetRegisteredUsersByEmail({email});
    // Both possible outcomes show the address, so both labels are filled now, before it is known
    // which layout the answer will bring.
    mSentEmailTo01Lbl->setText(KOTAN_ShownText(email));
    mSentEmailTo02Lbl->setText(KOTAN_ShownText(email));
    mRoot->showLoadingAlert(RecoveryText(kCheckingEmailKey), request);
}

void RecoverPasswordViewController::handleEventCallBackWithEvent(int event, int, const Value& data)
{
    if (mRoot == nullptr)
        return;
    // The whole answer is handled with this one pointer, even if a call below should change mRoot.
    RegistrationViewControllerProtocol* root = mRoot;
    switch (event) {
    case kRecoveryUsersDone: {
        PRINT_LOG("GetRegisteredUsersByEmailDone, resultCode(" + AccountEventText(data, "resultCode") + ")");
        root->dismissLoadingAlert();
        const Value* users = data.Find("registeredUsersData");
        // An answer without its list is a failed look-up, not an address
        // without an account.
        if (users == nullptr || !users->IsArray()) {
            root->showGenericNetworkAlertWithErrorCode(AccountEventText(data, "resultCode"));
            return;
        }
        // The address is read from the field again and not remembered from the request, so the
        // reset goes to what the field holds when the answer comes.
        const std::string email = enteredEmail();
        // With one user in the list the reset request follows and the loading alert, dismissed
        // above, is raised again for it; the entry layout stays until that second answer. With an
        // empty list no request is sent and the no-account layout appears, tracked as step 3,
        // "3a".
        if (users->Size() > 0) {
            mAnEmailSentLbl->setText(KOTAN_ShownText(
                KOTAN_StringManager::getSharedInstance()
                    ->getStringWithKeyAndData(kNewPasswordSentKey, "%USERNAME%", email)
                    .value_or(std::string())));
            const int request = GetRegistrationSdk().ForgotPassword(email);
            root->showLoadingAlert(RecoveryText(kCheckingEmailKey), request);
        } else {
            showLayout(Layout::AccountDoesNotExist);
            root->logKOTANTrackingFunnelEvent("NoAccount", 3, "3a");
        }
        return;
    }
    case kPasswordResetDone:
        PRINT_LOG("ForgotPasswordDone, resultCode(" + AccountEventText(data, "resultCode") + ")");
        root->dismissLoadingAlert();
        showLayout(Layout::EmailSent);
        root->logKOTANTrackingFunnelEvent("RecoverPassword_Success", 4, "3");
        return;
    // Both failures end alike: the loading alert goes, the error code is shown and the layout is
    // left alone, so the user can press the button again with the address still in the field. The
    // two differ in the log text alone.
    case kRecoveryUsersFailed:
    case kPasswordResetFailed: {
        const std::string code = AccountEventText(data, "errorCode");
        PRINT_LOG(std::string(event == kRecoveryUsersFailed ? "GetRegisteredUsersByEmailError"
                                                              : "ForgotPasswordError") +
                  ", resultCode(" + code + ")");
        root->dismissLoadingAlert();
        root->showGenericNetworkAlertWithErrorCode(code);
        return;
    }
    default: return;
    }
}

void RecoverPasswordViewController::actionEnterNewEmail()
{
    // Works without a root as well, and keeps the earlier address in the field for editing.
    showLayout(Layout::EnterEmail);
    if (mRoot == nullptr)
        return;
    // The funnel type is set before the event is logged, so that step 1 counts for this funnel.
    mRoot->setKOTANTrackingFunnelType(kRecoveryFunnel);
    mRoot->logKOTANTrackingFunnelEvent("RecoverPassword_Screen", 1, "1");
}

void RecoverPasswordViewController::actionCreateAccount()
{
    if (mRoot == nullptr)
        return;
    Value parameters = Value::MakeDictionary();
    // The typed address goes along to the registration screen. The dictionary is a local, so the
    // pointer to it is good only until gotoScreen returns.
    parameters.SetText("email", enteredEmail());
    mRoot->gotoScreen(RegistrationController::kRegistrationScreen, &parameters);
}

void RecoverPasswordViewController::actionReturnToGame()
{
    // Ends the registration as a whole, unlike actionCancel, which goes to the e-mail screen and
    // hands it no parameters.
    if (mRoot != nullptr)
        mRoot->cancelRegistration();
}

void RecoverPasswordViewController::actionCancel()
{
    if (mRoot != nullptr)
        mRoot->gotoScreen(RegistrationController::kEnterEmailScreen, nullptr);
}

} // namespace zorb
