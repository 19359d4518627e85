// The account flow's set-up of an identity-only account: a proposed user
// name (the server's suggestion for the identity id, else the address's
// local part) checked while the user edits it, the licence to accept, and
// the login with address, password and the chosen name that completes it.
#pragma once

#include "zorb/ui/RegistrationController.h"

#include "viewkit/WebView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qf::ui {
class Button;
class ImageView;
class Label;
class TextField;
}

namespace zorb {

class HTMLDocumentViewController;

class SetupAccountViewController : public RegistrationScreen, public qf::ui::WebViewDelegate {
public:
    static const char* getNibName() { return "SetupAccountViewController"; }
    // The string keys of the screen's messages.
    static constexpr int kMustAgreeKey = 329;
    static constexpr int kSettingUpKey = 255;
    static constexpr int kRetrievingKey = 230;
    static constexpr int kLoginFailedKey = 270;
    static constexpr int kUsernameNotAllowedKey = 409;
    static constexpr int kTryKey = 298;
    // Where the licence line's link points; it never leaves the screen.
    static constexpr const char* kLicenseMarker = "kotan://license";
    static constexpr const char* kAvailableMark = "confirm_verify.png";
    static constexpr const char* kTakenMark = "error.png";

    SetupAccountViewController();
    ~SetupAccountViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    // The screen leaves the flow: the password goes with it.
    void viewWillDisappear(bool animated) override;

    void setRootControllerDelegate(RegistrationViewControllerProtocol* root) override { mRoot = root; }
    void setParameters(const Value* parameters) override;
    void handleEventCallBackWithEvent(int event, int requestId, const Value& data) override;

    void actionSetupAccount();
    void actionUsernameEditDidBegin();
    void actionUsernameEditDidFinish();
    void tosClicked();
    void actionLicense();
    void hideKeyboard();

    bool webViewShouldStartLoadWithRequest(qf::ui::WebView& view, const std::string& address,
                                           qf::ui::WebViewNavigationType type) override;

    bool tosOn() const { return mTosOn; }
    bool usernameHasBeenEditedByUser() const { return mUsernameHasBeenEditedByUser; }
    int mostRecentIsUsernameAvailableRequestId() const { return mMostRecentIsUsernameAvailableRequestId; }
    const std::optional<std::string>& usernameBeingChecked() const { return mUsernameBeingChecked; }
    const std::optional<std::string>& licenseText() const { return mLicenseText; }
    bool holdsPassword() const { return !mPassword.empty(); }
    // The name of the mark's picture; empty before any answer.
    const std::string& usernameMark() const { return mUsernameMark; }
    // The suggestions offered under the field after a taken name.
    std::string suggestionsText() const;
    std::string username() const;

    const std::shared_ptr<qf::ui::TextField>& m_txtUsername() const { return mUsernameField; }
    const std::shared_ptr<qf::ui::Button>& m_BtnTOS() const { return mTosBtn; }
    const std::shared_ptr<qf::ui::WebView>& m_TOSWebView() const { return mTosWebView; }
    const std::shared_ptr<HTMLDocumentViewController>& webViewController() const { return mWebViewController; }

private:
    void callGetAvailableUsername(const std::string& nodusId);
    void callIsUsernameAvailable(const std::string& name);
    void usernameIsAvailable();
    void usernameIsNotAvailable(const std::vector<std::string>& suggestions);
    void checkLocalPart();
    void showUsername(const std::string& name);
    void displayHTMLModalView(const std::string& html);
    std::string localPart() const;

    RegistrationViewControllerProtocol* mRoot = nullptr;
    int mMostRecentIsUsernameAvailableRequestId = 0;
    int mLoginRequestId = 0;
    int mDocumentRequestId = 0;
    std::optional<std::string> mUsernameBeingChecked;
    std::string mEmail;
    std::string mPassword;
    std::string mNodusId;
    std::optional<std::string> mLicenseText;
    bool mTosOn = true;
    bool mUsernameHasBeenEditedByUser = false;
    std::string mUsernameMark;
    std::vector<std::string> mSuggestions;

    std::shared_ptr<qf::ui::TextField> mUsernameField;
    std::shared_ptr<qf::ui::ImageView> mUsernameOkImg;
    std::shared_ptr<qf::ui::Label> mTitleLbl;
    std::shared_ptr<qf::ui::Label> mMessageLbl;
    std::shared_ptr<qf::ui::Label> mMessageBottomLbl;
    std::shared_ptr<qf::ui::Label> mVNIDLbl;
    std::shared_ptr<qf::ui::Label> mAllowTextLbl;
    std::shared_ptr<qf::ui::Label> mSuggestionsLbl;
    std::shared_ptr<qf::ui::Button> mCompleteSetupBtn;
    std::shared_ptr<qf::ui::Button> mTosBtn;
    std::shared_ptr<qf::ui::Button> mHideKeyboardBtn;
    std::shared_ptr<qf::ui::WebView> mTosWebView;
    std::shared_ptr<HTMLDocumentViewController> mWebViewController;
};

} // namespace zorb
