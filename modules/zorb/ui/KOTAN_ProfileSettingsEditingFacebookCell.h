// The Facebook row's editor: the link that logs in to or out of Facebook
// through the data layer, and whether others may find the player there
// (1 not searchable, 2 searchable, 0 nothing chosen).
#pragma once

#include "zorb/ui/KOTAN_ProfileSettingsEditingCell.h"

#include "qf/NotificationCenter.h"

#include <memory>
#include <optional>
#include <string>

namespace qf::ui {
class Button;
class Label;
}

namespace zorb {

class UnderlinedLabel;

class KOTAN_ProfileSettingsEditingFacebookCell : public KOTAN_ProfileSettingsEditingCell {
public:
    static constexpr float kHeight = 136.0f;
    static const char* getNibName() { return "KOTAN_ProfileSettingsEditingFacebookCell"; }
    static constexpr const char* kReuseIdentifier = "CellEditFacebook";

    KOTAN_ProfileSettingsEditingFacebookCell();
    // Any observation still open ends.
    ~KOTAN_ProfileSettingsEditingFacebookCell() override;

    // The log-in state as the data layer has it, and the link's text.
    void checkLogInState();
    // The choice to show after a log-in; nothing chosen (0) shows as
    // searchable.
    void setSearchableFetched(int searchable);
    // Selects the choice (2 searchable, 1 not, anything else neither) and
    // tells the listener.
    void setSearchable(int searchable);
    int getSearchable() const;
    // The link: logs out when logged in, else in, and waits for the answer.
    void toggleLoginState();
    void loginBtnPressed() { toggleLoginState(); }
    void searchNoBtnPressed() { setSearchable(1); }
    void searchYesBtnPressed() { setSearchable(2); }
    // The data layer's answers: a success changes the state, the link and
    // the choice; a failure leaves them. Either ends the wait.
    void handleFBLogin(const qf::Notification& notification);
    void handleFBLogout(const qf::Notification& notification);

    bool getMLoggedIn() const { return mLoggedIn; }
    int getMSearchableFetched() const { return mSearchableFetched; }
    const std::shared_ptr<qf::ui::Button>& getMSearchYes() const { return mSearchYes; }
    const std::shared_ptr<qf::ui::Button>& getMSearchNo() const { return mSearchNo; }
    const std::shared_ptr<qf::ui::Label>& getMSearchYesLabel() const { return mSearchYesLabel; }
    const std::shared_ptr<qf::ui::Label>& getMSearchNoLabel() const { return mSearchNoLabel; }
    const std::shared_ptr<UnderlinedLabel>& getMLogin() const { return mLogin; }
    bool isWaitingForLogin() const { return m_LoginToken.has_value(); }
    bool isWaitingForLogout() const { return m_LogoutToken.has_value(); }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;
    void setTexts() override;

private:
    void showLoginLink(bool loggedIn);
    static void stopObserving(std::optional<qf::NotificationCenter::Token>& token);

    std::shared_ptr<qf::ui::Button> mSearchYes;
    std::shared_ptr<qf::ui::Button> mSearchNo;
    std::shared_ptr<qf::ui::Label> mSearchYesLabel;
    std::shared_ptr<qf::ui::Label> mSearchNoLabel;
    std::shared_ptr<UnderlinedLabel> mLogin;
    std::shared_ptr<qf::ui::Button> mLoginTouch;
    bool mLoggedIn = false;
    int mSearchableFetched = 2;
    std::optional<qf::NotificationCenter::Token> m_LoginToken;
    std::optional<qf::NotificationCenter::Token> m_LogoutToken;
};

} // namespace zorb
