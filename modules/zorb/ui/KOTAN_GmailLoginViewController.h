// The small form that asks for the web-mail account whose contacts the
// Friends screen lists: a message, the user name and password fields and
// Cancel and Done. It collects the two texts and hands them on, completing
// a bare user name with the service's address suffix; it checks nothing
// else. While a field is edited the form stands 55 points higher so that
// the keyboard leaves it in view.
#pragma once

#include "zorb/ui/KOTAN_SmallPopupViewController.h"

#include "qf/String.h"
#include "viewkit/TextField.h"

#include <memory>
#include <string>

namespace zorb {

class KOTAN_GmailLoginViewControllerDelegate {
public:
    virtual ~KOTAN_GmailLoginViewControllerDelegate() = default;
    virtual void gmailLoginDoneSelected(const std::string& /*userName*/, const std::string& /*password*/) {}
    virtual void gmailLoginCancelSelected() {}
    virtual void hideKeyBoard() {}
};

class KOTAN_GmailLoginViewController : public KOTAN_SmallPopupViewController, public qf::ui::TextFieldDelegate {
public:
    static const char* getNibName() { return "KOTAN_GoogleLoginViewController"; }
    // The web-mail service's address suffix, which a bare user name gets.
    static constexpr const char* kAddressSuffix = "@mail.example";
    // How far the form rises while a field is edited.
    static constexpr float kMoveDistance = 55.0f;

    KOTAN_GmailLoginViewController();
    ~KOTAN_GmailLoginViewController() override;

    void viewDidLoad() override;
    void setMessage(const std::string& text);
    // Up (or down) by 55 points, once each way unless forced.
    void moveUp(bool force);
    void moveDown(bool force);
    bool textFieldShouldBeginEditing(qf::ui::TextField& field) override;
    bool textFieldShouldReturn(qf::ui::TextField& field);
    // Both fields give up the keyboard.
    void hideKeyBoard();
    void donePressed();
    void cancelPressed();
    // The user name the listener receives for what was typed.
    static std::string completedUserName(const std::string& typed);

    // Not owned: the Friends screen, which the main controller keeps.
    void setDelegate(KOTAN_GmailLoginViewControllerDelegate* delegate) { m_Delegate = delegate; }
    KOTAN_GmailLoginViewControllerDelegate* delegate() const { return m_Delegate; }
    bool getMViewMovedUp() const { return mViewMovedUp; }

    const std::shared_ptr<qf::ui::Label>& mUsernameLblView() const { return m_UsernameLblView; }
    const std::shared_ptr<qf::ui::Label>& mPasswordLblView() const { return m_PasswordLblView; }
    const std::shared_ptr<qf::ui::Button>& mCancelBtnView() const { return m_CancelBtnView; }
    const std::shared_ptr<qf::ui::Button>& mDoneBtnView() const { return m_DoneBtnView; }
    const std::shared_ptr<qf::ui::TextField>& mUsernameTxfView() const { return m_UsernameTxfView; }
    const std::shared_ptr<qf::ui::TextField>& mPasswordTxfView() const { return m_PasswordTxfView; }

protected:
    void buildOutlets(const KOTAN_LayoutSource& source) override;

private:
    std::shared_ptr<qf::ui::TextField> makeField(const KOTAN_LayoutSource& source, const char* outlet,
                                                 const qf::ui::Rect& fallback);
    void moveBy(float dy);

    KOTAN_GmailLoginViewControllerDelegate* m_Delegate = nullptr;
    std::shared_ptr<qf::ui::Label> m_UsernameLblView;
    std::shared_ptr<qf::ui::Label> m_PasswordLblView;
    std::shared_ptr<qf::ui::Button> m_CancelBtnView;
    std::shared_ptr<qf::ui::Button> m_DoneBtnView;
    std::shared_ptr<qf::ui::TextField> m_UsernameTxfView;
    std::shared_ptr<qf::ui::TextField> m_PasswordTxfView;
    qf::ui::Keyboard::Token m_KeyboardToken = 0;
    bool mViewMovedUp = false;
};

} // namespace zorb
