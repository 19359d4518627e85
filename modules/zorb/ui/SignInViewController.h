// The account flow's sign-in: the address that e-mail entry found, a
// password checked on the device before anything is sent, and the login's
// outcome: a complete account ends the flow, an identity-only account goes
// on to account set-up, a wrong password shows the bad-password layout.
#pragma once

#include "zorb/ui/RegistrationController.h"

#include "viewkit/Geometry.h"
#include "viewkit/TextField.h"

#include <memory>
#include <optional>
#include <string>

namespace qf::ui {
class Button;
class Label;
class TextField;
}

namespace zorb {

class UnderlinedLabel;

class SignInViewController : public RegistrationScreen, public qf::ui::TextFieldDelegate {
public:
    static const char* getNibName() { return "SignInViewController"; }
    // The string keys of the screen's messages.
    static constexpr int kPasswordRequiredKey = 186;
    static constexpr int kPasswordSpacesKey = 282;
    static constexpr int kPasswordRestrictionsKey = 187;
    static constexpr int kLoggingInKey = 141;
    static constexpr int kLoginFailedKey = 270;
    static constexpr int kTooManyAttemptsKey = 417;
    static constexpr int kLoginDisabledKey = 418;
    static constexpr int kUnexpectedErrorKey = 265;
    static constexpr int kSomethingWentWrongKey = 301;

    enum class Layout { Login, BadPassword };

    ~SignInViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The screen leaves the flow: the typed password goes with it.
    void viewWillDisappear(bool animated) override;

    void setRootControllerDelegate(RegistrationViewControllerProtocol* root) override { mRoot = root; }
    void setParameters(const Value* parameters) override;
    void handleEventCallBackWithEvent(int event, int requestId, const Value& data) override;

    void actionContinue();
    void actionBack();
    void actionReenterPassword();
    void actionRecoverPassword();
    void actionCreateAccount();
    void didStartKeyboard();
    // Editing of the password began.
    void textFieldDidBeginEditing(qf::ui::TextField& field) override;
    void hideKeyboard();
    void backTouchDown();
    void backTouchUp();

    Layout layout() const { return mLayout; }
    bool isNodusAccount() const { return m_isNodusAccount; }
    const std::optional<std::string>& m_NodusId() const { return mNodusId; }

    const std::shared_ptr<qf::ui::TextField>& m_txfPassword() const { return mPasswordField; }
    const std::shared_ptr<qf::ui::Label>& m_lblEmailId() const { return mEmailIdLbl; }
    const std::shared_ptr<qf::ui::Label>& m_lblEmailBadPassword() const { return mEmailBadPasswordLbl; }
    const std::shared_ptr<qf::ui::Label>& m_lblPageTitle() const { return mPageTitleLbl; }
    const std::shared_ptr<qf::ui::Button>& m_btnLogin() const { return mLoginBtn; }
    const std::shared_ptr<qf::ui::Button>& m_btnHideKeyboard() const { return mHideKeyboardBtn; }
    const std::shared_ptr<qf::ui::View>& m_viewLogin() const { return mViewLogin; }
    const std::shared_ptr<qf::ui::View>& m_viewBadPassword() const { return mViewBadPassword; }

private:
    void setTexts();
    void placeBackButton(bool pressed);
    void showLayout(Layout layout);
    std::string emailId() const;
    std::string password() const;
    void gotoSetup();
    void loginAnswered(int requestId, const Value& data);
    void loginRefused(int requestId, const Value& data);

    RegistrationViewControllerProtocol* mRoot = nullptr;
    Layout mLayout = Layout::Login;
    int mLoginRequestId = 0;
    bool m_isNodusAccount = false;
    std::optional<std::string> mNodusId;
    qf::ui::Rect mPageTitleOrigFrame;

    std::shared_ptr<qf::ui::View> mViewLogin;
    std::shared_ptr<qf::ui::View> mViewBadPassword;
    std::shared_ptr<qf::ui::Label> mPageTitleLbl;
    std::shared_ptr<qf::ui::Label> mPageTitleErrorLbl;
    std::shared_ptr<qf::ui::Label> mGreetingLbl;
    std::shared_ptr<qf::ui::Label> mLoginFailedInfoLbl;
    std::shared_ptr<qf::ui::Label> mEmailLbl;
    std::shared_ptr<qf::ui::Label> mEmailIdLbl;
    std::shared_ptr<qf::ui::Label> mEmailBadPasswordLbl;
    std::shared_ptr<qf::ui::Label> mPasswordLbl;
    std::shared_ptr<qf::ui::TextField> mPasswordField;
    std::shared_ptr<qf::ui::Label> mAllowTextLbl;
    std::shared_ptr<qf::ui::Label> mSomethingWrongLbl;
    std::shared_ptr<qf::ui::Label> mPasswordNotCorrectLbl;
    std::shared_ptr<qf::ui::Label> mHavingTroubleLbl;
    std::shared_ptr<qf::ui::Button> mHideKeyboardBtn;
    std::shared_ptr<qf::ui::Button> mLoginBtn;
    std::shared_ptr<qf::ui::Button> mTryAgainBtn;
    std::shared_ptr<qf::ui::View> mBackView;
    std::shared_ptr<UnderlinedLabel> mForgotPasswordLbl;
    std::shared_ptr<UnderlinedLabel> mRecoverPasswordLbl;
    std::shared_ptr<UnderlinedLabel> mCreateAccountLbl;
};

// The user record of a login answer is complete when it has a positive
// mobile user id and a user name; otherwise the account exists only at the
// identity service.
bool SignInUserIsComplete(const Value* userInfo);

} // namespace zorb
