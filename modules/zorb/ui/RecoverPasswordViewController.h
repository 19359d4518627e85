// The account flow's password recovery: an address, a check that an account
// has it, and the request that mails a new password, with a layout for the
// address, one for the mail sent and one for an address without an account.
#pragma once

#include "zorb/ui/RegistrationController.h"

#include <memory>
#include <string>

namespace qf::ui {
// Forward declarations are enough here, because the members below hold these types only through
// shared_ptr, which accepts an incomplete type.
class Button;
class Label;
class TextField;
class View;
}

namespace zorb {

class UnderlinedLabel;

// The flow makes a fresh instance on each visit to its recovery screen id and drops its own
// reference when it moves on, so nothing typed or shown here outlives the visit.
class RecoverPasswordViewController : public RegistrationScreen {
public:
    static const char* getNibName() { return "RecoverPasswordViewController"; }
    // The string keys of the screen's texts.
    static constexpr int kContinueKey = 54;
    static constexpr int kEnterEmailKey = 75;
    static constexpr int kCreateAccountKey = 55;
    static constexpr int kReturnToGameKey = 231;
    static constexpr int kRecoverTitleKey = 217;
    static constexpr int kNewPasswordSentKey = 335;
    static constexpr int kCheckingEmailKey = 41;
    static constexpr int kInvalidEmailKey = 195;

    enum class Layout { EnterEmail, EmailSent, AccountDoesNotExist };

    void loadView() override;
    // Loading the view runs the appearance step at once, and the flow calls viewWillAppear again
    // after setParameters. That method must therefore bear repeated runs, the first of them before
    // any parameters have come.
    void viewDidLoad() override { viewWillAppear(false); }
    void viewWillAppear(bool animated) override;

    // The flow passes itself here before it first asks for the view, so code that runs while the
    // view loads can already use mRoot.
    void setRootControllerDelegate(RegistrationViewControllerProtocol* root) override { mRoot = root; }
    // The pointer leads to the flow's own copy, which the next gotoScreen drops; copy out whatever
    // has to last longer.
    void setParameters(const Value* parameters) override;
    // The flow holds a reference to this screen during the call, so a handler may call gotoScreen
    // and still finish on a live object.
    void handleEventCallBackWithEvent(int event, int requestId, const Value& data) override;

    void actionRecoverPassword();
    void actionEnterNewEmail();
    void actionCreateAccount();
    void actionReturnToGame();
    void actionCancel();
    void hideKeyBoard(qf::ui::TextField& field);

    Layout layout() const { return mLayout; }
    std::string enteredEmail() const;

    // These accessors return references to the members themselves; copy the pointer to keep a
    // control beyond the screen's life. They are null until the controls are assigned.
    const std::shared_ptr<qf::ui::TextField>& m_txtEmail() const { return mEmailField; }
    const std::shared_ptr<qf::ui::Button>& m_btnNextStep() const { return mNextStepBtn; }
    const std::shared_ptr<qf::ui::Button>& m_btnEnterEmail() const { return mEnterEmailBtn; }
    const std::shared_ptr<qf::ui::Button>& m_btnCreateAccount() const { return mCreateAccountBtn; }
    const std::shared_ptr<qf::ui::Button>& m_btnReturnToGame() const { return mReturnToGameBtn; }
    const std::shared_ptr<qf::ui::Label>& m_labelAnEmailSent() const { return mAnEmailSentLbl; }
    const std::shared_ptr<qf::ui::Label>& m_labelSentEmailTo_01() const { return mSentEmailTo01Lbl; }

private:
    void showLayout(Layout layout);

    // Not owned: a plain pointer back to the flow, null until setRootControllerDelegate runs.
    RegistrationViewControllerProtocol* mRoot = nullptr;
    Layout mLayout = Layout::EnterEmail;
    std::shared_ptr<qf::ui::View> mViewEnterEmail;
    std::shared_ptr<qf::ui::View> mViewEmailSent;
    std::shared_ptr<qf::ui::View> mViewAccountDoesNotExists;
    std::shared_ptr<qf::ui::TextField> mEmailField;
    std::shared_ptr<qf::ui::Label> mEmailLbl;
    std::shared_ptr<qf::ui::Label> mEnterEmailLbl;
    std::shared_ptr<qf::ui::Label> mNoAccountExistsLbl;
    std::shared_ptr<qf::ui::Label> mWhatWouldLikeToDoLbl;
    std::shared_ptr<qf::ui::Label> mAnEmailSentLbl;
    std::shared_ptr<qf::ui::Label> mWithInstructionsLbl;
    std::shared_ptr<qf::ui::Label> mRecoverPasswordLbl;
    std::shared_ptr<qf::ui::Label> mRecoverPasswordEmailSentLbl;
    std::shared_ptr<qf::ui::Label> mRecoverPasswordDoesNotExistLbl;
    std::shared_ptr<qf::ui::Label> mSentEmailTo01Lbl;
    std::shared_ptr<qf::ui::Label> mSentEmailTo02Lbl;
    std::shared_ptr<qf::ui::Button> mNextStepBtn;
    std::shared_ptr<qf::ui::Button> mCreateAccountBtn;
    std::shared_ptr<qf::ui::Button> mEnterEmailBtn;
    std::shared_ptr<qf::ui::Button> mReturnToGameBtn;
    std::shared_ptr<UnderlinedLabel> mCancelLbl;
};

} // namespace zorb
