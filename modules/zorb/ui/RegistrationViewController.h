// The account flow's sign-up form: a user name checked against the server
// while the player edits it, a password typed twice, the age, the terms and
// the news opt-in, with the checks that keep a bad form from being sent, the
// terms documents behind the sentence's links, and a column that re-flows
// as its status lines grow and keeps the edited field above the keyboard.
// Main thread only.
#pragma once

#include "zorb/ui/KOTAN_AutoSizeLabel.h"
#include "zorb/ui/RegistrationController.h"
#include "zorb/wire/ContentRecordArchive.h"

#include "viewkit/Geometry.h"
#include "viewkit/TextField.h"
#include "viewkit/WebView.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qf::ui {
class Button;
class ImageView;
class Label;
class ScrollView;
class Timer;
class View;
}

namespace zorb {

class HTMLDocumentViewController;
class RegistrationOptionalFields;

// The first and last name of a real name: trimmed, split at the first space
// (later ones stay in the last name); false for no text.
bool SplitRealName(const std::optional<std::string>& text, std::string& first, std::string& last);
// The date `age` years and one more day before `today`, "yyyy-MM-dd"; none
// when the age is out of the calendar's range.
std::optional<std::string> RegistrationBirthDate(int age, std::chrono::year_month_day today);

// Whether a country's players start with the news opt-in ticked; the code
// in any case.
bool IsInDefaultOptInCountry(const std::string& country);

class RegistrationViewController : public RegistrationScreen,
                                   public qf::ui::TextFieldDelegate,
                                   public qf::ui::WebViewDelegate,
                                   public KOTAN_AutoSizeLabelDelegate {
public:
    static const char* getNibName() { return "RegistrationViewController"; }
    // The document links of the terms sentence.
    static constexpr const char* kTermsLink = "kotan://terms";
    static constexpr const char* kPrivacyLink = "kotan://privacy";
    static constexpr const char* kLicenseLink = "kotan://license";

    enum class Availability { NotChecked = 0, Rejected = 1, Available = 2 };

    RegistrationViewController();
    ~RegistrationViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void setRootControllerDelegate(RegistrationViewControllerProtocol* root) override { mRoot = root; }
    void setParameters(const Value* parameters) override;
    void handleEventCallBackWithEvent(int event, int requestId, const Value& data) override;
    void orientationChanged() override;

    // The form's controls.
    void actionSignIn();
    void actionBack();
    void actionCancel();
    void tosClicked();
    void optInClicked();
    void actionPrivacy();
    void actionTOS();
    void actionLicense();
    void hideKeyboard();
    void didStartKeyboard();

    // Typing: whether replacing `length` characters at `location` of the
    // field's text by `replacement` (UTF-8) is let through.
    bool textFieldShouldChangeCharacters(qf::ui::TextField& field, size_t location, size_t length,
                                         const std::string& replacement);
    void textFieldDidBeginEditing(qf::ui::TextField& field) override;
    void textFieldDidEndEditing(qf::ui::TextField& field) override;
    void textFieldDidEndEditingOnExitKeyboard(qf::ui::TextField& field);
    void actionUsernameEditDidFinish();
    void actionPasswordEditDidBegin();
    void actionPasswordEditDidFinish();
    void actionPasswordConfirmEditDidFinish();

    // User names.
    std::string filterStringToValidCharacters(const std::optional<std::string>& text) const;
    std::string makeLocalValidUsernameSuggestion(const std::string& name) const;
    bool isUsernameInSuggestions(const std::string& name) const { return m_UsernameSuggestions.count(name) > 0; }
    void callIsUsernameAvailable(const std::string& name);

    // The message of a registration error code (none: the generic error) and
    // its telemetry label.
    static std::optional<int> registerErrorMessageKey(int code);
    static std::string registerErrorLabel(int code);

    // Layout and keyboard.
    void moveDownRemainingFields();
    void autoLabelChangedSize(KOTAN_AutoSizeLabel& label) override;
    // The server's optional rows: made below the user name, then placed
    // again whenever a label above the lower rows changes its height.
    void addOptionalFields(const std::vector<OptionalRegistrationField>& fields);
    void placeOptionalFields();
    float keyboardOffsetSize();
    void keyboardOffsetScrollViewContent(bool add);
    void keyboardWillShow(const qf::ui::Rect& keyboard);
    void keyboardDidHide();
    void scrollAboveKeyboard(qf::ui::Point offset);
    void setContentOffsetWithAnimationWaiting(qf::ui::Point target);

    bool webViewShouldStartLoadWithRequest(qf::ui::WebView& view, const std::string& address,
                                           qf::ui::WebViewNavigationType type) override;

    // Today's date, for the birth date (tests set it).
    void setToday(std::function<std::chrono::year_month_day()> today) { mToday = std::move(today); }

    // What the tests read.
    bool tosOn() const { return mTosOn; }
    bool optInOn() const { return mOptInOn; }
    bool hasOptionalFields() const { return mHasOptionalFields; }
    int optionalFieldsCount() const { return mOptionalFieldsCount; }
    // Null before the view has loaded.
    RegistrationOptionalFields* optionalFields() const { return mOptional.get(); }
    const std::shared_ptr<KOTAN_AutoSizeLabel>& m_lblOptionalMsg() const { return mOptionalMsgLbl; }
    Availability usernameAvailable() const { return mUsernameAvailable; }
    const std::optional<std::string>& termsVersion() const { return m_TOSVersion; }
    bool waitingForTerms() const { return mSubmitWaitingForTerms; }
    bool keyboardMarginAdded() const { return mAddedKeyboardScrollViewOffset; }
    float textFieldHeight() const { return mTextFieldHeight; }
    qf::ui::Point scrollTarget() const { return mScrollTarget; }
    bool scrollPending() const { return mScrollDelayStartTimer != nullptr; }
    const std::shared_ptr<HTMLDocumentViewController>& webViewController() const { return mWebViewController; }
    const std::shared_ptr<qf::ui::ScrollView>& m_ScrollView() const { return mScrollView; }
    const std::shared_ptr<qf::ui::TextField>& m_txfUsername() const { return mUsernameField; }
    const std::shared_ptr<qf::ui::TextField>& m_txfPassword() const { return mPasswordField; }
    const std::shared_ptr<qf::ui::TextField>& m_txfPasswordVerify() const { return mConfirmField; }
    const std::shared_ptr<qf::ui::TextField>& m_txfDateofBirth() const { return mAgeField; }
    const std::shared_ptr<qf::ui::Label>& m_lblUsername() const { return mUsernameLbl; }
    const std::shared_ptr<qf::ui::Label>& m_lblPassword() const { return mPasswordLbl; }
    const std::shared_ptr<qf::ui::Label>& m_lblConfirm() const { return mConfirmLbl; }
    const std::shared_ptr<qf::ui::Label>& m_lblBirthDate() const { return mBirthDateLbl; }
    const std::shared_ptr<KOTAN_AutoSizeLabel>& m_lblUsernameOk() const { return mUsernameStatusLbl; }
    const std::shared_ptr<KOTAN_AutoSizeLabel>& m_lblPasswordInfo() const { return mPasswordStatusLbl; }
    const std::shared_ptr<KOTAN_AutoSizeLabel>& m_lblConfirmError() const { return mConfirmStatusLbl; }
    const std::shared_ptr<KOTAN_AutoSizeLabel>& m_lblVNUpdates() const { return mUpdatesLbl; }
    const std::shared_ptr<qf::ui::ImageView>& m_imvUsernameOk() const { return mUsernameImg; }
    const std::shared_ptr<qf::ui::Label>& m_lblEmailId() const { return mEmailIdLbl; }
    const std::shared_ptr<qf::ui::WebView>& m_TOSWebView() const { return mTermsView; }
    const std::shared_ptr<qf::ui::Button>& m_BtnTOS() const { return mTosBtn; }
    const std::shared_ptr<qf::ui::Button>& m_BtnOptIn() const { return mOptInBtn; }
    const std::shared_ptr<qf::ui::Button>& m_BtnSignUp() const { return mSignUpBtn; }
    const std::shared_ptr<qf::ui::Button>& m_BtnCancel() const { return mCancelBtn; }
    const std::shared_ptr<qf::ui::Label>& m_lblInfoMessageBottom() const { return mBottomLbl; }

private:
    void applyDefaultOptInCountry(const std::string& country);
    void showFieldError(KOTAN_AutoSizeLabel& status, qf::ui::ImageView& image, const std::string& message);
    void showFieldSuccess(KOTAN_AutoSizeLabel& status, qf::ui::ImageView& image, const std::string& message);
    void usernameIsAvailable();
    void usernameIsNotAvailable(const std::vector<std::string>& suggestions);
    void handleRegisterKotanUserError(const Value& data);
    void documentArrived(int requestId, const Value& data);
    // A document fetch that failed, or whose answer lacks what the form needs.
    void documentFailed(int requestId, const std::string& code);
    void showDocument(const std::optional<std::string>& cached, const char* type);
    void displayHTMLModalView(const std::string& html);
    void sendRegistration();
    void registrationDone(int requestId);
    void fitUpdatesLabel();
    void startSilentTermsFetch();
    bool onTablet() const;
    qf::ui::TextField* editingField() const { return mCurrentEditingTextField; }
    std::string fieldText(const std::shared_ptr<qf::ui::TextField>& field) const;

    RegistrationViewControllerProtocol* mRoot = nullptr;
    std::function<std::chrono::year_month_day()> mToday;

    std::shared_ptr<qf::ui::ScrollView> mScrollView;
    std::shared_ptr<qf::ui::View> mFormView;
    std::shared_ptr<qf::ui::Label> mPageTitleLbl, mEmailLbl, mEmailIdLbl, mUsernameLbl, mPasswordLbl, mConfirmLbl,
        mBirthDateLbl, mAllowTextLbl, mCancelLbl, mBottomLbl;
    std::shared_ptr<qf::ui::TextField> mUsernameField, mPasswordField, mConfirmField, mAgeField;
    std::shared_ptr<KOTAN_AutoSizeLabel> mUsernameStatusLbl, mPasswordStatusLbl, mConfirmStatusLbl, mUpdatesLbl,
        mOptionalMsgLbl;
    std::shared_ptr<qf::ui::ImageView> mUsernameImg, mPasswordImg, mConfirmImg, mBkgImg, mBkgBottomImg;
    std::shared_ptr<qf::ui::WebView> mTermsView;
    std::shared_ptr<qf::ui::Button> mTosBtn, mOptInBtn, mSignUpBtn, mCancelBtn, mBackBtn, mHideKeyboardBtn;
    std::shared_ptr<HTMLDocumentViewController> mWebViewController;
    std::unique_ptr<RegistrationOptionalFields> mOptional;
    std::vector<OptionalRegistrationField> mOptionalFields;
    qf::ui::Keyboard::Token mKeyboardToken = 0;

    int m_MostRecentIsUsernameAvailableRequestId = 0;
    std::optional<std::string> m_UsernameTypedIn, m_UsernameBeingChecked;
    std::set<std::string> m_UsernameSuggestions;
    bool mUsernameEditedByUser = false;
    Availability mUsernameAvailable = Availability::NotChecked;
    std::optional<std::string> m_TOSText, m_PrivacyText, m_LicenseText, m_TOSVersion;
    int m_TOSSilentGetRequestId = -1;
    // A submission waits for the terms version it must carry; the silent
    // fetch failed and must be asked again.
    bool mSubmitWaitingForTerms = false;
    bool mSilentTermsFailed = false;
    std::string mPendingBirthDate;
    std::optional<std::string> m_RealName, m_PhoneNumber, m_VNUpdatesText;
    bool mTosOn = false, mOptInOn = false, mOptInHasBeenClicked = false, mHasOptionalFields = false;
    bool mVerifiedPwd = false, mVerifiedPwdConfirm = false;

    // Layout measured at load.
    float mTextFieldSpacing = 2, mTextFieldHeight = 0, mOptionalExtraSpacing = 0;
    int mOptionalFieldsCount = 0;
    float mTosOffset = 0, mTosBtnOffset = 0, mUpdatesOffset = 0, mUpdatesBtnOffset = 0, mAllowTextOffset = 0,
          mCancelButtonOffset = 0, mLastLabelOffset = 0;
    qf::ui::Rect mOriginalScrollViewFrame;
    qf::ui::Rect mUsernameLblFrame, mUsernameImgFrame, mUsernameStatusFrame;
    qf::ui::TextField* mCurrentEditingTextField = nullptr;
    qf::ui::Point mPrevContentOffset, mPrevKeyboardContentOffset, mScrollTarget;
    qf::ui::Size mKeyboardSize;
    bool mAddedKeyboardScrollViewOffset = false;
    float mKeyboardScrollViewOffset = 0;
    std::shared_ptr<qf::ui::Timer> mScrollDelayStartTimer;
};

// Makes the flow show this form as its registration screen; other screens
// go to the factory that was there before.
void InstallRegistrationFormScreen();

} // namespace zorb
