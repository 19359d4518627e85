// The news's rows of a person with two buttons: a name with a message that
// follows it on one line, and the received friend requests (accept, reject,
// profile) and challenges (accept or get it, ignore) made of it.
#pragma once

#include "zorb/overlay/KOTAN_PopupErrorMessageViewController.h"
#include "zorb/ui/KOTAN_PopupBlockUserViewController.h"
#include "zorb/ui/KOTAN_PopupReportUserViewController.h"
#include "zorb/ui/KOTAN_TableViewCell.h"

#include <memory>
#include <string>

namespace qf::ui {
class Button;
class Label;
}

namespace zorb {

class KOTAN_TwoBtnUserDescriptionCell : public KOTAN_TableViewCell,
                                        public KOTAN_PopupReportUserViewControllerDelegate,
                                        public KOTAN_PopupBlockUserViewControllerDelegate {
public:
    static const char* getNibName() { return "KOTAN_TwoBtnUserDescriptionCell"; }
    explicit KOTAN_TwoBtnUserDescriptionCell(std::string reuseIdentifier = getNibName());
    ~KOTAN_TwoBtnUserDescriptionCell() override;

    // The name's label takes the name's width; the message and the
    // decoration move by whole points to keep the laid-out gap after it.
    void setUserName(const std::string& text);
    void setMessage(const std::string& text);
    void setFirstBtnTitle(const std::string& text);
    void setSecondBtnTitle(const std::string& text);
    virtual void firstBtnPressed() {}
    virtual void secondBtnPressed() {}
    void closeBtnPressed();
    // As the report and block popups' listener.
    void reportUserWithMessage(const std::string& message) override;
    void blockUser() override;

    const std::shared_ptr<qf::ui::Label>& mMessageLblView() const { return m_MessageLblView; }
    const std::shared_ptr<qf::ui::Label>& mUserNameLblView() const { return m_UserNameLblView; }
    const std::shared_ptr<qf::ui::Label>& mDecorationLblView() const { return m_DecorationLblView; }
    const std::shared_ptr<qf::ui::Button>& mCloseBtnView() const { return m_CloseBtnView; }
    const std::shared_ptr<qf::ui::Button>& mFirstBtnView() const { return m_FirstBtnView; }
    const std::shared_ptr<qf::ui::Button>& mSecondBtnView() const { return m_SecondBtnView; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;

    std::shared_ptr<qf::ui::Label> m_MessageLblView;
    std::shared_ptr<qf::ui::Label> m_UserNameLblView;
    std::shared_ptr<qf::ui::Label> m_DecorationLblView;
    std::shared_ptr<qf::ui::Button> m_CloseBtnView;
    std::shared_ptr<qf::ui::Button> m_FirstBtnView;
    std::shared_ptr<qf::ui::Button> m_SecondBtnView;
};

class KOTAN_FriendReqAcceptCell : public KOTAN_TwoBtnUserDescriptionCell,
                                  public KOTAN_PopupErrorMessageViewControllerDelegate {
public:
    static const char* getNibName() { return "KOTAN_FriendReqAcceptCell"; }
    KOTAN_FriendReqAcceptCell();
    ~KOTAN_FriendReqAcceptCell() override;
    void initialize() override;
    void viewWillAppear(bool animated) override;
    void firstBtnPressed() override;
    void secondBtnPressed() override;
    void profilePressed();
    // Button 1 of the error popup accepts again; every button closes the
    // error popups.
    bool errorPopupClickedButtonAtIndex(int index) override;
    const std::shared_ptr<qf::ui::Button>& mProfileButton() const { return m_ProfileButton; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;

private:
    std::shared_ptr<qf::ui::Button> m_ProfileButton;
};

class KOTAN_FriendChallengeAcceptCell : public KOTAN_TwoBtnUserDescriptionCell {
public:
    static const char* getNibName() { return "KOTAN_FriendChallengeAcceptCell"; }
    KOTAN_FriendChallengeAcceptCell() : KOTAN_TwoBtnUserDescriptionCell(getNibName()) {}
    void initialize() override;
    void viewWillAppear(bool animated) override;
    // True: the game is not owned, the first button gets it.
    void showGetIt(bool getIt);
    void firstBtnPressed() override;
    void secondBtnPressed() override;
};

} // namespace zorb
